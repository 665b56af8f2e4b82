/*
 * Tests packing a skin folder into one ".skin" file and unpacking it, both through the in-process
 * writer and through the separate packer program, and tests the skin chooser dialog that drives
 * these steps. init gives every test a fresh temporary directory and makes it the working
 * directory, so any packer lookup that used the working directory would find nothing. Files are
 * written and read back as sorted name-to-bytes maps and compared whole. Dialog tests click
 * buttons found by their caption. They answer each message box in turn through onNextModal and
 * record its title and text for later checks.
 */
#include "tcModalHelper.h"
#include "tcSkinDlg.h"
#include "tcSkinPackWriter.h"
#include "tcSkinPacker.h"
#include "tcSkinUnpacker.h"

#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <map>

namespace {

using FileMap = std::map<QString, QByteArray>;

// Creates the folder and its parents, then writes one file per map entry. A failed check records
// the failure and returns from this helper only.
void writeFiles(const QString &folder, const FileMap &files)
{
    QDir().mkpath(folder);
    for (const auto &[name, content] : files) {
        QFile file(QDir(folder).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The write count must equal the content size, so a short write fails. For the empty entry
        // both are 0.
        QCOMPARE(file.write(content), content.size());
    }
}

// Reads each regular file directly inside the folder into a map, hidden ones included. Subfolders
// are skipped by QDir::Files, so an empty folder such as roundTrip's "sub-folder" never shows up
// in a comparison.
FileMap readFiles(const QString &folder)
{
    FileMap files;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        QFile file(dir.filePath(name));
        file.open(QIODevice::ReadOnly);
        files[name] = file.readAll();
    }
    return files;
}

// Reads a little-endian unsigned value of 1 to 4 bytes, starting from the highest byte and
// shifting left. For bytes 09 00 at offset 18 with size 2: i=1 gives 0x00, then i=0 gives (0 << 8)
// | 0x09 = 9. The uint8_t cast stops a negative char from spreading sign bits.
uint32_t le(const QByteArray &bytes, int offset, int size)
{
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | uint8_t(bytes[offset + i]);
    }
    return value;
}

// 70000 bytes following (i * 7) & 0xFF, so byte 37 is 259 & 0xFF = 3. The length does not fit in
// 16 bits.
QByteArray binary()
{
    QByteArray bytes;
    for (int i = 0; i < 70000; ++i) {
        bytes.append(char((i * 7) & 0xFF));
    }
    return bytes;
}

// Returns the first push button in the dialog whose text matches exactly, or nullptr when none
// does.
QPushButton *button(QWidget *dialog, const QString &text)
{
    for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
        if (b->text() == text) {
            return b;
        }
    }
    return nullptr;
}

// Returns the item texts of the first list widget found in the dialog, in list order.
QStringList listed(QWidget *dialog)
{
    QStringList names;
    auto *list = dialog->findChild<QListWidget *>();
    for (int i = 0; i < list->count(); ++i) {
        names << list->item(i)->text();
    }
    return names;
}

// Makes the exactly matching entry the list's current item. Ok, Pack and Un-Pack then act on that
// entry.
void selectEntry(QWidget *dialog, const QString &name)
{
    auto *list = dialog->findChild<QListWidget *>();
    const auto items = list->findItems(name, Qt::MatchExactly);
    QVERIFY(!items.isEmpty());
    list->setCurrentItem(items.first());
}

// Answers the next message boxes, one after the other, with the given buttons and records
// their titles and texts.
void answerBoxes(QList<QMessageBox::StandardButton> answers, QStringList *seen,
                 QList<Qt::TextFormat> *formats = nullptr)
{
    // An empty answer list ends the chain, so no handler stays armed for a box that never opens.
    if (answers.isEmpty()) {
        return;
    }
    // The lambda holds its own copy of the remaining answers and is armed for the next modal
    // widget only.
    onNextModal([answers, seen, formats](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        // A modal that is not a message box fails the check here.
        QVERIFY(box);
        *seen << box->windowTitle() << box->text();
        if (formats) {
            *formats << box->textFormat();
        }
        // The box must offer the requested button. Clicking it closes the box with that answer.
        box->button(answers.first())->click();
        // Arms a handler with the remaining answers for the box that opens after this one.
        answerBoxes(answers.mid(1), seen, formats);
    });
}

} // namespace

// Each private slot is one Qt Test case. Slots with a _data partner run once per data row.
class tst_SkinPack : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void roundTrip_data();
    void roundTrip();
    void writerFillsTheFreeFields();
    void programExitCodes_data();
    void programExitCodes();
    void packRunsTheProgram();
    void packWithoutProgramFails();

    void chooserWithoutPacker();
    void chooserViews_data();
    void chooserViews();
    void chooserPacksAndUnpacks();
    void chooserKeepsEverythingOnNo();
    void chooserShowsSkinNamesAsTheyAre();

private:
    // An application folder with the packer program in it (m_app); the working directory
    // stays elsewhere.
    void makeFolderWithPacker();

    // Held by unique_ptr so every init replaces the directory. The old QTemporaryDir is destroyed,
    // and with it the files the previous test left.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Restored in cleanup, so the working directory does not stay inside a temporary directory
    // once that directory is gone.
    QString m_previousCurrent;
    // Set only by makeFolderWithPacker. Tests that do not call it leave it empty.
    QString m_app;
};

void tst_SkinPack::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_previousCurrent = QDir::currentPath();
    // The packer is found through the folder it is given, never through the working
    // directory: that is a folder without it.
    QDir::setCurrent(m_dir->path());
}

void tst_SkinPack::cleanup()
{
    QDir::setCurrent(m_previousCurrent);
}

// Copies the built packer, whose path comes from the Q9_SKIN_PACKER_PATH macro, into "app" under
// the name tcSkinPacker looks for. It checks the packer is seen there but not in the working
// directory, so later packing can succeed only through m_app.
void tst_SkinPack::makeFolderWithPacker()
{
    m_app = m_dir->filePath("app");
    QDir().mkpath(m_app);
    QVERIFY(QFile::copy(QStringLiteral(Q9_SKIN_PACKER_PATH),
                        QDir(m_app).filePath(tcSkinPacker::packerProgramName())));
    QVERIFY(tcSkinPacker::packerExists(m_app));
    QVERIFY(!tcSkinPacker::packerExists(QDir::currentPath()));
}

// Crosses the two packing routes with and without a shared image folder, giving four rows.
void tst_SkinPack::roundTrip_data()
{
    QTest::addColumn<bool>("viaProgram");
    QTest::addColumn<bool>("withSharedImages");
    QTest::newRow("writer") << false << false;
    QTest::newRow("writer, shared images") << false << true;
    QTest::newRow("program") << true << false;
    QTest::newRow("program, shared images") << true << true;
}

void tst_SkinPack::roundTrip()
{
    QFETCH(bool, viaProgram);
    QFETCH(bool, withSharedImages);
    // The skin files cover content longer than 16 bits, an empty file, a non-ASCII name whose
    // content holds NUL bytes (given an explicit size of 4), a name with '@', and a name that also
    // exists among the shared images.
    const FileMap skinFiles{{"skin.xml", "<skin><image id=\"BKGRND\" file=\"bg.png\"/></skin>"},
                            {"bg.png", binary()},
                            {"empty.png", QByteArray()},
                            {"Überblick ß.png", QByteArray("\0\1\2\3", 4)},
                            {"knob@2x.png", "two"},
                            {"shared.png", "the skin's own"}};
    const FileMap sharedFiles{{"shared.png", "the shared one"}, {"logo.png", "logo"}};
    // The layout of a program folder: skins in "gp_skins", shared images beside it.
    const QString skin = m_dir->filePath("app/gp_skins/mine");
    writeFiles(skin, skinFiles);
    if (withSharedImages) {
        writeFiles(m_dir->filePath("app/skin_images"), sharedFiles);
    }
    // An empty subfolder in the skin. readFiles ignores folders and expected has no entry for it,
    // so at most it may appear as a folder after unpacking.
    QDir().mkpath(skin + "/sub-folder");
    const QString pack = m_dir->filePath("app/gp_skins/mine.skin");

    // The program route passes no image folder. In the shared rows the "logo.png" in expected can
    // only come from "skin_images" beside "gp_skins". The program writes a results file in the app
    // folder that must mention "packed".
    if (viaProgram) {
        makeFolderWithPacker();
        QCOMPARE(tcSkinPacker::pack(m_app, pack, skin), 0);
        QFile results(QDir(m_app).filePath(tcSkinPacker::ResultsFile));
        QVERIFY(results.open(QIODevice::ReadOnly));
        QVERIFY(results.readAll().contains("packed"));
    } else {
        QList<tcSkinPackWriter::Entry> entries;
        QString error;
        // The writer is given the shared folder explicitly, or an empty string when the row has
        // none.
        const QString images = withSharedImages ? m_dir->filePath("app/skin_images") : QString();
        QCOMPARE(tcSkinPackWriter::collect(skin, images, entries, error), 0);
        QCOMPARE(tcSkinPackWriter::write(pack, entries, error), 0);
    }

    // Expected holds the skin files plus only "logo.png" from the shared folder. "shared.png" must
    // keep the skin's own bytes.
    FileMap expected = skinFiles;
    if (withSharedImages) {
        expected["logo.png"] = "logo"; // the skin's own "shared.png" wins over the shared one
    }
    const QString target = m_dir->filePath("unpacked");
    QDir().mkpath(target);
    tcSkinUnpacker unpacker;
    QCOMPARE(unpacker.unpack(pack, target), 0);
    // The maps compare names and bytes, so a missing file, an extra file or a changed byte fails.
    QVERIFY(readFiles(target) == expected);
}

// Checks the file layout byte by byte. The header is "SKIN", a 4-byte version, an entry count of 2
// and a 4-byte zero field, 16 bytes in all. Each entry then has a 2-byte origin (0 for the skin
// folder, 1 for shared images), a 2-byte name length, a 4-byte data size, the NUL-terminated name
// and the data.
void tst_SkinPack::writerFillsTheFreeFields()
{
    const QString skin = m_dir->filePath("skins/a");
    writeFiles(skin, {{"skin.xml", "x"}});
    writeFiles(m_dir->filePath("images"), {{"i.png", "yz"}});
    QList<tcSkinPackWriter::Entry> entries;
    QString error;
    QCOMPARE(tcSkinPackWriter::collect(skin, m_dir->filePath("images"), entries, error), 0);
    const QString pack = m_dir->filePath("a.skin");
    QCOMPARE(tcSkinPackWriter::write(pack, entries, error), 0);
    QFile file(pack);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(bytes.left(4), QByteArray("SKIN"));
    QCOMPARE(le(bytes, 4, 4), tcSkinPackWriter::FormatVersion);
    QCOMPARE(le(bytes, 8, 4), 2u);
    QCOMPARE(le(bytes, 12, 4), 0u);
    // First entry from the skin folder, second from the shared images.
    QCOMPARE(le(bytes, 16, 2), 0u);
    // "skin.xml" has 8 characters, and the stored length of 9 counts the terminating NUL.
    QCOMPARE(le(bytes, 18, 2), 9u);
    QCOMPARE(le(bytes, 20, 4), 1u);
    // Start of the second entry: 16 header bytes, 8 entry-header bytes, 9 name bytes and 1 data
    // byte, which gives 34.
    const int second = 16 + 8 + 9 + 1;
    QCOMPARE(le(bytes, second, 2), 1u);
    // mid runs to the end of the file, so the second entry's name, NUL and data must be the last
    // bytes, with nothing after them.
    QCOMPARE(bytes.mid(second + 8), QByteArray("i.png\0yz", 8));
}

// Placeholders stand for paths replaced in the test. Exit code 1 is for bad or missing options, 2
// for a missing folder, 3 when the pack path is a link, and 0 for success.
void tst_SkinPack::programExitCodes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("no -p") << QStringList{"-d", "SKIN", "-f", "PACK"} << 1;
    QTest::newRow("no -f") << QStringList{"-p", "-d", "SKIN"} << 1;
    QTest::newRow("unknown option") << QStringList{"-p", "-x", "-d", "SKIN", "-f", "PACK"} << 1;
    QTest::newRow("missing skin folder") << QStringList{"-p", "-d", "NOSKIN", "-f", "PACK"} << 2;
    QTest::newRow("missing image folder")
        << QStringList{"-p", "-d", "SKIN", "-i", "NOSKIN", "-f", "PACK"} << 2;
    QTest::newRow("pack file is a link") << QStringList{"-p", "-d", "SKIN", "-f", "LINK"} << 3;
    QTest::newRow("packed") << QStringList{"-p", "-d", "SKIN", "-f", "PACK"} << 0;
}

void tst_SkinPack::programExitCodes()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    writeFiles(m_dir->filePath("skin"), {{"skin.xml", "x"}});
    // "link.skin" is a link to "victim". Every row then checks that the victim still reads "keep",
    // so no run writes through the link.
    writeFiles(m_dir->path(), {{"victim", "keep"}});
    QVERIFY(QFile::link(m_dir->filePath("victim"), m_dir->filePath("link.skin")));
    for (QString &arg : arguments) {
        // "NOSKIN" is replaced before "SKIN" because it contains it. In the other order, "NOSKIN"
        // would become "NO" followed by the skin path.
        arg.replace("NOSKIN", m_dir->filePath("none"))
            .replace("SKIN", m_dir->filePath("skin"))
            .replace("PACK", m_dir->filePath("out.skin"))
            .replace("LINK", m_dir->filePath("link.skin"));
    }
    QProcess process;
    process.start(QStringLiteral(Q9_SKIN_PACKER_PATH), arguments);
    // Allows the program up to 20 seconds.
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitCode(), exitCode);
    // The output file exists exactly when the exit code is 0, so a failing run leaves no pack
    // behind.
    QCOMPARE(QFileInfo::exists(m_dir->filePath("out.skin")), exitCode == 0);
    QCOMPARE(readFiles(m_dir->path())["victim"], QByteArray("keep"));
}

// A failing pack returns -1 but still writes a results file starting with "error:". A successful
// pack writes a file larger than the 16-byte header.
void tst_SkinPack::packRunsTheProgram()
{
    makeFolderWithPacker();
    writeFiles(m_dir->filePath("skin"), {{"skin.xml", "x"}});
    // A failing run also leaves the program's report, and is reported as a failure.
    QCOMPARE(tcSkinPacker::pack(m_app, m_dir->filePath("out.skin"), m_dir->filePath("nothing")),
             -1);
    QFile results(QDir(m_app).filePath(tcSkinPacker::ResultsFile));
    QVERIFY(results.open(QIODevice::ReadOnly));
    QVERIFY(results.readAll().startsWith("error:"));
    results.close();
    QCOMPARE(tcSkinPacker::pack(m_app, m_dir->filePath("out.skin"), m_dir->filePath("skin")), 0);
    QVERIFY(QFileInfo(m_dir->filePath("out.skin")).size() > 16);
    // Nothing lands in the working directory.
    QVERIFY(!QFileInfo::exists(QDir::current().filePath(tcSkinPacker::ResultsFile)));
}

// The temporary root holds no packer, so packing through it and packing with an empty folder path
// both return -1 and write nothing.
void tst_SkinPack::packWithoutProgramFails()
{
    QVERIFY(!tcSkinPacker::packerExists(m_dir->path()));
    writeFiles(m_dir->filePath("skin"), {{"skin.xml", "x"}});
    QCOMPARE(
        tcSkinPacker::pack(m_dir->path(), m_dir->filePath("out.skin"), m_dir->filePath("skin")),
        -1);
    QCOMPARE(tcSkinPacker::pack(QString(), m_dir->filePath("out.skin"), m_dir->filePath("skin")),
             -1);
    QVERIFY(!QFileInfo::exists(m_dir->filePath("out.skin")));
}

// With FileView only, the dialog lists the ".skin" files by base name. "notes.txt" and the
// subfolder are not listed, and only Ok and Cancel are visible.
void tst_SkinPack::chooserWithoutPacker()
{
    const QString skins = m_dir->filePath("gp_skins");
    writeFiles(skins, {{"default.skin", "SKIN"}, {"night.skin", "SKIN"}, {"notes.txt", "x"}});
    QDir().mkpath(skins + "/folder-skin");
    // What the main window passes when no packer is there: the file view only.
    tcSkinDlg dialog(nullptr, tcSkinDlg::FileView, skins, QString());
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Choose Skin"));
    QCOMPARE(listed(&dialog), (QStringList{"default", "night"}));
    QVERIFY(button(&dialog, "Ok")->isVisible());
    QVERIFY(button(&dialog, "Cancel")->isVisible());
    // button() must find each hidden button, because its result is used without a null check.
    for (const char *hidden : {"Show Folders", "Show Files", "Un-Pack", "Pack"}) {
        QVERIFY2(!button(&dialog, hidden)->isVisible(), hidden);
    }
    // Nothing chosen yet: Ok does nothing, and the choice stays the default pack.
    QTest::mouseClick(button(&dialog, "Ok"), Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.chosenName(), QStringLiteral("default"));
    QVERIFY(dialog.chosenIsPack());
}

// With all four flags, the dialog offers switching views and packing. "no view bits" shows that
// flags of 0 still open the file view.
void tst_SkinPack::chooserViews_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("startsWithFiles");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("isPack");
    const int all = tcSkinDlg::FileView | tcSkinDlg::FolderView | tcSkinDlg::Packing |
                    tcSkinDlg::Unpacking;
    QTest::newRow("pack file") << all << true << "night" << "night.skin" << true;
    QTest::newRow("folder after switching") << all << false << "folder-skin" << "folder-skin" << false;
    QTest::newRow("folders only") << int(tcSkinDlg::FolderView) << false << "folder-skin"
                                  << "folder-skin" << false;
    QTest::newRow("no view bits") << 0 << true << "night" << "night.skin" << true;
}

void tst_SkinPack::chooserViews()
{
    QFETCH(int, flags);
    QFETCH(bool, startsWithFiles);
    QFETCH(QString, entry);
    QFETCH(QString, chosen);
    QFETCH(bool, isPack);
    const QString skins = m_dir->filePath("gp_skins");
    writeFiles(skins, {{"default.skin", "SKIN"}, {"night.skin", "SKIN"}});
    // Both "default.skin" and a "default" folder exist, so "default" appears in either view. The
    // chosen name keeps ".skin" only for a pack file.
    QDir().mkpath(skins + "/folder-skin");
    QDir().mkpath(skins + "/default");

    tcSkinDlg dialog(nullptr, flags, skins, QString());
    dialog.show();
    // The dialog starts in the file view unless FolderView is set without FileView. With flags of
    // 0, folderOnly is false.
    const bool folderOnly = (flags & tcSkinDlg::FileView) == 0 && (flags & tcSkinDlg::FolderView);
    QCOMPARE(dialog.showingFiles(), !folderOnly);
    // Switches views only when the row wants folders and the dialog did not already start there.
    if (!startsWithFiles && dialog.showingFiles()) {
        QTest::mouseClick(button(&dialog, "Show Folders"), Qt::LeftButton);
    }
    QCOMPARE(dialog.showingFiles(), startsWithFiles);
    // The view-switch and pack/unpack buttons are expected only when all four flags are set.
    const bool all = flags == (tcSkinDlg::FileView | tcSkinDlg::FolderView | tcSkinDlg::Packing |
                               tcSkinDlg::Unpacking);
    if (startsWithFiles) {
        QCOMPARE(listed(&dialog), (QStringList{"default", "night"}));
        QCOMPARE(button(&dialog, "Show Folders")->isVisible(), all);
        QCOMPARE(button(&dialog, "Un-Pack")->isVisible(), all);
        QVERIFY(!button(&dialog, "Pack")->isVisible());
        QVERIFY(!button(&dialog, "Show Files")->isVisible());
    } else {
        QCOMPARE(listed(&dialog), (QStringList{"default", "folder-skin"}));
        QCOMPARE(button(&dialog, "Show Files")->isVisible(), all);
        QCOMPARE(button(&dialog, "Pack")->isVisible(), all);
        QVERIFY(!button(&dialog, "Show Folders")->isVisible());
        QVERIFY(!button(&dialog, "Un-Pack")->isVisible());
    }
    // Ok with a selected entry accepts the dialog. For the "night" row the choice is "night.skin",
    // a pack.
    selectEntry(&dialog, entry);
    QTest::mouseClick(button(&dialog, "Ok"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.chosenName(), chosen);
    QCOMPARE(dialog.chosenIsPack(), isPack);
}

// Packs a folder with the copied program and unpacks it back, answering Yes to the confirmation
// and Ok to the result box each time. A corrupt pack must surface the reader's error text in the
// result box.
void tst_SkinPack::chooserPacksAndUnpacks()
{
    makeFolderWithPacker();
    const QString skins = m_dir->filePath("app/gp_skins");
    const FileMap files{{"skin.xml", "<skin/>"}, {"bg.png", binary()}};
    writeFiles(skins + "/studio", files);
    const int all = tcSkinDlg::FileView | tcSkinDlg::FolderView | tcSkinDlg::Packing |
                    tcSkinDlg::Unpacking;
    tcSkinDlg dialog(nullptr, all, skins, m_app);
    dialog.show();
    QTest::mouseClick(button(&dialog, "Show Folders"), Qt::LeftButton);
    selectEntry(&dialog, "studio");
    QStringList seen;
    // Each action opens two boxes, so seen gets four strings: confirmation title and text, then
    // result title and text.
    answerBoxes({QMessageBox::Yes, QMessageBox::Ok}, &seen);
    QTest::mouseClick(button(&dialog, "Pack"), Qt::LeftButton);
    // Polls the event loop until both boxes have been answered and recorded.
    QTRY_COMPARE(seen.size(), 4);
    QCOMPARE(seen[0], QStringLiteral("Pack Skin"));
    QCOMPARE(seen[1], QStringLiteral("Are you sure\nYou will overwrite your existing \"studio.skin\" file."));
    QCOMPARE(seen[2], QStringLiteral("Okay"));
    // The result box of packing carries an empty text.
    QCOMPARE(seen[3], QString());
    QVERIFY(QFileInfo::exists(skins + "/studio.skin"));
    // The list is not refilled.
    QCOMPARE(listed(&dialog), QStringList{"studio"});

    // Removes the source folder, so the unpack below must recreate it from the pack alone.
    QVERIFY(QDir(skins + "/studio").removeRecursively());
    QTest::mouseClick(button(&dialog, "Show Files"), Qt::LeftButton);
    selectEntry(&dialog, "studio");
    seen.clear();
    answerBoxes({QMessageBox::Yes, QMessageBox::Ok}, &seen);
    QTest::mouseClick(button(&dialog, "Un-Pack"), Qt::LeftButton);
    QTRY_COMPARE(seen.size(), 4);
    QCOMPARE(seen[0], QStringLiteral("UnPack Skin"));
    QCOMPARE(seen[1], QStringLiteral("Are you sure\nYou will overwrite your existing \"studio\" folder."));
    QCOMPARE(seen[2], QStringLiteral("Okay"));
    QCOMPARE(seen[3], QStringLiteral("studio"));
    QVERIFY(readFiles(skins + "/studio") == files);

    // A broken pack reports the reader's error.
    writeFiles(skins, {{"broken.skin", "NOPE and more bytes"}});
    // Switching away and back refills the file list, so "broken.skin", written after the last
    // fill, can be selected.
    QTest::mouseClick(button(&dialog, "Show Folders"), Qt::LeftButton);
    QTest::mouseClick(button(&dialog, "Show Files"), Qt::LeftButton);
    selectEntry(&dialog, "broken");
    seen.clear();
    answerBoxes({QMessageBox::Yes, QMessageBox::Ok}, &seen);
    QTest::mouseClick(button(&dialog, "Un-Pack"), Qt::LeftButton);
    QTRY_COMPARE(seen.size(), 4);
    // A file that does not start with the "SKIN" header ends in an "ERROR" box naming the file.
    QCOMPARE(seen[2], QStringLiteral("ERROR"));
    QCOMPARE(seen[3], QStringLiteral("Failed attempting to parse header of skin \"broken.skin\""));
}

// A skin folder named like markup is shown by its name in every box, not rendered.
void tst_SkinPack::chooserShowsSkinNamesAsTheyAre()
{
    makeFolderWithPacker();
    const QString skins = m_dir->filePath("app/gp_skins");
    const QString name = QStringLiteral("<h1>Studio</h1> &amp;");
    // A name with a slash cannot be a folder: the closing tags use a backslash instead.
    const QString folderName = QString(name).replace('/', '\\');
    // The folder name holds markup characters and a backslash, so it exercises how the dialog
    // displays names.
    writeFiles(skins + "/" + folderName, {{"skin.xml", "<skin/>"}});
    const int all =
        tcSkinDlg::FileView | tcSkinDlg::FolderView | tcSkinDlg::Packing | tcSkinDlg::Unpacking;
    tcSkinDlg dialog(nullptr, all, skins, m_app);
    dialog.show();
    QTest::mouseClick(button(&dialog, "Show Folders"), Qt::LeftButton);
    selectEntry(&dialog, folderName);
    QStringList seen;
    QList<Qt::TextFormat> formats;
    // seen and formats keep growing across both actions: strings 0–3 and formats 0–1 belong to
    // packing, strings 4–7 and formats 2–3 to unpacking.
    answerBoxes({QMessageBox::Yes, QMessageBox::Ok}, &seen, &formats);
    QTest::mouseClick(button(&dialog, "Pack"), Qt::LeftButton);
    QTRY_COMPARE(seen.size(), 4);
    QVERIFY(QFileInfo::exists(skins + "/" + folderName + ".skin"));
    QTest::mouseClick(button(&dialog, "Show Files"), Qt::LeftButton);
    selectEntry(&dialog, folderName);
    // Armed only after the first action's four strings have arrived, so the two chains never
    // handle the same box.
    answerBoxes({QMessageBox::Yes, QMessageBox::Ok}, &seen, &formats);
    QTest::mouseClick(button(&dialog, "Un-Pack"), Qt::LeftButton);
    // seen[5] is the unpack confirmation text and seen[7] the unpack result text. Both must hold
    // the folder name character for character.
    QTRY_COMPARE(seen.size(), 8);
    QCOMPARE(seen[5],
             "Are you sure\nYou will overwrite your existing \"" + folderName + "\" folder.");
    QCOMPARE(seen[7], folderName);
    // The result box of packing has no text; the three others carry the name.
    QCOMPARE(formats[0], Qt::PlainText);
    QCOMPARE(formats[2], Qt::PlainText);
    QCOMPARE(formats[3], Qt::PlainText);
}

// Answering No to the confirmation ends each action with no result box, which is why only two
// strings arrive per action. The old pack bytes and the one-file folder stay unchanged, and the
// dialog stays open.
void tst_SkinPack::chooserKeepsEverythingOnNo()
{
    makeFolderWithPacker();
    const QString skins = m_dir->filePath("app/gp_skins");
    writeFiles(skins + "/studio", {{"skin.xml", "<skin/>"}});
    writeFiles(skins, {{"studio.skin", "old pack"}});
    const int all = tcSkinDlg::FileView | tcSkinDlg::FolderView | tcSkinDlg::Packing |
                    tcSkinDlg::Unpacking;
    tcSkinDlg dialog(nullptr, all, skins, m_app);
    dialog.show();
    // The dialog starts in the file view, so "studio" here is "studio.skin".
    selectEntry(&dialog, "studio");
    QStringList seen;
    answerBoxes({QMessageBox::No}, &seen);
    QTest::mouseClick(button(&dialog, "Un-Pack"), Qt::LeftButton);
    QTRY_COMPARE(seen.size(), 2);
    QTest::mouseClick(button(&dialog, "Show Folders"), Qt::LeftButton);
    selectEntry(&dialog, "studio");
    answerBoxes({QMessageBox::No}, &seen);
    QTest::mouseClick(button(&dialog, "Pack"), Qt::LeftButton);
    QTRY_COMPARE(seen.size(), 4);
    QCOMPARE(readFiles(skins)["studio.skin"], QByteArray("old pack"));
    // size_t because std::map::size returns that type.
    QCOMPARE(readFiles(skins + "/studio").size(), size_t(1));
    QVERIFY(dialog.isVisible());
}

QTEST_MAIN(tst_SkinPack)
#include "tst_skinPack.moc"

/*
 * Drives the skin chooser end to end through the main window's popup menu, inside a temporary tree
 * with a work folder and a documents folder. init builds one plain skin folder and a pack made
 * from it, then each test starts a ZR5Widget on that tree, triggers Choose Skin..., and acts on
 * the tcSkinDlg from an onNextModal callback while the dialog runs modally. Results are read back
 * from the window and from the SKIN section of the settings file, whose name and file keys record
 * the chosen entry and whether it is a pack.
 */
#include "ZR5Widget.h"
#include "tcIniStore.h"
#include "tcModalHelper.h"
#include "tcSkinDlg.h"
#include "tcSkinPackWriter.h"
#include "tcSkinPacker.h"
#include "tcZR5Bench.h"

#include <QtTest>
#include <QtWidgets>

// "Choose Skin..." from the window's menu, as a user reaches it: the chooser offers what the
// packer's presence allows, a chosen skin is loaded and remembered, and a skin that fails to load
// leaves the current one in place.
class tst_SkinChoice : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void choosesAPackWithoutThePacker();
    void choosesAFolderWithThePacker();
    void aBrokenChoiceKeepsTheCurrentSkin_data();
    void aBrokenChoiceKeepsTheCurrentSkin();

private:
    // Starts the window with the temporary work folder as working directory and the temporary
    // Documents folder as documents root, so no real settings or skins are touched.
    std::unique_ptr<ZR5Widget> start();
    // Triggers "Choose Skin..." and runs fn on the chooser once it is shown.
    void chooseThroughTheMenu(ZR5Widget &window, std::function<void(tcSkinDlg *)> fn);
    // Reads one key of the SKIN section from the settings file; "unset" comes back when the key
    // was never written.
    std::string stored(const char *key) const
    {
        tcIniStore settings(data() + "/q9.ini", tcIniStore::XmlMode);
        return settings.getText("SKIN", key, "unset");
    }
    QString work() const { return m_dir->filePath("work"); }
    // The program's data folder under the temporary documents root, where the settings file and
    // any unpacked skin copies live.
    QString data() const { return m_dir->filePath("Documents/Brantholme/q9"); }
    // Recreated in init and dropped in cleanup, so every test starts from an empty tree.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The process working directory before init changed it, put back in cleanup.
    QString m_previousCurrent;
};

namespace {

// Packs a folder with the library's own writer; a nonzero result from either step fails the
// calling test.
void pack(const QString &folder, const QString &packFile)
{
    QList<tcSkinPackWriter::Entry> entries;
    QString error;
    QCOMPARE(tcSkinPackWriter::collect(folder, QString(), entries, error), 0);
    QCOMPARE(tcSkinPackWriter::write(packFile, entries, error), 0);
}

// QVERIFY only returns from this helper, so a missing entry leaves the selection unchanged and the
// Ok click that follows acts on whatever is current.
void selectEntry(tcSkinDlg *dialog, const QString &name)
{
    auto *list = dialog->findChild<QListWidget *>();
    const auto items = list->findItems(name, Qt::MatchExactly);
    QVERIFY(!items.isEmpty());
    list->setCurrentItem(items.first());
}

// Finds a dialog button by its exact caption; nullptr when none matches, so callers assume the
// button exists.
QPushButton *button(QWidget *dialog, const QString &text)
{
    for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
        if (b->text() == text) {
            return b;
        }
    }
    return nullptr;
}

} // namespace

// Builds gp_skins/plain with a 200 x 120 background and a one-image skin.xml, then packs it as
// gp_skins/packed.skin, giving the chooser one folder and one pack to list.
void tst_SkinChoice::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_previousCurrent = QDir::currentPath();
    const QString skin = work() + "/gp_skins/plain";
    QDir().mkpath(skin);
    QImage background(200, 120, QImage::Format_RGB32);
    background.fill(QColor(0x20, 0x40, 0x60));
    QVERIFY(background.save(skin + "/bkgrnd.png"));
    QFile xml(skin + "/skin.xml");
    QVERIFY(xml.open(QIODevice::WriteOnly));
    xml.write("<?xml version=\"1.0\"?>\n<skin><image id=\"BKGRND\" file=\"bkgrnd.png\"/></skin>\n");
    xml.close();
    pack(skin, work() + "/gp_skins/packed.skin");
    QDir().mkpath(data());
    // Makes the work folder the process working directory; cleanup restores the previous one so
    // later tests are not left inside a deleted tree.
    QDir::setCurrent(work());
}

void tst_SkinChoice::cleanup()
{
    QDir::setCurrent(m_previousCurrent);
    m_dir.reset();
}

std::unique_ptr<ZR5Widget> tst_SkinChoice::start()
{
    auto window = std::make_unique<ZR5Widget>();
    tcStartOptions options;
    options.arguments = {"q9"};
    options.workingDirectory = work();
    options.documentsFolder = m_dir->filePath("Documents");
    window->initialise(options);
    return window;
}

void tst_SkinChoice::chooseThroughTheMenu(ZR5Widget &window, std::function<void(tcSkinDlg *)> fn)
{
    QAction *choose = nullptr;
    // Searches only one level down: the first-level submenus of the popup menu, not deeper ones.
    for (QAction *top : window.popupMenu()->actions()) {
        if (top->menu()) {
            for (QAction *action : top->menu()->actions()) {
                if (action->text() == QStringLiteral("Choose Skin...")) {
                    choose = action;
                }
            }
        }
    }
    QVERIFY(choose);
    QVERIFY(choose->isEnabled());
    bool ran = false;
    // Registered before the trigger because the chooser runs modally and the trigger does not
    // return until it closes; the callback acts on it while it is open. QVERIFY inside the
    // callback only leaves the callback, so ran shows whether it got as far as fn.
    onNextModal([fn, &ran](QWidget *modal) {
        auto *dialog = qobject_cast<tcSkinDlg *>(modal);
        QVERIFY(dialog);
        ran = true;
        fn(dialog);
    });
    choose->trigger();
    QVERIFY(ran);
}

void tst_SkinChoice::choosesAPackWithoutThePacker()
{
    auto window = start();
    // Nothing is stored yet, so the first start uses the built-in skin.
    QVERIFY(window->skinIsBuiltIn());
    chooseThroughTheMenu(*window, [](tcSkinDlg *dialog) {
        // No packer program sits in the work folder in this test, so the folder and unpack
        // controls are hidden and only packs are offered.
        QVERIFY(!button(dialog, "Show Folders")->isVisible());
        QVERIFY(!button(dialog, "Un-Pack")->isVisible());
        selectEntry(dialog, "packed");
        QTest::mouseClick(button(dialog, "Ok"), Qt::LeftButton);
    });
    QVERIFY(!window->skinIsBuiltIn());
    QCOMPARE(window->skinName(), QStringLiteral("packed.skin"));
    QVERIFY(window->skinIsPack());
    // The window's size is the background's: the image built in init is 200 x 120.
    QCOMPARE(window->skinBench()->windowSize(), QSize(200, 120));
    QCOMPARE(stored("name"), std::string("packed.skin"));
    // "1" records a pack; the folder test below expects "0".
    QCOMPARE(stored("file"), std::string("1"));
    // Loading the pack leaves no SkinTemp folder in the data folder.
    QVERIFY(!QFileInfo::exists(data() + "/SkinTemp"));
}

void tst_SkinChoice::choosesAFolderWithThePacker()
{
    // Putting the packer program in the work folder is what makes the chooser show its folder and
    // packing controls.
    QVERIFY(QFile::copy(QStringLiteral(Q9_SKIN_PACKER_PATH),
                        QDir(work()).filePath(tcSkinPacker::packerProgramName())));
    auto window = start();
    chooseThroughTheMenu(*window, [](tcSkinDlg *dialog) {
        QVERIFY(button(dialog, "Un-Pack")->isVisible());
        QTest::mouseClick(button(dialog, "Show Folders"), Qt::LeftButton);
        QVERIFY(button(dialog, "Pack")->isVisible());
        selectEntry(dialog, "plain");
        QTest::mouseClick(button(dialog, "Ok"), Qt::LeftButton);
    });
    QCOMPARE(window->skinName(), QStringLiteral("plain"));
    QVERIFY(!window->skinIsPack());
    QCOMPARE(stored("name"), std::string("plain"));
    QCOMPARE(stored("file"), std::string("0"));

    // Started again, the program opens the remembered folder.
    window.reset();
    window = start();
    QCOMPARE(window->skinName(), QStringLiteral("plain"));
    QCOMPARE(window->skinBench()->windowSize(), QSize(200, 120));
}

void tst_SkinChoice::aBrokenChoiceKeepsTheCurrentSkin_data()
{
    // Packs are listed without their .skin ending, folders by their own name.
    QTest::addColumn<QString>("entry"); // as listed by the chooser
    QTest::addColumn<bool>("folder");
    // An empty value for a folder means no skin.xml is written at all.
    QTest::addColumn<QByteArray>("content"); // of the pack, or of the folder's skin.xml
    // A part of the message that must appear, naming why the load failed.
    QTest::addColumn<QString>("reason");
    QTest::newRow("pack, nothing after the magic")
        << "broken" << false << QByteArray("SKIN and then nothing that is a skin")
        << "Its \"skin.xml\" is missing";
    QTest::newRow("pack, wrong magic") << "broken" << false << QByteArray("NOPE not a skin pack")
                                       << "Failed attempting to parse header of skin";
    QTest::newRow("pack, too short")
        << "broken" << false << QByteArray("SKIN") << "Failed attempting to read header of skin";
    QTest::newRow("folder, garbage skin.xml")
        << "garbage" << true << QByteArray("\x01\x02<skin><<>>\xff") << "not well-formed";
    QTest::newRow("folder without skin.xml") << "empty" << true << QByteArray() << "is missing";
    // A name that looks like markup checks that the box shows the name as plain text, not as rich
    // text.
    QTest::newRow("folder named like markup")
        << "<h1>big" << true << QByteArray("<skin") << "not well-formed";
}

void tst_SkinChoice::aBrokenChoiceKeepsTheCurrentSkin()
{
    QFETCH(QString, entry);
    QFETCH(bool, folder);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QVERIFY(QFile::copy(QStringLiteral(Q9_SKIN_PACKER_PATH),
                        QDir(work()).filePath(tcSkinPacker::packerProgramName())));
    const QString skins = work() + "/gp_skins/";
    if (folder) {
        QVERIFY(QDir().mkpath(skins + entry));
        if (!content.isEmpty()) {
            QFile xml(skins + entry + "/skin.xml");
            QVERIFY(xml.open(QIODevice::WriteOnly));
            xml.write(content);
        }
    } else {
        QFile pack(skins + entry + ".skin");
        QVERIFY(pack.open(QIODevice::WriteOnly));
        pack.write(content);
    }
    {
        // Scoped so this store object is gone before the window opens the same file.
        tcIniStore settings(data() + "/q9.ini", tcIniStore::XmlMode);
        settings.setText("SKIN", "name", "packed.skin");
        settings.setText("SKIN", "file", "1");
    }
    auto window = start();
    // The stored pack is loaded first, so there is a current skin for the failure to leave in
    // place.
    QCOMPARE(window->skinName(), QStringLiteral("packed.skin"));
    struct Told
    {
        QString title;
        QString text;
        Qt::TextFormat format = Qt::AutoText;
    };
    // Shared, not borrowed: the box watcher may outlive this function when no box comes.
    auto told = std::make_shared<Told>();
    // told is captured by value as a shared pointer; the other names are captured by reference and
    // are only used while the chooser is open.
    chooseThroughTheMenu(*window, [&, told](tcSkinDlg *dialog) {
        if (folder) {
            QTest::mouseClick(button(dialog, "Show Folders"), Qt::LeftButton);
        }
        selectEntry(dialog, entry);
        // The failure is told, not swallowed: the chooser would otherwise seem to do nothing.
        onNextModal([told](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                told->title = box->windowTitle();
                told->text = box->text();
                told->format = box->textFormat();
            }
            if (auto *dialog = qobject_cast<QDialog *>(modal)) {
                dialog->reject();
            }
        });
        QTest::mouseClick(button(dialog, "Ok"), Qt::LeftButton);
    });
    // Retried while events run, because the box may come after the chooser has closed.
    QTRY_COMPARE(told->title, QStringLiteral("Choose Skin"));
    // A pack's file name is its list entry plus ".skin": "broken" is told as "broken.skin".
    const QString chosen = folder ? entry : entry + ".skin";
    QVERIFY2(told->text.contains("\"" + chosen + "\" could not be loaded"), qPrintable(told->text));
    QVERIFY2(told->text.contains(reason), qPrintable(told->text));
    QCOMPARE(told->format, Qt::PlainText);
    QVERIFY(!window->skinIsBuiltIn());
    QCOMPARE(window->skinName(), QStringLiteral("packed.skin"));
    // The previous pack's background object is still on the bench, so the failed load did not
    // replace it.
    QVERIFY(window->skinBench()->findObject(tcString("BKGRND")));
    QCOMPARE(stored("name"), std::string("packed.skin"));
}

QTEST_MAIN(tst_SkinChoice)
#include "tst_skinChoice.moc"

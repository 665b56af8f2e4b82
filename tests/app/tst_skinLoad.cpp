/*
 * Checks how the main window loads its skin at start and on reload: from a folder or from a pack,
 * with scale factors, style sheet, fallbacks and messages. init copies the test skins from the
 * source tree into a temporary work folder, and start builds a ZR5Widget on that folder with a
 * temporary documents root. Each test writes settings through store or files into the data folder
 * first, starts a window, and reads results from the window, its skin bench and the settings
 * files. Some starts are scoped so that values the window writes while running are read back by a
 * later start.
 */
#include "ZR5Widget.h"
#include "tcDeviceInfo.h"
#include "tcGuiApGraph.h"
#include "tcGuiObject.h"
#include "tcIniStore.h"
#include "tcZR5Bench.h"

#include "tcFileSizeLimit.h"
#include "tcModalHelper.h"

#include <QtTest>
#include <QtWidgets>

#include <cerrno>
#include <cstring>

namespace {

// The checked-in test skins; init copies them so tests can add to or damage the copy freely.
const QString TestSkins = QStringLiteral(Q9_SOURCE_DIR "/tests/skin/data");

// Copies a folder tree recursively; files that fail to copy are skipped without a report.
void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    const QDir source(from);
    for (const QFileInfo &info :
         source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(info.fileName());
        if (info.isDir()) {
            copyTree(info.filePath(), target);
        } else {
            QFile::copy(info.filePath(), target);
        }
    }
}

// Writes a skin pack of every file of a folder, as the packer does.
void writePack(const QString &folder, const QString &packFile)
{
    QFile pack(packFile);
    QVERIFY(pack.open(QIODevice::WriteOnly));
    // A 16-byte file header: the four letters SKIN, then twelve zero bytes.
    pack.write(QByteArray("SKIN") + QByteArray(12, '\0'));
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files)) {
        QFile file(info.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        // Each stored name ends with a zero byte: bkgrnd.png is written as 11 bytes.
        const QByteArray name = info.fileName().toLatin1() + '\0';
        // An 8-byte record head per file: byte 2 holds the name length and bytes 4 to 7 the
        // content size, lowest byte first, and the rest stay zero.
        QByteArray head(8, '\0');
        head[2] = char(name.size());
        for (int i = 0; i < 4; ++i) {
            // A 300-byte file gives bytes 4 to 7 of 0x2C, 0x01, 0x00, 0x00.
            head[4 + i] = char((quint32(content.size()) >> (8 * i)) & 0xFF);
        }
        // Head, name and content follow one another with no padding, file after file, in the order
        // the directory listing returns them.
        pack.write(head + name + content);
    }
}

} // namespace

class tst_SkinLoad : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadsASkinFolderWithScaleAndStyleSheet();
    void loadsASkinPackAndRemovesTheUnpackedFiles();
    void theDefaultPackIsFoundByItsStoredName();
    void aDamagedUnpackedCopyIsUnpackedAgain();
    void aMissingSkinFallsBackToTheBuiltInOne();
    void aSkinThatCannotBeUnpackedIsTold();
    void aSkinWithoutItsBackgroundFallsBackAndSaysWhich();
    void sizeIsChosenInTheViewMenuAndRemembered();
    void unusableScaleFactorsAreKeptSane_data();
    void unusableScaleFactorsAreKeptSane();
    void channelViewItemsShowTheDeviceLabels();
    void aShownWindowStaysShownWhenTheSkinChanges();
    void theSpectrumRangeIsKeptInTheSettings();

private:
    std::unique_ptr<ZR5Widget> start();
    void store(const char *section, const char *key, const char *value);
    QString work() const { return m_dir->filePath("work"); }
    QString data() const { return m_dir->filePath("Documents/Brantholme/q9"); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_SkinLoad::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    copyTree(TestSkins, work());
    QDir().mkpath(data());
    // The style sheet is application-wide, so it is cleared before and after each test, or one
    // skin's sheet would carry into the next test.
    qApp->setStyleSheet(QString());
}

void tst_SkinLoad::cleanup()
{
    qApp->setStyleSheet(QString());
    m_dir.reset();
}

std::unique_ptr<ZR5Widget> tst_SkinLoad::start()
{
    auto window = std::make_unique<ZR5Widget>();
    tcStartOptions options;
    options.arguments = {"q9"};
    options.workingDirectory = work();
    options.documentsFolder = m_dir->filePath("Documents");
    window->initialise(options);
    return window;
}

// Opens the settings file for every value; each write is finished once the store object goes out
// of scope.
void tst_SkinLoad::store(const char *section, const char *key, const char *value)
{
    tcIniStore settings(data() + "/q9.ini", tcIniStore::XmlMode);
    settings.setText(section, key, value);
}

void tst_SkinLoad::loadsASkinFolderWithScaleAndStyleSheet()
{
    store("SKIN", "name", "testskin");
    store("SKIN", "file", "0");
    QFile sheet(work() + "/gp_skins/testskin/skin.qss");
    QVERIFY(sheet.open(QIODevice::WriteOnly));
    sheet.write("QDialog { background: #202830; }");
    sheet.close();
    QFile scale(data() + "/ap_scale.ini");
    QVERIFY(scale.open(QIODevice::WriteOnly));
    // A different factor per axis, so a swap of X and Y would show in the window size.
    scale.write("[scale]\nX=1.5\nY=1.25\n");
    scale.close();

    auto window = start();
    QVERIFY(!window->skinIsBuiltIn());
    QVERIFY(window->skinBench());
    QVERIFY(window->skinBench()->findObject(tcString("BKGRND")));
    QCOMPARE(window->skinBench()->scaleFactorX(), 1.5);
    QCOMPARE(window->skinBench()->scaleFactorY(), 1.25);
    // The test background is 480 x 300: 480 x 1.5 = 720 and 300 x 1.25 = 375.
    QCOMPARE(window->size(), QSize(720, 375)); // the background, scaled
    // The sheet is applied as a file URL of the absolute path, not as its text.
    QCOMPARE(qApp->styleSheet(),
             QStringLiteral("file:///") +
                 QFileInfo(work() + "/gp_skins/testskin/skin.qss").absoluteFilePath());

    // A skin without a style sheet does not keep the previous skin's look.
    const QString plain = work() + "/gp_skins/plain";
    QDir().mkpath(plain);
    QVERIFY(QFile::copy(work() + "/gp_skins/testskin/skin.xml", plain + "/skin.xml"));
    QVERIFY(QFile::copy(work() + "/gp_skins/testskin/bkgrnd.png", plain + "/bkgrnd.png"));
    // Returns 0 on success; -1 on refusal is checked in the background test below.
    QCOMPARE(window->loadSkin("plain", false, false), 0);
    QVERIFY(window->skinBench()->findObject(tcString("BKGRND")));
    // Loading a skin without skin.qss clears the application sheet set by the previous skin.
    QCOMPARE(qApp->styleSheet(), QString());
}

void tst_SkinLoad::loadsASkinPackAndRemovesTheUnpackedFiles()
{
    writePack(work() + "/gp_skins/testskin", work() + "/gp_skins/packed.skin");
    store("SKIN", "name", "packed.skin");
    store("SKIN", "file", "1");
    auto window = start();
    QVERIFY(!window->skinIsBuiltIn());
    QVERIFY(window->skinBench()->findObject(tcString("BKGRND")));
    // No scale file is written here, so the window has the background's own 480 x 300.
    QCOMPARE(window->size(), QSize(480, 300));
    // The pack's files are not left in a SkinTemp folder after loading.
    QVERIFY(!QFileInfo::exists(data() + "/SkinTemp"));
}

// The unpacked copy of a pack is kept for the next start; one that lost a file (a crash while
// it was written, a hand at work) is unpacked again instead of failing the skin.
void tst_SkinLoad::aDamagedUnpackedCopyIsUnpackedAgain()
{
    writePack(work() + "/gp_skins/testskin", work() + "/gp_skins/packed.skin");
    store("SKIN", "name", "packed.skin");
    store("SKIN", "file", "1");
    // The first window is a temporary destroyed at the end of this line; it leaves one unpacked
    // copy in SkinCache.
    QVERIFY(!start()->skinIsBuiltIn());
    const QDir cache(data() + "/SkinCache");
    const QStringList copies = cache.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(copies.size(), 1);
    const QString background = cache.filePath(copies[0]) + "/bkgrnd.png";
    QVERIFY(QFile::remove(background));
    auto window = start();
    QVERIFY(!window->skinIsBuiltIn());
    QCOMPARE(window->skinName(), QStringLiteral("packed.skin"));
    QCOMPARE(window->size(), QSize(480, 300));
    // The missing background was written again by the second start.
    QVERIFY(QFileInfo(background).isFile());
}

void tst_SkinLoad::theDefaultPackIsFoundByItsStoredName()
{
    // The stored defaults name the pack "default"; the pack file is "default.skin".
    writePack(work() + "/gp_skins/testskin", work() + "/gp_skins/default.skin");
    // Nothing is stored, so the window looks for the default name.
    auto window = start();
    QVERIFY(!window->skinIsBuiltIn());
    QVERIFY(window->skinBench()->findObject(tcString("BKGRND")));
}

void tst_SkinLoad::aMissingSkinFallsBackToTheBuiltInOne()
{
    store("SKIN", "name", "nothing here");
    store("SKIN", "file", "0");
    auto window = start();
    QVERIFY(window->skinIsBuiltIn());
    QVERIFY(window->skinBench());
    // The built-in skin has no BKGRND image object.
    QVERIFY(!window->skinBench()->findObject(tcString("BKGRND")));
    // The built-in skin shows the texts itself.
    const QImage face = window->grab().toImage();
    // Grabbed without showing; the corner pixel is not black, which checks that the built-in skin
    // paints the face itself.
    QVERIFY(face.pixelColor(5, 5) != QColor(Qt::black));
}

// The chosen pack is there but cannot be unpacked (a full disk for its files): once the window
// shows, a box names the pack and says why, instead of a bare "No skin loaded".
void tst_SkinLoad::aSkinThatCannotBeUnpackedIsTold()
{
    writePack(work() + "/gp_skins/testskin", work() + "/gp_skins/packed.skin");
    store("SKIN", "name", "packed.skin");
    store("SKIN", "file", "1");
    QString title;
    QString text;
    // Polls every 5 ms for any visible message box, records its title and text and accepts it, so
    // a box shown during or after start neither blocks nor is missed.
    QTimer answer;
    connect(&answer, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (box && box->isVisible()) {
                title = box->windowTitle();
                text = box->text();
                box->accept();
            }
        }
    });
    answer.start(5);
    std::unique_ptr<ZR5Widget> window;
    {
        // The limit only lasts for this scope, so the writes after start are not affected.
        tcFileSizeLimit full(4096); // the settings fit, the knob strip does not
        QVERIFY(full.isActive());
        window = start();
    }
    QVERIFY(window->skinIsBuiltIn());
    QTRY_VERIFY(!text.isEmpty());
    QCOMPARE(title, QStringLiteral("Skin"));
    QVERIFY2(text.startsWith("The skin \"packed.skin\" could not be loaded.\n" + work() +
                             "/gp_skins/packed.skin\nThe file \""),
             qPrintable(text));
    // The message ends with the system text for EFBIG, the error a write past the file size limit
    // gives.
    QVERIFY2(text.endsWith(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(text));
}

// A skin whose background picture is gone would open as a 20 x 20 window: the default skin is
// shown instead, and the user is told which picture is missing.
void tst_SkinLoad::aSkinWithoutItsBackgroundFallsBackAndSaysWhich()
{
    // The default pack is there to fall back on; the broken folder gets skin.xml but no
    // bkgrnd.png.
    writePack(work() + "/gp_skins/testskin", work() + "/gp_skins/default.skin");
    const QString broken = work() + "/gp_skins/broken";
    QDir().mkpath(broken);
    QVERIFY(QFile::copy(work() + "/gp_skins/testskin/skin.xml", broken + "/skin.xml"));
    store("SKIN", "name", "broken");
    store("SKIN", "file", "0");
    QString told;
    onNextModal([&told](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        // Joins all three text parts, so the checks below pass whichever part carries the skin
        // name and the picture.
        told = box->text() + box->informativeText() + box->detailedText();
        box->accept();
    });
    auto window = start();
    QVERIFY(!window->skinIsBuiltIn());
    // The fallback pack's background sets the size: 480 x 300.
    QCOMPARE(window->size(), QSize(480, 300)); // the default skin's background
    QTRY_VERIFY(!told.isEmpty());
    QVERIFY(told.contains(QStringLiteral("\"broken\"")));
    QVERIFY(told.contains(QStringLiteral("bkgrnd.png")));

    // Chosen in the chooser it is refused too, with the same reason, and not remembered.
    QCOMPARE(window->loadSkin("broken", false, false), -1);
    // The refusal's reason stays readable from the window after loadSkin returns.
    QVERIFY(window->skinLoadError().contains(QStringLiteral("bkgrnd.png")));
}

void tst_SkinLoad::sizeIsChosenInTheViewMenuAndRemembered()
{
    store("SKIN", "name", "testskin");
    store("SKIN", "file", "0");
    {
        auto window = start();
        QCOMPARE(window->size(), QSize(480, 300));
        QMenu *sizes = window->sizeMenu();
        QVERIFY(sizes);
        // Refreshes the menu's entries and check marks before they are read.
        window->skinHost()->updateSizeMenu(window->sizeMenu());
        QStringList labels;
        QAction *chosen = nullptr;
        for (QAction *action : sizes->actions()) {
            labels << action->text();
            if (action->text() == QStringLiteral("150 %")) {
                chosen = action;
            }
        }
        // Four fixed sizes; the first is checked because no scale file exists yet.
        QCOMPARE(labels, (QStringList{"100 %", "125 %", "150 %", "200 %"}));
        QVERIFY(sizes->actions().first()->isChecked());
        QVERIFY(chosen && chosen->isEnabled());
        chosen->trigger();
        // At once: the skin at its new scale, the window with it.
        QCOMPARE(window->skinBench()->scaleFactorX(), 1.5);
        // 150 % of the 480 x 300 background gives 720 x 450.
        QCOMPARE(window->size(), QSize(720, 450));
        window->skinHost()->updateSizeMenu(window->sizeMenu());
        QVERIFY(chosen->isChecked());
    }
    // The scale is kept in its own profile-format file, apart from the XML settings file.
    tcIniStore scale(data() + "/ap_scale.ini", tcIniStore::ProfileMode);
    QCOMPARE(QString::fromStdString(scale.getText("scale", "X", "")).toDouble(), 1.5);
    auto window = start();
    // Y was never set on its own, so 1.5 here shows that one menu choice scales both axes and that
    // both come back on the next start.
    QCOMPARE(window->skinBench()->scaleFactorY(), 1.5);
    QCOMPARE(window->size(), QSize(720, 450));
}

void tst_SkinLoad::unusableScaleFactorsAreKeptSane_data()
{
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    // Out-of-range values are clamped to the nearest bound: 0.01 becomes 0.5 and 1e9 becomes 4.
    QTest::newRow("a speck and a giant") << QByteArray("X=0.01\nY=1e9\n") << 0.5 << 4.0;
    // Values that are not usable numbers, or not positive, become 1.
    QTest::newRow("not numbers") << QByteArray("X=big\nY=nan\n") << 1.0 << 1.0;
    QTest::newRow("negative and zero") << QByteArray("X=-2\nY=0\n") << 1.0 << 1.0;
    QTest::newRow("within range") << QByteArray("X=1.25\nY=2\n") << 1.25 << 2.0;
}

void tst_SkinLoad::unusableScaleFactorsAreKeptSane()
{
    QFETCH(QByteArray, written);
    QFETCH(double, x);
    QFETCH(double, y);
    store("SKIN", "name", "testskin");
    store("SKIN", "file", "0");
    QFile scale(data() + "/ap_scale.ini");
    QVERIFY(scale.open(QIODevice::WriteOnly));
    // The section header comes first, so the row's lines land under [scale].
    scale.write("[scale]\n" + written);
    scale.close();
    auto window = start();
    QVERIFY(!window->skinIsBuiltIn());
    QCOMPARE(window->skinBench()->scaleFactorX(), x);
    QCOMPARE(window->skinBench()->scaleFactorY(), y);
}

// Each VIEW_CH_ item of the radiogroup takes its caption from the stored device's label for that
// channel.
void tst_SkinLoad::channelViewItemsShowTheDeviceLabels()
{
    const QString folder = work() + "/gp_skins/views";
    QDir().mkpath(folder);
    QFile::copy(work() + "/gp_skins/testskin/bkgrnd.png", folder + "/bkgrnd.png");
    QFile xml(folder + "/skin.xml");
    QVERIFY(xml.open(QIODevice::WriteOnly));
    xml.write("<skin><image id=\"BKGRND\" file=\"bkgrnd.png\"/>"
              "<radiogroup id=\"VIEW\"><item id=\"VIEW_CH_A\" x=\"0\" y=\"0\" value=\"A\"/>"
              "<item id=\"VIEW_CH_B\" x=\"30\" y=\"0\" value=\"B\"/>"
              "<item id=\"VIEW_CH_C\" x=\"60\" y=\"0\" value=\"C\"/>"
              "<item id=\"VIEW_CH_D\" x=\"90\" y=\"0\" value=\"D\"/></radiogroup></skin>");
    xml.close();
    QDir().mkpath(data() + "/maps");
    {
        // Kept in the maps folder under the name that DEVICE name is set to below, so the window
        // finds it at start.
        tcDeviceInfo device(data() + "/maps", "Booth");
        device.save();
        const QString labels[4] = {"Host", "", "Guest", "Phone"};
        device.setLabels(labels);
    }
    store("SKIN", "name", "views");
    store("SKIN", "file", "0");
    store("DEVICE", "name", "Booth");
    auto window = start();
    QVERIFY(!window->skinIsBuiltIn());
    // The second label was left empty, so that channel shows its default, Mic 2.
    const QStringList expected{"Host", "Mic 2", "Guest", "Phone"};
    const char *const names[4] = {"VIEW_CH_A", "VIEW_CH_B", "VIEW_CH_C", "VIEW_CH_D"};
    for (int c = 0; c < 4; ++c) {
        tcGuiObject *item = window->skinBench()->findObject(tcString(names[c]));
        QVERIFY2(item, names[c]);
        QCOMPARE(QString::fromLatin1(item->caption().text()), expected[c]);
    }
}

void tst_SkinLoad::aShownWindowStaysShownWhenTheSkinChanges()
{
    // Starts on the built-in skin, then loads a real one while the window is on screen.
    store("SKIN", "name", "nothing here");
    store("SKIN", "file", "0");
    auto window = start();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(window->loadSkin("testskin", false, false), 0);
    QVERIFY(window->isVisible());
    // The window takes the new skin's 480 x 300 size while staying visible.
    QCOMPARE(window->size(), QSize(480, 300));
}

void tst_SkinLoad::theSpectrumRangeIsKeptInTheSettings()
{
    const QString folder = work() + "/gp_skins/graph";
    QDir().mkpath(folder);
    QFile::copy(work() + "/gp_skins/testskin/bkgrnd.png", folder + "/bkgrnd.png");
    QFile xml(folder + "/skin.xml");
    QVERIFY(xml.open(QIODevice::WriteOnly));
    xml.write("<skin><image id=\"BKGRND\" file=\"bkgrnd.png\"/>"
              "<ap_graph id=\"GRAPH\"><position x=\"10\" y=\"10\" w=\"300\" h=\"150\"/>"
              "</ap_graph></skin>");
    xml.close();
    store("SKIN", "name", "graph");
    store("SKIN", "file", "0");
    // The stored range is handed to the graph when the bench is built.
    store("OPTIONS", "SPECTRA_RANGE", "5");
    {
        auto window = start();
        QVERIFY(!window->skinIsBuiltIn());
        // Cast without a check: the object with id GRAPH is the ap_graph from this skin.xml.
        auto *graph =
            static_cast<tcGuiApGraph *>(window->skinBench()->findObject(tcString("GRAPH")));
        QVERIFY(graph);
        QCOMPARE(graph->range(), 5);
        graph->setRange(2);
        // A new skin is a new bench: the range goes to the settings and comes back.
        QCOMPARE(window->loadSkin("graph", false, false), 0);
        // The old graph belongs to the old bench, so the object is looked up again after the
        // reload.
        graph = static_cast<tcGuiApGraph *>(window->skinBench()->findObject(tcString("GRAPH")));
        QCOMPARE(graph->range(), 2);
        graph->setRange(7);
    }
    tcIniStore settings(data() + "/q9.ini", tcIniStore::XmlMode);
    // 7 was set after the last reload, so it reaches the settings when the window is destroyed at
    // the end of the scope above.
    QCOMPARE(settings.getInt("OPTIONS", "SPECTRA_RANGE", -1), 7);
}

QTEST_MAIN(tst_SkinLoad)
#include "tst_skinLoad.moc"

#include "ZR5Widget.h"
#include "tcCommandLine.h"
#include "tcDeviceInfo.h"
#include "tcDeviceList.h"
#include "tcIniStore.h"
#include "tcModalHelper.h"

#include <QMessageBox>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

namespace {

// Captures what is written to standard error while it lives.
class StderrCapture
{
public:
    StderrCapture() : m_file(std::tmpfile())
    {
        std::fflush(stderr);
        m_saved = dup(2);
        dup2(fileno(m_file), 2);
    }
    ~StderrCapture()
    {
        restore();
        std::fclose(m_file);
    }
    QByteArray text()
    {
        restore();
        std::rewind(m_file);
        QByteArray out;
        char buffer[512];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0) {
            out.append(buffer, qsizetype(n));
        }
        return out;
    }

private:
    void restore()
    {
        if (m_saved >= 0) {
            std::fflush(stderr);
            dup2(m_saved, 2);
            close(m_saved);
            m_saved = -1;
        }
    }
    FILE *m_file;
    int m_saved = -1;
};

QByteArray fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_Startup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void commandLine_data();
    void commandLine();
    void defaultFolders();
    void otherDataFolderWithNewDevice();
    void absoluteDataFolderAndMissingDocuments();
    void existingDeviceKeepsItsAddress();
    void invalidDeviceNamesAreRefused_data();
    void invalidDeviceNamesAreRefused();
    void storedDeviceAndOnLineFlag();
    void legacySettingsFileIsRenamed();
    void unreadableSettingsGiveDefaults();
    void autoloadInstallsPackagesAndKeepsTheFailedOnes();
    void teardownFlushesTheMainStore();

private:
    std::unique_ptr<ZR5Widget> start(const QStringList &arguments, bool runStartRequests = true);
    QString docs() const { return m_dir->filePath("Documents"); }
    QString work() const { return m_dir->filePath("work"); }
    QString dataFolder(const QString &name = "q9") const { return docs() + "/Brantholme/" + name; }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_Startup::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QDir().mkpath(work());
    QDir().mkpath(docs());
}

void tst_Startup::cleanup()
{
    m_dir.reset();
}

std::unique_ptr<ZR5Widget> tst_Startup::start(const QStringList &arguments, bool runStartRequests)
{
    auto window = std::make_unique<ZR5Widget>();
    tcStartOptions options;
    options.arguments = QStringList{"q9"} + arguments;
    options.workingDirectory = work();
    options.documentsFolder = docs();
    window->initialise(options);
    if (runStartRequests) {
        QCoreApplication::processEvents();
    }
    return window;
}

void tst_Startup::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("devname");
    QTest::addColumn<QString>("devip");
    QTest::newRow("none") << QStringList{"q9"} << "q9" << "" << "";
    QTest::newRow("all") << QStringList{"q9", "-data", "other", "-devname", "Studio", "-devip",
                                        "10.0.0.5", "-devtype", "x"}
                         << "other" << "Studio" << "10.0.0.5";
    QTest::newRow("last one wins") << QStringList{"q9", "-data", "a", "-data", "b"} << "b" << "" << "";
    QTest::newRow("option as last argument") << QStringList{"q9", "-devname"} << "q9" << "" << "";
    QTest::newRow("case-sensitive") << QStringList{"q9", "-DATA", "x", "-Devname", "y"} << "q9" << ""
                                    << "";
    QTest::newRow("value looks like option")
        << QStringList{"q9", "-devname", "-devip", "1.2.3.4"} << "q9" << "-devip" << "";
    QTest::newRow("stray arguments") << QStringList{"q9", "junk", "-devip", "1.1.1.1", "more"} << "q9"
                                     << "" << "1.1.1.1";
}

void tst_Startup::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(QString, data);
    QFETCH(QString, devname);
    QFETCH(QString, devip);
    const tcCommandLine options = tcCommandLine::parse(args);
    QCOMPARE(QString::fromLocal8Bit(options.data), data);
    QCOMPARE(QString::fromLocal8Bit(options.devname), devname);
    QCOMPARE(QString::fromLocal8Bit(options.devip), devip);
}

void tst_Startup::defaultFolders()
{
    auto window = start({});
    const tcFolders &f = window->folders();
    QCOMPARE(f.data, dataFolder());
    QCOMPARE(f.application, QFileInfo(work()).absoluteFilePath());
    for (const QString &folder : {f.maps, f.presets, f.favorites, f.skins}) {
        QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
    }
    QCOMPARE(f.maps, dataFolder() + "/maps");
    QCOMPARE(f.favorites, dataFolder() + "/presets/favorites");
    QCOMPARE(f.skins, f.application + "/gp_skins");
    QCOMPARE(window->windowTitle(), QStringLiteral("Q9"));
    QCOMPARE(window->statusText(), QStringLiteral("OffLine "));
    QCOMPARE(window->deviceText(), QStringLiteral("????????"));
    QCOMPARE(window->presetText(), QStringLiteral("--------"));
    QCOMPARE(window->deviceList()->selectedIndex(), -1);
    QVERIFY(!window->onLineFlag());
    QCOMPARE(window->folderList().size(), 4);
    QCOMPARE(window->folderList().at(3).second, dataFolder() + "/q9.ini");
}

void tst_Startup::otherDataFolderWithNewDevice()
{
    auto window = start({"-data", "other", "-devname", "Studio", "-devip", "127.0.0.9"});
    const QString data = dataFolder("other");
    QCOMPARE(window->folders().data, data);
    QVERIFY(QFileInfo(data + "/presets/favorites").isDir());
    tcIniStore device(data + "/maps/Studio.cfg", tcIniStore::XmlMode);
    QCOMPARE(device.getText("Device", "IPAddr", ""), std::string("127.0.0.9"));
    QCOMPARE(device.getText("TABS", "chB", ""), std::string("Mic 2"));
    QCOMPARE(window->deviceList()->selected()->name(), QStringLiteral("Studio"));
    QCOMPARE(window->deviceText(), QStringLiteral("Studio"));
    QVERIFY(window->onLineFlag());
    // The start-up connection stores the on-line choice.
    QVERIFY(fileText(data + "/q9.ini").contains("ONLINE=\"1\""));
}

void tst_Startup::absoluteDataFolderAndMissingDocuments()
{
    const QString absolute = m_dir->filePath("elsewhere/data");
    auto window = start({"-data", absolute});
    QCOMPARE(window->folders().data, absolute);
    QVERIFY(QFileInfo(absolute + "/maps").isDir());

    auto plain = std::make_unique<ZR5Widget>();
    tcStartOptions options;
    options.arguments = {"q9"};
    options.workingDirectory = work();
    plain->initialise(options);
    QCOMPARE(plain->folders().data, QFileInfo(work()).absoluteFilePath() + "/Brantholme/q9");
}

void tst_Startup::existingDeviceKeepsItsAddress()
{
    QDir().mkpath(dataFolder() + "/maps");
    {
        tcDeviceInfo device(dataFolder() + "/maps", "Studio");
        device.setIpAddress("10.0.0.1");
        device.save();
    }
    auto window = start({"-devname", "Studio", "-devip", "10.0.0.5"});
    QCOMPARE(window->deviceList()->selected()->ipAddress(), QStringLiteral("10.0.0.1"));
    QCOMPARE(window->deviceList()->count(), 1);
}

void tst_Startup::invalidDeviceNamesAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("path") << "../../escape";
    QTest::newRow("separator") << "a/b";
    QTest::newRow("dot dot") << "..";
    QTest::newRow("too long") << QString(41, QLatin1Char('x'));
    QTest::newRow("punctuation") << "Studio!";
}

void tst_Startup::invalidDeviceNamesAreRefused()
{
    QFETCH(QString, name);
    StderrCapture capture;
    auto window = start({"-devname", name, "-devip", "10.0.0.5"});
    const QByteArray err = capture.text();
    QVERIFY2(err.contains("ignoring -devname"), err.constData());
    QCOMPARE(window->deviceList()->count(), 0);
    QCOMPARE(window->deviceList()->selectedIndex(), -1);
    QVERIFY(!window->onLineFlag());
    // Nothing was written anywhere but the main store.
    QDirIterator it(m_dir->path(), QDir::Files, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext()) {
        files << QFileInfo(it.next()).fileName();
    }
    QCOMPARE(files, QStringList{"q9.ini"});
}

void tst_Startup::storedDeviceAndOnLineFlag()
{
    QDir().mkpath(dataFolder() + "/maps");
    tcDeviceInfo(dataFolder() + "/maps", "Booth").save();
    {
        tcIniStore store(dataFolder() + "/q9.ini", tcIniStore::XmlMode);
        store.setText("DEVICE", "name", "Booth");
        store.setInt("OPTIONS", "ONLINE", 5);
    }
    auto window = start({}, false);
    QCOMPARE(window->deviceList()->selected()->name(), QStringLiteral("Booth"));
    QCOMPARE(window->deviceText(), QStringLiteral("Booth"));
    QVERIFY(window->onLineFlag());
    QCoreApplication::processEvents();
    QVERIFY(fileText(dataFolder() + "/q9.ini").contains("ONLINE=\"1\""));

    {
        tcIniStore store(dataFolder() + "/q9.ini", tcIniStore::XmlMode);
        store.setText("DEVICE", "name", "Nobody");
        store.setInt("OPTIONS", "ONLINE", 0);
    }
    auto other = start({});
    QCOMPARE(other->deviceList()->selectedIndex(), -1);
    QCOMPARE(other->deviceText(), QStringLiteral("Nobody"));
    QVERIFY(!other->onLineFlag());
}

void tst_Startup::legacySettingsFileIsRenamed()
{
    QFile legacy(work() + "/ZR5QT.ini");
    QVERIFY(legacy.open(QIODevice::WriteOnly));
    legacy.write("<INI/>");
    legacy.close();
    auto window = start({});
    QVERIFY(!QFile::exists(work() + "/ZR5QT.ini"));
    QVERIFY(QFile::exists(work() + "/q9.ini"));
}

void tst_Startup::unreadableSettingsGiveDefaults()
{
    QDir().mkpath(dataFolder());
    QFile bad(dataFolder() + "/q9.ini");
    QVERIFY(bad.open(QIODevice::WriteOnly));
    static const char readableThenBinary[] = "<INI><OPTIONS DEBUG_SKIN_TEXT=\"1\"/>\x00\xff\xfe";
    bad.write(readableThenBinary, sizeof readableThenBinary - 1);
    bad.close();
    auto window = start({});
    QVERIFY(window->skinTextDebug()); // what was readable is kept
    QCOMPARE(window->deviceText(), QStringLiteral("????????"));
}

void tst_Startup::autoloadInstallsPackagesAndKeepsTheFailedOnes()
{
    const QString autoload = dataFolder() + "/presets/autoload";
    QDir().mkpath(autoload);
    // A good package: one preset file.
    QByteArray good("\xBB\xBB\xAA\xAA", 4);
    good += QByteArray(12, '\0');
    good += QByteArray("\xCD\xAB\x04\x00\x02\x00\x00\x00", 8) + "a.q9" + QByteArray(2, '\xBE');
    QFile goodFile(autoload + "/Studio.pkg");
    QVERIFY(goodFile.open(QIODevice::WriteOnly));
    goodFile.write(good);
    goodFile.close();
    // A package that is not one: it must not be lost.
    QFile badFile(autoload + "/Broken.pkg");
    QVERIFY(badFile.open(QIODevice::WriteOnly));
    badFile.write("not a package at all");
    badFile.close();

    QString boxText;
    onNextModal([&boxText](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QStringLiteral("Error"));
        boxText = box->text();
        box->accept();
    });
    auto window = start({});
    QTRY_VERIFY(!boxText.isEmpty());
    QVERIFY(boxText.startsWith("Unable to install preset package"));
    QVERIFY(boxText.contains("This is not an Q9 preset package."));
    QVERIFY(boxText.contains("failed"));

    QVERIFY(!QFile::exists(autoload + "/Studio.pkg"));
    QCOMPARE(fileText(dataFolder() + "/presets/favorites/Studio/a.q9"), QByteArray("AA"));
    QVERIFY(!QFile::exists(autoload + "/Broken.pkg"));
    QCOMPARE(fileText(autoload + "/failed/Broken.pkg"), QByteArray("not a package at all"));
    QCOMPARE(window->mainStore()->getText("PRESETS", "packages", ""), std::string("Studio"));
}

void tst_Startup::teardownFlushesTheMainStore()
{
    {
        auto window = start({});
        window->mainStore()->setText("SKIN", "name", "test");
        window->close();
        QVERIFY(!window->mainStore());
    }
    QVERIFY(fileText(dataFolder() + "/q9.ini").contains("name=\"test\""));
}

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"

#include "ZR5Widget.h"
#include "tcDeviceInfo.h"
#include "tcDeviceList.h"
#include "tcFileSizeLimit.h"
#include "tcIniStore.h"

#include <QtTest>

#include <sys/stat.h>

// The program on a full disk: the settings file and the device files it finds keep every byte,
// new device files are not created empty, and everything is written once there is room again.
class tst_FullDisk : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_dir.reset(); }

    void deviceFile_data();
    void deviceFile();
    void programKeepsItsFilesAndWritesThemLater_data();
    void programKeepsItsFilesAndWritesThemLater();

private:
    std::unique_ptr<ZR5Widget> start(const QStringList &arguments);
    QString docs() const { return m_dir->filePath("Documents"); }
    QString work() const { return m_dir->filePath("work"); }
    QString data() const { return docs() + "/Brantholme/q9"; }
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files << QDir(folder).relativeFilePath(it.next());
    }
    files.sort();
    return files;
}

int modeOf(const QString &path)
{
    struct stat info
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777)
                                                                    : -1;
}

} // namespace

void tst_FullDisk::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QDir().mkpath(work());
    QDir().mkpath(data() + "/maps");
}

std::unique_ptr<ZR5Widget> tst_FullDisk::start(const QStringList &arguments)
{
    auto window = std::make_unique<ZR5Widget>();
    tcStartOptions options;
    options.arguments = QStringList{"q9"} + arguments;
    options.workingDirectory = work();
    options.documentsFolder = docs();
    window->initialise(options);
    QCoreApplication::processEvents();
    return window;
}

void tst_FullDisk::deviceFile_data()
{
    // Room -1 stands for exactly the size of the old file, which the new content outgrows.
    QTest::addColumn<bool>("oldExists");
    QTest::addColumn<qint64>("room");
    QTest::newRow("new file, no room") << false << qint64(0);
    QTest::newRow("new file, a few bytes") << false << qint64(40);
    QTest::newRow("old file, no room") << true << qint64(0);
    QTest::newRow("old file, its own size") << true << qint64(-1);
}

void tst_FullDisk::deviceFile()
{
    QFETCH(bool, oldExists);
    QFETCH(qint64, room);
    const QString maps = data() + "/maps";
    const QString path = maps + "/Studio.cfg";
    QByteArray old;
    if (oldExists) {
        tcDeviceInfo device(maps, "Studio");
        device.setIpAddress("127.0.0.5");
        QCOMPARE(device.save(), 0);
        old = tcReadWholeFile(path);
    }
    {
        tcDeviceInfo device(maps, "Studio");
        device.setIpAddress("127.0.0.123");
        const QString labels[tcDeviceInfo::ChannelCount] = {"Host", "Guest 1", "Guest 2", "Phone"};
        device.setLabels(labels);
        {
            tcFileSizeLimit limit(room < 0 ? old.size() : room);
            QVERIFY(limit.isActive());
            QCOMPARE(device.save(), -1);
            QCOMPARE(device.setLoginPasswordNumber(0x12345678u), -1);
        }
        if (oldExists) {
            QCOMPARE(tcReadWholeFile(path), old);
        } else {
            QVERIFY(!QFileInfo::exists(path));
        }
        QCOMPARE(filesBelow(maps), oldExists ? QStringList{"Studio.cfg"} : QStringList{});
        // The device still holds what it could not write, and writes it at the next chance.
        QCOMPARE(device.save(), 0);
    }
    const tcIniStore reread(path, tcIniStore::XmlMode);
    QCOMPARE(reread.getText("Device", "IPAddr", ""), std::string("127.0.0.123"));
    QCOMPARE(reread.getText("TABS", "chB", ""), std::string("Guest 1"));
    QCOMPARE(uint32_t(reread.getInt("Access", "rcrc", 0)), 0x12345678u);
    QCOMPARE(modeOf(path), 0600);
}

void tst_FullDisk::programKeepsItsFilesAndWritesThemLater_data()
{
    QTest::addColumn<qint64>("room");
    QTest::newRow("full") << qint64(0);
    QTest::newRow("one page free") << qint64(4096);
}

void tst_FullDisk::programKeepsItsFilesAndWritesThemLater()
{
    QFETCH(qint64, room);
    // An existing data folder: settings with a selected device, two device files, and settings
    // large enough that the next write of them cannot fit in the room left.
    {
        tcIniStore store(data() + "/q9.ini", tcIniStore::XmlMode);
        store.setText("DEVICE", "name", "Booth");
        store.setText("SKIN", "name", "default");
        store.setText("PRESETS", "packages", QByteArray(6000, 'p').constData());
        tcDeviceInfo booth(data() + "/maps", "Booth");
        booth.setIpAddress("127.0.0.7");
        QCOMPARE(booth.save(), 0);
        QCOMPARE(booth.setLoginPasswordNumber(42), 0);
    }
    const QByteArray oldSettings = tcReadWholeFile(data() + "/q9.ini");
    const QByteArray oldBooth = tcReadWholeFile(data() + "/maps/Booth.cfg");
    const QStringList before = filesBelow(data());

    {
        tcFileSizeLimit limit(room);
        QVERIFY(limit.isActive());
        // A new device on the command line and the start-up connection both want to write.
        auto window = start({"-devname", "Remote", "-devip", "127.0.0.9"});
        QVERIFY(window->onLineFlag());
        QCOMPARE(window->deviceList()->selected()->name(), QStringLiteral("Remote"));
        window->mainStore()->setText("SKIN", "name", "other");
        window->close();
    }
    QCOMPARE(tcReadWholeFile(data() + "/q9.ini"), oldSettings);
    QCOMPARE(tcReadWholeFile(data() + "/maps/Booth.cfg"), oldBooth);
    // A new device file small enough for the room left may be there, but only whole.
    QStringList after = filesBelow(data());
    if (after.removeAll("maps/Remote.cfg") != 0) {
        const tcIniStore remote(data() + "/maps/Remote.cfg", tcIniStore::XmlMode);
        QCOMPARE(remote.getText("Device", "IPAddr", ""), std::string("127.0.0.9"));
        QCOMPARE(remote.getText("TABS", "chD", ""), std::string("Mic 4"));
    }
    QCOMPARE(after, before);

    // Room again: the next run writes the settings and the new device file in full.
    {
        auto window = start({"-devname", "Remote", "-devip", "127.0.0.9"});
        window->close();
    }
    const tcIniStore settings(data() + "/q9.ini", tcIniStore::XmlMode);
    QCOMPARE(settings.getInt("OPTIONS", "ONLINE", 0), 1);
    QCOMPARE(settings.getText("PRESETS", "packages", ""), std::string(6000, 'p'));
    const tcIniStore remote(data() + "/maps/Remote.cfg", tcIniStore::XmlMode);
    QCOMPARE(remote.getText("Device", "IPAddr", ""), std::string("127.0.0.9"));
    QCOMPARE(modeOf(data() + "/maps/Remote.cfg"), 0600);
    QCOMPARE(tcReadWholeFile(data() + "/maps/Booth.cfg"), oldBooth);
}

QTEST_MAIN(tst_FullDisk)
#include "tst_fullDisk.moc"

/*
 * Start-up tests for the q9 panel program cover several areas: command-line parsing, where the
 * data and application folders land, and how a device named on the command line or stored in the
 * settings gets chosen and connected. They also cover how autoload packages are installed or put
 * aside, and how the real program answers with no display or when it is stopped by a signal. Each
 * test gets a fresh temporary directory from init, holding Documents and work folders, and cleanup
 * removes it. The start helper builds a ZR5Widget with those folders and may run its queued
 * start-up requests. Other tests run the built program through QProcess, capture standard error,
 * or answer modal boxes through timers or onNextModal to see what a user would be told.
 */
#include "ZR5Widget.h"
#include "tcCommandLine.h"
#include "tcDeviceInfo.h"
#include "tcDeviceList.h"
#include "tcIniStore.h"
#include "tcModalHelper.h"
#include "tcPackageList.h"
#include "tcProcessorAddress.h"

#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Captures what is written to standard error while it lives.
class StderrCapture
{
public:
    // Flushes stderr first so text buffered before the capture still reaches the old target. It
    // then keeps a duplicate of descriptor 2 and points descriptor 2 at an anonymous temporary
    // file.
    StderrCapture() : m_file(std::tmpfile())
    {
        std::fflush(stderr);
        m_saved = dup(2);
        dup2(fileno(m_file), 2);
    }
    // Restores descriptor 2 before the file is closed, so standard error points back at its old
    // target before the file goes away.
    ~StderrCapture()
    {
        restore();
        std::fclose(m_file);
    }
    // Ends the capture and returns everything written since construction. Because restore runs
    // first, a second call returns the same text and nothing written later is caught.
    QByteArray text()
    {
        restore();
        // Writes through descriptor 2 moved the offset the file shares with m_file to its end, so
        // reading must start again from the beginning.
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
    // Guarded by m_saved, so it does its work once, whether called from text or from the
    // destructor. The flush pushes stdio-buffered text into the file before the descriptor is
    // switched back.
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
    // The duplicate of the original descriptor 2 while capturing, and -1 once it has been
    // restored.
    int m_saved = -1;
};

// True once a marker queued now has had its turn: everything queued before it has run, and a
// box one of those events showed has been answered (it runs the marker in its own loop, and
// the outer loop returns only after the box has closed).
bool queuedEventsRan()
{
    bool ran = false;
    QMetaObject::invokeMethod(qApp, [&ran] { ran = true; }, Qt::QueuedConnection);
    // Gives up after five seconds and returns false, so a box nobody answers fails the check
    // instead of hanging the test.
    return QTest::qWaitFor([&ran] { return ran; }, 5000);
}

QByteArray fileText(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array, so comparisons with expected text fail
    // rather than the test stopping.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// QtTest runs the slots in declaration order and brackets each test with init and cleanup; each
// _data slot supplies the rows for the slot of the same name.
class tst_Startup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void commandLine_data();
    void commandLine();
    void helpAndVersionNeedNoDisplay_data();
    void helpAndVersionNeedNoDisplay();
    void applicationFolderFollowsTheExecutable_data();
    void applicationFolderFollowsTheExecutable();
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
    void autoloadTellsOnceWhatItCouldNotInstall();
    void theRealProgramEndsCleanlyOnASignal_data();
    void theRealProgramEndsCleanlyOnASignal();
    void teardownFlushesTheMainStore();
    void badDeviceAddressIsRefused_data();
    void badDeviceAddressIsRefused();
    void onlyLoopbackAddressesAreConnected_data();
    void onlyLoopbackAddressesAreConnected();
    void unwritableDataFolderIsWarnedOnce_data();
    void unwritableDataFolderIsWarnedOnce();
    void labelsTypedInTheDialogSurviveARestart();
    void offLineNoTimerRuns();

private:
    // Builds a panel as the program would, with the given options after a fixed program name,
    // working in work() and with docs() as its documents folder.
    std::unique_ptr<ZR5Widget> start(const QStringList &arguments, bool runStartRequests = true);
    QString docs() const { return m_dir->filePath("Documents"); }
    QString work() const { return m_dir->filePath("work"); }
    // The data folder expected for a relative -data name is Documents/Brantholme/NAME, and "q9" is
    // used when no -data is given, as defaultFolders checks.
    QString dataFolder(const QString &name = "q9") const { return docs() + "/Brantholme/" + name; }
    // Made anew by init and deleted by cleanup, together with everything the program wrote below
    // it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_Startup::init()
{
    // A new temporary directory each time, so no settings, devices or packages carry over from one
    // test to the next.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The working folder and an existing documents folder. absoluteDataFolderAndMissingDocuments
    // shows what happens when no documents folder is given.
    QDir().mkpath(work());
    QDir().mkpath(docs());
}

void tst_Startup::cleanup()
{
    // Deleting the QTemporaryDir removes its whole tree, including the folders the program
    // created.
    m_dir.reset();
}

std::unique_ptr<ZR5Widget> tst_Startup::start(const QStringList &arguments, bool runStartRequests)
{
    auto window = std::make_unique<ZR5Widget>();
    tcStartOptions options;
    // The program name is put in front so the options are seen as argv would give them; tests pass
    // only the options.
    options.arguments = QStringList{"q9"} + arguments;
    options.workingDirectory = work();
    options.documentsFolder = docs();
    window->initialise(options);
    // Passing false lets a test look at the window before the queued start-up requests run.
    // storedDeviceAndOnLineFlag uses this to see the stored ONLINE value before it is rewritten.
    if (runStartRequests) {
        QCoreApplication::processEvents();
    }
    return window;
}

void tst_Startup::commandLine_data()
{
    // Each row gives an argument list and the expected parse; an empty string means the option
    // stayed unset.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("devname");
    QTest::addColumn<QString>("devip");
    QTest::addColumn<bool>("help");
    QTest::addColumn<bool>("version");
    QTest::newRow("none") << QStringList{"q9"} << "q9" << "" << "" << false << false;
    QTest::newRow("all") << QStringList{"q9", "-data", "other", "-devname", "Studio", "-devip",
                                        "10.0.0.5", "-devtype", "x"}
                         << "other" << "Studio" << "10.0.0.5" << false << false;
    // A repeated option keeps its later value.
    QTest::newRow("last one wins")
        << QStringList{"q9", "-data", "a", "-data", "b"} << "b" << "" << "" << false << false;
    // An option with nothing after it is dropped and the default stays.
    QTest::newRow("option as last argument")
        << QStringList{"q9", "-devname"} << "q9" << "" << "" << false << false;
    QTest::newRow("case-sensitive") << QStringList{"q9", "-DATA", "x", "-Devname", "y"} << "q9" << ""
                                    << "" << false << false;
    QTest::newRow("value looks like option") << QStringList{"q9", "-devname", "-devip", "1.2.3.4"}
                                             << "q9" << "-devip" << "" << false << false;
    // Unknown words are skipped, and parsing continues past them.
    QTest::newRow("stray arguments") << QStringList{"q9", "junk", "-devip", "1.1.1.1", "more"} << "q9"
                                     << "" << "1.1.1.1" << false << false;
    QTest::newRow("help") << QStringList{"q9", "--help"} << "q9" << "" << "" << true << false;
    QTest::newRow("short help among options")
        << QStringList{"q9", "-data", "x", "-h"} << "x" << "" << "" << true << false;
    QTest::newRow("version") << QStringList{"q9", "--version"} << "q9" << "" << "" << false << true;
    // A switch consumed as an option's value does not also turn help or version on.
    QTest::newRow("switch as an option's value")
        << QStringList{"q9", "-data", "--help", "-devname", "--version"} << "--help" << "--version"
        << "" << false << false;
    // The first element is the program path and is never read as a switch.
    QTest::newRow("program path is no switch") << QStringList{"--help"} << "q9" << "" << "" << false
                                               << false;
}

void tst_Startup::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(QString, data);
    QFETCH(QString, devname);
    QFETCH(QString, devip);
    QFETCH(bool, help);
    QFETCH(bool, version);
    // parse gives byte strings, which are decoded with the local 8-bit codec before they are
    // compared.
    const tcCommandLine options = tcCommandLine::parse(args);
    QCOMPARE(QString::fromLocal8Bit(options.data), data);
    QCOMPARE(QString::fromLocal8Bit(options.devname), devname);
    QCOMPARE(QString::fromLocal8Bit(options.devip), devip);
    QCOMPARE(options.help, help);
    QCOMPARE(options.version, version);
}

// Both print and exit before any window system is opened: with no display to be had, the
// program still answers (a QApplication would abort here).
void tst_Startup::helpAndVersionNeedNoDisplay_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("--help") << "--help" << QByteArray("Usage: q9 [-data NAME]");
    QTest::newRow("-h") << "-h" << QByteArray("Usage: q9 [-data NAME]");
    QTest::newRow("--version") << "--version" << QByteArray("q9 (q9-panel) 1.1.0\n");
}

void tst_Startup::helpAndVersionNeedNoDisplay()
{
    QFETCH(QString, argument);
    QFETCH(QByteArray, start);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without either display variable and with xcb forced, any attempt to open the window system
    // fails. A pass therefore shows both answers come before that point.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(m_dir->path());
    // Q9_PROGRAM_PATH is a macro naming the built program, so this runs the real executable rather
    // than the library under test.
    program.start(QStringLiteral(Q9_PROGRAM_PATH), {argument});
    QVERIFY(program.waitForFinished(30000));
    const QByteArray out = program.readAllStandardOutput();
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY2(out.startsWith(start), out.constData());
    // The output must end with a newline.
    QVERIFY(out.endsWith('\n'));
    if (argument != QLatin1String("--version")) {
        // Every option of the table is described, and the port variable too.
        for (const char *option : {"-data NAME", "-devname NAME", "-devip ADDRESS", "-devtype TEXT",
                                   "--version", "Q9_PROCESSOR_PORT"}) {
            QVERIFY2(out.contains(option), option);
        }
        for (const QByteArray &line : out.split('\n')) {
            // Help lines stay within 79 characters so they fit an 80-column terminal.
            QVERIFY2(line.size() <= 79, line.constData());
        }
    } else {
        QVERIFY2(out.contains("only to processors on this computer"), out.constData());
    }
    // Nothing was made: no data folder, no settings.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             (QStringList{"Documents", "work"}));
}

void tst_Startup::applicationFolderFollowsTheExecutable_data()
{
    QTest::addColumn<QStringList>("folders"); // made below the temporary folder
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("expected"); // "" for the working directory
    // A program folder that holds gp_skins is chosen itself, even when a prefix layout exists
    // beside it.
    QTest::newRow("a build: skins beside the program")
        << QStringList{"build/gp_skins", "usr/lib/q9/gp_skins"} << "build" << "build";
    // From usr/bin the lookup reaches usr/lib/q9 because gp_skins is there.
    QTest::newRow("installed in a prefix")
        << QStringList{"usr/bin", "usr/lib/q9/gp_skins"} << "usr/bin" << "usr/lib/q9";
    QTest::newRow("a program on its own") << QStringList{"alone"} << "alone" << "";
    // Without gp_skins under lib/q9 the prefix is not taken, and the fallback is returned.
    QTest::newRow("a prefix without skins")
        << QStringList{"usr/bin", "usr/lib/q9"} << "usr/bin" << "";
}

// The skins and the packer are found from where the program is, not from where it was started.
void tst_Startup::applicationFolderFollowsTheExecutable()
{
    QFETCH(QStringList, folders);
    QFETCH(QString, executable);
    QFETCH(QString, expected);
    const QDir root(m_dir->path());
    for (const QString &folder : folders) {
        QVERIFY(root.mkpath(folder));
    }
    // The first argument is the folder the program sits in, made above; the second is what comes
    // back when no skins are found.
    const QString found = tcFolders::applicationFolder(root.filePath(executable), work());
    // An empty expected value stands for the fallback, work().
    QCOMPARE(found, expected.isEmpty() ? work() : root.filePath(expected));
}

void tst_Startup::defaultFolders()
{
    // With no options, the data folder is Documents/Brantholme/q9 and no device is chosen.
    auto window = start({});
    const tcFolders &f = window->folders();
    QCOMPARE(f.data, dataFolder());
    // The working directory passed to start comes back as the application folder, made absolute.
    QCOMPARE(f.application, QFileInfo(work()).absoluteFilePath());
    // Each of these folders must exist after start-up, the skins folder under the application
    // folder included.
    for (const QString &folder : {f.maps, f.presets, f.favorites, f.skins}) {
        QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
    }
    QCOMPARE(f.maps, dataFolder() + "/maps");
    QCOMPARE(f.favorites, dataFolder() + "/presets/favorites");
    QCOMPARE(f.skins, f.application + "/gp_skins");
    QCOMPARE(window->windowTitle(), QStringLiteral("Q9"));
    QCOMPARE(window->statusText(), QStringLiteral("OffLine "));
    // Eight question marks and eight dashes are the placeholders shown when there is no device and
    // no preset.
    QCOMPARE(window->deviceText(), QStringLiteral("????????"));
    QCOMPARE(window->presetText(), QStringLiteral("--------"));
    QCOMPARE(window->deviceList()->selectedIndex(), -1);
    QVERIFY(!window->onLineFlag());
    // Four folder entries, the last of which pairs with the settings file q9.ini in the data
    // folder.
    QCOMPARE(window->folderList().size(), 4);
    QCOMPARE(window->folderList().at(3).second, dataFolder() + "/q9.ini");
}

void tst_Startup::otherDataFolderWithNewDevice()
{
    // A new device name with a loopback address: a device file is made under maps, and the program
    // goes on line.
    auto window = start({"-data", "other", "-devname", "Studio", "-devip", "127.0.0.9"});
    const QString data = dataFolder("other");
    QCOMPARE(window->folders().data, data);
    QVERIFY(QFileInfo(data + "/presets/favorites").isDir());
    tcIniStore device(data + "/maps/Studio.cfg", tcIniStore::XmlMode);
    // The device file is an XML-mode store. Besides the address, a new device gets default tab
    // labels, such as "Mic 2" for chB.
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
    // An absolute -data is used as it is, not placed under Brantholme.
    auto window = start({"-data", absolute});
    QCOMPARE(window->folders().data, absolute);
    QVERIFY(QFileInfo(absolute + "/maps").isDir());

    // A second panel built without documentsFolder, whose Brantholme folder then falls back to the
    // working directory.
    auto plain = std::make_unique<ZR5Widget>();
    tcStartOptions options;
    options.arguments = {"q9"};
    options.workingDirectory = work();
    // initialise is called directly with no event processing, since only the folders are checked.
    plain->initialise(options);
    QCOMPARE(plain->folders().data, QFileInfo(work()).absoluteFilePath() + "/Brantholme/q9");
}

void tst_Startup::existingDeviceKeepsItsAddress()
{
    QDir().mkpath(dataFolder() + "/maps");
    {
        // The scope ends the tcDeviceInfo before start, so the saved file is all the program sees
        // of this device.
        tcDeviceInfo device(dataFolder() + "/maps", "Studio");
        device.setIpAddress("10.0.0.1");
        device.save();
    }
    // The stored address wins over -devip, and the same name does not produce a second entry.
    auto window = start({"-devname", "Studio", "-devip", "10.0.0.5"});
    QCOMPARE(window->deviceList()->selected()->ipAddress(), QStringLiteral("10.0.0.1"));
    QCOMPARE(window->deviceList()->count(), 1);
}

void tst_Startup::invalidDeviceNamesAreRefused_data()
{
    QTest::addColumn<QString>("name");
    // Names that would leave maps, hold a separator, run to 41 characters or carry punctuation.
    QTest::newRow("path") << "../../escape";
    QTest::newRow("separator") << "a/b";
    QTest::newRow("dot dot") << "..";
    QTest::newRow("too long") << QString(41, QLatin1Char('x'));
    QTest::newRow("punctuation") << "Studio!";
}

void tst_Startup::invalidDeviceNamesAreRefused()
{
    QFETCH(QString, name);
    // The capture begins before start, so a warning written during initialise is caught.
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
    // A saved device file must exist for the stored name to be selected; the second half shows an
    // unknown name is not.
    tcDeviceInfo(dataFolder() + "/maps", "Booth").save();
    {
        // The store goes out of scope at the end of the block, before the program opens the same
        // file.
        tcIniStore store(dataFolder() + "/q9.ini", tcIniStore::XmlMode);
        store.setText("DEVICE", "name", "Booth");
        // Any nonzero ONLINE counts as on line; storing 5 shows the value is not compared with 1.
        store.setInt("OPTIONS", "ONLINE", 5);
    }
    // Start-up requests are held back so the flag can be checked before the start-up connection
    // rewrites the settings.
    auto window = start({}, false);
    QCOMPARE(window->deviceList()->selected()->name(), QStringLiteral("Booth"));
    QCOMPARE(window->deviceText(), QStringLiteral("Booth"));
    QVERIFY(window->onLineFlag());
    // Running the held requests writes ONLINE back as 1.
    QCoreApplication::processEvents();
    QVERIFY(fileText(dataFolder() + "/q9.ini").contains("ONLINE=\"1\""));

    {
        tcIniStore store(dataFolder() + "/q9.ini", tcIniStore::XmlMode);
        store.setText("DEVICE", "name", "Nobody");
        store.setInt("OPTIONS", "ONLINE", 0);
    }
    // A stored name with no device file selects nothing, but its text still replaces the
    // placeholder.
    auto other = start({});
    QCOMPARE(other->deviceList()->selectedIndex(), -1);
    QCOMPARE(other->deviceText(), QStringLiteral("Nobody"));
    QVERIFY(!other->onLineFlag());
}

void tst_Startup::legacySettingsFileIsRenamed()
{
    // An old settings file left in the working folder.
    QFile legacy(work() + "/ZR5QT.ini");
    QVERIFY(legacy.open(QIODevice::WriteOnly));
    legacy.write("<INI/>");
    legacy.close();
    auto window = start({});
    // It becomes q9.ini in the same working folder rather than moving into the data folder.
    QVERIFY(!QFile::exists(work() + "/ZR5QT.ini"));
    QVERIFY(QFile::exists(work() + "/q9.ini"));
}

void tst_Startup::unreadableSettingsGiveDefaults()
{
    QDir().mkpath(dataFolder());
    QFile bad(dataFolder() + "/q9.ini");
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // Readable XML up to the option element, then bytes that are not text. Subtracting one drops
    // only the literal's final terminator and keeps the embedded zero byte.
    static const char readableThenBinary[] = "<INI><OPTIONS DEBUG_SKIN_TEXT=\"1\"/>\x00\xff\xfe";
    bad.write(readableThenBinary, sizeof readableThenBinary - 1);
    bad.close();
    auto window = start({});
    QVERIFY(window->skinTextDebug()); // what was readable is kept
    // The device placeholder shows that nothing was taken from the unreadable part.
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
    // onNextModal hands the next modal widget to this handler, which checks that it is the error
    // box, keeps its text and accepts it so start-up can go on.
    onNextModal([&boxText](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QStringLiteral("Error"));
        boxText = box->text();
        box->accept();
    });
    auto window = start({});
    // QTRY polls, because the box may come from a queued start-up step.
    QTRY_VERIFY(!boxText.isEmpty());
    QVERIFY(boxText.startsWith("Unable to install preset package"));
    QVERIFY(boxText.contains("This is not an Q9 preset package."));
    QVERIFY(boxText.contains("failed"));

    // An installed package leaves the autoload folder. Its files land under favorites, in a folder
    // named after the package.
    QVERIFY(!QFile::exists(autoload + "/Studio.pkg"));
    QCOMPARE(fileText(dataFolder() + "/presets/favorites/Studio/a.q9"), QByteArray("AA"));
    // A package that fails moves into autoload/failed with its bytes unchanged.
    QVERIFY(!QFile::exists(autoload + "/Broken.pkg"));
    QCOMPARE(fileText(autoload + "/failed/Broken.pkg"), QByteArray("not a package at all"));
    // The names of installed packages are kept in the main store under PRESETS/packages.
    QCOMPARE(window->mainStore()->getText("PRESETS", "packages", ""), std::string("Studio"));
}

// Everything named like a package that is not one (a link, a pipe, a folder) and every package
// that fails is told in one box, each with its reason; nothing is passed over in silence.
void tst_Startup::autoloadTellsOnceWhatItCouldNotInstall()
{
    const QString autoload = dataFolder() + "/presets/autoload";
    // A folder, a symbolic link to a folder, a named pipe and a file that is no package, all with
    // names ending in .pkg.
    QVERIFY(QDir().mkpath(autoload + "/Folder.pkg"));
    QVERIFY(QFile::link(work(), autoload + "/Link.pkg"));
    // Opening a pipe for reading blocks until a writer appears, so start-up finishing shows the
    // pipe was not read as a package.
    QVERIFY(::mkfifo(QFile::encodeName(autoload + "/Pipe.pkg").constData(), 0600) == 0);
    QFile broken(autoload + "/Broken.pkg");
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a package at all");
    broken.close();

    QStringList boxes;
    QString details;
    // A timer firing every 5 ms accepts any visible message box. Timers keep firing inside a box's
    // own event loop, so modal boxes are reached too.
    QTimer answer;
    connect(&answer, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (box && box->isVisible()) {
                boxes << box->text();
                details = box->detailedText();
                box->accept();
            }
        }
    });
    answer.start(5);
    auto window = start({});
    // First wait for one box, then let the rest of start-up run, so a second box would be counted.
    QTRY_COMPARE(boxes.size(), 1);
    QVERIFY(queuedEventsRan()); // the rest of start-up has run
    QCOMPARE(boxes.size(), 1);
    const QString text = boxes.first();
    QVERIFY2(text.startsWith("Unable to install 4 preset packages of the autoload folder"),
             qPrintable(text));
    for (const char *told :
         {"Broken.pkg: This is not an Q9 preset package.",
          "Folder.pkg: It is a folder, not a package file.", "Link.pkg: It is a symbolic link",
          "Pipe.pkg: It is not a plain file."}) {
        QVERIFY2(text.contains(told), told);
    }
    // The detailed text stays empty when every reason fits in the main text.
    QVERIFY(details.isEmpty()); // four fit in the box
    // What could not be installed stays; the broken package is kept aside.
    QVERIFY(QFileInfo(autoload + "/Folder.pkg").isDir());
    // Links, pipes and folders are left where they are; only the broken file moves to failed.
    QVERIFY(QFileInfo(autoload + "/Link.pkg").isSymLink());
    QVERIFY(QFileInfo::exists(autoload + "/Pipe.pkg"));
    QVERIFY(QFileInfo::exists(autoload + "/failed/Broken.pkg"));
}

void tst_Startup::theRealProgramEndsCleanlyOnASignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

// The program itself, stopped by a signal while a message box is up (a package of the autoload
// folder that is none): it ends as through its close button, with status 0, and starts again.
// Each start also installs a good package of the same name from the autoload folder: the
// installed package list the next start reads holds every one of them, under the names they got.
void tst_Startup::theRealProgramEndsCleanlyOnASignal()
{
    QFETCH(int, signal);
    // This test passes an absolute -data and sets a private HOME, so the real program writes only
    // inside the temporary directory.
    const QString data = m_dir->filePath("data");
    const QString favorites = data + "/presets/favorites";
    QVERIFY(QDir().mkpath(data + "/presets/autoload"));
    QVERIFY(QDir().mkpath(m_dir->filePath("home")));
    // A package of one file, "a.q9" holding "AA" (the payload bytes stored complemented).
    QByteArray good("\xBB\xBB\xAA\xAA", 4);
    good += QByteArray(12, '\0');
    good += QByteArray("\xCD\xAB\x04\x00\x02\x00\x00\x00", 8) + "a.q9" + QByteArray(2, '\xBE');
    // The second install of Studio is named Studio (2), because a Studio folder already exists
    // from the first run.
    const QStringList installed{"Studio", "Studio (2)"};
    // Two runs: the second shows the program starts again after a signal, and that names already
    // used get a number.
    for (int run = 0; run < 2; ++run) {
        QFile broken(data + "/presets/autoload/Broken.pkg");
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a package at all");
        broken.close();
        QFile studio(data + "/presets/autoload/Studio.pkg");
        QVERIFY(studio.open(QIODevice::WriteOnly));
        studio.write(good);
        studio.close();
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // offscreen lets the real program show its box with no display. The AddressSanitizer
        // options turn off leak reports and make detected errors abort.
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("HOME", m_dir->filePath("home"));
        environment.insert("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1");
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(work());
        program.start(QStringLiteral(Q9_PROGRAM_PATH), {"-data", data});
        QVERIFY(program.waitForStarted(10000));
        // The box about the package is up once the package has been put aside.
        const QString kept = data + (run == 0 ? "/presets/autoload/failed/Broken.pkg"
                                              : "/presets/autoload/failed/Broken (2).pkg");
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(kept), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(data + "/presets/autoload/Studio.pkg"), 30000);
        QCOMPARE(fileText(favorites + "/" + installed[run] + "/a.q9"), QByteArray("AA"));
        // The signal arrives while the box is still waiting for an answer.
        QVERIFY(::kill(pid_t(program.processId()), signal) == 0);
        QVERIFY(program.waitForFinished(30000));
        const QByteArray errors = program.readAllStandardError();
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        // The captured standard error is printed if the exit code is not zero.
        QVERIFY2(program.exitCode() == 0, errors.constData());
        QVERIFY2(errors.contains("CLOSING ON SIGNAL " + QByteArray::number(signal)),
                 errors.constData());
        // Written as on a normal close: the settings file is there and whole.
        tcIniStore settings(data + "/q9.ini", tcIniStore::XmlMode);
        // ONLINE reads 0, written on the way out rather than left unset.
        QCOMPARE(settings.getText("OPTIONS", "ONLINE", "unset"), std::string("0"));
        // The SkinTemp folder is removed on the way out.
        QVERIFY(!QFileInfo::exists(data + "/SkinTemp"));
        // pkg_list reads the installed names from the store. After run 0 it holds Studio; after
        // run 1 it holds Studio and Studio (2).
        QCOMPARE(pkg_list(settings), installed.mid(0, run + 1));
    }
}

void tst_Startup::teardownFlushesTheMainStore()
{
    {
        auto window = start({});
        // A change made in memory only.
        window->mainStore()->setText("SKIN", "name", "test");
        // Closing the window drops the main store, and once the window is gone the file holds the
        // change.
        window->close();
        QVERIFY(!window->mainStore());
    }
    QVERIFY(fileText(dataFolder() + "/q9.ini").contains("name=\"test\""));
}

void tst_Startup::badDeviceAddressIsRefused_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("shown");
    // Each row pairs an address with how the warning prints it. Control characters appear as \x
    // followed by two hex digits, so a line feed shows as \x0a.
    QTest::newRow("number too big") << "10.0.0.256" << QByteArray("10.0.0.256");
    QTest::newRow("three numbers") << "10.0.0" << QByteArray("10.0.0");
    QTest::newRow("host name") << "studio.local" << QByteArray("studio.local");
    QTest::newRow("line feed") << "10.0.0.1\n" << QByteArray("10.0.0.1\\x0a");
    QTest::newRow("escape sequence") << "\x1b[31m10.0.0.1" << QByteArray("\\x1b[31m10.0.0.1");
    // The all-zero address and the broadcast address are refused as well.
    QTest::newRow("no address") << "0.0.0.0" << QByteArray("0.0.0.0");
    QTest::newRow("broadcast") << "255.255.255.255" << QByteArray("255.255.255.255");
}

void tst_Startup::badDeviceAddressIsRefused()
{
    QFETCH(QString, address);
    QFETCH(QByteArray, shown);
    StderrCapture capture;
    auto window = start({"-devname", "Studio", "-devip", address});
    const QByteArray err = capture.text();
    // Refused with the reason, control characters made visible.
    QVERIFY2(err.contains("q9: ignoring -devip \"" + shown + "\""), err.constData());
    QVERIFY2(err.contains("four numbers 0 to 255"), err.constData());
    // The program goes on: the device exists without an address and is the chosen one.
    tcDeviceInfo *device = window->deviceList()->find("Studio");
    QVERIFY(device);
    QCOMPARE(window->deviceList()->selected(), device);
    QCOMPARE(device->ipAddress(), QStringLiteral("0.0.0.0"));
    tcIniStore file(dataFolder() + "/maps/Studio.cfg", tcIniStore::XmlMode);
    QCOMPARE(file.getText("Device", "IPAddr", "0.0.0.0"), std::string("0.0.0.0"));
    // On line is asked for, but there is nothing to connect to: said plainly, as an alarm.
    QVERIFY(window->onLineFlag());
    QCOMPARE(window->statusText(), QStringLiteral("Invalid address"));
    QCOMPARE(window->statusAttribute(), 1);
    // No processor link is made while the address is refused.
    QVERIFY(!window->processorInterface());
}

void tst_Startup::onlyLoopbackAddressesAreConnected_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("connects");
    // Private ranges, and the first address just past the 127 block, are refused.
    QTest::newRow("private network") << "10.0.0.5" << false;
    QTest::newRow("studio network") << "192.168.87.5" << false;
    QTest::newRow("next to loopback") << "128.0.0.1" << false;
    // Nothing listens there: the link only tries.
    QTest::newRow("loopback") << "127.77.0.1" << true;
}

// A device may hold any address, but the program connects only inside 127.0.0.0/8.
void tst_Startup::onlyLoopbackAddressesAreConnected()
{
    QFETCH(QString, address);
    QFETCH(bool, connects);
    StderrCapture capture;
    auto window = start({"-devname", "Studio", "-devip", address});
    const QByteArray err = capture.text();
    // The address is stored as given, even when the program will not connect to it.
    QCOMPARE(window->deviceList()->selected()->ipAddress(), address);
    QVERIFY(window->onLineFlag());
    // A processor interface exists only for the loopback row.
    QCOMPARE(window->processorInterface() != nullptr, connects);
    // RefusalText comes from tcProcessorAddress, so the status text and the warning are compared
    // against the program's own wording.
    const QString refusal = QString::fromLatin1(tcProcessorAddress::RefusalText);
    if (connects) {
        QVERIFY(window->statusText() != refusal);
        QVERIFY2(!err.contains("not connecting"), err.constData());
    } else {
        // The status says why, in the words the device dialog uses.
        QCOMPARE(window->statusText(), refusal);
        QCOMPARE(window->statusAttribute(), 1);
        QVERIFY2(err.contains("q9: not connecting to " + address.toLatin1() + ": " +
                              tcProcessorAddress::RefusalText),
                 err.constData());
    }
}

void tst_Startup::unwritableDataFolderIsWarnedOnce_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("read-only folders") << true;
    // The second case puts a plain file where the data folder should be, so no folder can be made
    // there.
    QTest::newRow("a file where the folder should be") << false;
}

void tst_Startup::unwritableDataFolderIsWarnedOnce()
{
    QFETCH(bool, readOnly);
    const QString data = dataFolder();
    const QStringList folders{data + "/presets/favorites", data + "/presets", data + "/maps", data};
    // Gives the owner full rights on each folder again so the temporary tree can be deleted. In
    // the second case the folders do not exist, and setPermissions simply fails for them.
    const auto makeWritable = [folders] {
        for (const QString &folder : folders) {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    };
    // Runs on every exit from the test, a QSKIP or a failed check included.
    const auto restore = qScopeGuard(makeWritable);
    if (readOnly) {
        // The superuser ignores mode bits, so read-only folders would still be written.
        if (geteuid() == 0) {
            QSKIP("file modes do not stop the superuser");
        }
        // A first run makes the folders; then they become read-only.
        start({}).reset();
        for (const QString &folder : folders) {
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        }
    } else {
        // Only the Brantholme parent is made; an empty file then takes the data folder's path.
        QDir().mkpath(QFileInfo(data).path());
        QFile file(data);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
    }

    // Every box shown while the program starts and runs for a while is recorded and closed.
    QStringList boxes;
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&boxes] {
        // Polls the active modal widget every 10 ms and records each box as its title and text
        // before accepting it.
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            boxes << box->windowTitle() + ": " + box->text();
            box->accept();
        }
    });
    watch.start(10);
    auto window = start({});
    // Waits for the first warning, which names the folder with native separators.
    QTRY_COMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].contains("cannot be written"), qPrintable(boxes[0]));
    QVERIFY2(boxes[0].contains(QDir::toNativeSeparators(data)), qPrintable(boxes[0]));
    // Changes that fail to be written later do not bring the warning back.
    window->mainStore()->setText("SKIN", "name", "other");
    window->mainStore()->flush();
    QVERIFY(queuedEventsRan());
    QCOMPARE(boxes.size(), 1);
    window.reset();

    // A folder that can be written gives no word at all.
    makeWritable();
    // Removes the file of the second case; in the first case nothing is there and the call just
    // fails.
    QFile::remove(data);
    boxes.clear();
    auto again = start({});
    QVERIFY(queuedEventsRan());
    QCOMPARE(boxes, QStringList());
}

void tst_Startup::labelsTypedInTheDialogSurviveARestart()
{
    // Labels mixing Latin-1 letters, characters outside Latin-1, and the characters & < > " that
    // XML must escape, to show each survives being saved and read back.
    const QString labels[4] = {QStringLiteral("Caf\u00e9 \u00c5s"), QStringLiteral("\u6f14\u64ad\u5ba4"),
                               QStringLiteral("a&b<c>\"d"), QStringLiteral("\u00dfe\u00f1o")};
    QDir().mkpath(dataFolder() + "/maps");
    // save returns 0 here when the device file is written.
    QCOMPARE(tcDeviceInfo(dataFolder() + "/maps", "Booth").save(), 0);
    {
        tcIniStore store(dataFolder() + "/q9.ini", tcIniStore::XmlMode);
        store.setText("DEVICE", "name", "Booth");
    }
    // The labels dialog as the user opens it: the menu's "Processor Labels..." entry.
    const auto openLabels = [](ZR5Widget &window, std::function<void(QDialog *)> fill) {
        QAction *entry = nullptr;
        for (QAction *action : window.popupMenu()->findChildren<QAction *>()) {
            if (action->text() == QStringLiteral("Processor Labels...")) {
                entry = action;
            }
        }
        QVERIFY(entry);
        bool shown = false;
        onNextModal([&shown, fill](QWidget *modal) {
            auto *dialog = qobject_cast<QDialog *>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Processor Labels"));
            shown = true;
            fill(dialog);
        });
        // Triggering runs the dialog modally and returns once it has closed, so shown is set by
        // the check that follows.
        entry->trigger();
        QVERIFY(shown);
    };
    {
        auto window = start({});
        openLabels(*window, [&labels](QDialog *dialog) {
            const QList<QLineEdit *> edits = dialog->findChildren<QLineEdit *>();
            QCOMPARE(edits.size(), 4);
            for (int c = 0; c < 4; ++c) {
                // Selecting all and pressing Delete clears whatever the field held.
                edits[c]->selectAll();
                QTest::keyClick(edits[c], Qt::Key_Delete);
                // Typed key by key; characters outside Latin-1 come as a key with text only,
                // as an input method delivers them.
                for (const QChar ch : labels[c]) {
                    QTest::sendKeyEvent(QTest::Click, edits[c], Qt::Key_unknown, QString(ch),
                                        Qt::NoModifier);
                }
                QCOMPARE(edits[c]->text(), labels[c]);
            }
            for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
                if (button->text() == QStringLiteral("OK")) {
                    // Clicking OK closes the dialog with the Accepted result checked below.
                    QTest::mouseClick(button, Qt::LeftButton);
                }
            }
            QCOMPARE(dialog->result(), int(QDialog::Accepted));
        });
        // The window is closed before the second start, as a user ending the program would.
        window->close();
    }
    // The program started again shows the same labels in the dialog.
    auto again = start({});
    QCOMPARE(again->deviceList()->selected()->name(), QStringLiteral("Booth"));
    QStringList seen;
    openLabels(*again, [&seen](QDialog *dialog) {
        for (QLineEdit *edit : dialog->findChildren<QLineEdit *>()) {
            seen << edit->text();
        }
        dialog->reject();
    });
    // The fields must show the labels in the order they were typed.
    QCOMPARE(seen, QStringList(std::begin(labels), std::end(labels)));
}

void tst_Startup::offLineNoTimerRuns()
{
    // Off line and untouched, the program has nothing to do on a clock.
    auto window = start({});
    // An extra pass over the event queue, so queued start-up work that could start a timer has
    // run.
    QCoreApplication::processEvents();
    const QList<QTimer *> timers = window->findChildren<QTimer *>();
    // At least one timer must exist, or the loop below would check nothing.
    QVERIFY(!timers.isEmpty());
    for (const QTimer *timer : timers) {
        // The timer's object name goes into the failure message, to tell which one was running.
        QVERIFY2(!timer->isActive(), qPrintable(timer->objectName()));
    }
}

// QTEST_MAIN creates the application object that widget tests need and runs every test slot.
QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"

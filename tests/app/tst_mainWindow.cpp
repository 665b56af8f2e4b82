/*
 * Drives the main window end to end against a simulated processor on a local port, with the link's
 * worker thread talking to the simulator while this test's event loop serves it. Each test builds
 * a window with start(), waits with QTRY_* until the status or connection state reaches what it
 * expects, then checks both the window and the simulator's counters and unit values. init() gives
 * every test fresh temporary folders and a fresh simulator on the one port chosen in
 * initTestCase(). cleanup() waits until the simulator sees no session, so a test's window must
 * have let go of its connection first. Modal dialogs are answered by handlers registered with
 * onNextModal before the call that opens them, and roundTrip() lets a test assert that nothing
 * more was sent.
 */
#include "CPresetsDlg.h"
#include "ZR5Widget.h"
#include "tcApIface.h"
#include "tcChangeRouter.h"
#include "tcDeviceInfo.h"
#include "tcDeviceList.h"
#include "tcDeviceVersionDlg.h"
#include "tcDevicesDlg.h"
#include "tcGlobals.h"
#include "tcIniStore.h"
#include "tcLinkProbe.h"
#include "tcLiveSettings.h"
#include "tcLiveSettingsDirty.h"
#include "tcLinkWait.h"
#include "tcMsgIds.h"
#include "tcOfflineEdits.h"
#include "tcPDlgArcBox.h"
#include "tcPDlgFavFoldersBox.h"
#include "tcPackage.h"
#include "tcPackageFlows.h"
#include "tcPasswordNumber.h"
#include "tcPresetTable.h"
#include "tcPresetTransfer.h"
#include "tcPresetTreeItems.h"
#include "tcPswdEntryDlg.h"
#include "tcQuitOnSignal.h"
#include "tcSimServer.h"
#include "tcStatusTexts.h"
#include "tcSyncQuestion.h"

#include "tcModalHelper.h"
#include "tcPanelWindowSupport.h"

#include <QtTest>
#include <QtWidgets>

#include <csignal>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {

// Parameter ids used with pos and set_pos both on the window's SETTINGS and on the simulator's
// channels, so a value set on one side can be compared directly with the other.
constexpr uint16_t InputGain = 0x0100;
constexpr uint16_t OutputGain = 0x0180;
constexpr uint16_t Ratio = 0x1604;

// The main window with its status texts and routed changes recorded.
class RecordingWindow : public ZR5Widget
{
public:
    // Every status text in the order shown, starting with the one present at construction; a text
    // equal to the last one recorded is not added again.
    QStringList statuses;
    // Index for index with statuses: statusAttributes.at(i) is the attribute that came with
    // statuses.at(i).
    QList<int> statusAttributes;
    // Only filled after initialise, and only through a queued connection, so an entry can lag the
    // value it reports.
    QList<QPair<int, int>> fromProcessor; // (id, channel) of changes from the processor

    RecordingWindow()
    {
        // Seeding with the current text and attribute is why the recorded list starts with
        // "OffLine " before any signal arrives.
        statuses << statusText();
        statusAttributes << statusAttribute();
        connect(statusTexts(), &tcStatusTexts::sig_status, this,
                [this](const QString &text, int attribute) {
                    // Text and attribute are appended together or not at all, which keeps the two
                    // lists the same length.
                    if (statuses.isEmpty() || statuses.last() != text) {
                        statuses << text;
                        statusAttributes << attribute;
                    }
                });
    }
    // The router connection is made after ZR5Widget::initialise, so changes reported before this
    // connect are not recorded.
    void initialise(const tcStartOptions &options) override
    {
        ZR5Widget::initialise(options);
        // Reported on the thread that made the change: queued to this one.
        connect(
            changeRouter(), &tcChangeRouter::sig_setting_changed, this,
            [this](int id, int channel, int origin) {
                // Local edits made by the tests come with other origins and are dropped, so the
                // list holds only what the processor reported.
                if (origin == tcOrigin::Processor) {
                    fromProcessor << qMakePair(id, channel);
                }
            },
            Qt::QueuedConnection);
    }
};

} // namespace

// The main window against the simulated processor, on real threads: the link's worker thread
// talks to the simulator, which this test's event loop serves.
class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase once, then init before and cleanup after each test slot.
    void initTestCase();
    void init();
    void cleanup();

    void goesOnLine();
    void forceConnectSkipsTheLogin();
    void rejectedLoginAsksForThePassword();
    void rejectedAndCancelledGoesOffLine();
    // Run once per row of the matching _data function, with that row's answer and expected
    // outcome.
    void processorRestartReconnectsAndAsksAboutOfflineEdits_data();
    void processorRestartReconnectsAndAsksAboutOfflineEdits();
    void offlineEditsSurviveARestartOfThePanel();
    void changeFromAnotherPanelIsShownNotSentBack();
    void checksumCheckMarksThePresetText();
    void followSwitchOffLeavesItsGainOutOfTheComparison();
    void passwordChangeReachesTheProcessor();
    void versionDialogAsksEveryTime();
    void closeDuringAPresetWaitEndsTheWaitFirst();
    void deviceDialogSwitchesProcessor();
    void onLineChecksGuardActions();
    void menuTogglesOnLineMode();
    void unansweredLoginIsAnAlarmAndReconnects();
    void passwordChangeWhileTheLinkIsDownIsNeitherSentNorRemembered();
    void rememberedPasswordStartsTickedAndCanBeForgotten();
    void processorFallingSilentIsAnAlarmAndReconnects();
    void processorWithoutPresetsIsOfferedFactoryPresets();
    void libraryOpensFromThePresetsMenu_data();
    void libraryOpensFromThePresetsMenu();
    void libraryFollowsTheLink();
    void sigtermClosesAsTheCloseButtonDoes();
    void timersRunOnlyWhileOnLine();
    void idleOnLineRepaintsNothing();

private:
    std::unique_ptr<RecordingWindow> start(const QStringList &arguments = {"-devname", "Sim",
                                                                           "-devip", "127.0.0.1"});
    // Writes one text value into q9.ini in the data folder; tests call it before start() so the
    // window reads it as a stored option.
    void writeSetting(const char *section, const char *key, const char *value);
    // A round trip through the processor: every frame the window sent before has reached the
    // simulator, and what the simulator sent before its answer has been handled and shown.
    bool roundTrip(RecordingWindow &window);
    // A fresh unit on the same port (the link reads the port once).
    void freshSim(tcSimOptions options = {});
    // Lies under the documents folder passed to start(); the ini file, device maps, pending edits
    // and preset folders the tests check are all under it.
    QString dataFolder() const { return m_dir->filePath("Documents/Brantholme/q9"); }

    // Replaced by freshSim before each test, always on m_port.
    std::unique_ptr<tcSimServer> m_sim;
    // One temporary root per test, destroyed in cleanup.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Picked by the first listen with port 0 and kept, because the link reads the port from the
    // environment only once.
    uint16_t m_port = 0;
    int m_pingMs = 0; // 0: the program's own timings
    // Only passed on together with m_pingMs; both are zeroed in cleanup so one test's timings
    // never reach the next.
    int m_loginWaitMs = 0;
};

void tst_MainWindow::initTestCase()
{
    tcSimOptions options;
    // Port 0 lets listen pick a free port, which is then written back into the options so a later
    // stop and listen reuse it.
    options.port = 0;
    m_sim = std::make_unique<tcSimServer>(options);
    QCOMPARE(m_sim->listen(), 0);
    m_port = m_sim->port();
    m_sim->mutable_options().port = m_port;
    // Read once by the link, before any window goes on line.
    qputenv("Q9_PROCESSOR_PORT", QByteArray::number(m_port));
}

void tst_MainWindow::freshSim(tcSimOptions options)
{
    // The old simulator is destroyed first so its port is free when the new one listens on the
    // same number.
    m_sim.reset();
    // A test's own options keep every field but the port, which is forced to the shared one.
    options.port = m_port;
    m_sim = std::make_unique<tcSimServer>(options);
    QCOMPARE(m_sim->listen(), 0);
}

void tst_MainWindow::init()
{
    // A new temporary directory per test means stored settings, device maps and pending edits
    // never carry over.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The working directory handed to start() has to exist beforehand.
    QDir().mkpath(m_dir->filePath("work"));
    QDir().mkpath(dataFolder());
    // Every test starts with a simulator in its default state, including those that then call
    // freshSim with their own options.
    freshSim();
}

void tst_MainWindow::cleanup()
{
    // Cleared after each test, so start() uses the program's own timings unless the test sets them
    // before its call.
    m_pingMs = m_loginWaitMs = 0;
    // Waits for every session to end at the simulator; a window still connected fails here instead
    // of disturbing the next test.
    QTRY_COMPARE(m_sim->session_count(), 0);
    m_dir.reset();
}

std::unique_ptr<RecordingWindow> tst_MainWindow::start(const QStringList &arguments)
{
    auto window = std::make_unique<RecordingWindow>();
    // Timings are set before initialise, so the very first connection already uses them.
    if (m_pingMs > 0) {
        window->setLinkTimings(m_pingMs, m_loginWaitMs);
    }
    tcStartOptions options;
    // The program name comes first, as argv[0] would.
    options.arguments = QStringList{"q9"} + arguments;
    options.workingDirectory = m_dir->filePath("work");
    options.documentsFolder = m_dir->filePath("Documents");
    window->initialise(options);
    return window;
}

void tst_MainWindow::writeSetting(const char *section, const char *key, const char *value)
{
    // Opened in XML mode, the same as the tests that read q9.ini back.
    tcIniStore store(dataFolder() + "/q9.ini", tcIniStore::XmlMode);
    store.setText(section, key, value);
}

bool tst_MainWindow::roundTrip(RecordingWindow &window)
{
    // Calls the free roundTrip helper with this test's simulator.
    return ::roundTrip(window, *m_sim);
}

void tst_MainWindow::goesOnLine()
{
    auto window = start();
    // The default arguments name a device, so the window connects without any user action.
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    QCOMPARE(window->statuses, (QStringList{"OffLine ", "Trying..", "Pending", "Online"}));
    // mid(1) skips the attribute recorded at construction: "Trying.." comes with 2, "Pending" and
    // "Online" with 0.
    QCOMPARE(window->statusAttributes.mid(1), (QList<int>{2, 0, 0}));
    QTRY_COMPARE(m_sim->stats().meterRequests, 1);
    // One login for one connection: the simulator has no password, so nothing is retried.
    QCOMPARE(m_sim->stats().count(LOGIN_MSG), 1);
    // The unit's state arrived: its preset table and the channel's preset name.
    QTRY_VERIFY(window->presetTable()->used(0));
    QTRY_VERIFY(window->presetText() != QStringLiteral("--------"));
    QTRY_VERIFY(QByteArray(window->macAddress()) != QByteArray(6, '\0'));
    // Meter blocks flow and are acknowledged.
    QTRY_VERIFY(m_sim->stats().meterAcks >= 3);
    window->close();
}

void tst_MainWindow::forceConnectSkipsTheLogin()
{
    // With forceconnect set to 1, the status goes straight from "Trying.." to "Online" and no
    // login message reaches the simulator.
    writeSetting("DEVICE", "forceconnect", "1");
    auto window = start();
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    QCOMPARE(window->statuses, (QStringList{"OffLine ", "Trying..", "Online"}));
    QCOMPARE(m_sim->stats().count(LOGIN_MSG), 0);
    window->close();
}

void tst_MainWindow::rejectedLoginAsksForThePassword()
{
    tcSimOptions options;
    options.password = QStringLiteral("secret");
    // The simulator now wants "secret" and the window has nothing stored, so the first login is
    // rejected and the password dialog opens.
    freshSim(options);
    bool asked = false;
    onNextModal([&asked](QWidget *modal) {
        auto *dialog = qobject_cast<tcPswdEntryDlg *>(modal);
        QVERIFY(dialog);
        asked = true;
        QTest::keyClicks(dialog->passwordEdit(), "secret");
        // Ticking remember is what makes the window store the number checked below.
        dialog->rememberCheckBox()->setChecked(true);
        dialog->accept();
    });
    auto window = start();
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    QVERIFY(asked);
    QCOMPARE(window->statuses, (QStringList{"OffLine ", "Trying..", "Pending", "Online"}));
    // One rejection followed by one acceptance: the dialog's password is used for a second login.
    QCOMPARE(m_sim->stats().loginsRejected, 1);
    QCOMPARE(m_sim->stats().loginsAccepted, 1);
    // Remembered for the device, as a number only.
    tcIniStore device(dataFolder() + "/maps/Sim.cfg", tcIniStore::XmlMode);
    // The stored int is cast to uint32_t so it compares with tcPasswordNumber of the same text.
    QCOMPARE(uint32_t(device.getInt("Access", "rcrc", 0)), tcPasswordNumber(QByteArray("secret")));
    window->close();
}

void tst_MainWindow::rejectedAndCancelledGoesOffLine()
{
    // Every login fails; cancelling the dialog that follows must leave the window fully off line.
    m_sim->mutable_options().rejectLogin = true;
    onNextModal([](QWidget *modal) {
        auto *dialog = qobject_cast<tcPswdEntryDlg *>(modal);
        QVERIFY(dialog);
        dialog->reject();
    });
    auto window = start();
    QTRY_COMPARE(window->statusText(), QStringLiteral("Offline"));
    QCOMPARE(window->statusAttribute(), 0);
    QVERIFY(!window->onLineFlag());
    // No processor interface remains once the window has gone off line.
    QVERIFY(!window->processorInterface());
    QVERIFY(!window->onLineAction()->isChecked());
    QVERIFY(window->statuses.contains("Rejected"));
    tcIniStore store(dataFolder() + "/q9.ini", tcIniStore::XmlMode);
    // The on line option is stored as 0; -1 as the default shows it was actually written.
    QCOMPARE(store.getInt("OPTIONS", "ONLINE", -1), 0);
    window->close();
}

void tst_MainWindow::processorRestartReconnectsAndAsksAboutOfflineEdits_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("sent");
    // Each row gives the sync question's button text to click and whether the held edit should
    // reach the processor.
    QTest::newRow("send my changes") << QString(tcSyncText::SendMine) << true;
    QTest::newRow("keep the processor's") << QString(tcSyncText::KeepProcessor) << false;
}

void tst_MainWindow::processorRestartReconnectsAndAsksAboutOfflineEdits()
{
    QFETCH(QString, answer);
    QFETCH(bool, sent);
    auto window = start();
    // Shorter settle times keep the held-edit handling within the test's waits.
    window->offlineEdits()->setSettleTimes(400, 5000);
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    QTRY_VERIFY(window->presetTable()->used(0));
    SETTINGS *channel0 = window->liveSettings()->settings(0);
    const uint32_t original = m_sim->unit().channel(0).pos(InputGain);
    QTRY_COMPARE(channel0->pos(InputGain), original);

    // Stopping the simulator drops the session: the window shows "Offline" with attribute 1 and
    // empties the preset table.
    m_sim->stop();
    QTRY_COMPARE(window->statusText(), QStringLiteral("Offline"));
    QCOMPARE(window->statusAttribute(), 1);
    for (int slot = 0; slot < tcPresetTable::SlotCount; ++slot) {
        QVERIFY(!window->presetTable()->used(slot));
    }
    // The worker keeps trying by itself: each refused attempt shows "Trying.." then "Offline".
    window->statuses.clear();
    QTRY_VERIFY(window->statuses.contains("Trying.."));

    // An edit while the processor is away is held with its value and counted in the status.
    const uint32_t gain = original == 30 ? 31 : 30;
    channel0->set_pos(InputGain, gain, 2);
    QTRY_COMPARE(window->offlineEdits()->count(), 1);
    // Held offline, the edit is not marked towards the processor, so it cannot go out on its own
    // at reconnection.
    QVERIFY(!window->settingsDirtyToProcessor()->is_marked(0, InputGain));
    QTRY_VERIFY2(window->statusText().endsWith(QStringLiteral(", 1 change not sent")),
                 qPrintable(window->statusText()));

    // Back on line: the processor's values come in, then the question; nothing is sent before
    // the answer.
    QString question;
    int settingsBeforeAnswer = -1;
    uint32_t shownWhileAsked = 0;
    // The handler records the state at the moment the question appears: the message text, the
    // settings frames sent so far, and the value then shown.
    onNextModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        question = box->text();
        settingsBeforeAnswer = m_sim->stats().count(SETTINGS_MSG);
        shownWhileAsked = channel0->pos(InputGain);
        // Clicks only the button whose text matches this row's answer.
        for (QPushButton *button : box->findChildren<QPushButton *>()) {
            if (button->text() == answer) {
                button->click();
            }
        }
    });
    window->statuses.clear();
    window->fromProcessor.clear();
    // The same simulator listens again on the same port; the worker's own retries bring the window
    // back.
    QCOMPARE(m_sim->listen(), 0);
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    QTRY_VERIFY(!question.isEmpty());
    QVERIFY2(question.contains("Mic 1, Input Gain"), qPrintable(question));
    // Zero settings frames before the answer: the held edit waits for the user's choice.
    QCOMPARE(settingsBeforeAnswer, 0);
    QCOMPARE(shownWhileAsked, original); // the processor's values were read first
    // Either answer empties the held edits.
    QTRY_COMPARE(window->offlineEdits()->count(), 0);
    QTRY_COMPARE(window->statusText(), QStringLiteral("Online"));
    if (sent) {
        QTRY_COMPARE(m_sim->unit().channel(0).pos(InputGain), gain);
    } else {
        // Keeping the processor's values: after a round trip no settings frame has reached the
        // simulator.
        QVERIFY(roundTrip(*window));
        QCOMPARE(m_sim->stats().count(SETTINGS_MSG), 0);
        QCOMPARE(m_sim->unit().channel(0).pos(InputGain), original);
    }
    QCOMPARE(channel0->pos(InputGain), sent ? gain : original);
    // The next edit sends only itself.
    const uint32_t ratio = channel0->pos(Ratio) == 50 ? 51 : 50;
    channel0->set_pos(Ratio, ratio, 2);
    QTRY_COMPARE(m_sim->unit().channel(0).pos(Ratio), ratio);
    // The unit's input gain is still what the answer left it, so the earlier edit was not sent
    // again with the new one.
    QCOMPARE(m_sim->unit().channel(0).pos(InputGain), sent ? gain : original);
    window->close();
}

void tst_MainWindow::offlineEditsSurviveARestartOfThePanel()
{
    // Adding 5 makes the edit differ from the unit's value on channel 2.
    const uint32_t gain = m_sim->unit().channel(2).pos(InputGain) + 5;
    // The simulator stays down for the whole life of the first window, so the edit can only be
    // held.
    m_sim->stop();
    {
        auto window = start();
        QTRY_VERIFY(window->statuses.contains("Trying.."));
        window->liveSettings()->settings(2)->set_pos(InputGain, gain, 2);
        QTRY_COMPARE(window->offlineEdits()->count(), 1);
        window->close();
    }
    // After the first window is gone the held edit is on disk under the device's name.
    QVERIFY(QFile::exists(dataFolder() + "/pending/Sim.json"));
    QCOMPARE(m_sim->listen(), 0);
    bool asked = false;
    onNextModal([&](QWidget *modal) {
        asked = true;
        // When the question appears, no settings frame has gone out yet.
        QCOMPARE(m_sim->stats().count(SETTINGS_MSG), 0);
        for (QPushButton *button : modal->findChildren<QPushButton *>()) {
            // SendMine is the answer that sends the edits held from the earlier run.
            if (button->text() == QLatin1String(tcSyncText::SendMine)) {
                button->click();
            }
        }
    });
    auto window = start();
    window->offlineEdits()->setSettleTimes(400, 5000);
    // Shown as it was left before the connection.
    QCOMPARE(window->liveSettings()->settings(2)->pos(InputGain), gain);
    QTRY_VERIFY(asked);
    QTRY_COMPARE(m_sim->unit().channel(2).pos(InputGain), gain);
    // Once the edit is sent, the pending file is removed.
    QTRY_VERIFY(!QFile::exists(dataFolder() + "/pending/Sim.json"));
    window->close();
}

void tst_MainWindow::changeFromAnotherPanelIsShownNotSentBack()
{
    auto window = start();
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    // tcLinkProbe is a second client on the same port standing in for another panel.
    tcLinkProbe other;
    QVERIFY(other.open(m_port));
    // Waits until the probe is logged in and has its MAC, so its frame below is handled as an
    // ordinary client's.
    QTRY_COMPARE(other.count_event("accepted"), 1);
    QTRY_VERIFY(other.count_event("mac ") >= 1);
    // The round trip settles anything the window itself still had to send, so the count taken next
    // is stable.
    QVERIFY(roundTrip(*window));
    const int settingsBefore = m_sim->stats().count(SETTINGS_MSG);
    window->fromProcessor.clear();

    SETTINGS *theirs = other.live->settings(1);
    const uint32_t level = theirs->pos(OutputGain) == 100 ? 101 : 100;
    theirs->set_pos(OutputGain, level, 2);
    // One settings frame from the probe changes channel 1's output gain at the simulator, which
    // reports it to the window.
    other.iface()->send_channel_values(1);

    // The value is made to differ: 100, or 101 when it already is 100.
    QTRY_COMPARE(window->liveSettings()->settings(1)->pos(OutputGain), level);
    // The report is queued from the link's thread: it may follow the value by a moment.
    QTRY_VERIFY(window->fromProcessor.contains(qMakePair(int(OutputGain), 1)));
    // Shown: the screen mark was taken by the screen slot. Not sent back: no mark towards the
    // processor and no frame from this panel.
    QTRY_VERIFY(!window->settingsDirtyToScreen()->is_marked(1, OutputGain));
    QVERIFY(!window->settingsDirtyToProcessor()->is_marked(1, OutputGain));
    QVERIFY(roundTrip(*window));
    // The one extra frame is the probe's; the window has added none.
    QCOMPARE(m_sim->stats().count(SETTINGS_MSG), settingsBefore + 1);
    other.close_iface();
    window->close();
}

void tst_MainWindow::checksumCheckMarksThePresetText()
{
    auto window = start();
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    QTRY_VERIFY(window->presetText() != QStringLiteral("--------"));
    // checksumTimer drives the periodic comparison with the preset; its timeouts are counted to
    // see how soon a change is marked.
    QSignalSpy checks(window->findChild<QTimer *>(QStringLiteral("checksumTimer")),
                      &QTimer::timeout);
    QTRY_VERIFY(checks.count() >= 1); // one whole check on unchanged values
    QCoreApplication::processEvents();
    // Attribute 0 means the values match the preset.
    QCOMPARE(window->presetAttribute(), 0);

    // The next check marks a change.
    SETTINGS *channel0 = window->liveSettings()->settings(0);
    const uint32_t original = channel0->pos(Ratio);
    checks.clear();
    // Adding 3 to the ratio makes channel 0 differ from the preset.
    channel0->set_pos(Ratio, original + 3, 2);
    QTRY_COMPARE_WITH_TIMEOUT(window->presetAttribute(), 1, 5000);
    // The mark comes at the first check after the edit, not several checks later.
    QVERIFY2(checks.count() <= 1, qPrintable(QString::number(checks.count())));
    channel0->set_pos(Ratio, original, 2);
    // Restoring the value clears the mark within one more check.
    QTRY_COMPARE_WITH_TIMEOUT(window->presetAttribute(), 0, 1500);
    window->close();
}

// A preset taken with the output follow switch off leaves the channel its own output gain: the
// preset is unchanged, and stays so whatever that gain does.
void tst_MainWindow::followSwitchOffLeavesItsGainOutOfTheComparison()
{
    auto window = start();
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    QTRY_VERIFY(window->presetText() != QStringLiteral("--------"));
    // checkPreset runs the comparison at once instead of waiting for checksumTimer.
    window->presetFlows()->checkPreset();
    QCOMPARE(window->presetAttribute(), 0);
    window->globals()->set_bool(0x8021, 1, 2); // input gain follows the preset
    window->globals()->set_bool(0x8031, 0, 2); // output gain does not
    SETTINGS *channel0 = window->liveSettings()->settings(0);
    const uint32_t output = channel0->pos(OutputGain);
    // Moves the output gain by 10 within range: down when above 20, otherwise up.
    channel0->set_pos(OutputGain, output > 20 ? output - 10 : output + 10, 2);
    window->presetFlows()->checkPreset();
    QCOMPARE(window->presetAttribute(), 0);
    // What follows the preset still counts.
    const uint32_t input = channel0->pos(InputGain);
    // The input gain moves by 4 in the same way, and since it follows the preset it makes the
    // preset differ.
    channel0->set_pos(InputGain, input > 20 ? input - 4 : input + 4, 2);
    window->presetFlows()->checkPreset();
    QCOMPARE(window->presetAttribute(), 1);
    channel0->set_pos(InputGain, input, 2);
    window->presetFlows()->checkPreset();
    QCOMPARE(window->presetAttribute(), 0);
    // Both switches on: the output gain counts again.
    window->globals()->set_bool(0x8031, 1, 2);
    window->presetFlows()->checkPreset();
    // The output gain changed above is still off, so switching its follow on marks the preset
    // again.
    QCOMPARE(window->presetAttribute(), 1);
    window->close();
}

void tst_MainWindow::passwordChangeReachesTheProcessor()
{
    auto window = start();
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    QTRY_COMPARE(window->globals()->int_value(0x8000), 0u);
    onNextModal([](QWidget *modal) {
        auto *dialog = qobject_cast<tcPswdEntryDlg *>(modal);
        QVERIFY(dialog);
        dialog->newPasswordEdit()->setText("abc");
        dialog->verifyEdit()->setText("abc");
        QVERIFY(!dialog->rememberCheckBox()->isChecked()); // nothing remembered yet
        dialog->rememberCheckBox()->setChecked(true);
        // The confirmation box opens from inside the dialog's accept, so its handler must be
        // registered before accept is called.
        onNextModal([](QWidget *box) {
            auto *message = qobject_cast<QMessageBox *>(box);
            QVERIFY(message);
            QCOMPARE(message->text(), QStringLiteral("The processor's password was changed."));
            message->accept();
        });
        dialog->accept();
    });
    window->slot_password_dlg();
    // The new password's number reaches the unit, and because remember was ticked the selected
    // device keeps the same number.
    QTRY_COMPARE(m_sim->unit().password_number(), tcPasswordNumber(QByteArray("abc")));
    QCOMPARE(window->deviceList()->selected()->loginPasswordNumber(),
             tcPasswordNumber(QByteArray("abc")));
    window->close();
}

void tst_MainWindow::passwordChangeWhileTheLinkIsDownIsNeitherSentNorRemembered()
{
    auto window = start();
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    QString told;
    onNextModal([this, &window, &told](QWidget *modal) {
        auto *dialog = qobject_cast<tcPswdEntryDlg *>(modal);
        QVERIFY(dialog);
        // The simulator stops while the password dialog is still open; the QTRY below waits with
        // the dialog shown until the window sees the link go down.
        m_sim->stop(); // the processor goes away while the user types
        QTRY_VERIFY(window->connectionState() != int(tcApWidget::OnLine));
        dialog->newPasswordEdit()->setText("lost");
        dialog->verifyEdit()->setText("lost");
        dialog->rememberCheckBox()->setChecked(true);
        onNextModal([&told](QWidget *box) {
            auto *message = qobject_cast<QMessageBox *>(box);
            QVERIFY(message);
            told = message->text();
            message->accept();
        });
        dialog->accept();
    });
    window->slot_password_dlg();
    // Accepting while the link is down is refused with a message instead of being sent.
    QVERIFY2(told.contains("The password was not changed."), qPrintable(told));
    // Remember was ticked, but nothing is stored for the device after the refusal.
    QCOMPARE(window->deviceList()->selected()->loginPasswordNumber(), 0u);
    QCOMPARE(window->globals()->int_value(0x8000), 0u);
    // Back on line, the change is not sent late either: the old password still logs in.
    QCOMPARE(m_sim->listen(), 0);
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    QVERIFY(roundTrip(*window));
    // The unit's password number is unchanged from the start, so the refused change did not go out
    // after reconnection either.
    QCOMPARE(m_sim->unit().password_number(), 0u);
    window->close();
}

void tst_MainWindow::rememberedPasswordStartsTickedAndCanBeForgotten()
{
    tcSimOptions options;
    // The simulator wants "old", and its number is written into the device map below, so the login
    // needs no dialog.
    options.password = QStringLiteral("old");
    freshSim(options);
    QDir().mkpath(dataFolder() + "/maps");
    {
        tcIniStore device(dataFolder() + "/maps/Sim.cfg", tcIniStore::XmlMode);
        device.setText("Device", "IPAddr", "127.0.0.1");
        // tcPasswordNumber is stored as an int, as the window's own store keeps it.
        device.setInt("Access", "rcrc", int(tcPasswordNumber(QByteArray("old"))));
    }
    auto window = start();
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine)); // logged in as remembered
    bool ticked = false;
    onNextModal([&ticked](QWidget *modal) {
        auto *dialog = qobject_cast<tcPswdEntryDlg *>(modal);
        QVERIFY(dialog);
        // The dialog's remember box must open ticked because a number was stored for the device.
        ticked = dialog->rememberCheckBox()->isChecked();
        dialog->passwordEdit()->setText("old");
        dialog->newPasswordEdit()->setText("new");
        dialog->verifyEdit()->setText("new");
        // Unticking remember while changing the password must clear the stored number.
        dialog->rememberCheckBox()->setChecked(false);
        onNextModal([](QWidget *box) {
            QVERIFY(qobject_cast<QMessageBox *>(box));
            static_cast<QMessageBox *>(box)->accept();
        });
        dialog->accept();
    });
    window->slot_password_dlg();
    QVERIFY(ticked);
    QTRY_COMPARE(m_sim->unit().password_number(), tcPasswordNumber(QByteArray("new")));
    // Zero both in the device list and, read back with default -1, in the file.
    QCOMPARE(window->deviceList()->selected()->loginPasswordNumber(), 0u);
    tcIniStore file(dataFolder() + "/maps/Sim.cfg", tcIniStore::XmlMode);
    QCOMPARE(file.getInt("Access", "rcrc", -1), 0);
    window->close();
}

void tst_MainWindow::versionDialogAsksEveryTime()
{
    auto window = start();
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    // Two rounds show each opening sends its own version request rather than reusing the first
    // answer.
    for (int round = 1; round <= 2; ++round) {
        QString first;
        QString second;
        bool thirdShown = true;
        onNextModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<tcDeviceVersionDlg *>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Processor Version"));
            // The second label shows a querying text until the answer arrives.
            QCOMPARE(dialog->label(1)->text(), QStringLiteral("Querying version info..."));
            // The QTRY waits inside the open dialog for the simulator's answer to fill the first
            // label.
            QTRY_VERIFY(dialog->label(0)->text().startsWith("Version: "));
            first = dialog->label(0)->text();
            second = dialog->label(1)->text();
            thirdShown = dialog->label(2)->isVisibleTo(dialog);
            QCOMPARE(dialog->label(3)->text(), QStringLiteral("Gui Version: 1.1.0"));
            dialog->accept();
        });
        window->slot_version_dlg();
        const tcVersionRecord &unit = m_sim->unit().version();
        QCOMPARE(first, QString::asprintf("Version: %d.%d.%d", unit.major, unit.minor, unit.build));
        QCOMPARE(second, QString::fromLatin1(unit.text1));
        // The third label is visible only when the unit's third text is not empty.
        QCOMPARE(thirdShown, unit.text3[0] != '\0');
        // After round r exactly r version requests have reached the simulator.
        QCOMPARE(m_sim->stats().count(VERSION_REQ_MSG), round);
    }
    window->close();
}

void tst_MainWindow::closeDuringAPresetWaitEndsTheWaitFirst()
{
    auto window = start();
    window->show();
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    QTRY_VERIFY(window->presetTable()->used(0));
    // The unit hangs: the fetch below waits for a preset that never comes.
    m_sim->mutable_options().stall = true;
    // Queued with a zero delay so it runs from the event loop during grab's wait; it waits until
    // tcLinkWait reports an active wait, then closes the window.
    QTimer::singleShot(0, window.get(), [&window] {
        QVERIFY(QTest::qWaitFor([] { return tcLinkWait::active() > 0; }, 5000));
        window->close(); // the close button while the wait runs
    });
    SETTINGS destination;
    tcWaitEnd end = tcWaitEnd::Answered;
    // Blocks in its own wait until an answer, the time limit, or a cancel ends it.
    const int result = window->presetTransfer()->grab(window.get(), 0, &destination, &end);
    // The wait ended at the close (not at its time limit), and the window closed only after the
    // fetch had returned to its caller with the shared objects still there.
    QCOMPARE(result, -1);
    QCOMPARE(end, tcWaitEnd::Cancelled);
    // The main store still exists when grab returns, so teardown happened after the fetch
    // returned.
    QVERIFY(window->mainStore() != nullptr);
    QTRY_VERIFY(!window->isVisible());
    QVERIFY(window->mainStore() == nullptr); // torn down by the close
    // Lets the simulator answer again before cleanup waits for the session to end.
    m_sim->mutable_options().stall = false;
}

void tst_MainWindow::deviceDialogSwitchesProcessor()
{
    auto window = start();
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    // A second device on the same address in the same maps folder, so switching to it connects to
    // the same simulator.
    auto other = std::make_unique<tcDeviceInfo>(dataFolder() + "/maps", "Other");
    other->setIpAddress("127.0.0.1");
    // The new device is at row 1 after Sim.
    QCOMPARE(window->deviceList()->add(std::move(other)), 1);
    onNextModal([](QWidget *modal) {
        auto *dialog = qobject_cast<tcDevicesDlg *>(modal);
        QVERIFY(dialog);
        dialog->listWidget()->setCurrentRow(1);
        // The double click chooses the row the way a user would.
        emit dialog->listWidget()->itemDoubleClicked(dialog->listWidget()->item(1));
    });
    const int connectionsBefore = m_sim->stats().connections;
    window->slot_device_dlg();
    QCOMPARE(window->deviceList()->selected()->name(), QStringLiteral("Other"));
    QCOMPARE(window->deviceText(), QStringLiteral("Other"));
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    // More connections than before show the switch made a new connection and did not keep the old
    // one.
    QTRY_VERIFY(m_sim->stats().connections > connectionsBefore);
    tcIniStore store(dataFolder() + "/q9.ini", tcIniStore::XmlMode);
    // The chosen device is written as the stored device name.
    QCOMPARE(store.getText("DEVICE", "name", ""), std::string("Other"));
    window->close();
}

void tst_MainWindow::onLineChecksGuardActions()
{
    // No device arguments, so the window stays off line.
    auto window = start({});
    QString seen;
    onNextModal([&seen](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        seen = box->windowTitle() + "|" + box->text();
        box->accept();
    });
    window->slot_version_dlg();
    // Off line, the version slot shows a warning box instead of its dialog.
    QCOMPARE(seen, QStringLiteral("Q9 Version|You must be online to perform this action."));
    // No version request reaches the simulator.
    QCOMPARE(m_sim->stats().count(VERSION_REQ_MSG), 0);
    window->close();
}

void tst_MainWindow::menuTogglesOnLineMode()
{
    auto window = start({});
    QCoreApplication::processEvents();
    const QList<QAction *> top = window->popupMenu()->actions();
    // Six top menus, in the order checked below.
    QCOMPARE(top.size(), 6);
    QCOMPARE(top[0]->text(), QStringLiteral("File"));
    QCOMPARE(top[1]->text(), QStringLiteral("Edit"));
    QCOMPARE(top[2]->text(), QStringLiteral("Hardware"));
    QCOMPARE(top[3]->text(), QStringLiteral("Presets"));
    QCOMPARE(top[4]->text(), QStringLiteral("Channel"));
    // The window's shortcuts stand beside their actions.
    const auto shortcutOf = [](QAction *menu, const QString &text) {
        for (QAction *action : menu->menu()->actions()) {
            if (action->text() == text) {
                return action->shortcut().toString();
            }
        }
        return QStringLiteral("<none>");
    };
    QCOMPARE(shortcutOf(top[0], QStringLiteral("Help...")), QStringLiteral("F1"));
    QCOMPARE(shortcutOf(top[1], QStringLiteral("Undo")), QStringLiteral("Ctrl+Z"));
    QCOMPARE(shortcutOf(top[1], QStringLiteral("History...")), QStringLiteral("Ctrl+H"));
    QCOMPARE(shortcutOf(top[3], QStringLiteral("Library...")), QStringLiteral("Ctrl+L"));
    QCOMPARE(shortcutOf(top[4], QStringLiteral("Mic 1")), QStringLiteral("Alt+1"));
    QCOMPARE(shortcutOf(top[4], QStringLiteral("Mic 4")), QStringLiteral("Alt+4"));
    QCOMPARE(top[5]->text(), QStringLiteral("View"));
    QVERIFY(!window->onLineAction()->isChecked());
    // Each trigger toggles both the action's check mark and the window's on line flag.
    window->onLineAction()->trigger();
    QVERIFY(window->onLineAction()->isChecked());
    QVERIFY(window->onLineFlag());
    window->onLineAction()->trigger();
    QVERIFY(!window->onLineAction()->isChecked());
    window->close();
}

void tst_MainWindow::unansweredLoginIsAnAlarmAndReconnects()
{
    tcSimOptions options;
    // The simulator accepts connections but never answers, so the login times out.
    options.stall = true;
    freshSim(options);
    // A 400 ms ping period and a 300 ms login wait keep the timeouts within the test's waits.
    m_pingMs = 400;
    m_loginWaitMs = 300;
    auto window = start();
    QTRY_COMPARE(window->statusText(), QStringLiteral("Pending"));
    QTRY_VERIFY(window->statusText().startsWith(QStringLiteral("No answer")));
    QCOMPARE(window->statusAttribute(), 1);
    // The flag stays set: the window keeps trying instead of dropping to off line.
    QVERIFY(window->onLineFlag());
    // The link tries again by itself, while the status stays one steady alarm that tells when
    // the next try comes; a processor that answers again is used at once.
    const int first = int(window->statuses.size()) - 1;
    // Three connections show at least two retries.
    QTRY_VERIFY(m_sim->stats().connections >= 3);
    for (int i = first; i < window->statuses.size(); ++i) {
        const QString &status = window->statuses.at(i);
        QVERIFY2(status.startsWith(QStringLiteral("No answer, next try ")), qPrintable(status));
        QCOMPARE(window->statusAttributes.at(i), 1);
        // The status's last word must parse as a time in HH:mm:ss.
        QVERIFY(QTime::fromString(status.section(QLatin1Char(' '), -1), QStringLiteral("HH:mm:ss"))
                    .isValid());
    }
    m_sim->mutable_options().stall = false;
    // Once the simulator answers again, a retry reaches on line.
    QTRY_COMPARE_WITH_TIMEOUT(window->connectionState(), int(tcApWidget::OnLine), 10000);
    window->close();
}

void tst_MainWindow::processorFallingSilentIsAnAlarmAndReconnects()
{
    m_pingMs = 300;
    // The login wait is long so only silence after login can raise the alarm here.
    m_loginWaitMs = 2000;
    auto window = start();
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    // Meters keep the link busy: well past two keep-alive periods it is still on line.
    QSignalSpy pings(window->findChild<QTimer *>(QStringLiteral("keepAliveTimer")),
                     &QTimer::timeout);
    // Three keep-alive ticks with meter blocks still arriving, and the link is still on line.
    QTRY_VERIFY(pings.count() >= 3);
    QCoreApplication::processEvents();
    QCOMPARE(window->connectionState(), int(tcApWidget::OnLine));
    const int connections = m_sim->stats().connections;

    m_sim->mutable_options().stall = true; // hangs: nothing more arrives
    QTRY_VERIFY(window->statusText().startsWith(QStringLiteral("No answer")));
    QCOMPARE(window->statusAttribute(), 1);
    QVERIFY(window->connectionState() != int(tcApWidget::OnLine));
    // Reconnecting after the alarm shows as a new connection at the simulator.
    QTRY_VERIFY(m_sim->stats().connections > connections);
    m_sim->mutable_options().stall = false;
    QTRY_COMPARE_WITH_TIMEOUT(window->connectionState(), int(tcApWidget::OnLine), 10000);
    window->close();
}

void tst_MainWindow::processorWithoutPresetsIsOfferedFactoryPresets()
{
    tcSimOptions options;
    // The simulator starts with no presets, so the window offers to install them.
    options.empty = true;
    freshSim(options);
    const QString package = m_dir->filePath("factory.fpp");
    // Writes a package with reserved names and images for the slot list {0, 5}; 0 is the expected
    // success result.
    QCOMPARE(fpp_write(package, {0, 5},
                       [](int, int slot, tcFppSource &entry) {
                           entry.name = fpp_reserved_name(slot);
                           entry.image = fpp_reserved_image(slot);
                           return true;
                       }),
             0);
    // The chooser returns this package instead of asking the user; it is cleared again at the end
    // of the test.
    set_package_file_chooser([&package](const tcPackageFileRequest &) { return package; });
    // Both questions answered with Yes: the offer, then the install's own.
    QStringList asked;
    QTimer answer;
    // Polls every 5 ms for a visible message box and clicks Yes, or Ok when the box has no Yes
    // button, recording each title and text.
    connect(&answer, &QTimer::timeout, [&asked] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (box && box->isVisible()) {
                asked << box->windowTitle() + ": " + box->text();
                box->button(box->button(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok)
                    ->click();
            }
        }
    });
    answer.start(5);
    auto window = start();
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    // Both package slots are installed with lock 2 and two presets are used, which is just the
    // package's entries.
    QTRY_COMPARE_WITH_TIMEOUT(int(m_sim->unit().preset_summary(5).lock), 2, 10000);
    QCOMPARE(int(m_sim->unit().preset_summary(0).lock), 2);
    QCOMPARE(m_sim->unit().used_presets(), 2);
    // The window's preset table shows the same lock for slot 5.
    QTRY_COMPARE(int(window->presetTable()->lock_state(5)), 2);
    QCOMPARE(asked, (QStringList{"Install Factory Presets: There are no presets installed. Press "
                                 "Yes if you would like to install presets now.",
                                 "Install Factory Preset Package: Are you sure you want to "
                                 "install new factory presets?"}));
    set_package_file_chooser({});
    window->close();
}

void tst_MainWindow::libraryOpensFromThePresetsMenu_data()
{
    // The library must open both on line and off line.
    QTest::addColumn<bool>("onLine");
    QTest::newRow("on line") << true;
    QTest::newRow("off line") << false;
}

void tst_MainWindow::libraryOpensFromThePresetsMenu()
{
    QFETCH(bool, onLine);
    auto window = onLine ? start() : start({});
    if (onLine) {
        QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
        QTRY_VERIFY(window->presetTable()->used(0));
    }
    QAction *library = nullptr;
    // Presets is the fourth top menu, index 3.
    for (QAction *entry : window->popupMenu()->actions().at(3)->menu()->actions()) {
        if (entry->text() == QStringLiteral("Library...")) {
            library = entry;
        }
    }
    QVERIFY(library);
    // Enabled even off line.
    QVERIFY(library->isEnabled());
    bool seen = false;
    onNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<CPresetsDlg *>(modal);
        QVERIFY(dialog);
        seen = true;
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Preset Library"));
        // The processor pane is enabled only on line; off line its first item has no name.
        QCOMPARE(dialog->arcBox()->isEnabled(), onLine);
        const QString first = QString::fromLatin1(m_sim->unit().preset_summary(0).name);
        QCOMPARE(dialog->arcBox()->topLevelItem(0)->text(1), onLine ? first : QString());
        dialog->reject();
    });
    library->trigger();
    QVERIFY(seen);
    // The run is over and the dialog gone.
    QVERIFY(!window->findChild<CPresetsDlg *>());
    window->close();
}

namespace {
// Returns the Library... entry of the Presets menu, at index 3, or null when absent.
QAction *libraryAction(tcApWidget &window)
{
    for (QAction *entry : window.popupMenu()->actions().at(3)->menu()->actions()) {
        if (entry->text() == QStringLiteral("Library...")) {
            return entry;
        }
    }
    return nullptr;
}

// The first exact match at any depth of the tree, or null when none.
QTreeWidgetItem *folderItem(QTreeWidget *tree, const QString &name)
{
    const QList<QTreeWidgetItem *> found =
        tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}
} // namespace

// The link goes and comes back while the library is open: its processor pane follows.
void tst_MainWindow::libraryFollowsTheLink()
{
    auto window = start();
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    QTRY_VERIFY(window->presetTable()->used(0));
    const QString first = QString::fromLatin1(m_sim->unit().preset_summary(0).name);
    bool followed = false;
    // Everything happens inside the modal handler, so the link goes off and on while the library
    // is open.
    onNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<CPresetsDlg *>(modal);
        QVERIFY(dialog);
        QVERIFY(dialog->arcBox()->isEnabled());
        window->onLineAction()->trigger(); // off line
        QTRY_VERIFY(!dialog->arcBox()->isEnabled());
        window->onLineAction()->trigger(); // and on line again
        QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
        QTRY_VERIFY(dialog->arcBox()->isEnabled());
        // After reconnection the pane lists the processor's presets again, its first item named as
        // on the unit.
        QTRY_COMPARE(dialog->arcBox()->topLevelItem(0)->text(1), first);
        followed = true;
        dialog->reject();
    });
    libraryAction(*window)->trigger();
    QVERIFY(followed);
    window->close();
}

// A real SIGTERM while the library is open, just after a package folder was deleted in it: the
// program closes as through its close button (the library first, keeping its layout, then the
// window, writing the settings), and the next start knows the package is gone.
void tst_MainWindow::sigtermClosesAsTheCloseButtonDoes()
{
    const QString favorites = dataFolder() + "/presets/favorites";
    QVERIFY(QDir().mkpath(favorites + "/Studio"));
    // Stored as a package folder, so the library lists Studio as one.
    writeSetting("PRESETS", "packages", "Studio");
    auto window = start({});
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // tcQuitOnSignal on this window; received() reports which signal it caught.
    auto quit = std::make_unique<tcQuitOnSignal>(window.get());
    bool deleted = false;
    onNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<CPresetsDlg *>(modal);
        QVERIFY(dialog);
        tcPDlgFavFoldersBox *folders = dialog->foldersBox();
        QTreeWidgetItem *studio = folderItem(folders, "Studio");
        QVERIFY(studio);
        QCOMPARE(tcPresetItem::type(studio), tcPresetItem::PackageFolder);
        folders->setCurrentItem(studio);
        onNextModal([](QWidget *box) {
            // Answers the delete confirmation with Yes.
            qobject_cast<QMessageBox *>(box)->button(QMessageBox::Yes)->click();
        });
        folders->actionDelete()->trigger();
        // The folder must be gone from disk before the signal is raised.
        deleted = !QFileInfo::exists(favorites + "/Studio");
        // SIGTERM is raised on this process while the library is still modal.
        QVERIFY(::kill(::getpid(), SIGTERM) == 0);
    });
    // The call only returns once the signal has closed the library.
    libraryAction(*window)->trigger(); // returns once the signal has closed the library
    QVERIFY(deleted);
    QCOMPARE(quit->received(), int(SIGTERM));
    QTRY_VERIFY(!window->isVisible());
    // The main store is gone, as after a close through the close button.
    QVERIFY(!window->mainStore()); // torn down as on a close
    // Both objects are destroyed before the settings file is read back.
    quit.reset();
    window.reset();
    {
        tcIniStore written(dataFolder() + "/q9.ini", tcIniStore::XmlMode);
        // The packages list is now empty; "unset" as the default shows the key was written.
        QCOMPARE(written.getText("PRESETS", "packages", "unset"), std::string(""));
        // The library's size was written when it closed.
        QVERIFY(!written.getText("LIBRARY", "size", "").empty());
    }

    // The next start: a new folder of that name is an ordinary one.
    QVERIFY(QDir().mkpath(favorites + "/Studio"));
    auto again = start({});
    bool ordinary = false;
    onNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<CPresetsDlg *>(modal);
        QVERIFY(dialog);
        QTreeWidgetItem *studio = folderItem(dialog->foldersBox(), "Studio");
        QVERIFY(studio);
        dialog->foldersBox()->setCurrentItem(studio);
        // An ordinary favorites folder, and one that can be saved into.
        ordinary = tcPresetItem::type(studio) == tcPresetItem::FavoritesFolder &&
                   dialog->foldersBox()->actionSave()->isEnabled();
        dialog->reject();
    });
    libraryAction(*again)->trigger();
    QVERIFY(ordinary);
    again->close();
}

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    int count = 0;

protected:
    // Returning false lets every event go on to the window; paint events are only counted.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++count;
        }
        // The filter never consumes an event.
        return false;
    }
};

bool timerRuns(QObject &window, const char *name)
{
    // False when no timer of that name exists, as well as when it is stopped.
    const QTimer *timer = window.findChild<QTimer *>(QString::fromLatin1(name));
    return timer && timer->isActive();
}

} // namespace

void tst_MainWindow::timersRunOnlyWhileOnLine()
{
    auto window = start();
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    QTRY_VERIFY(window->presetText() != QStringLiteral("--------"));
    // The three timers that must run while on line.
    for (const char *name : {"meterTimer", "checksumTimer", "keepAliveTimer"}) {
        QVERIFY2(timerRuns(*window, name), name);
    }
    // Nothing on the skin animates.
    QVERIFY(!timerRuns(*window, "animationTimer"));
    // Each meter block is shown as it arrives: while they stream, the meter timer (which
    // clears meters whose stream stopped) never fires.
    QSignalSpy meterTicks(window->findChild<QTimer *>(QStringLiteral("meterTimer")),
                          &QTimer::timeout);
    // Counts from the acknowledgements already made, so only blocks after this point are waited
    // for.
    const int blocks = m_sim->stats().meterAcks;
    // Fifteen further blocks while the meter timer's timeouts are watched.
    QTRY_VERIFY_WITH_TIMEOUT(m_sim->stats().meterAcks >= blocks + 15, 10000);
    QCOMPARE(meterTicks.count(), 0);

    // Off line by the menu: every timer stops, and the processor's preset name goes with it.
    window->onLineAction()->trigger();
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OffLine));
    // Every QTimer child of the window, whatever its name.
    for (const QTimer *timer : window->findChildren<QTimer *>()) {
        QVERIFY2(!timer->isActive(), qPrintable(timer->objectName()));
    }
    // The preset name is cleared back to dashes with attribute 0.
    QCOMPARE(window->presetText(), QStringLiteral("--------"));
    QCOMPARE(window->presetAttribute(), 0);

    // And they start again with the next connection.
    window->onLineAction()->trigger();
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    // The meter timer starts again with the new connection.
    QVERIFY(timerRuns(*window, "meterTimer"));
    window->close();
}

void tst_MainWindow::idleOnLineRepaintsNothing()
{
    auto window = start();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    QTRY_VERIFY(window->presetText() != QStringLiteral("--------"));
    QVERIFY(roundTrip(*window)); // the processor's state has arrived and is shown
    PaintCounter paints;
    // Installed only once the processor's state is shown, so only idle repaints are counted.
    window->installEventFilter(&paints);
    // Two checksum checks and twenty meter blocks that change nothing on this skin.
    QSignalSpy checks(window->findChild<QTimer *>(QStringLiteral("checksumTimer")),
                      &QTimer::timeout);
    const int blocks = m_sim->stats().meterAcks;
    // Both conditions within 10 s: at least two checksum checks and twenty new meter blocks.
    QTRY_VERIFY_WITH_TIMEOUT(checks.count() >= 2 && m_sim->stats().meterAcks >= blocks + 20, 10000);
    // The round trip ensures every frame sent before has been handled, so late repaints would
    // already be counted.
    QVERIFY(roundTrip(*window));
    QCOMPARE(window->connectionState(), int(tcApWidget::OnLine));
    QCOMPARE(paints.count, 0);
    // A real change is still shown.
    SETTINGS *channel0 = window->liveSettings()->settings(window->liveSettings()->viewed_channel());
    channel0->set_pos(Ratio, channel0->pos(Ratio) + 3, 2);
    // The ratio moved by 3 is a real change, and the mark shows it.
    QTRY_COMPARE_WITH_TIMEOUT(window->presetAttribute(), 1, 1500);
    // At least one repaint follows, so the counter does see paints when something changes.
    QTRY_VERIFY(paints.count > 0);
    window->removeEventFilter(&paints);
    window->close();
}

// QTEST_MAIN builds the application object and runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_MainWindow)
#include "tst_mainWindow.moc"

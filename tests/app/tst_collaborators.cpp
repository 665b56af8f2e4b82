#include "tcApIfaceTarget.h"
#include "tcChangeRouter.h"
#include "tcConnectionLifecycle.h"
#include "tcDeviceFlows.h"
#include "tcDeviceInfo.h"
#include "tcDeviceList.h"
#include "tcGlobals.h"
#include "tcGlobalsDirty.h"
#include "tcIniStore.h"
#include "tcLiveSettings.h"
#include "tcLiveSettingsDirty.h"
#include "tcMeterStore.h"
#include "tcModalHelper.h"
#include "tcMsgIds.h"
#include "tcParamContainer.h"
#include "tcPresetFlows.h"
#include "tcPresetGrabber.h"
#include "tcPresetPusher.h"
#include "tcPresetTable.h"
#include "tcPswdEntryDlg.h"
#include "tcQuickSaveStore.h"
#include "tcSimServer.h"
#include "tcStatusTexts.h"

#include <QEventLoop>
#include <QTimer>
#include <QtTest>

#include <memory>

// The main window's collaborators on their own, without a window: the change router, the
// status texts, the connection lifecycle against the simulated processor, the preset and the
// device flows.
class tst_Collaborators : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void routerSendsAndShowsByOrigin_data();
    void routerSendsAndShowsByOrigin();
    void routerHandsEditsToTheHold();
    void routerSendsBeforeWhatWaits();
    void routerPostsNothingBeforeTheInputsSend();
    void statusTextsReportOnlyChanges();
    void lifecycleRefusesWhatItCannotReach_data();
    void lifecycleRefusesWhatItCannotReach();
    void lifecycleLogsInAndFollowsTheProcessor();
    void lifecycleShutDownAfterLoginLeavesTheMeterStore();
    void presetFlowsShutDownLeaveTheModel();
    void deviceFlowsAskForTheLoginOnce();

private:
    std::unique_ptr<tcSimServer> m_sim;
};

namespace {

constexpr uint16_t InputGain = 0x0100;
constexpr uint16_t RemotePw = 0x8000;

// What the processor interface reports, handed to the lifecycle as the window does.
class Target : public tcApIfaceTarget
{
public:
    tcConnectionLifecycle *lifecycle = nullptr;
    void link_connect_accepted() override { lifecycle->reportAccepted(); }
    void link_connect_rejected() override { lifecycle->reportRejected(); }
    void link_version(const tcVersionRecord &record) override { lifecycle->reportVersion(record); }
    void link_channel_info(uint16_t, const PSET_SUMMARY &) override {}
    void link_install_factory_presets() override {}
    void link_summary_changed() override {}
    void link_mac_address(const uint8_t *mac) override { lifecycle->reportMacAddress(mac); }
    void link_sgmap_version(uint16_t) override {}
};

// The shared objects a lifecycle works on.
struct Model
{
    tcChangeRouter router;
    GLOBALS globals{&tcChangeRouter::onGlobalsChanged, &router};
    tcLiveSettings live{&tcChangeRouter::onSettingsChanged, &router};
    tcPresetTable presets;
    tcPresetGrabber grabber;
    tcPresetPusher pusher;
    tcMeterStore meters;
    tcStatusTexts texts{[] { return nullptr; }};
    Target target;

    std::unique_ptr<tcConnectionLifecycle> lifecycle(bool forceConnect = false)
    {
        tcConnectionLifecycle::Context context;
        context.model = {.live = &live,
                         .globals = &globals,
                         .settingsDirty = router.settingsToProcessor(),
                         .globalsDirty = router.globalsToProcessor(),
                         .presets = &presets,
                         .grabber = &grabber,
                         .pusher = &pusher,
                         .meters = &meters,
                         .target = &target};
        context.meters = &meters;
        context.texts = &texts;
        context.ready = [] { return true; };
        context.forceConnect = [forceConnect] { return forceConnect; };
        context.loginNumber = [] { return 0u; };
        auto made = std::make_unique<tcConnectionLifecycle>(std::move(context));
        target.lifecycle = made.get();
        router.setProcessor([raw = made.get()] { return raw->processorInterface(); });
        return made;
    }
};

} // namespace

void tst_Collaborators::initTestCase()
{
    tcSimOptions options;
    options.port = 0;
    m_sim = std::make_unique<tcSimServer>(options);
    QCOMPARE(m_sim->listen(), 0);
    // Read once by the link, before any interface connects.
    qputenv("Q9_PROCESSOR_PORT", QByteArray::number(m_sim->port()));
}

void tst_Collaborators::routerSendsAndShowsByOrigin_data()
{
    QTest::addColumn<int>("origin");
    QTest::addColumn<bool>("toProcessor");
    QTest::addColumn<bool>("toScreen");
    QTest::addColumn<bool>("globalToProcessor");
    QTest::newRow("a user's move") << int(tcOrigin::Panel) << true << true << true;
    QTest::newRow("a preset copied in") << int(tcOrigin::PresetCopy) << true << true << false;
    QTest::newRow("the processor's value") << int(tcOrigin::Processor) << false << true << false;
    QTest::newRow("a silent update") << int(tcOrigin::Silent) << false << false << false;
    QTest::newRow("a preset buffer") << int(tcOrigin::PresetBuffer) << false << false << false;
}

void tst_Collaborators::routerSendsAndShowsByOrigin()
{
    QFETCH(int, origin);
    QFETCH(bool, toProcessor);
    QFETCH(bool, toScreen);
    QFETCH(bool, globalToProcessor);
    tcChangeRouter router;
    QSignalSpy settings(&router, &tcChangeRouter::sig_setting_changed);
    QSignalSpy globals(&router, &tcChangeRouter::sig_global_changed);
    router.settingChanged(InputGain, 2, uint8_t(origin));
    router.globalChanged(RemotePw, uint8_t(origin));
    // Every change is reported to whoever follows them, whatever its origin.
    QCOMPARE(settings.count(), 1);
    QCOMPARE(settings.first(), (QVariantList{int(InputGain), 2, origin}));
    QCOMPARE(globals.count(), 1);
    QCOMPARE(bool(router.settingsToProcessor()->is_marked(2, InputGain)), toProcessor);
    QCOMPARE(bool(router.settingsToScreen()->is_marked(2, InputGain)), toScreen);
    QCOMPARE(bool(router.globalsToProcessor()->is_marked(RemotePw)), globalToProcessor);
    QCOMPARE(bool(router.globalsToScreen()->is_marked(RemotePw)),
             origin == tcOrigin::Panel || origin == tcOrigin::Processor);
    // Without a screen the queued delivery takes the screen marks; without a processor the
    // marks towards it stay for the next connection.
    QCoreApplication::processEvents();
    QVERIFY(!router.settingsToScreen()->is_marked(2, InputGain));
    QVERIFY(!router.globalsToScreen()->is_marked(RemotePw));
    QCOMPARE(bool(router.settingsToProcessor()->is_marked(2, InputGain)), toProcessor);
}

void tst_Collaborators::routerHandsEditsToTheHold()
{
    tcChangeRouter router;
    QList<int> asked;
    bool holding = true;
    router.setHold({[&](int channel) {
                        asked << channel;
                        if (holding) {
                            router.settingsToProcessor()->take_mark(uint16_t(channel), InputGain);
                        }
                        return holding;
                    },
                    nullptr});
    router.settingChanged(InputGain, 1, tcOrigin::Panel);
    router.globalChanged(RemotePw, tcOrigin::Panel);
    QCoreApplication::processEvents();
    QCOMPARE(asked, (QList<int>{1, tcChangeRouter::Globals}));
    QVERIFY(!router.settingsToProcessor()->is_marked(1, InputGain));
    // A hold that lets the send go leaves the marks to the processor (none here: they stay).
    holding = false;
    router.settingChanged(InputGain, 2, tcOrigin::Panel);
    QCoreApplication::processEvents();
    QCOMPARE(asked.last(), 2);
    QVERIFY(router.settingsToProcessor()->is_marked(2, InputGain));
}

// A user's change goes to the processor ahead of the events already waiting (a repaint, the
// undo steps), changes made before it runs go in the same send, and sendQueued() sends at once
// what is queued, leaving nothing for the queued send.
void tst_Collaborators::routerSendsBeforeWhatWaits()
{
    tcChangeRouter router;
    QStringList order;
    router.setHold({[&](int channel) {
                        order << QStringLiteral("send %1").arg(channel);
                        return true;
                    },
                    nullptr});
    QMetaObject::invokeMethod(
        &router, [&] { order << QStringLiteral("waiting"); }, Qt::QueuedConnection);
    router.settingChanged(InputGain, 1, tcOrigin::Panel);
    router.settingChanged(InputGain, 1, tcOrigin::Panel);
    QCoreApplication::processEvents();
    QCOMPARE(order, (QStringList{"send 1", "waiting"}));

    order.clear();
    router.settingChanged(InputGain, 2, tcOrigin::Panel);
    router.globalChanged(RemotePw, tcOrigin::Panel);
    router.sendQueued();
    QCOMPARE(order, (QStringList{"send 2", "send -1"}));
    QCoreApplication::processEvents();
    QCOMPARE(order.size(), 2);
}

// While a user's input is handled nothing is posted (each post wakes the event loop, a system
// call before the frame): sendQueued() after it sends, then has the changes shown. A change
// made in an event loop run meanwhile (a menu, a dialog) is sent as always.
void tst_Collaborators::routerPostsNothingBeforeTheInputsSend()
{
    tcChangeRouter router;
    QStringList sends;
    router.setHold({[&](int channel) {
                        sends << QStringLiteral("send %1").arg(channel);
                        return true;
                    },
                    nullptr});
    router.beginInput();
    router.settingChanged(InputGain, 2, tcOrigin::Panel);
    router.globalChanged(RemotePw, tcOrigin::Panel);
    QCoreApplication::sendPostedEvents(&router);
    QVERIFY(sends.isEmpty());
    QVERIFY(router.settingsToScreen()->is_marked(2, InputGain)); // not shown yet
    router.sendQueued();
    QCOMPARE(sends, (QStringList{"send 2", "send -1"}));
    QCoreApplication::processEvents();
    QVERIFY(!router.settingsToScreen()->is_marked(2, InputGain));
    QVERIFY(!router.globalsToScreen()->is_marked(RemotePw));
    QCOMPARE(sends.size(), 2);

    // After the input, changes are posted again.
    router.settingChanged(InputGain, 1, tcOrigin::Panel);
    QCoreApplication::processEvents();
    QCOMPARE(sends.last(), QStringLiteral("send 1"));

    sends.clear();
    router.beginInput();
    QEventLoop nested;
    QTimer::singleShot(0, &nested, [&] {
        router.settingChanged(InputGain, 3, tcOrigin::Panel);
        QTimer::singleShot(0, &nested, &QEventLoop::quit);
    });
    nested.exec();
    QCOMPARE(sends, QStringList{"send 3"});
    QVERIFY(!router.settingsToScreen()->is_marked(3, InputGain));
    router.sendQueued();
    QCOMPARE(sends.size(), 1);
}

void tst_Collaborators::statusTextsReportOnlyChanges()
{
    tcStatusTexts texts([] { return nullptr; });
    QSignalSpy changed(&texts, &tcStatusTexts::sig_changed);
    QSignalSpy status(&texts, &tcStatusTexts::sig_status);
    QCOMPARE(texts.status(), QStringLiteral("OffLine "));
    QCOMPARE(texts.preset(), tcStatusTexts::noText());
    texts.setStatus(QStringLiteral("Online"), tcStatusTexts::Plain);
    texts.setStatus(QStringLiteral("Online"), tcStatusTexts::Plain); // nothing to repaint
    texts.setStatus(QStringLiteral("Online"), tcStatusTexts::Alarm);
    texts.setPreset(QStringLiteral("Studio A"), tcStatusTexts::Alarm);
    texts.setDevice(QStringLiteral("Sim"), tcStatusTexts::Plain);
    texts.setOnLineSwitch(true);
    QCOMPARE(status.count(), 2);
    QCOMPARE(changed.count(), 4);
    QCOMPARE(texts.statusAttribute(), int(tcStatusTexts::Alarm));
    QCOMPARE(texts.preset(), QStringLiteral("Studio A"));
    QCOMPARE(texts.presetAttribute(), int(tcStatusTexts::Alarm));
    QCOMPARE(texts.device(), QStringLiteral("Sim"));
    QVERIFY(texts.onLineSwitch());

    // A note follows the link's status; a text in its place stands alone, plain, until it goes.
    texts.setStatusNote(QStringLiteral("2 changes not sent"));
    QCOMPARE(texts.status(), QStringLiteral("Online, 2 changes not sent"));
    QCOMPARE(texts.statusAttribute(), int(tcStatusTexts::Alarm));
    texts.setStatusInstead(QStringLiteral("Snapshot: show"));
    texts.setStatus(QStringLiteral("Offline"), tcStatusTexts::Alarm);
    QCOMPARE(texts.status(), QStringLiteral("Snapshot: show"));
    QCOMPARE(texts.statusAttribute(), int(tcStatusTexts::Plain));
    QCOMPARE(texts.linkStatus(), QStringLiteral("Offline"));
    texts.setStatusInstead(QString());
    texts.setStatusNote(QString());
    QCOMPARE(texts.status(), QStringLiteral("Offline"));
    QCOMPARE(status.count(), 6);

    // The preset display the same way: the processor's preset given meanwhile shows after.
    texts.setPresetInstead(QStringLiteral("Announcer Warm"));
    texts.setPreset(tcStatusTexts::noText(), tcStatusTexts::Plain);
    QCOMPARE(texts.preset(), QStringLiteral("Announcer Warm"));
    QCOMPARE(texts.presetAttribute(), int(tcStatusTexts::Plain));
    texts.setPresetInstead(QString());
    QCOMPARE(texts.preset(), tcStatusTexts::noText());
}

void tst_Collaborators::lifecycleRefusesWhatItCannotReach_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("status");
    QTest::newRow("no address") << QString() << QStringLiteral("Invalid address");
    QTest::newRow("broadcast") << QStringLiteral("255.255.255.255")
                               << QStringLiteral("Invalid address");
}

void tst_Collaborators::lifecycleRefusesWhatItCannotReach()
{
    QFETCH(QString, address);
    QFETCH(QString, status);
    QTemporaryDir dir;
    Model model;
    auto lifecycle = model.lifecycle();
    tcDeviceInfo device(dir.path(), QStringLiteral("Studio"));
    device.setIpAddress(address);
    lifecycle->setOnLine(true, &device);
    QCOMPARE(lifecycle->state(), tcConnectionState::OffLine);
    QVERIFY(!lifecycle->processorInterface());
    QVERIFY(lifecycle->wanted());
    QCOMPARE(model.texts.status(), status);
    QCOMPARE(model.texts.statusAttribute(), int(tcStatusTexts::Alarm));
}

void tst_Collaborators::lifecycleLogsInAndFollowsTheProcessor()
{
    QTemporaryDir dir;
    Model model;
    auto lifecycle = model.lifecycle();
    QSignalSpy online(lifecycle.get(), &tcConnectionLifecycle::sig_online_changed);
    QSignalSpy loggedIn(lifecycle.get(), &tcConnectionLifecycle::sig_logged_in);
    QStringList statuses;
    connect(&model.texts, &tcStatusTexts::sig_status, this,
            [&statuses](const QString &text) { statuses << text; });
    tcDeviceInfo device(dir.path(), QStringLiteral("Studio"));
    device.setIpAddress(QStringLiteral("127.0.0.1"));
    lifecycle->setOnLine(true, &device);
    QTRY_COMPARE(lifecycle->state(), tcConnectionState::OnLine);
    QCOMPARE(statuses, (QStringList{"Trying..", "Pending", "Online"}));
    QCOMPARE(online.count(), 1);
    QCOMPARE(loggedIn.count(), 1);
    QTRY_COMPARE(m_sim->stats().meterRequests, 1);
    QTRY_VERIFY(lifecycle->macAddress() != QByteArray(6, '\0'));

    // A user's move reaches the processor through the router and the lifecycle's interface.
    SETTINGS *channel = model.live.settings(0);
    const uint32_t gain = channel->pos(InputGain) == 30 ? 31 : 30;
    channel->set_pos(InputGain, gain, tcOrigin::Panel);
    QTRY_COMPARE(m_sim->unit().channel(0).pos(InputGain), gain);

    // Off line by the user: the interface goes, and its closing is told without an alarm.
    lifecycle->setOnLine(false, &device);
    QVERIFY(!lifecycle->processorInterface());
    QVERIFY(!lifecycle->wanted());
    QTRY_COMPARE(m_sim->session_count(), 0);
    QTRY_COMPARE(lifecycle->state(), tcConnectionState::OffLine);
    QCOMPARE(online.count(), 2);
    QCOMPARE(model.texts.status(), QStringLiteral("Offline"));
    QCOMPARE(model.texts.statusAttribute(), int(tcStatusTexts::Plain));
}

void tst_Collaborators::lifecycleShutDownAfterLoginLeavesTheMeterStore()
{
    // The window closes between a login and the first meter request, which is queued: the
    // request must not reach the meter store, which the window's teardown frees.
    QTemporaryDir dir;
    Model model;
    auto lifecycle = model.lifecycle();
    bool shut = false;
    connect(lifecycle.get(), &tcConnectionLifecycle::sig_logged_in, this, [&] {
        lifecycle->shutDown();
        shut = true;
    });
    tcDeviceInfo device(dir.path(), QStringLiteral("Studio"));
    device.setIpAddress(QStringLiteral("127.0.0.1"));
    lifecycle->setOnLine(true, &device);
    QTRY_VERIFY(shut);
    QCoreApplication::sendPostedEvents(lifecycle.get(), QEvent::MetaCall);
    QCOMPARE(model.meters.request_counter(), 0);
    QVERIFY(!lifecycle->processorInterface());
    // And nothing connects again.
    lifecycle->setOnLine(true, &device);
    QVERIFY(!lifecycle->processorInterface());
}

void tst_Collaborators::presetFlowsShutDownLeaveTheModel()
{
    // The window closes while a login's preset check is still queued (seen as a crash in the
    // real program, closed during its first moments): after the teardown has shut the flows
    // down and freed the model, no queued or reported work may reach the model.
    Model model;
    int asked = 0;
    tcPresetFlows::Context context;
    context.transfer.table = &model.presets;
    context.transfer.grabber = &model.grabber;
    context.transfer.pusher = &model.pusher;
    context.transfer.live = &model.live;
    context.transfer.globals = &model.globals;
    context.texts = &model.texts;
    context.hasSkin = [&asked] {
        ++asked;
        return false;
    };
    tcPresetFlows flows(std::move(context));
    flows.setOnLine(true);
    flows.checkPreset();
    QCOMPARE(asked, 1); // on line, the check reads the model

    PSET_SUMMARY summary;
    summary.set_name("Queued");
    emit flows.sig_check_preset(); // queued, as a login's check is
    flows.shutDown();
    QCoreApplication::sendPostedEvents(&flows, QEvent::MetaCall);
    flows.checkPreset();
    flows.channelPreset(0, summary); // the link's worker reporting a preset late
    QCOMPARE(asked, 1);
    PSET_SUMMARY held;
    model.live.copy_summary(0, held);
    QVERIFY(QByteArray(held.name_text().text()) != QByteArray("Queued"));
}

void tst_Collaborators::deviceFlowsAskForTheLoginOnce()
{
    // Refusals that arrive while the password dialog is open are answered by that one dialog;
    // cancelled, the panel goes off line with the refusal on the status line. Once shut down
    // (the window closing), a late refusal opens nothing.
    QTemporaryDir dir;
    Model model;
    tcIniStore store(dir.filePath("q9.ini"), tcIniStore::XmlMode);
    tcDeviceList devices(dir.path());
    tcQuickSaveStore quickSave(dir.path());
    QList<bool> switched;
    tcDeviceFlows::Context context;
    context.store = &store;
    context.devices = &devices;
    context.quickSave = &quickSave;
    context.globals = &model.globals;
    context.texts = &model.texts;
    context.setOnLine = [&switched](bool on) { switched << on; };
    context.checkOnLine = [](const QString &) { return false; };
    tcDeviceFlows flows(std::move(context));

    int dialogs = 0;
    onNextModal([&](QWidget *modal) {
        QVERIFY(qobject_cast<tcPswdEntryDlg *>(modal));
        ++dialogs;
        // A second dialog, if one opened, is counted and cancelled.
        QTimer::singleShot(0, &flows, [&dialogs, modal] {
            QWidget *other = QApplication::activeModalWidget();
            if (other && other != modal) {
                ++dialogs;
                qobject_cast<QDialog *>(other)->reject();
            }
        });
        flows.askForLogin(); // a second refusal while the first is being answered
        qobject_cast<QDialog *>(modal)->reject();
    });
    flows.askForLogin();
    QCOMPARE(dialogs, 1);
    QCOMPARE(switched, QList<bool>{false});
    QCOMPARE(model.texts.status(), QStringLiteral("Rejected"));
    QCOMPARE(model.texts.statusAttribute(), int(tcStatusTexts::Alarm));

    flows.shutDown();
    flows.askForLogin();
    flows.chooseDevice();
    QCoreApplication::processEvents();
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(switched.size(), 1);
}

QTEST_MAIN(tst_Collaborators)
#include "tst_collaborators.moc"

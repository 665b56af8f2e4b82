/*
 * Runs the main window's start-up, connection switching, menu actions and shutdown. initialise
 * parses the command line, works out the folders, opens the main settings store and builds the
 * menu. It then creates the shared model objects and the collaborators (skin host, connection
 * lifecycle, preset, offline and device flows), wiring their signals to one another and to the
 * undo history. Collaborators reach window state through lambdas that read members when called, so
 * later changes such as a new skin are seen. The last start-up steps are queued for the event
 * loop, and teardown shuts the collaborators down once, in a fixed order, before the objects and
 * the store are released.
 */
#include "tcApWidget.h"

#include "tcChangeRouter.h"
#include "tcControlGroupMain.h"
#include "tcDeviceInfo.h"
#include "tcGuiObject.h"
#include "tcHelpDlg.h"
#include "tcIniStore.h"
#include "tcGlobals.h"
#include "tcLiveSettings.h"
#include "tcLogMessage.h"
#include "tcMainMenu.h"
#include "tcMeterStore.h"
#include "tcPanelHistory.h"
#include "tcPresetFlows.h"
#include "tcPresetKey.h"
#include "tcSkinHost.h"
#include "tcSplash.h"
#include "tcStartProcessor.h"
#include "tcStatusTexts.h"
#include "tcZR5Bench.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

namespace {

// The login number given to the connection when no device is selected.
constexpr uint32_t NoDevicePassword = 0xFFFFFFFFu;

// Produces local 8-bit bytes for the printf-style log. The temporary lives until the end of the
// full expression, so its constData stays valid through the tcLogMessage call.
QByteArray local(const QString &text)
{
    return text.toLocal8Bit();
}

} // namespace

// The status texts fetch the main group through a callback each time they need it, so they follow
// whichever skin is loaded.
tcApWidget::tcApWidget(QWidget *parent)
    : tcKWGuiWidget(parent), m_texts(new tcStatusTexts([this] { return mainGroup(); }, this))
{
    // The built-in face draws the texts itself.
    connect(m_texts, &tcStatusTexts::sig_changed, this, [this] {
        if (skinIsBuiltIn()) {
            update();
        }
    });
}

tcApWidget::~tcApWidget()
{
    // teardown guards itself, so after a close has already torn down, this call does nothing.
    teardown();
}

// ---------------------------------------------------------------------------------------------
// Start-up

void tcApWidget::initialise(const tcStartOptions &options)
{
    // The command line comes first because its data value is passed on when the folders are made.
    m_commandLine = tcCommandLine::parse(options.arguments);
    setWindowTitle(QStringLiteral("Q9"));
    setWindowIcon(QIcon(QStringLiteral(":/Resources/tarvex_vee.png")));
    m_folders = tcFolders::make(options.workingDirectory, options.documentsFolder,
                                QString::fromLocal8Bit(m_commandLine.data));
    tcLogMessage(LogApp, LogInfo, "APP  DIR: %s",
                 local(QDir::toNativeSeparators(m_folders.application)).constData());
    tcLogMessage(LogApp, LogInfo, "DATA DIR: %s",
                 local(QDir::toNativeSeparators(m_folders.data)).constData());
    // Runs before the main settings file is opened below.
    tcFolders::renameLegacySettings(options.workingDirectory);

    warnWhenDataFolderIsReadOnly();
    m_mainStore = std::make_unique<tcIniStore>(m_folders.mainSettingsFile(), tcIniStore::XmlMode);
    m_skinTextDebug = m_mainStore->getBool("OPTIONS", "DEBUG_SKIN_TEXT", false);
    tcGuiObject::setDebugCaptions(m_skinTextDebug);
    tcPresetKey::load(*m_mainStore);

    // The order below follows use: wireHistory needs the menu and the connection, the model
    // objects need the router, and createCollaborators and the start-processor choice need the
    // objects.
    buildMenu();
    m_router = new tcChangeRouter(this);
    m_objects = std::make_unique<tcAppObjects>(m_folders, m_router, this);
    createCollaborators();
    wireHistory();
    const tcStartProcessor start = tcStartProcessor::choose(m_commandLine, *m_objects->devices,
                                                            *m_mainStore, m_folders.maps);
    m_texts->setDevice(start.name, tcStatusTexts::Plain);
    m_offline->followDevice(); // its held edits show before the first connection
    // This only records the wish; the switch itself happens in the queued call below.
    m_connection->setWanted(start.onLine);
    m_deviceFlows->followQuickSaveSlot();
    centreOnScreen();

    // Queued calls on this thread run after initialise returns, in the order they were posted:
    // packages load, then the online state is applied, then the preset is checked.
    const auto q = Qt::QueuedConnection;
    QMetaObject::invokeMethod(m_presets, &tcPresetFlows::autoloadPackages, q);
    QMetaObject::invokeMethod(
        this, [this] { setOnLineMode(m_connection->wanted()); }, q);
    QMetaObject::invokeMethod(m_presets, &tcPresetFlows::checkPreset, q);
}

void tcApWidget::warnWhenDataFolderIsReadOnly()
{
    // There is nothing to warn about when every folder can be written.
    const QStringList unwritable = m_folders.unwritable();
    if (unwritable.isEmpty()) {
        return;
    }
    const QString text = QStringLiteral("These folders cannot be written:\n%1\n\nSettings, devices "
                                        "and presets changed in this run will not be saved.")
                             .arg(unwritable.join(QLatin1Char('\n')));
    // Logged at once, before the message box below.
    tcLogMessage(LogApp, LogError, "DATA DIR: %s", local(text).constData());
    // Once the window is up, so that the box has its parent on screen.
    QTimer::singleShot(0, this,
                       [this, text] { QMessageBox::warning(this, QStringLiteral("Q9"), text); });
}

// Menu entries call back into this window through lambdas; snapshots() is looked up each time an
// entry fires, not when the menu is built.
void tcApWidget::buildMenu()
{
    tcMainMenu::Options options;
    options.firstIsView = firstMenuIsView();
    options.offersSkinChoice = offersSkinChoice();
    options.channels = tcControlGroupMain::ChannelCount;
    tcMainMenu::Actions a;
    a.help = [this] { slot_help(); };
    a.about = [this] { slot_about(); };
    a.chooseSkin = [this] { slot_choose_skin(); };
    a.labels = [this] { slot_tabs_options(); };
    a.saveSnapshot = [this] { snapshots()->saveSnapshot(); };
    a.openSnapshot = [this] { snapshots()->openSnapshot(); };
    a.compareWithUnit = [this] { snapshots()->compareWithUnit(); };
    a.restoreSnapshot = [this] { snapshots()->restoreToUnit(); };
    a.exit = [this] { slot_exitMenu(); };
    a.devices = [this] { slot_device_dlg(); };
    a.onLine = [this] { slot_menu_on_line(); };
    a.password = [this] { slot_password_dlg(); };
    a.version = [this] { slot_version_dlg(); };
    a.take = [this] { slot_pset_take(); };
    a.save = [this] { slot_pset_save(); };
    a.library = [this] { slot_preset_dlg(); };
    a.viewChannel = [this](int channel) { slot_view_channel(channel); };
    a.setSize = [this](double factor) { setSkinSize(factor); };
    a.sizesShowing = [this](QMenu *sizes) { m_skin->updateSizeMenu(sizes); };
    a.viewEntries = [this](QMenu *view) { addViewMenuEntries(view); };
    m_menu = new tcMainMenu(this, options, std::move(a));
}

void tcApWidget::createCollaborators()
{
    // Created in dependency order. The skin host comes first, then the connection, whose signals
    // the preset flows need. Next come the offline flows, which take the preset transfer, and last
    // the device flows, which connect to the offline flows and the skin host.
    const auto q = Qt::QueuedConnection;
    tcSkinHost::Context skin;
    skin.window = this;
    skin.folders = &m_folders;
    skin.store = m_mainStore.get();
    skin.meters = m_objects->meterStore.get();
    skin.panel.live = m_objects->live.get();
    skin.panel.globals = m_objects->globals.get();
    skin.panel.store = m_mainStore.get();
    skin.panel.quickSave = m_objects->quickSave.get();
    skin.panel.dialogParent = this;
    // m_offline is created later in this method, so until then no key counts as pending.
    skin.panel.pending = [this](int channel, uint16_t id) {
        return m_offline && m_offline->isPending(channel, id);
    };
    skin.panel.undo = &m_objects->history->undo();
    skin.device = [this] { return selectedDevice(); };
    m_skin = new tcSkinHost(std::move(skin), this);
    // After each skin load, the main group's signals are connected, the subclass hook runs and the
    // window repaints.
    connect(m_skin, &tcSkinHost::sig_loaded, this, [this] {
        connectMainGroup();
        afterSkinLoad();
        update();
    });
    // Resolved at each call, so the router always reaches the current skin's bench, or none.
    m_router->setScreen([this]() -> tcAPBench * { return skinBench(); });

    tcConnectionLifecycle::Context link;
    link.model.live = m_objects->live.get();
    link.model.globals = m_objects->globals.get();
    link.model.settingsDirty = m_router->settingsToProcessor();
    link.model.globalsDirty = m_router->globalsToProcessor();
    link.model.presets = m_objects->presetTable.get();
    link.model.grabber = m_objects->grabber.get();
    link.model.pusher = m_objects->pusher.get();
    link.model.meters = m_objects->meterStore.get();
    link.model.target = this;
    link.meters = m_objects->meterStore.get();
    link.texts = m_texts;
    // The link counts as ready only once a skin provides a bench.
    link.ready = [this] { return skinBench() != nullptr; };
    // Read from the store each time it is asked for.
    link.forceConnect = [this] { return m_mainStore->getInt("DEVICE", "forceconnect", 0) != 0; };
    link.loginNumber = [this] {
        const tcDeviceInfo *device = selectedDevice();
        return device ? device->loginPasswordNumber() : NoDevicePassword;
    };
    // The values are copied here, so setLinkTimings has an effect only when called before
    // initialise.
    link.pingMs = m_pingMs;
    link.loginWaitMs = m_loginWaitMs;
    m_connection = new tcConnectionLifecycle(std::move(link), this);
    m_router->setProcessor([this] { return m_connection->processorInterface(); });
    // The state travels as an int and is cast back for the skin.
    connect(m_connection, &tcConnectionLifecycle::sig_state_changed, m_skin,
            [this](int state) { m_skin->setConnectionState(tcConnectionState(state)); });

    tcPresetFlows::Context presets;
    presets.transfer.table = m_objects->presetTable.get();
    presets.transfer.grabber = m_objects->grabber.get();
    presets.transfer.pusher = m_objects->pusher.get();
    presets.transfer.live = m_objects->live.get();
    presets.transfer.globals = m_objects->globals.get();
    presets.transfer.store = m_mainStore.get();
    presets.transfer.window = this;
    presets.transfer.iface = [this] { return m_connection->processorInterface(); };
    presets.transfer.connected = [this] { return m_connection->isOnLine(); };
    presets.window = this;
    presets.texts = m_texts;
    presets.folders = &m_folders;
    presets.store = m_mainStore.get();
    presets.checkOnLine = [this](const QString &title) { return checkOnLine(title); };
    presets.deviceName = [this] {
        const tcDeviceInfo *device = selectedDevice();
        return device ? device->name() : QString();
    };
    presets.hasSkin = [this] { return skinBench() != nullptr; };
    // Preset actions and recall starts are recorded in the panel history.
    presets.transfer.presetAction = [this](int channel, const QString &what) {
        m_objects->history->presetAction(channel, what);
    };
    presets.transfer.recallStarting = [this](int channel, const QString &what) {
        m_objects->history->recallStarting(channel, what);
    };
    m_presets = new tcPresetFlows(std::move(presets), this);
    connect(m_connection, &tcConnectionLifecycle::sig_online_changed, m_presets,
            &tcPresetFlows::setOnLine);
    connect(m_connection, &tcConnectionLifecycle::sig_disconnected, m_presets,
            &tcPresetFlows::summaryChanged);
    connect(m_connection, &tcConnectionLifecycle::sig_logged_in, m_presets,
            &tcPresetFlows::checkPreset, q); // the preset name at once, not at the next check

    tcOfflineFlows::Context offline;
    offline.window = this;
    offline.dataFolder = m_folders.data;
    offline.live = m_objects->live.get();
    offline.globals = m_objects->globals.get();
    offline.router = m_router;
    offline.connection = m_connection;
    offline.texts = m_texts;
    // The offline flows share the preset flows' transfer, so m_presets must already exist.
    offline.transfer = m_presets->transfer();
    offline.device = [this] { return selectedDevice(); };
    offline.front = [this] { return mainGroup(); };
    offline.goOffLine = [this] { setOnLineMode(false); };
    m_offline = new tcOfflineFlows(std::move(offline), this);

    tcDeviceFlows::Context devices;
    devices.window = this;
    devices.store = m_mainStore.get();
    devices.devices = m_objects->devices.get();
    devices.quickSave = m_objects->quickSave.get();
    devices.globals = m_objects->globals.get();
    devices.texts = m_texts;
    devices.connection = m_connection;
    devices.front = [this] { return mainGroup(); };
    devices.setOnLine = [this](bool on) { setOnLineMode(on); };
    devices.checkOnLine = [this](const QString &title) { return checkOnLine(title); };
    m_deviceFlows = new tcDeviceFlows(std::move(devices), this);
    // A newly chosen device takes the offline edits with it, and label changes reach the skin. The
    // login outcome goes to the device flows: an accepted password goes to rememberLogin and a
    // rejected login goes to askForLogin.
    connect(m_deviceFlows, &tcDeviceFlows::sig_device_chosen, m_offline,
            &tcOfflineFlows::followDevice);
    connect(m_deviceFlows, &tcDeviceFlows::sig_labels_changed, m_skin,
            &tcSkinHost::showChannelLabels);
    connect(m_connection, &tcConnectionLifecycle::sig_password_accepted, m_deviceFlows,
            &tcDeviceFlows::rememberLogin);
    connect(m_connection, &tcConnectionLifecycle::sig_login_rejected, m_deviceFlows,
            &tcDeviceFlows::askForLogin);
}

void tcApWidget::wireHistory()
{
    // The history learns the link state from the connection, records router changes through its
    // tracker, and is told of online changes and rejected logins.
    tcPanelHistory *history = m_objects->history.get();
    history->setConnected([this] { return m_connection->isOnLine(); });
    m_router->reportTo(&history->tracker());
    connect(m_connection, &tcConnectionLifecycle::sig_online_changed, history,
            &tcPanelHistory::connectionChanged);
    connect(m_connection, &tcConnectionLifecycle::sig_login_rejected, history,
            &tcPanelHistory::loginRejected);

    // Edit, after the first menu: Undo and Redo with the step's text, and the History window.
    m_menu->addEdit({history->undo().undoAction(), history->undo().redoAction(),
                     history->historyAction()});
}

void tcApWidget::connectMainGroup()
{
    // Runs after every skin load, and a skin without a main group gets no connections. The queued
    // connections let the skin's own handler finish before the window acts, for example before
    // slot_exitMenu or a dialog runs.
    tcControlGroupMain *group = mainGroup();
    if (!group) {
        return;
    }
    const auto q = Qt::QueuedConnection;
    connect(group, &tcControlGroupMain::sig_about, this, &tcApWidget::slot_about, q);
    connect(group, &tcControlGroupMain::sig_pset_take, this, &tcApWidget::slot_pset_take, q);
    connect(group, &tcControlGroupMain::sig_pset_save, this, &tcApWidget::slot_pset_save, q);
    connect(group, &tcControlGroupMain::sig_online, this, &tcApWidget::slot_menu_on_line, q);
    connect(group, &tcControlGroupMain::sig_exit_app, this, &tcApWidget::slot_exitMenu, q);
    connect(group, &tcControlGroupMain::sig_minimize, this, &tcApWidget::slot_minimize, q);
    connect(group, &tcControlGroupMain::sig_pset_dlg, this, &tcApWidget::slot_preset_dlg, q);
    connect(group, &tcControlGroupMain::sig_device_dlg, this, &tcApWidget::slot_device_dlg, q);
    // Direct: the preset name changes with the channel, not at the next second's check.
    connect(group, &tcControlGroupMain::sig_channel_viewed, m_presets, &tcPresetFlows::checkPreset);
    connect(group, &tcControlGroupMain::sig_channel_viewed, m_offline,
            &tcOfflineFlows::showSnapshotPreset);
    // Fills the new group with the current texts.
    m_texts->showAll();
}

// Does nothing here; ZR5Widget overrides it to restore its built-in size.
void tcApWidget::afterSkinLoad() {}

// Adds nothing by default.
void tcApWidget::addViewMenuEntries(QMenu *) {}

// ---------------------------------------------------------------------------------------------
// The connection

void tcApWidget::setOnLineMode(bool on)
{
    // Brings every part of the switch into line: the menu check, the status text, the stored
    // ONLINE option (flushed at once) and the offline flows. Any part whose object is missing is
    // skipped.
    if (QAction *action = onLineAction()) {
        action->setChecked(on);
    }
    m_texts->setOnLineSwitch(on);
    if (m_mainStore) {
        m_mainStore->setInt("OPTIONS", "ONLINE", on ? 1 : 0);
        m_mainStore->flush();
    }
    if (m_offline) {
        m_offline->onLineChosen(on);
    }
    const tcDeviceInfo *device = selectedDevice();
    if (tcPanelHistory *history = panelHistory()) {
        // Steps are undone only on the processor they were made on.
        history->setProcessor(device ? device->name() : QString());
    }
    if (m_connection) {
        // Without a skin bench, the connection is given no device.
        m_connection->setOnLine(on, skinBench() ? selectedDevice() : nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// Menu actions

QList<QPair<QString, QString>> tcApWidget::folderList() const
{
    // Returns caption and path pairs; the INI entry is empty when no store is open.
    return {
        {QStringLiteral("Application Folder"), m_folders.application},
        {QStringLiteral("Skin Folder"), m_folders.skins},
        {QStringLiteral("Presets Folder"), m_folders.presets},
        {QStringLiteral("Application INI File"), m_mainStore ? m_mainStore->path() : QString()}};
}

void tcApWidget::contextMenu(int x, int y)
{
    // Ignored until the menu is built.
    if (m_menu) {
        m_menu->popup(QPoint(x, y));
    }
}

bool tcApWidget::checkOnLine(const QString &title)
{
    // Both the switch and a live link are needed. With the switch on but the link still
    // connecting, the user is told and false is returned.
    if (onLineFlag() && connectionState() == int(OnLine)) {
        return true;
    }
    QMessageBox::information(this, title,
                             QStringLiteral("You must be online to perform this action."));
    return false;
}

void tcApWidget::slot_menu_on_line()
{
    setOnLineMode(!onLineFlag());
}

void tcApWidget::slot_exitMenu()
{
    // Triggered from inside the menu's own mouse handling: closing the windows tears the menu
    // down, so the close waits until the menu has returned to the event loop.
    QMetaObject::invokeMethod(
        qApp, [] { QApplication::closeAllWindows(); }, Qt::QueuedConnection);
}

void tcApWidget::slot_minimize()
{
    showMinimized();
}

void tcApWidget::slot_help()
{
    // Created once and reused, so asking for help again brings the same window to the front.
    if (!m_help) {
        m_help = new tcHelpDlg(this);
    }
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
}

void tcApWidget::slot_view_channel(int channel)
{
    // With a main group, the group changes the channel. Without one, the live settings take the
    // channel directly, but only if it lies between 0 and ChannelCount - 1.
    if (tcControlGroupMain *group = mainGroup()) {
        group->view_channel(channel);
    } else if (liveSettings() && channel >= 0 && channel < tcControlGroupMain::ChannelCount) {
        liveSettings()->set_viewed_channel(uint16_t(channel));
    }
}

void tcApWidget::slot_about()
{
    // The previous about window is deleted first, so only one is open at a time; deleting a null
    // pointer does nothing.
    delete m_about;
    m_about = tcSplash::showAbout();
}

void tcApWidget::setLinkTimings(int pingMs, int loginWaitMs)
{
    m_pingMs = pingMs;
    m_loginWaitMs = loginWaitMs;
}

// ---------------------------------------------------------------------------------------------
// Teardown

void tcApWidget::closeEvent(QCloseEvent *event)
{
    // While the preset flows report that they must finish first, the close is refused and tried
    // again on the next pass of the event loop. Once teardown has run, closes go straight through.
    if (!m_tornDown && m_presets && m_presets->endWaitBeforeClose()) {
        event->ignore();
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    teardown();
    tcKWGuiWidget::closeEvent(event);
}

void tcApWidget::teardown()
{
    // Runs once; later calls, from a second close or from the destructor, return here. The
    // collaborators shut down before the objects they were given are released, and the store is
    // flushed and dropped last, after everything that was given it.
    if (m_tornDown) {
        return;
    }
    m_tornDown = true;
    if (m_skin) {
        m_skin->shutDown(); // its timers; the bench goes last
    }
    delete m_about;
    if (m_menu) {
        m_menu->shutDown(); // a close can arrive while the menu runs: it goes once it returns
    }
    if (m_offline) {
        m_offline->shutDown(); // the snapshot work; marks not sent are held for the next start
    }
    if (m_presets) {
        m_presets->shutDown(); // the take dialog and the transfer
    }
    if (m_deviceFlows) {
        m_deviceFlows->shutDown();
    }
    if (m_connection) {
        m_connection->shutDown(); // the processor interface
    }
    if (m_objects) {
        m_objects->release();
    }
    setBench(nullptr);
    m_objects.reset(); // the quick-save slots, which the bench used
    if (m_mainStore) {
        m_mainStore->flush();
        m_mainStore.reset();
    }
}

#include "tcApWidget.h"

#include "tcApIface.h"
#include "tcChangeRouter.h"
#include "tcControlGroupMain.h"
#include "tcDeviceInfo.h"
#include "tcDeviceList.h"
#include "tcDeviceVersionDlg.h"
#include "tcDevicesDlg.h"
#include "tcGlobals.h"
#include "tcGlobalsDirty.h"
#include "tcGuiObject.h"
#include "tcHelpDlg.h"
#include "tcIniStore.h"
#include "tcLiveSettings.h"
#include "tcLogMessage.h"
#include "tcMainMenu.h"
#include "tcMeterStore.h"
#include "tcPanelHistory.h"
#include "tcParamCatalogue.h"
#include "tcPasswordFlows.h"
#include "tcPresetFlows.h"
#include "tcPresetGrabber.h"
#include "tcPresetKey.h"
#include "tcPresetPusher.h"
#include "tcPresetTable.h"
#include "tcQuickSaveStore.h"
#include "tcSkinHost.h"
#include "tcSplash.h"
#include "tcStartProcessor.h"
#include "tcStatusTexts.h"
#include "tcTabsDlg.h"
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

constexpr uint32_t NoDevicePassword = 0xFFFFFFFFu;

QByteArray local(const QString &text)
{
    return text.toLocal8Bit();
}

} // namespace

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
    teardown();
}

// ---------------------------------------------------------------------------------------------
// Start-up

void tcApWidget::initialise(const tcStartOptions &options)
{
    m_commandLine = tcCommandLine::parse(options.arguments);
    setWindowTitle(QStringLiteral("Q9"));
    setWindowIcon(QIcon(QStringLiteral(":/Resources/tarvex_vee.png")));
    m_folders = tcFolders::make(options.workingDirectory, options.documentsFolder,
                                QString::fromLocal8Bit(m_commandLine.data));
    tcLogMessage(LogApp, LogInfo, "APP  DIR: %s",
                 local(QDir::toNativeSeparators(m_folders.application)).constData());
    tcLogMessage(LogApp, LogInfo, "DATA DIR: %s",
                 local(QDir::toNativeSeparators(m_folders.data)).constData());
    tcFolders::renameLegacySettings(options.workingDirectory);

    warnWhenDataFolderIsReadOnly();
    m_mainStore = std::make_unique<tcIniStore>(m_folders.mainSettingsFile(), tcIniStore::XmlMode);
    m_skinTextDebug = m_mainStore->getBool("OPTIONS", "DEBUG_SKIN_TEXT", false);
    tcGuiObject::setDebugCaptions(m_skinTextDebug);
    tcPresetKey::load(*m_mainStore);

    buildMenu();
    createSharedObjects();
    createCollaborators();
    wireHistory();
    const tcStartProcessor start =
        tcStartProcessor::choose(m_commandLine, *m_devices, *m_mainStore, m_folders.maps);
    m_texts->setDevice(start.name, tcStatusTexts::Plain);
    m_offline->followDevice(); // its held edits show before the first connection
    m_connection->setWanted(start.onLine);
    followQuickSaveSlot();
    centreOnScreen();

    const auto q = Qt::QueuedConnection;
    QMetaObject::invokeMethod(m_presets, &tcPresetFlows::autoloadPackages, q);
    QMetaObject::invokeMethod(
        this, [this] { setOnLineMode(m_connection->wanted()); }, q);
    QMetaObject::invokeMethod(m_presets, &tcPresetFlows::checkPreset, q);
}

void tcApWidget::warnWhenDataFolderIsReadOnly()
{
    const QStringList unwritable = m_folders.unwritable();
    if (unwritable.isEmpty()) {
        return;
    }
    const QString text = QStringLiteral("These folders cannot be written:\n%1\n\nSettings, devices "
                                        "and presets changed in this run will not be saved.")
                             .arg(unwritable.join(QLatin1Char('\n')));
    tcLogMessage(LogApp, LogError, "DATA DIR: %s", local(text).constData());
    // Once the window is up, so that the box has its parent on screen.
    QTimer::singleShot(0, this,
                       [this, text] { QMessageBox::warning(this, QStringLiteral("Q9"), text); });
}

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

void tcApWidget::createSharedObjects()
{
    m_router = new tcChangeRouter(this);
    m_grabber = std::make_unique<tcPresetGrabber>();
    m_pusher = std::make_unique<tcPresetPusher>();
    m_globals = std::make_unique<GLOBALS>(&tcChangeRouter::onGlobalsChanged, m_router);
    m_live = std::make_unique<tcLiveSettings>(&tcChangeRouter::onSettingsChanged, m_router);
    m_quickSave = std::make_unique<tcQuickSaveStore>(m_folders.presets);
    m_meterStore = std::make_unique<tcMeterStore>(this);
    m_devices = std::make_unique<tcDeviceList>(m_folders.maps);
    m_devices->load();
    m_presetTable = std::make_unique<tcPresetTable>();
    m_history = std::make_unique<tcPanelHistory>(
        m_live.get(), m_globals.get(), QDir(m_folders.data).filePath(QStringLiteral("history")),
        this);
    // The current quick-save slot is remembered with the processor it belongs to.
    m_quickSave->set_remember([this](int slot) -> QString {
        tcDeviceInfo *device = m_devices ? m_devices->selected() : nullptr;
        if (!device || !device->hasFile() || device->setQuickSaveSlot(slot) == 0) {
            return {};
        }
        return device->filePath();
    });
}

void tcApWidget::createCollaborators()
{
    const auto q = Qt::QueuedConnection;
    tcSkinHost::Context skin;
    skin.window = this;
    skin.folders = &m_folders;
    skin.store = m_mainStore.get();
    skin.meters = m_meterStore.get();
    skin.panel.live = m_live.get();
    skin.panel.globals = m_globals.get();
    skin.panel.store = m_mainStore.get();
    skin.panel.quickSave = m_quickSave.get();
    skin.panel.dialogParent = this;
    skin.panel.pending = [this](int channel, uint16_t id) {
        return m_offline && m_offline->isPending(channel, id);
    };
    skin.panel.undo = &m_history->undo();
    skin.device = [this]() -> const tcDeviceInfo * {
        return m_devices ? m_devices->selected() : nullptr;
    };
    m_skin = new tcSkinHost(std::move(skin), this);
    connect(m_skin, &tcSkinHost::sig_loaded, this, [this] {
        connectMainGroup();
        afterSkinLoad();
        update();
    });
    m_router->setScreen([this]() -> tcAPBench * { return skinBench(); });

    tcConnectionLifecycle::Context link;
    link.model.live = m_live.get();
    link.model.globals = m_globals.get();
    link.model.settingsDirty = m_router->settingsToProcessor();
    link.model.presets = m_presetTable.get();
    link.model.grabber = m_grabber.get();
    link.model.pusher = m_pusher.get();
    link.model.meters = m_meterStore.get();
    link.model.target = this;
    link.meters = m_meterStore.get();
    link.texts = m_texts;
    link.ready = [this] { return skinBench() != nullptr; };
    link.forceConnect = [this] { return m_mainStore->getInt("DEVICE", "forceconnect", 0) != 0; };
    link.loginNumber = [this] {
        const tcDeviceInfo *device = m_devices->selected();
        return device ? device->loginPasswordNumber() : NoDevicePassword;
    };
    link.pingMs = m_pingMs;
    link.loginWaitMs = m_loginWaitMs;
    m_connection = new tcConnectionLifecycle(std::move(link), this);
    m_router->setProcessor([this] { return m_connection->processorInterface(); });
    connect(m_connection, &tcConnectionLifecycle::sig_state_changed, m_skin,
            [this](int state) { m_skin->setConnectionState(tcConnectionState(state)); });
    connect(m_connection, &tcConnectionLifecycle::sig_password_accepted, this,
            [this](uint32_t number, bool remember) {
                tcPasswordFlows::remember(this, m_devices->selected(), number, remember,
                                          QStringLiteral("Login Password"));
            });
    connect(m_connection, &tcConnectionLifecycle::sig_login_rejected, this,
            &tcApWidget::askForPassword);

    tcPresetFlows::Context presets;
    presets.transfer.table = m_presetTable.get();
    presets.transfer.grabber = m_grabber.get();
    presets.transfer.pusher = m_pusher.get();
    presets.transfer.live = m_live.get();
    presets.transfer.globals = m_globals.get();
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
        const tcDeviceInfo *device = m_devices ? m_devices->selected() : nullptr;
        return device ? device->name() : QString();
    };
    presets.hasSkin = [this] { return skinBench() != nullptr; };
    presets.transfer.presetAction = [this](int channel, const QString &what) {
        m_history->presetAction(channel, what);
    };
    presets.transfer.recallStarting = [this](int channel, const QString &what) {
        m_history->recallStarting(channel, what);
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
    offline.live = m_live.get();
    offline.globals = m_globals.get();
    offline.router = m_router;
    offline.connection = m_connection;
    offline.texts = m_texts;
    offline.transfer = m_presets->transfer();
    offline.device = [this]() -> const tcDeviceInfo * {
        return m_devices ? m_devices->selected() : nullptr;
    };
    offline.front = [this] { return mainGroup(); };
    offline.goOffLine = [this] { setOnLineMode(false); };
    m_offline = new tcOfflineFlows(std::move(offline), this);
}

void tcApWidget::wireHistory()
{
    m_history->setConnected([this] { return m_connection->isOnLine(); });
    m_router->reportTo(&m_history->tracker());
    connect(m_connection, &tcConnectionLifecycle::sig_online_changed, m_history.get(),
            &tcPanelHistory::connectionChanged);
    connect(m_connection, &tcConnectionLifecycle::sig_login_rejected, m_history.get(),
            &tcPanelHistory::loginRejected);

    // Edit, after the first menu: Undo and Redo with the step's text, and the History window.
    m_menu->addEdit({m_history->undo().undoAction(), m_history->undo().redoAction(),
                     m_history->historyAction()});
}

void tcApWidget::followQuickSaveSlot()
{
    const tcDeviceInfo *device = m_devices ? m_devices->selected() : nullptr;
    m_quickSave->set_current(device ? device->quickSaveSlot() : int(tcQuickSaveStore::SlotA));
    if (tcControlGroupMain *group = mainGroup()) {
        group->refresh_quick_save_buttons();
    }
}

void tcApWidget::connectMainGroup()
{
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
    m_texts->showAll();
}

void tcApWidget::afterSkinLoad() {}

void tcApWidget::addViewMenuEntries(QMenu *) {}

// ---------------------------------------------------------------------------------------------
// The connection

void tcApWidget::setOnLineMode(bool on)
{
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
    const tcDeviceInfo *device = m_devices ? m_devices->selected() : nullptr;
    if (m_history) {
        // Steps are undone only on the processor they were made on.
        m_history->setProcessor(device ? device->name() : QString());
    }
    if (m_connection) {
        m_connection->setOnLine(on, skinBench() ? device : nullptr);
    }
}

void tcApWidget::askForPassword()
{
    // A reconnection while the dialog is open may be rejected again; one dialog answers both.
    if (m_askingPassword) {
        return;
    }
    m_askingPassword = true;
    const tcPasswordFlows::Answer answer =
        tcPasswordFlows::askForLogin(this, m_mainStore.get(), m_devices->selected());
    m_askingPassword = false;
    if (answer.accepted) {
        // Remembered (or forgotten) only once the processor has taken the password.
        m_connection->loginWith(answer.number, answer.remember);
        return;
    }
    setOnLineMode(false);
    m_texts->setStatus(QStringLiteral("Rejected"), tcStatusTexts::Alarm);
}

// ---------------------------------------------------------------------------------------------
// Menu actions

QList<QPair<QString, QString>> tcApWidget::folderList() const
{
    return {
        {QStringLiteral("Application Folder"), m_folders.application},
        {QStringLiteral("Skin Folder"), m_folders.skins},
        {QStringLiteral("Presets Folder"), m_folders.presets},
        {QStringLiteral("Application INI File"), m_mainStore ? m_mainStore->path() : QString()}};
}

void tcApWidget::contextMenu(int x, int y)
{
    if (m_menu) {
        m_menu->popup(QPoint(x, y));
    }
}

bool tcApWidget::checkOnLine(const QString &title)
{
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
    if (!m_help) {
        m_help = new tcHelpDlg(this);
    }
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
}

void tcApWidget::slot_view_channel(int channel)
{
    if (tcControlGroupMain *group = mainGroup()) {
        group->view_channel(channel);
    } else if (m_live && channel >= 0 && channel < tcControlGroupMain::ChannelCount) {
        m_live->set_viewed_channel(uint16_t(channel));
    }
}

void tcApWidget::slot_about()
{
    delete m_about;
    m_about = tcSplash::showAbout();
}

void tcApWidget::slot_device_dlg()
{
    tcDevicesDlg dialog(*m_devices, this);
    if (dialog.exec() == QDialog::Accepted) {
        const int index = dialog.chosenIndex();
        if (onLineFlag()) {
            setOnLineMode(false);
            m_devices->selectIndex(index);
            setOnLineMode(true);
        } else {
            m_devices->selectIndex(index);
        }
        m_offline->followDevice();
        followQuickSaveSlot();
        if (const tcDeviceInfo *device = m_devices->selected()) {
            m_mainStore->setText("DEVICE", "name", local(device->name()).constData());
            m_mainStore->flush();
            m_texts->setDevice(device->name(), tcStatusTexts::Plain);
        }
    }
    m_skin->showChannelLabels();
}

void tcApWidget::slot_tabs_options()
{
    tcTabsDlg dialog(connectionState() == int(OnLine), m_devices->selected(), this);
    if (dialog.exec() == QDialog::Accepted) {
        m_skin->showChannelLabels();
    }
}

void tcApWidget::slot_version_dlg()
{
    if (!checkOnLine(QStringLiteral("Q9 Version"))) {
        return;
    }
    tcDeviceVersionDlg dialog([this] { return versionRecord(); }, this);
    connect(m_connection, &tcConnectionLifecycle::sig_recv_version, &dialog,
            &tcDeviceVersionDlg::slot_recv_version, Qt::QueuedConnection);
    if (tcApIface *iface = processorInterface()) {
        iface->send_version_request();
    }
    dialog.exec();
}

void tcApWidget::setLinkTimings(int pingMs, int loginWaitMs)
{
    m_pingMs = pingMs;
    m_loginWaitMs = loginWaitMs;
}

void tcApWidget::slot_password_dlg()
{
    if (checkOnLine(QStringLiteral("Password Update"))) {
        tcPasswordFlows::change(this, m_mainStore.get(), *m_globals, m_devices->selected(), [this] {
            return onLineFlag() && connectionState() == int(OnLine) ? processorInterface()
                                                                    : nullptr;
        });
    }
}

// ---------------------------------------------------------------------------------------------
// Teardown

void tcApWidget::closeEvent(QCloseEvent *event)
{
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
    if (m_connection) {
        m_connection->shutDown(); // the processor interface
    }
    m_history.reset(); // writes what the log still holds
    m_meterStore.reset();
    m_live.reset();
    m_globals.reset();
    m_grabber.reset();
    m_pusher.reset();
    m_presetTable.reset();
    if (m_devices) {
        m_devices->releaseAll();
        m_devices.reset();
    }
    setBench(nullptr);
    m_quickSave.reset();
    if (m_mainStore) {
        m_mainStore->flush();
        m_mainStore.reset();
    }
}

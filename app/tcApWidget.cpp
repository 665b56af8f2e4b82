#include "tcApWidget.h"

#include "CPresetsDlg.h"
#include "tcApIface.h"
#include "tcControlGroupMain.h"
#include "tcDeviceInfo.h"
#include "tcDeviceList.h"
#include "tcDeviceVersionDlg.h"
#include "tcDevicesDlg.h"
#include "tcFailureBox.h"
#include "tcGlobals.h"
#include "tcGlobalsDirty.h"
#include "tcHelpDlg.h"
#include "tcGuiObject.h"
#include "tcIniStore.h"
#include "tcLinkPort.h"
#include "tcLiveSettings.h"
#include "tcLiveSettingsDirty.h"
#include "tcLogMessage.h"
#include "tcMeterStore.h"
#include "tcPackage.h"
#include "tcPackageFlows.h"
#include "tcParamCatalogue.h"
#include "tcPresetGrabber.h"
#include "tcPresetKey.h"
#include "tcPresetPusher.h"
#include "tcPresetSaveDlg.h"
#include "tcPresetTable.h"
#include "tcPresetTakeDlg.h"
#include "tcPresetTransfer.h"
#include "tcProcessorAddress.h"
#include "tcPswdEntryDlg.h"
#include "tcQuickSaveStore.h"
#include "tcSkinDlg.h"
#include "tcSkinPacker.h"
#include "tcSkinScale.h"
#include "tcSkinUnpacker.h"
#include "tcSplash.h"
#include "tcTabsDlg.h"
#include "tcZR5Bench.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryFile>
#include <QTime>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

constexpr int MeterInterval = 101;
constexpr int AnimateInterval = 100;
constexpr int CrcInterval = 1000;
constexpr int MaxDeviceNameLength = 40;
constexpr int MaxSkinNameLength = 49;
constexpr uint32_t NoDevicePassword = 0xFFFFFFFFu;
constexpr int DirtyChannels = 4;

QByteArray local(const QString &text)
{
    return text.toLocal8Bit();
}

// Command-line text for a message: control characters and bytes above ASCII as \xNN.
QByteArray printable(const QByteArray &text)
{
    QByteArray out;
    for (const char c : text) {
        const auto byte = uint8_t(c);
        if (byte < 0x20 || byte >= 0x7F || c == '\\') {
            out += "\\x" + QByteArray::number(byte, 16).rightJustified(2, '0');
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

tcStartOptions tcStartOptions::fromEnvironment()
{
    tcStartOptions options;
    options.arguments = QCoreApplication::arguments();
    options.workingDirectory =
        tcFolders::applicationFolder(QCoreApplication::applicationDirPath(), QDir::currentPath());
    options.documentsFolder = tcFolders::standardDocumentsFolder();
    return options;
}

tcApWidget::tcApWidget(QWidget *parent) : tcKWGuiWidget(parent) {}

tcApWidget::~tcApWidget()
{
    teardown();
}

// ---------------------------------------------------------------------------------------------
// Start-up

void tcApWidget::initialise(const tcStartOptions &options)
{
    readCommandLine(options.arguments);
    setWindowTitle(QStringLiteral("Q9"));
    setWindowIcon(QIcon(QStringLiteral(":/Resources/tarvex_vee.png")));
    makeFolders(options);
    renameLegacySettings(options.workingDirectory);

    warnWhenDataFolderIsReadOnly();
    m_mainStore = std::make_unique<tcIniStore>(m_folders.mainSettingsFile(), tcIniStore::XmlMode);
    m_skinTextDebug = m_mainStore->getBool("OPTIONS", "DEBUG_SKIN_TEXT", false);
    tcGuiObject::setDebugCaptions(m_skinTextDebug);
    tcPresetKey::load(*m_mainStore);

    clearVersionAndMac();
    buildMenu();
    connectOwnSignals();
    setStatusText(QStringLiteral("OffLine "), 0);
    setDeviceText(QStringLiteral("--------"), 0);
    setPresetText(QStringLiteral("--------"), 0);

    createSharedObjects();
    chooseProcessor();
    followQuickSaveSlot();

    m_meterRequestsEnabled = true;
    startTimers();
    m_presetTable = std::make_unique<tcPresetTable>();
    createPresetTransfer();
    centreOnScreen();

    emit sig_preset_pkg_install();
    emit sig_startup_connect();
    emit sig_crc_check();
}

void tcApWidget::readCommandLine(const QStringList &arguments)
{
    m_commandLine = tcCommandLine::parse(arguments);
}

void tcApWidget::makeFolders(const tcStartOptions &options)
{
    m_folders = tcFolders::make(options.workingDirectory, options.documentsFolder,
                                QString::fromLocal8Bit(m_commandLine.data));
    tcDebugMessage("APP  DIR: %s", local(QDir::toNativeSeparators(m_folders.application)).constData());
    tcDebugMessage("DATA DIR: %s", local(QDir::toNativeSeparators(m_folders.data)).constData());
}

void tcApWidget::warnWhenDataFolderIsReadOnly()
{
    QStringList unwritable;
    for (const QString &folder : {m_folders.data, m_folders.maps, m_folders.presets}) {
        QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".q9-write-test-XXXXXX")));
        if (!probe.open()) {
            unwritable << QDir::toNativeSeparators(folder);
        }
    }
    if (unwritable.isEmpty()) {
        return;
    }
    const QString text = QStringLiteral("These folders cannot be written:\n%1\n\nSettings, devices "
                                        "and presets changed in this run will not be saved.")
                             .arg(unwritable.join(QLatin1Char('\n')));
    tcLogMessage(0, LogError, "DATA DIR: %s", local(text).constData());
    // Once the window is up, so that the box has its parent on screen.
    QTimer::singleShot(0, this, [this, text] {
        QMessageBox::warning(this, QStringLiteral("Q9"), text);
    });
}

void tcApWidget::renameLegacySettings(const QString &workingDirectory)
{
    const QDir dir(workingDirectory);
    const QString legacy = dir.filePath(QStringLiteral("ZR5QT.ini"));
    if (QFile::exists(legacy)) {
        QFile::rename(legacy, dir.filePath(QStringLiteral("q9.ini")));
    }
}

void tcApWidget::buildMenu()
{
    m_menu = new QMenu(this);
    QMenu *first = m_menu->addMenu(firstMenuIsView() ? QStringLiteral("View") : QStringLiteral("File"));
    if (firstMenuIsView()) {
        addViewMenuEntries(first);
    }
    // Shortcuts work on the window without the menu; the menu shows them beside their actions.
    const auto shortcut = [this](QAction *action, const QKeySequence &keys) {
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    };
    shortcut(first->addAction(QStringLiteral("Help..."), this, &tcApWidget::slot_help),
             QKeySequence(Qt::Key_F1));
    first->addAction(QStringLiteral("About..."), this, &tcApWidget::slot_about);
    if (offersSkinChoice()) {
        first->addSeparator();
        first->addAction(QStringLiteral("Choose Skin..."), this, &tcApWidget::slot_choose_skin);
    }
    first->addSeparator();
    first->addAction(QStringLiteral("Processor Labels..."), this, &tcApWidget::slot_tabs_options);
    first->addSeparator();
    first->addAction(QStringLiteral("Exit"), this, &tcApWidget::slot_exitMenu);

    QMenu *hardware = m_menu->addMenu(QStringLiteral("Hardware"));
    hardware->addAction(QStringLiteral("Devices..."), this, &tcApWidget::slot_device_dlg);
    hardware->addSeparator();
    m_onLineAction = hardware->addAction(QStringLiteral("On-Line Mode..."), this,
                                         &tcApWidget::slot_menu_on_line);
    m_onLineAction->setCheckable(true);
    hardware->addSeparator();
    hardware->addAction(QStringLiteral("Login Password..."), this, &tcApWidget::slot_password_dlg);
    hardware->addSeparator();
    hardware->addAction(QStringLiteral("Version..."), this, &tcApWidget::slot_version_dlg);

    QMenu *presets = m_menu->addMenu(QStringLiteral("Presets"));
    presets->addAction(QStringLiteral("Take..."), this, &tcApWidget::slot_pset_take);
    presets->addAction(QStringLiteral("Save..."), this, &tcApWidget::slot_pset_save);
    shortcut(presets->addAction(QStringLiteral("Library..."), this, &tcApWidget::slot_preset_dlg),
             QKeySequence(Qt::CTRL | Qt::Key_L));

    QMenu *channels = m_menu->addMenu(QStringLiteral("Channel"));
    for (int c = 0; c < tcControlGroupMain::ChannelCount; ++c) {
        shortcut(channels->addAction(QStringLiteral("Mic %1").arg(c + 1), this,
                                     [this, c] { slot_view_channel(c); }),
                 QKeySequence(Qt::ALT | Qt::Key(Qt::Key_1 + c)));
    }

    // After the menus that have always been there, so that they keep their places.
    m_sizeMenu = m_menu->addMenu(QStringLiteral("View"))->addMenu(QStringLiteral("Size"));
    auto *sizes = new QActionGroup(m_sizeMenu);
    for (const double factor : tcSkinScale::Sizes) {
        QAction *action = m_sizeMenu->addAction(tcSkinScale::label(factor), this,
                                                [this, factor] { setSkinSize(factor); });
        action->setCheckable(true);
        action->setData(factor);
        sizes->addAction(action);
    }
    connect(m_sizeMenu, &QMenu::aboutToShow, this, &tcApWidget::updateSizeMenu);
}

void tcApWidget::connectOwnSignals()
{
    const auto q = Qt::QueuedConnection;
    connect(this, &tcApWidget::sig_map_settings_dirty, this, &tcApWidget::slot_map_settings_dirty, q);
    connect(this, &tcApWidget::sig_gui_settings_dirty, this, &tcApWidget::slot_gui_settings_dirty, q);
    connect(this, &tcApWidget::sig_map_globals_dirty, this, &tcApWidget::slot_map_globals_dirty, q);
    connect(this, &tcApWidget::sig_gui_globals_dirty, this, &tcApWidget::slot_gui_globals_dirty, q);
    connect(this, &tcApWidget::sig_connecting, this, &tcApWidget::slot_connecting, q);
    connect(this, &tcApWidget::sig_connect, this, &tcApWidget::slot_connect, q);
    connect(this, &tcApWidget::sig_connect_accepted, this, &tcApWidget::slot_connect_accepted, q);
    connect(this, &tcApWidget::sig_connect_rejected, this, &tcApWidget::slot_connect_rejected, q);
    connect(this, &tcApWidget::sig_disconnect, this, &tcApWidget::slot_disconnect, q);
    connect(this, &tcApWidget::sig_crc_check, this, &tcApWidget::slot_crc_check, q);
    connect(this, &tcApWidget::sig_preset_pkg_install, this, &tcApWidget::slot_preset_pkg_install, q);
    connect(this, &tcApWidget::sig_startup_connect, this, &tcApWidget::slot_startup_connect, q);
    connect(this, &tcApWidget::sig_request_meters, this, &tcApWidget::slot_request_meters, q);
    connect(this, &tcApWidget::sig_sgmap_version_update, this,
            &tcApWidget::slot_sgmap_version_update, q);
    connect(this, &tcApWidget::sig_set_analysis, this, &tcApWidget::slot_set_analysis, q);
    connect(this, &tcApWidget::sig_set_analysis_chain, this, &tcApWidget::slot_set_analysis_chain, q);
}

void tcApWidget::createSharedObjects()
{
    m_grabber = std::make_unique<tcPresetGrabber>();
    m_pusher = std::make_unique<tcPresetPusher>();
    m_mapDirty = std::make_unique<tcLiveSettingsDirty>(DirtyChannels);
    m_guiDirty = std::make_unique<tcLiveSettingsDirty>(DirtyChannels);
    m_mapGlobalsDirty = std::make_unique<tcGlobalsDirty>();
    m_guiGlobalsDirty = std::make_unique<tcGlobalsDirty>();
    m_globals = std::make_unique<GLOBALS>(&tcApWidget::onGlobalsChanged, this);
    m_live = std::make_unique<tcLiveSettings>(&tcApWidget::onSettingsChanged, this);
    m_quickSave = std::make_unique<tcQuickSaveStore>(m_folders.presets);
    m_meterStore = std::make_unique<tcMeterStore>(this);
    m_devices = std::make_unique<tcDeviceList>(m_folders.maps);
    m_devices->load();
    // The current quick-save slot is remembered with the processor it belongs to.
    m_quickSave->set_remember([this](int slot) -> QString {
        tcDeviceInfo *device = m_devices ? m_devices->selected() : nullptr;
        if (!device || !device->hasFile() || device->setQuickSaveSlot(slot) == 0) {
            return {};
        }
        return device->filePath();
    });
}

void tcApWidget::followQuickSaveSlot()
{
    const tcDeviceInfo *device = m_devices ? m_devices->selected() : nullptr;
    m_quickSave->set_current(device ? device->quickSaveSlot() : int(tcQuickSaveStore::SlotA));
    if (tcControlGroupMain *group = mainGroup()) {
        group->refresh_quick_save_buttons();
    }
}

void tcApWidget::chooseProcessor()
{
    const QString requested = QString::fromLocal8Bit(m_commandLine.devname);
    const QString address = QString::fromLocal8Bit(m_commandLine.devip);
    if (!requested.isEmpty() && !tcDeviceInfo::isValidName(requested)) {
        std::fprintf(stderr,
                     "q9: ignoring -devname \"%s\": a device name is 1 to 40 letters, digits, "
                     "blanks or underscores\n",
                     printable(m_commandLine.devname).constData());
    } else if (!requested.isEmpty()) {
        if (!m_devices->find(requested)) {
            auto device = std::make_unique<tcDeviceInfo>(m_folders.maps, requested);
            if (tcDeviceInfo::isValidAddress(address)) {
                device->setIpAddress(address);
            } else if (!address.isEmpty()) {
                std::fprintf(stderr,
                             "q9: ignoring -devip \"%s\": an IP address is four numbers 0 to 255 "
                             "separated by dots, of one host (not 0.x.x.x, multicast or "
                             "broadcast)\n",
                             printable(m_commandLine.devip).constData());
            }
            if (m_devices->add(std::move(device), true) < 0) {
                std::fprintf(stderr, "q9: the device file of \"%s\" could not be written: %s\n",
                             printable(m_commandLine.devname).constData(),
                             m_devices->errorText().toLocal8Bit().constData());
            }
        }
        m_devices->select(requested);
        setDeviceText(requested, 0);
        m_onLine = true;
        return;
    }
    char name[MaxDeviceNameLength + 1];
    m_mainStore->getText("DEVICE", "name", "????????", name, sizeof name);
    const QString stored = QString::fromLocal8Bit(name);
    m_devices->select(stored);
    setDeviceText(stored, 0);
    m_onLine = m_mainStore->getInt("OPTIONS", "ONLINE", 0) != 0;
}

void tcApWidget::startTimers()
{
    // The timers run only while they have work, so that an idle program does not wake up:
    // meters, keep-alive and checksum while connected (updateTimers()), the animation tick while
    // a skin object animates.
    const auto q = Qt::QueuedConnection;
    const auto make = [this](const char *name, int interval) {
        auto *timer = new QTimer(this);
        timer->setObjectName(QString::fromLatin1(name));
        timer->setInterval(interval);
        return timer;
    };
    m_meterTimer = make("meterTimer", MeterInterval);
    connect(m_meterTimer, &QTimer::timeout, this, &tcApWidget::slot_meter_timer);
    m_animateTimer = make("animationTimer", AnimateInterval);
    connect(m_animateTimer, &QTimer::timeout, this, &tcApWidget::slot_animate_timer, q);
    m_pingTimer = make("keepAliveTimer", m_pingMs);
    connect(m_pingTimer, &QTimer::timeout, this, &tcApWidget::slot_ping_timer, q);
    m_loginTimer = make("loginTimer", m_loginWaitMs);
    m_loginTimer->setSingleShot(true);
    connect(m_loginTimer, &QTimer::timeout, this, &tcApWidget::slot_login_timeout);
    m_crcTimer = make("checksumTimer", CrcInterval);
    connect(m_crcTimer, &QTimer::timeout, this, &tcApWidget::slot_crc_check, q);
    updateTimers();
}

void tcApWidget::updateTimers()
{
    const auto run = [](QTimer *timer, bool on) {
        if (!timer || on == timer->isActive()) {
            return;
        }
        if (on) {
            timer->start();
        } else {
            timer->stop();
        }
    };
    const bool connected = m_state == Pending || m_state == OnLine;
    run(m_meterTimer, m_state == OnLine);
    run(m_crcTimer, m_state == OnLine);
    run(m_pingTimer, connected);
}

void tcApWidget::startAnimation()
{
    if (m_animateTimer && !m_animateTimer->isActive()) {
        m_animateTimer->start();
    }
}

void tcApWidget::slot_preset_pkg_install()
{
    QDir presets(m_folders.presets);
    presets.mkpath(QStringLiteral("autoload"));
    pkg_autoload_flow(this, *m_mainStore, presets.filePath(QStringLiteral("autoload")),
                      m_folders.favorites);
}

void tcApWidget::slot_startup_connect()
{
    setOnLineMode(m_onLine);
}

// ---------------------------------------------------------------------------------------------
// Status texts and the skin

void tcApWidget::setStatusText(const QString &text, int attribute)
{
    if (text == m_statusText && attribute == m_statusAttribute) {
        return; // nothing to repaint
    }
    m_statusText = text;
    m_statusAttribute = attribute;
    tcDebugMessage("STATUS: %s", local(text.trimmed()).constData());
    if (tcControlGroupMain *group = mainGroup()) {
        group->set_display_text(1008, text);
        group->set_display_state(1008, attribute);
    }
    if (m_skinBuiltIn) {
        update();
    }
}

void tcApWidget::setDeviceText(const QString &text, int attribute)
{
    if (text == m_deviceText && attribute == m_deviceAttribute) {
        return;
    }
    m_deviceText = text;
    m_deviceAttribute = attribute;
    if (tcControlGroupMain *group = mainGroup()) {
        group->set_display_text(1009, text);
    }
    if (m_skinBuiltIn) {
        update();
    }
}

void tcApWidget::setPresetText(const QString &text, int attribute)
{
    if (text == m_presetText && attribute == m_presetAttribute) {
        return; // nothing to repaint
    }
    m_presetText = text;
    m_presetAttribute = attribute;
    if (tcControlGroupMain *group = mainGroup()) {
        group->set_display_text(1010, text);
        group->set_display_state(1010, attribute);
    }
    if (m_skinBuiltIn) {
        update();
    }
}

void tcApWidget::setConnectionState(int state)
{
    const bool wasOnLine = m_state == OnLine;
    m_state = state;
    if (wasOnLine != (state == OnLine)) {
        emit sig_online_changed(state == OnLine);
    }
    m_meterTicksWithoutBlock = 0;
    if (m_bench) {
        m_bench->setConnectionState(state);
    }
    if (state != OnLine) {
        // The preset name belongs to a processor on line; off line it would be a stale one.
        setPresetText(QStringLiteral("--------"), 0);
    }
    updateTimers();
}

void tcApWidget::showChannelLabels()
{
    static const char *const items[tcDeviceInfo::ChannelCount] = {"VIEW_CH_A", "VIEW_CH_B",
                                                                  "VIEW_CH_C", "VIEW_CH_D"};
    const tcDeviceInfo *device = m_devices ? m_devices->selected() : nullptr;
    if (!m_bench || !device) {
        return;
    }
    for (int c = 0; c < tcDeviceInfo::ChannelCount; ++c) {
        if (tcGuiObject *item = m_bench->findObject(tcString(items[c]))) {
            item->setCaption(tcString(device->label(c).toUtf8().constData()));
        }
    }
}

tcControlGroupMain *tcApWidget::mainGroup() const
{
    return m_bench ? dynamic_cast<tcControlGroupMain *>(m_bench->mainGroup()) : nullptr;
}

void tcApWidget::connectMainGroup()
{
    tcControlGroupMain *group = mainGroup();
    if (!group) {
        return;
    }
    const auto queued = Qt::QueuedConnection;
    connect(group, &tcControlGroupMain::sig_about, this, &tcApWidget::slot_about, queued);
    connect(group, &tcControlGroupMain::sig_pset_take, this, &tcApWidget::slot_pset_take, queued);
    connect(group, &tcControlGroupMain::sig_pset_save, this, &tcApWidget::slot_pset_save, queued);
    connect(group, &tcControlGroupMain::sig_online, this, &tcApWidget::slot_menu_on_line, queued);
    connect(group, &tcControlGroupMain::sig_exit_app, this, &tcApWidget::slot_exitMenu, queued);
    connect(group, &tcControlGroupMain::sig_minimize, this, &tcApWidget::slot_minimize, queued);
    connect(group, &tcControlGroupMain::sig_pset_dlg, this, &tcApWidget::slot_preset_dlg, queued);
    connect(group, &tcControlGroupMain::sig_device_dlg, this, &tcApWidget::slot_device_dlg, queued);
    // Direct: the preset name changes with the channel, not at the next second's check.
    connect(group, &tcControlGroupMain::sig_channel_viewed, this, &tcApWidget::slot_crc_check);
    // The new skin shows the current texts and the on-line choice.
    group->set_display_text(1008, m_statusText);
    group->set_display_state(1008, m_statusAttribute);
    group->set_display_text(1009, m_deviceText);
    group->set_display_text(1010, m_presetText);
    group->set_display_state(1010, m_presetAttribute);
    group->switch_changed(1021, m_onLine);
}

void tcApWidget::showMeterBlock(const uint8_t *block)
{
    if (m_bench) {
        m_bench->showMeters(block);
    }
}

void tcApWidget::afterSkinLoad() {}

void tcApWidget::addViewMenuEntries(QMenu *) {}

QString tcApWidget::packFile(const QString &name) const
{
    // The chooser stores pack names with their extension; the stored default "default" names
    // the pack "default.skin" as well.
    const QDir skins(m_folders.skins);
    if (!QFileInfo::exists(skins.filePath(name)) &&
        QFileInfo::exists(skins.filePath(name + QStringLiteral(".skin")))) {
        return skins.filePath(name + QStringLiteral(".skin"));
    }
    return skins.filePath(name);
}

int tcApWidget::loadSkin(const QString &name, bool isPack, bool builtIn)
{
    QString folder;
    tcSkinUnpacker unpacker;
    m_skinLoadError.clear();
    if (!builtIn && isPack) {
        folder = unpacker.makeTemporaryFolder(m_folders.data);
        if (unpacker.unpack(packFile(name), folder) != 0) {
            tcDebugMessage("SKIN: %s", local(unpacker.errorText()).constData());
            m_skinLoadError = unpacker.errorText();
            unpacker.removeTemporaryFolder();
            return -1;
        }
    } else if (!builtIn) {
        folder = QDir(m_folders.skins).filePath(name);
    }

    m_bench = nullptr;
    setBench(nullptr);
    auto bench = builtIn ? std::make_unique<tcZR5Bench>() : std::make_unique<tcZR5Bench>(folder);
    m_bench = bench.get();
    m_skinBuiltIn = builtIn;
    setBench(std::move(bench));
    m_bench->attach(this);
    m_bench->setSettingsStore(m_mainStore.get());
    m_bench->setAnimationRequest([this] { startAnimation(); });
    m_bench->setMainGroupFactory([this](tcZR5Bench &bench) -> std::unique_ptr<tcBenchGroup> {
        tcPanelContext context;
        context.live = m_live.get();
        context.globals = m_globals.get();
        context.store = m_mainStore.get();
        context.quickSave = m_quickSave.get();
        context.dialogParent = this;
        return tcMakeMainGroup(bench, context);
    });
    if (!builtIn) {
        // A size chosen in this run holds even when "ap_scale.ini" could not take it.
        const tcSkinScale::Factors scale = m_chosenScale > 0
                                               ? tcSkinScale::Factors{m_chosenScale, m_chosenScale}
                                               : tcSkinScale::read(m_folders.scaleFile());
        m_bench->setScale(scale.x, scale.y);
    }
    const int result = m_bench->load();
    if (result != 0) {
        m_skinLoadError = QStringLiteral("Its \"skin.xml\" is missing, unreadable or not "
                                         "well-formed.");
        unpacker.removeTemporaryFolder();
        return -1;
    }
    // Without its background a skin would open as a tiny or black window.
    if (!builtIn && !(m_skinLoadError = m_bench->backgroundProblem()).isEmpty()) {
        unpacker.removeTemporaryFolder();
        return -1;
    }
    if (!builtIn) {
        m_bench->fitHostWindow();
    }
    m_bench->setConnectionState(m_state);
    connectMainGroup();
    showChannelLabels();
    if (m_bench->animating()) {
        startAnimation();
    }

    const QString styleFolder = builtIn ? m_folders.application : folder;
    const QString styleSheet = QDir(styleFolder).filePath(QStringLiteral("skin.qss"));
    if (QFile::exists(styleSheet)) {
        qApp->setStyleSheet(QStringLiteral("file:///") + QFileInfo(styleSheet).absoluteFilePath());
    } else if (!qApp->styleSheet().isEmpty()) {
        // Only skins set the style sheet: the previous skin's look must not stay on this one.
        qApp->setStyleSheet(QString());
    }
    unpacker.removeTemporaryFolder();
    tcDebugMessage(
        "SKIN: loaded %s",
        builtIn ? "the built-in skin"
                : local(QDir::toNativeSeparators(isPack ? packFile(name) : folder)).constData());
    afterSkinLoad();
    update();
    return 0;
}

void tcApWidget::updateSizeMenu()
{
    if (!m_sizeMenu) {
        return;
    }
    const QScreen *screen = this->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const bool sized = m_bench && !m_skinBuiltIn;
    for (QAction *action : m_sizeMenu->actions()) {
        const double factor = action->data().toDouble();
        action->setChecked(sized && std::abs(m_bench->scaleFactorX() - factor) < 0.001 &&
                           std::abs(m_bench->scaleFactorY() - factor) < 0.001);
        // Sizes larger than the screen are not offered; the current one always is.
        action->setEnabled(sized && (action->isChecked() || available.isEmpty() ||
                                     tcSkinScale::fits(m_bench->windowSize(), factor, available)));
    }
}

void tcApWidget::setSkinSize(double factor)
{
    if (!m_bench || m_skinBuiltIn) {
        return;
    }
    m_chosenScale = tcSkinScale::sane(factor);
    const bool remembered = tcSkinScale::write(m_folders.scaleFile(), m_chosenScale) == 0;
    const QPoint centre = frameGeometry().center();
    if (loadSkin(m_skinName, m_skinIsPack, false) != 0 &&
        loadSkin(QStringLiteral("default"), true, false) != 0) {
        loadSkin(QString(), false, true);
    }
    // The panel grows or shrinks about its centre, and its top band stays on the screen.
    QPoint topLeft = centre - QPoint(width() / 2, height() / 2);
    if (const QScreen *screen = this->screen()) {
        const QRect usable = screen->availableGeometry();
        topLeft.setX(std::clamp(topLeft.x(), usable.left(),
                                std::max(usable.left(), usable.right() - width())));
        topLeft.setY(std::clamp(topLeft.y(), usable.top(),
                                std::max(usable.top(), usable.bottom() - height())));
    }
    move(topLeft);
    if (!remembered) {
        QMessageBox::warning(this, QStringLiteral("Size"),
                             QStringLiteral("The size could not be saved in \"%1\"; it holds "
                                            "until the program ends.")
                                 .arg(QDir::toNativeSeparators(m_folders.scaleFile())));
    }
}

void tcApWidget::loadStartupSkin()
{
    char name[MaxSkinNameLength + 1];
    m_mainStore->getText("SKIN", "name", "default", name, sizeof name);
    m_skinName = QString::fromLocal8Bit(name);
    m_skinIsPack = m_mainStore->getInt("SKIN", "file", 1) != 0;
    if (loadSkin(m_skinName, m_skinIsPack, false) != 0) {
        // A skin that is there but cannot be loaded (a full disk for its unpacked files, a
        // damaged pack) is told once the window shows; a missing one is simply replaced.
        const QString chosen =
            m_skinIsPack ? packFile(m_skinName) : QDir(m_folders.skins).filePath(m_skinName);
        if (QFileInfo::exists(chosen)) {
            const QString reason = m_skinLoadError;
            const QString skin = m_skinName;
            const bool isPack = m_skinIsPack;
            QTimer::singleShot(0, this, [this, skin, isPack, reason] {
                tellSkinNotLoaded(QStringLiteral("Skin"), skin, isPack, reason);
            });
        }
        if (loadSkin(QStringLiteral("default"), true, false) != 0) {
            loadSkin(QString(), false, true);
        }
    }
    centreOnScreen();
}

void tcApWidget::tellSkinNotLoaded(const QString &title, const QString &name, bool isPack,
                                   const QString &reason)
{
    tcFailure failure;
    failure.title = title;
    failure.what = QStringLiteral("The skin \"%1\" could not be loaded.").arg(name);
    failure.file = isPack ? packFile(name) : QDir(m_folders.skins).filePath(name);
    failure.reason = reason;
    tcShowFailure(this, failure);
}

// ---------------------------------------------------------------------------------------------
// Connection lifecycle

void tcApWidget::setOnLineMode(bool on)
{
    m_onLine = on;
    m_noAnswer = false;
    if (m_onLineAction) {
        m_onLineAction->setChecked(on);
    }
    if (tcControlGroupMain *group = mainGroup()) {
        group->switch_changed(1021, on);
    }
    if (m_mainStore) {
        m_mainStore->setInt("OPTIONS", "ONLINE", on ? 1 : 0);
        m_mainStore->flush();
    }
    dropProcessorInterface();
    const tcDeviceInfo *device = m_devices ? m_devices->selected() : nullptr;
    if (on && device && m_bench) {
        if (!tcDeviceInfo::isValidAddress(device->ipAddress())) {
            // Trying an address that is no address would show "Offline" for ever.
            setConnectionState(OffLine);
            setStatusText(QStringLiteral("Invalid address"), 1);
            return;
        }
        if (!tcDeviceInfo::isPermittedAddress(device->ipAddress())) {
            // A build with the loopback guard says why, so that nobody hunts for a network
            // fault.
            std::fprintf(stderr, "q9: not connecting to %s: %s\n",
                         device->ipAddress().toLatin1().constData(),
                         tcProcessorAddress::RefusalText);
            setConnectionState(OffLine);
            setStatusText(QString::fromLatin1(tcProcessorAddress::RefusalText), 1);
            return;
        }
        setConnectionState(Connecting);
        createProcessorInterface();
    }
}

void tcApWidget::dropProcessorInterface()
{
    // The callbacks of a dying interface must find none, so the pointer goes first.
    m_iface.store(nullptr);
    m_ifaceOwner.reset();
}

void tcApWidget::createProcessorInterface()
{
    tcApIfaceModel model;
    model.live = m_live.get();
    model.globals = m_globals.get();
    model.settingsDirty = m_mapDirty.get();
    model.presets = m_presetTable.get();
    model.grabber = m_grabber.get();
    model.pusher = m_pusher.get();
    model.meters = m_meterStore.get();
    model.target = this;
    tcQTcpCallbacks callbacks;
    callbacks.context = this;
    callbacks.data = &tcApWidget::onLinkData;
    callbacks.state = &tcApWidget::onLinkState;
    const QByteArray address = m_devices->selected()->ipAddress().toLatin1();
    // The interface must be current before its worker can deliver anything.
    m_ifaceOwner = std::make_unique<tcApIface>(address.constData(), processor_port(), callbacks,
                                               model, tcLinkStart::Deferred);
    m_iface.store(m_ifaceOwner.get());
    m_ifaceOwner->start();
}

int64_t tcApWidget::steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void tcApWidget::setLinkTimings(int pingMs, int loginWaitMs)
{
    m_pingMs = pingMs;
    m_loginWaitMs = loginWaitMs;
}

void tcApWidget::onLinkData(void *context, const uint8_t *bytes, int count)
{
    auto *self = static_cast<tcApWidget *>(context);
    self->m_lastReceiveMs.store(steadyMs());
    if (tcApIface *iface = self->m_iface.load()) {
        iface->feed(bytes, count);
    }
}

void tcApWidget::onLinkState(void *context, int code)
{
    auto *self = static_cast<tcApWidget *>(context);
    tcApIface *iface = self->m_iface.load();
    switch (code) {
    case tcQTcpCode::Connected:
        self->m_lastReceiveMs.store(steadyMs());
        if (iface) {
            iface->reset();
        }
        emit self->sig_connect();
        break;
    case tcQTcpCode::Connecting:
        emit self->sig_connecting();
        break;
    default:
        if (iface) {
            iface->reset();
        }
        emit self->sig_disconnect();
        break;
    }
    self->clearVersionAndMac();
    emit self->sig_recv_version();
    emit self->sig_recv_macaddr();
}

void tcApWidget::clearVersionAndMac()
{
    std::lock_guard<std::mutex> hold(m_versionLock);
    m_version = tcVersionRecord();
    std::fill(std::begin(m_mac), std::end(m_mac), uint8_t(0));
}

tcVersionRecord tcApWidget::versionRecord() const
{
    std::lock_guard<std::mutex> hold(m_versionLock);
    return m_version;
}

QByteArray tcApWidget::macAddress() const
{
    std::lock_guard<std::mutex> hold(m_versionLock);
    return QByteArray(reinterpret_cast<const char *>(m_mac), sizeof m_mac);
}

void tcApWidget::slot_connecting()
{
    setConnectionState(Connecting);
    // A processor that stopped answering stays one steady alarm while the link tries again.
    if (!m_noAnswer) {
        setStatusText(QStringLiteral("Trying.."), 2);
    }
}

void tcApWidget::slot_connect()
{
    if (!m_bench) {
        return;
    }
    if (m_mainStore->getInt("DEVICE", "forceconnect", 0) != 0) {
        emit sig_connect_accepted();
        return;
    }
    const tcDeviceInfo *device = m_devices->selected();
    sendLogin(device ? device->loginPasswordNumber() : NoDevicePassword);
}

void tcApWidget::sendLogin(uint32_t passwordNumber)
{
    setConnectionState(Pending);
    if (m_noAnswer) {
        showNoAnswer(m_loginWaitMs); // this attempt is given up then, and the next one starts
    } else {
        setStatusText(QStringLiteral("Pending"), 0);
    }
    if (tcApIface *iface = m_iface.load()) {
        iface->send_login(passwordNumber);
        if (m_loginTimer) {
            m_loginTimer->start(m_loginWaitMs);
        }
    }
}

void tcApWidget::slot_login_timeout()
{
    if (m_state == Pending) {
        dropSilentConnection();
    }
}

void tcApWidget::dropSilentConnection()
{
    if (tcApIface *iface = m_iface.load()) {
        m_noAnswer = true;
        showNoAnswer(0); // the link reconnects at once
        iface->close();
    }
}

void tcApWidget::showNoAnswer(int nextTryInMs)
{
    setStatusText(
        QStringLiteral("No answer, next try %1")
            .arg(QTime::currentTime().addMSecs(nextTryInMs).toString(QStringLiteral("HH:mm:ss"))),
        1);
}

void tcApWidget::slot_connect_accepted()
{
    if (!m_bench) {
        return;
    }
    if (m_loginTimer) {
        m_loginTimer->stop();
    }
    m_noAnswer = false;
    setConnectionState(OnLine);
    setStatusText(QStringLiteral("Online"), 0);
    if (m_pendingLogin.active) {
        m_pendingLogin.active = false;
        storePassword(m_pendingLogin.number, m_pendingLogin.remember,
                      QStringLiteral("Login Password"));
    }
    emit sig_request_meters();
    emit sig_crc_check(); // the preset name at once, not at the next check
}

void tcApWidget::slot_connect_rejected()
{
    // A reconnection while the dialog is open may be rejected again; one dialog answers both.
    if (m_loginTimer) {
        m_loginTimer->stop(); // the processor answered
    }
    m_noAnswer = false;
    if (!m_bench || m_askingPassword) {
        return;
    }
    tcPswdEntryDlg dialog(this, tcPswdEntryDlg::Login, m_mainStore.get());
    const tcDeviceInfo *device = m_devices->selected();
    dialog.setRemember(device && device->remembersPassword());
    m_askingPassword = true;
    const int answer = dialog.exec();
    m_askingPassword = false;
    if (answer == QDialog::Accepted) {
        // Remembered (or forgotten) only once the processor has taken the password.
        m_pendingLogin = {true, dialog.number(), dialog.remember()};
        sendLogin(dialog.number());
        return;
    }
    setOnLineMode(false);
    setStatusText(QStringLiteral("Rejected"), 1);
}

void tcApWidget::slot_disconnect()
{
    if (!m_bench) {
        return;
    }
    if (m_loginTimer) {
        m_loginTimer->stop();
    }
    m_pendingLogin.active = false;
    setConnectionState(OffLine);
    // A processor that stopped answering keeps its alarm until it answers again or the user
    // goes off line.
    if (m_noAnswer && m_onLine) {
        if (!m_statusText.startsWith(QStringLiteral("No answer"))) {
            showNoAnswer(0);
        }
    } else {
        m_noAnswer = false;
        setStatusText(QStringLiteral("Offline"), m_onLine ? 1 : 0);
    }
    m_presetTable->clear_all();
    emit sig_summary_changed();
    // A wait in progress ends as a failure: its answer cannot come any more.
    m_grabber->abort(tcWaitEnd::LinkLost);
    m_pusher->abort(tcWaitEnd::LinkLost);
}

void tcApWidget::slot_request_meters()
{
    if (!m_meterStore) {
        return;
    }
    const int counter = m_meterStore->next_request();
    if (m_meterRequestsEnabled) {
        if (tcApIface *iface = m_iface.load()) {
            iface->send_meter_request(counter & 0xFF);
        }
    }
}

void tcApWidget::slot_recv_macaddr() {}

// ---------------------------------------------------------------------------------------------
// Link reports (worker thread)

void tcApWidget::link_connect_accepted()
{
    emit sig_connect_accepted();
}

void tcApWidget::link_connect_rejected()
{
    emit sig_connect_rejected();
}

void tcApWidget::link_version(const tcVersionRecord &record)
{
    {
        std::lock_guard<std::mutex> hold(m_versionLock);
        m_version = record;
    }
    emit sig_recv_version();
}

void tcApWidget::link_channel_info(uint16_t channel, const PSET_SUMMARY &summary)
{
    updateChannelInfo(channel, summary);
}

void tcApWidget::updateChannelInfo(int channel, const PSET_SUMMARY &summary)
{
    if (m_live && m_live->set_summary(uint16_t(channel), summary) == 0) {
        emit sig_crc_check();
        emit sig_sgmap_version_update(channel, summary.sgmap_version);
    }
}

void tcApWidget::link_install_factory_presets()
{
    emit sig_install_factory_presets();
}

void tcApWidget::link_summary_changed()
{
    emit sig_summary_changed();
}

void tcApWidget::link_mac_address(const uint8_t *mac)
{
    {
        std::lock_guard<std::mutex> hold(m_versionLock);
        std::copy(mac, mac + 6, m_mac);
    }
    tcDebugMessage("RX MACADDR %02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3],
                   mac[4], mac[5]);
    emit sig_recv_macaddr();
}

void tcApWidget::link_sgmap_version(uint16_t) {}

// ---------------------------------------------------------------------------------------------
// Timers

void tcApWidget::slot_meter_timer()
{
    if (m_state != OnLine || !m_meterStore) {
        return;
    }
    uint8_t block[tcMeterSink::BlockSize];
    if (m_meterStore->take_block(block) == 0) {
        m_meterTicksWithoutBlock = 0;
        showMeterBlock(block);
        return;
    }
    // The processor streams about ten blocks a second. A link that stays up while the stream
    // stops (a hung unit, a cable pulled somewhere on the way) is noticed by the keep-alive only
    // after tens of seconds; meters frozen at their last levels would meanwhile show sound that
    // is not there, so they are cleared after a second of silence.
    if (++m_meterTicksWithoutBlock == StaleMeterTicks && m_bench) {
        m_bench->refreshGroups();
    }
}

void tcApWidget::slot_animate_timer()
{
    if (m_bench) {
        m_bench->tick();
    }
    if (m_animateTimer && (!m_bench || !m_bench->animating())) {
        m_animateTimer->stop();
    }
}

void tcApWidget::slot_ping_timer()
{
    tcApIface *iface = m_iface.load();
    if (!iface) {
        return;
    }
    if (m_state == OnLine && steadyMs() - m_lastReceiveMs.load() > 2 * int64_t(m_pingMs)) {
        dropSilentConnection();
        return;
    }
    iface->ping();
}

void tcApWidget::slot_crc_check()
{
    if (m_state != OnLine || !m_live) {
        return;
    }
    const uint16_t channel = m_live->viewed_channel();
    PSET_SUMMARY summary;
    m_live->copy_summary(channel, summary);
    const SETTINGS *settings = m_live->settings(channel);
    if (!m_bench || !settings) {
        return;
    }
    const tcSettingsChecksums live = settings->checksums();
    // A preset taken with a follow switch off leaves that gain the channel's own: only what the
    // switches take from the preset is compared.
    const bool match =
        summary.crc_plain == live.crc_plain &&
        settings->follow_matches(
            summary.crc_follow,
            m_globals->bool_value(uint16_t(tcParamId::InpGainFollowA + channel)) != 0,
            m_globals->bool_value(uint16_t(tcParamId::OutGainFollowA + channel)) != 0);
    setPresetText(QString::fromLatin1(summary.name_text().text()), match ? 0 : 1);
}

// ---------------------------------------------------------------------------------------------
// Change routing

void tcApWidget::onSettingsChanged(void *user, uint16_t id, uint16_t channel, uint8_t origin)
{
    static_cast<tcApWidget *>(user)->settingsChanged(id, channel, origin);
}

void tcApWidget::onGlobalsChanged(void *user, uint16_t id, uint8_t origin)
{
    static_cast<tcApWidget *>(user)->globalsChanged(id, origin);
}

void tcApWidget::settingsChanged(uint16_t id, uint16_t channel, uint8_t origin)
{
    if (origin == 2 || origin == 4) {
        m_mapDirty->mark(channel, id);
        m_guiDirty->mark(channel, id);
        emit sig_map_settings_dirty(channel);
        emit sig_gui_settings_dirty(channel);
    } else if (origin == 3) {
        m_guiDirty->mark(channel, id);
        emit sig_gui_settings_dirty(channel);
    }
}

void tcApWidget::globalsChanged(uint16_t id, uint8_t origin)
{
    if (origin == 2) {
        m_mapGlobalsDirty->mark(id);
        emit sig_map_globals_dirty();
        m_guiGlobalsDirty->mark(id);
        emit sig_gui_globals_dirty();
    } else if (origin == 3) {
        m_guiGlobalsDirty->mark(id);
        emit sig_gui_globals_dirty();
    }
}

void tcApWidget::slot_map_settings_dirty(int channel)
{
    if (tcApIface *iface = m_iface.load()) {
        iface->send_channel_values(channel);
    }
}

void tcApWidget::slot_map_globals_dirty()
{
    if (tcApIface *iface = m_iface.load()) {
        iface->send_global_values(*m_mapGlobalsDirty);
    }
}

void tcApWidget::slot_sgmap_version_update(int, int) {}
void tcApWidget::slot_ptree_change() {}
void tcApWidget::slot_set_analysis(int, int) {}
void tcApWidget::slot_set_analysis_chain(int, int) {}
void tcApWidget::slot_show_analysis() {}
void tcApWidget::slot_fppasswd_dlg() {}

// ---------------------------------------------------------------------------------------------
// Menu actions

QList<QPair<QString, QString>> tcApWidget::folderList() const
{
    return {{QStringLiteral("Application Folder"), m_folders.application},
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
    if (m_onLine && m_state == OnLine) {
        return true;
    }
    QMessageBox::information(this, title, QStringLiteral("You must be online to perform this action."));
    return false;
}

void tcApWidget::slot_menu_on_line()
{
    setOnLineMode(!m_onLine);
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
    m_about = new tcSplash(QPixmap(QStringLiteral(":/Resources/splash.bmp")));
    m_about->setAttribute(Qt::WA_DeleteOnClose);
    m_about->show();
    m_about->repaint();
    // The keyboard closes it too: it takes the focus while it shows.
    m_about->activateWindow();
    m_about->setFocus(Qt::OtherFocusReason);
}

void tcApWidget::slot_device_dlg()
{
    tcDevicesDlg dialog(*m_devices, this);
    if (dialog.exec() == QDialog::Accepted) {
        const int index = dialog.chosenIndex();
        if (m_onLine) {
            setOnLineMode(false);
            m_devices->selectIndex(index);
            setOnLineMode(true);
        } else {
            m_devices->selectIndex(index);
        }
        followQuickSaveSlot();
        if (const tcDeviceInfo *device = m_devices->selected()) {
            m_mainStore->setText("DEVICE", "name", local(device->name()).constData());
            m_mainStore->flush();
            setDeviceText(device->name(), 0);
        }
    }
    showChannelLabels();
}

void tcApWidget::slot_tabs_options()
{
    tcTabsDlg dialog(m_state == OnLine, m_devices->selected(), this);
    if (dialog.exec() == QDialog::Accepted) {
        showChannelLabels();
    }
}

void tcApWidget::slot_version_dlg()
{
    if (!checkOnLine(QStringLiteral("Q9 Version"))) {
        return;
    }
    tcDeviceVersionDlg dialog([this] { return versionRecord(); }, this);
    connect(this, &tcApWidget::sig_recv_version, &dialog, &tcDeviceVersionDlg::slot_recv_version,
            Qt::QueuedConnection);
    if (tcApIface *iface = m_iface.load()) {
        iface->send_version_request();
    }
    dialog.exec();
}

void tcApWidget::slot_password_dlg()
{
    if (!checkOnLine(QStringLiteral("Password Update"))) {
        return;
    }
    const QString title = QStringLiteral("Password Update");
    tcPswdEntryDlg dialog(this, tcPswdEntryDlg::Change, m_mainStore.get());
    dialog.setNumber(m_globals->int_value(tcParamId::RemotePw));
    const tcDeviceInfo *device = m_devices->selected();
    dialog.setRemember(device && device->remembersPassword());
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // The link may have gone while the dialog was open: the change is sent now or never.
    tcApIface *iface = m_iface.load();
    if (!m_onLine || m_state != OnLine || !iface) {
        QMessageBox::warning(this, title,
                             QStringLiteral("The processor is not on line.\nThe password was "
                                            "not changed."));
        return;
    }
    const uint32_t previous = m_globals->int_value(tcParamId::RemotePw);
    m_globals->set_int(tcParamId::RemotePw, dialog.number(), 1);
    tcGlobalsDirty change;
    change.mark(tcParamId::RemotePw);
    if (iface->send_global_values(change) != 0) {
        m_globals->set_int(tcParamId::RemotePw, previous, 1);
        QMessageBox::warning(this, title,
                             QStringLiteral("The new password could not be sent to the "
                                            "processor.\nThe password was not changed."));
        return;
    }
    if (storePassword(dialog.number(), dialog.remember(), title) == 0) {
        QMessageBox::information(this, title,
                                 QStringLiteral("The processor's password was changed."));
    }
}

int tcApWidget::storePassword(uint32_t number, bool remember, const QString &title)
{
    tcDeviceInfo *device = m_devices ? m_devices->selected() : nullptr;
    if (!device) {
        return 0;
    }
    int result = 0;
    if (remember) {
        result = device->setLoginPasswordNumber(number);
    } else if (device->remembersPassword()) {
        result = device->setLoginPasswordNumber(0); // the user chose to forget it
    }
    if (result != 0) {
        QMessageBox::warning(this, title,
                             QStringLiteral("Unable to remember the password for \"%1\".\n%2")
                                 .arg(device->name(), device->errorText()));
    }
    return result;
}

void tcApWidget::slot_choose_skin()
{
    // Packing and unpacking are offered only when the packer program is beside the program and
    // the skins folder can take what they write (an installed program's cannot).
    const bool packing = tcSkinPacker::packerExists(m_folders.application) &&
                         QFileInfo(m_folders.skins).isWritable();
    const int flags = packing ? tcSkinDlg::FileView | tcSkinDlg::FolderView | tcSkinDlg::Packing |
                                    tcSkinDlg::Unpacking
                              : int(tcSkinDlg::FileView);
    tcSkinDlg dialog(this, flags, m_folders.skins, m_folders.application,
                     QIcon(QStringLiteral(":/Resources/folder.png")),
                     QIcon(QStringLiteral(":/Resources/doc.png")));
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const QString name = dialog.chosenName().left(MaxSkinNameLength + 1);
    const bool isPack = dialog.chosenIsPack();
    if (loadSkin(name, isPack, false) != 0) {
        // Said plainly: without it the chooser seems to have done nothing.
        const QString reason = m_skinLoadError;
        if (loadSkin(m_skinName, m_skinIsPack, false) != 0 &&
            loadSkin(QStringLiteral("default"), true, false) != 0) {
            loadSkin(QString(), false, true);
        }
        tellSkinNotLoaded(QStringLiteral("Choose Skin"), name, isPack, reason);
        return;
    }
    m_skinName = name;
    m_skinIsPack = isPack;
    m_mainStore->setInt("SKIN", "file", isPack ? 1 : 0);
    m_mainStore->setText("SKIN", "name", local(name).constData());
    if (m_mainStore->flush() != 0) {
        QMessageBox::warning(this, QStringLiteral("Choose Skin"),
                             QStringLiteral("The choice of skin could not be saved in \"%1\".")
                                 .arg(QDir::toNativeSeparators(m_folders.mainSettingsFile())));
    }
}

void tcApWidget::slot_preset_dlg()
{
    tcLibraryContext context;
    context.transfer = m_presetTransfer.get();
    context.store = m_mainStore.get();
    context.data = m_folders.data;
    context.presets = m_folders.presets;
    context.favorites = m_folders.favorites;
    CPresetsDlg dialog(m_state == OnLine, this, context);
    connect(this, &tcApWidget::sig_summary_changed, &dialog, &CPresetsDlg::slot_populate_arc_list);
    connect(&dialog, &CPresetsDlg::sig_ptree_change, this, &tcApWidget::slot_ptree_change);
    connect(this, &tcApWidget::sig_online_changed, &dialog, &CPresetsDlg::slot_set_on_line);
    dialog.exec();
    disconnect(&dialog, &CPresetsDlg::sig_ptree_change, this, &tcApWidget::slot_ptree_change);
}

void tcApWidget::createPresetTransfer()
{
    tcPresetContext context;
    context.table = m_presetTable.get();
    context.grabber = m_grabber.get();
    context.pusher = m_pusher.get();
    context.live = m_live.get();
    context.globals = m_globals.get();
    context.store = m_mainStore.get();
    context.window = this;
    context.iface = [this] { return m_iface.load(); };
    context.connected = [this] { return m_state == OnLine; };
    context.summaryChanged = [this] { emit sig_summary_changed(); };
    context.channelPreset = [this](int channel, const PSET_SUMMARY &summary) {
        updateChannelInfo(channel, summary);
    };
    m_presetTransfer = std::make_unique<tcPresetTransfer>(std::move(context));
}

tcPresetTakeDlg *tcApWidget::presetTakeDialog() const
{
    return m_takeDlg.data();
}

void tcApWidget::slot_pset_take()
{
    delete m_takeDlg;
    const tcDeviceInfo *device = m_devices ? m_devices->selected() : nullptr;
    m_takeDlg = new tcPresetTakeDlg(m_state == OnLine, device ? device->name() : QString(), this,
                                    m_presetTransfer.get(), m_folders.favorites,
                                    m_mainStore.get());
    m_takeDlg->show();
    m_takeDlg->raise();
    m_takeDlg->activateWindow();
}

void tcApWidget::slot_pset_save()
{
    if (!checkOnLine(QStringLiteral("Preset Save"))) {
        return;
    }
    const int slot = m_presetTransfer->pset_default_save_slot(this);
    if (slot < 0) {
        return;
    }
    tcPresetSaveDlg dialog(tcPresetSaveDlg::Processor, slot + 1, this, m_presetTable.get());
    if (dialog.exec() == QDialog::Accepted) {
        m_presetTransfer->pset_save_live(dialog.slotNumber() - 1, dialog.name());
    }
}

void tcApWidget::slot_install_factory_presets()
{
    tcDebugMessage("The processor holds no presets.");
    QMessageBox question(QMessageBox::Question, QStringLiteral("Install Factory Presets"),
                         QStringLiteral("There are no presets installed. Press Yes if you would "
                                        "like to install presets now."),
                         QMessageBox::Yes | QMessageBox::No, this);
    question.setDefaultButton(QMessageBox::Yes);
    if (question.exec() != QMessageBox::Yes || !m_presetTransfer) {
        return;
    }
    fpp_install_flow(this, *m_presetTransfer);
}

// ---------------------------------------------------------------------------------------------
// Teardown

void tcApWidget::closeEvent(QCloseEvent *event)
{
    // A wait for the processor is running below us: its caller uses the shared objects when it
    // returns. End the wait now and close once it has unwound.
    if (tcLinkWait::active() > 0 && m_grabber && m_pusher) {
        m_grabber->abort(tcWaitEnd::Cancelled);
        m_pusher->abort(tcWaitEnd::Cancelled);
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
    for (QTimer **timer :
         {&m_meterTimer, &m_animateTimer, &m_pingTimer, &m_crcTimer, &m_loginTimer}) {
        if (*timer) {
            (*timer)->stop();
            (*timer)->disconnect();
            delete *timer;
            *timer = nullptr;
        }
    }
    delete m_about;
    if (m_menu) {
        // A close can still arrive while the menu is running (the window manager's close
        // button with the menu open): it goes once its handlers have returned.
        m_menu->hide();
        m_menu->deleteLater();
        m_menu = nullptr;
    }
    m_onLineAction = nullptr;
    m_sizeMenu = nullptr;
    delete m_takeDlg;
    m_presetTransfer.reset();
    dropProcessorInterface();
    m_meterStore.reset();
    m_live.reset();
    m_mapDirty.reset();
    m_guiDirty.reset();
    m_globals.reset();
    m_mapGlobalsDirty.reset();
    m_guiGlobalsDirty.reset();
    m_grabber.reset();
    m_pusher.reset();
    m_presetTable.reset();
    if (m_devices) {
        m_devices->releaseAll();
        m_devices.reset();
    }
    m_bench = nullptr;
    setBench(nullptr);
    m_quickSave.reset();
    if (m_mainStore) {
        m_mainStore->flush();
        m_mainStore.reset();
    }
}

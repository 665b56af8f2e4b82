#pragma once

#include "tcApIfaceTarget.h"
#include "tcCommandLine.h"
#include "tcFolders.h"
#include "tcKWGuiWidget.h"
#include "tcVersionRecord.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class GLOBALS;
class QAction;
class QMenu;
class QTimer;
class tcApIface;
class tcControlGroupMain;
class tcHelpDlg;
class tcDeviceList;
class tcGlobalsDirty;
class tcIniStore;
class tcLiveSettings;
class tcLiveSettingsDirty;
class tcMeterStore;
class tcPresetGrabber;
class tcPresetPusher;
class tcPresetTable;
class tcPresetTakeDlg;
class tcPresetTransfer;
class tcQuickSaveStore;
class tcSplash;
class tcZR5Bench;

// How the program was started: what start-up reads from its surroundings.
struct tcStartOptions
{
    QStringList arguments;    // the argument vector, program path first
    QString workingDirectory; // the application folder (tcFolders::applicationFolder())
    QString documentsFolder;  // the user's documents folder; empty: the working directory

    static tcStartOptions fromEnvironment();
};

// The program's controller. It owns the application-wide objects, the folders and the main
// store; it goes on line and off line, logs in, keeps the status texts, routes every parameter
// change between the processor, the model and the screen, checks once a second whether the live
// settings still match their preset, loads the skin and carries the menu's actions.
//
// The processor interface's worker thread reports through the connection callbacks and the
// tcApIfaceTarget calls; they only store under locks and emit signals that are connected to
// this window's own slots with queued connections, so the real work runs on the user-interface
// thread in the order the reports were made.
class tcApWidget : public tcKWGuiWidget, public tcApIfaceTarget
{
    Q_OBJECT

public:
    enum ConnectionState : int { Idle = 0, Connecting = 1, Pending = 2, OnLine = 3, OffLine = 4 };

    explicit tcApWidget(QWidget *parent = nullptr);
    ~tcApWidget() override;

    // Start-up: folders, main store, command line, shared objects, processor choice, timers,
    // and the three queued start requests.
    virtual void initialise(const tcStartOptions &options);

    const tcFolders &folders() const { return m_folders; }
    const tcCommandLine &commandLine() const { return m_commandLine; }
    tcIniStore *mainStore() const { return m_mainStore.get(); }
    tcDeviceList *deviceList() const { return m_devices.get(); }
    tcLiveSettings *liveSettings() const { return m_live.get(); }
    GLOBALS *globals() const { return m_globals.get(); }
    tcPresetTable *presetTable() const { return m_presetTable.get(); }
    // Work on the processor's preset slots; exists from start-up to teardown.
    tcPresetTransfer *presetTransfer() const { return m_presetTransfer.get(); }
    tcPresetTakeDlg *presetTakeDialog() const;
    tcMeterStore *meterStore() const { return m_meterStore.get(); }
    tcQuickSaveStore *quickSaveStore() const { return m_quickSave.get(); }
    // The loaded skin's front panel; none without a skin or with the built-in one.
    tcControlGroupMain *mainGroup() const;
    tcLiveSettingsDirty *settingsDirtyToProcessor() const { return m_mapDirty.get(); }
    tcLiveSettingsDirty *settingsDirtyToScreen() const { return m_guiDirty.get(); }
    tcGlobalsDirty *globalsDirtyToProcessor() const { return m_mapGlobalsDirty.get(); }
    tcGlobalsDirty *globalsDirtyToScreen() const { return m_guiGlobalsDirty.get(); }
    tcApIface *processorInterface() const { return m_iface.load(); }
    // The loaded skin; the host widget owns it.
    tcZR5Bench *skinBench() const { return m_bench; }
    QMenu *popupMenu() const { return m_menu; }
    QAction *onLineAction() const { return m_onLineAction; }
    bool skinTextDebug() const { return m_skinTextDebug; }

    int connectionState() const { return m_state; }
    bool onLineFlag() const { return m_onLine; }
    bool meterRequestsEnabled() const { return m_meterRequestsEnabled; }
    QString statusText() const { return m_statusText; }
    int statusAttribute() const { return m_statusAttribute; }
    QString deviceText() const { return m_deviceText; }
    QString presetText() const { return m_presetText; }
    int presetAttribute() const { return m_presetAttribute; }
    QString skinName() const { return m_skinName; }
    bool skinIsPack() const { return m_skinIsPack; }
    // True while the skin compiled into the program is shown (no skin folder or pack loaded).
    bool skinIsBuiltIn() const { return m_skinBuiltIn; }

    tcVersionRecord versionRecord() const;
    QByteArray macAddress() const;

    virtual void setStatusText(const QString &text, int attribute);
    virtual void setDeviceText(const QString &text, int attribute);
    virtual void setPresetText(const QString &text, int attribute);

    // The keep-alive period and the time a login may wait for its answer. A connection that
    // receives nothing for two keep-alive periods, or a login left unanswered, counts as a hung
    // processor: "No answer" is shown as an alarm and the link reconnects. Set before
    // initialise(); the defaults are 15 s and 10 s.
    void setLinkTimings(int pingMs, int loginWaitMs);

    // Stores the user's choice to be on line, drops the current processor interface and, when
    // on with a processor selected and a skin loaded, starts connecting to that processor.
    virtual void setOnLineMode(bool on);
    // True when on line; otherwise tells the user so in a box with the given title.
    bool checkOnLine(const QString &title);

    // Stores the summary of the preset a channel now holds; a real change asks for a checksum
    // comparison and reports the summary's map version.
    void updateChannelInfo(int channel, const PSET_SUMMARY &summary);

    // Loads a skin folder, a skin pack or (builtIn) the skin compiled into the program. On
    // failure the reason is kept for the user (skinLoadError()).
    int loadSkin(const QString &name, bool isPack, bool builtIn);
    QString skinLoadError() const { return m_skinLoadError; }
    // View > Size: shows the skin at the factor at once and remembers it in "ap_scale.ini".
    void setSkinSize(double factor);
    // Checks the current size and offers only the sizes that fit the screen.
    void updateSizeMenu();
    QMenu *sizeMenu() const { return m_sizeMenu; }

    // Pairs of label and path for the folder overview.
    virtual QList<QPair<QString, QString>> folderList() const;
    void contextMenu(int x, int y) override;

    // Change callbacks of the live settings and the globals (any thread).
    virtual void settingsChanged(uint16_t id, uint16_t channel, uint8_t origin);
    virtual void globalsChanged(uint16_t id, uint8_t origin);

    // tcApIfaceTarget, called on the link's worker thread.
    void link_connect_accepted() override;
    void link_connect_rejected() override;
    void link_version(const tcVersionRecord &record) override;
    void link_channel_info(uint16_t channel, const PSET_SUMMARY &summary) override;
    void link_install_factory_presets() override;
    void link_summary_changed() override;
    void link_mac_address(const uint8_t *mac) override;
    void link_sgmap_version(uint16_t version) override;

signals:
    void sig_map_settings_dirty(int channel);
    void sig_gui_settings_dirty(int channel);
    void sig_map_globals_dirty();
    void sig_gui_globals_dirty();
    void sig_crc_check();
    void sig_connecting();
    void sig_connect();
    void sig_connect_accepted();
    void sig_connect_rejected();
    void sig_disconnect();
    void sig_summary_changed();
    void sig_recv_version();
    void sig_recv_macaddr();
    void sig_preset_pkg_install();
    void sig_startup_connect();
    void sig_request_meters();
    void sig_sgmap_version_update(int channel, int version);
    void sig_set_analysis(int a, int b);
    void sig_set_analysis_chain(int a, int b);
    void sig_install_factory_presets();
    // The connection state became "connected" (true) or left it (false).
    void sig_online_changed(bool onLine);

public slots:
    virtual void slot_exitMenu();
    virtual void slot_minimize();
    virtual void slot_about();
    // F1: the keys and how the panel works with a screen reader.
    void slot_help();
    // Alt+1 to Alt+4: views a channel as its channel button does.
    void slot_view_channel(int channel);
    virtual void slot_gui_settings_dirty(int channel) = 0;
    virtual void slot_map_settings_dirty(int channel);
    virtual void slot_gui_globals_dirty() = 0;
    virtual void slot_map_globals_dirty();
    virtual void slot_fppasswd_dlg();
    virtual void slot_device_dlg();
    virtual void slot_choose_skin();
    virtual void slot_sgmap_version_update(int channel, int version);
    virtual void slot_ptree_change();
    virtual void slot_set_analysis(int a, int b);
    virtual void slot_set_analysis_chain(int a, int b);
    virtual void slot_show_analysis();

    void slot_preset_pkg_install();
    void slot_startup_connect();
    void slot_crc_check();
    void slot_meter_timer();
    void slot_animate_timer();
    void slot_ping_timer();
    void slot_login_timeout();
    void slot_connecting();
    void slot_connect();
    void slot_connect_accepted();
    void slot_connect_rejected();
    void slot_disconnect();
    void slot_request_meters();
    void slot_recv_macaddr();
    void slot_install_factory_presets();
    void slot_menu_on_line();
    void slot_tabs_options();
    void slot_version_dlg();
    void slot_password_dlg();
    void slot_pset_take();
    void slot_pset_save();
    void slot_preset_dlg();

protected:
    void closeEvent(QCloseEvent *event) override;

    // Hooks of the window family.
    virtual void afterSkinLoad();
    virtual bool offersSkinChoice() const { return true; }
    virtual bool firstMenuIsView() const { return false; }
    virtual void addViewMenuEntries(QMenu *menu);
    virtual void showMeterBlock(const uint8_t *block);

    // Skin choice at start-up: the stored skin, then the pack "default", then the built-in one.
    void loadStartupSkin();
    // Shows the selected device's channel labels on the skin.
    void showChannelLabels();
    // Connects the new skin's front panel to this window and shows the current texts on it.
    void connectMainGroup();
    // The failure box of a skin that could not be loaded: its name, file and the reason.
    void tellSkinNotLoaded(const QString &title, const QString &name, bool isPack,
                           const QString &reason);
    void setConnectionState(int state);

    // Teardown of everything start-up created, in the order the objects depend on each other.
    virtual void teardown();

private:
    void readCommandLine(const QStringList &arguments);
    void makeFolders(const tcStartOptions &options);
    void renameLegacySettings(const QString &workingDirectory);
    // Warns once, at start-up, when the data folder or its sub-folders cannot be written.
    void warnWhenDataFolderIsReadOnly();
    void buildMenu();
    void connectOwnSignals();
    void createSharedObjects();
    void createPresetTransfer();
    void chooseProcessor();
    // Makes the selected processor's remembered quick-save slot the current one.
    void followQuickSaveSlot();
    void startTimers();
    // Runs the meter, checksum and keep-alive timers exactly while they have work.
    void updateTimers();
    // Starts the animation tick; it stops by itself once no skin object animates.
    void startAnimation();
    void dropProcessorInterface();
    void createProcessorInterface();
    void clearVersionAndMac();
    // Closes a connection whose processor stopped answering; the worker then reconnects.
    void dropSilentConnection();
    // The steady alarm of a processor that stopped answering, with the time of the next try.
    void showNoAnswer(int nextTryInMs);
    // Remembers the number for the selected device, or forgets a remembered one; a failure to
    // write is told in a box with the title. 0, or -1 on failure.
    int storePassword(uint32_t number, bool remember, const QString &title);
    static int64_t steadyMs();
    void sendLogin(uint32_t passwordNumber);
    QString packFile(const QString &name) const;

    static void onLinkData(void *context, const uint8_t *bytes, int count);
    static void onLinkState(void *context, int code);
    static void onSettingsChanged(void *user, uint16_t id, uint16_t channel, uint8_t origin);
    static void onGlobalsChanged(void *user, uint16_t id, uint8_t origin);

    tcCommandLine m_commandLine;
    tcFolders m_folders;
    std::unique_ptr<tcIniStore> m_mainStore;
    bool m_skinTextDebug = false;
    bool m_tornDown = false;

    // Application-wide objects, in creation order.
    std::unique_ptr<tcPresetGrabber> m_grabber;
    std::unique_ptr<tcPresetPusher> m_pusher;
    std::unique_ptr<tcLiveSettingsDirty> m_mapDirty;
    std::unique_ptr<tcLiveSettingsDirty> m_guiDirty;
    std::unique_ptr<tcGlobalsDirty> m_mapGlobalsDirty;
    std::unique_ptr<tcGlobalsDirty> m_guiGlobalsDirty;
    std::unique_ptr<GLOBALS> m_globals;
    std::unique_ptr<tcLiveSettings> m_live;
    std::unique_ptr<tcQuickSaveStore> m_quickSave;
    std::unique_ptr<tcMeterStore> m_meterStore;
    std::unique_ptr<tcDeviceList> m_devices;
    std::unique_ptr<tcPresetTable> m_presetTable;
    std::unique_ptr<tcPresetTransfer> m_presetTransfer;
    QPointer<tcPresetTakeDlg> m_takeDlg;

    // The processor interface: owned here; the atomic pointer is what the worker's callbacks
    // see, and it is cleared before the interface is deleted.
    std::unique_ptr<tcApIface> m_ifaceOwner;
    std::atomic<tcApIface *> m_iface{nullptr};

    tcZR5Bench *m_bench = nullptr;
    QString m_skinName;
    bool m_skinIsPack = false;
    bool m_skinBuiltIn = false;
    QString m_skinLoadError;
    // Meter timer ticks since the last meter block; the meters are cleared when it reaches
    // StaleMeterTicks (about a second).
    static constexpr int StaleMeterTicks = 10;
    int m_meterTicksWithoutBlock = 0;

    int m_state = Idle;
    bool m_onLine = false;
    bool m_meterRequestsEnabled = true;
    QString m_statusText = QStringLiteral("OffLine ");
    int m_statusAttribute = 0;
    QString m_deviceText = QStringLiteral("--------");
    int m_deviceAttribute = 0;
    QString m_presetText = QStringLiteral("--------");
    int m_presetAttribute = 0;

    mutable std::mutex m_versionLock;
    tcVersionRecord m_version;
    uint8_t m_mac[6] = {};

    bool m_askingPassword = false;
    QMenu *m_menu = nullptr;
    QAction *m_onLineAction = nullptr;
    QMenu *m_sizeMenu = nullptr;
    double m_chosenScale = 0.0; // a size chosen in this run; 0: as "ap_scale.ini" says
    QPointer<tcSplash> m_about;
    QPointer<tcHelpDlg> m_help;

    QTimer *m_meterTimer = nullptr;
    QTimer *m_animateTimer = nullptr;
    QTimer *m_pingTimer = nullptr;
    QTimer *m_crcTimer = nullptr;
    QTimer *m_loginTimer = nullptr;
    int m_pingMs = 15000;
    int m_loginWaitMs = 10000;
    // Milliseconds of a steady clock at the last byte received (or the connect), any thread.
    std::atomic<int64_t> m_lastReceiveMs{0};
    // A password typed after a rejected login, remembered or forgotten once it is accepted.
    struct PendingLogin
    {
        bool active = false;
        uint32_t number = 0;
        bool remember = false;
    } m_pendingLogin;
    // Set when the link was closed because the processor stopped answering; kept until it
    // answers again or on-line mode changes.
    bool m_noAnswer = false;
};

#pragma once

#include "tcApIfaceTarget.h"
#include "tcAppObjects.h"
#include "tcChangeRouter.h"
#include "tcCommandLine.h"
#include "tcConnectionLifecycle.h"
#include "tcDeviceFlows.h"
#include "tcFolders.h"
#include "tcKWGuiWidget.h"
#include "tcMainMenu.h"
#include "tcOfflineFlows.h"
#include "tcPresetFlows.h"
#include "tcSkinHost.h"
#include "tcStatusTexts.h"
#include "tcVersionRecord.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class GLOBALS;
class QAction;
class QMenu;
class tcControlGroupMain;
class tcDeviceList;
class tcGlobalsDirty;
class tcHelpDlg;
class tcIniStore;
class tcLiveSettings;
class tcLiveSettingsDirty;
class tcMeterStore;
class tcPanelHistory;
class tcPresetGrabber;
class tcPresetPusher;
class tcPresetTable;
class tcPresetTakeDlg;
class tcPresetTransfer;
class tcQuickSaveStore;
class tcSplash;
class tcZR5Bench;

// The program's main window. It owns the application-wide objects, the folders and the main
// store, carries the menus and the dialogs, and wires its collaborators together:
//   tcConnectionLifecycle  on line and off line, login, keep-alive, the processor interface;
//   tcChangeRouter         every parameter change to the processor and to the screen;
//   tcSkinHost             the skin: loading, chooser, size, meters, animation;
//   tcStatusTexts          the status, processor and preset texts;
//   tcPresetFlows          Take, Save, the Library, factory presets, the preset name check;
//   tcOfflineFlows         edits held while the processor cannot take them, unit snapshots;
//   tcDeviceFlows          the processor list, its labels, version and login password.
// The processor interface reports to it (tcApIfaceTarget, on the link's worker thread) and the
// skin's front panel signals it; it hands both on to the collaborator concerned.
class tcApWidget : public tcKWGuiWidget, public tcApIfaceTarget
{
    Q_OBJECT

public:
    using enum tcConnectionState;

    explicit tcApWidget(QWidget *parent = nullptr);
    ~tcApWidget() override;

    // Start-up: folders, main store, command line, shared objects, processor choice, and the
    // three queued start requests (packages to install, the first connect, the preset check).
    virtual void initialise(const tcStartOptions &options);

    const tcFolders &folders() const { return m_folders; }
    const tcCommandLine &commandLine() const { return m_commandLine; }
    tcIniStore *mainStore() const { return m_mainStore.get(); }
    // The application-wide objects; none before initialise() and after teardown.
    tcDeviceList *deviceList() const { return m_objects ? m_objects->devices.get() : nullptr; }
    tcLiveSettings *liveSettings() const { return m_objects ? m_objects->live.get() : nullptr; }
    GLOBALS *globals() const { return m_objects ? m_objects->globals.get() : nullptr; }
    tcPresetTable *presetTable() const
    {
        return m_objects ? m_objects->presetTable.get() : nullptr;
    }
    tcMeterStore *meterStore() const { return m_objects ? m_objects->meterStore.get() : nullptr; }
    tcQuickSaveStore *quickSaveStore() const
    {
        return m_objects ? m_objects->quickSave.get() : nullptr;
    }
    // Undo, the change log and the History window; they follow the change router.
    tcPanelHistory *panelHistory() const { return m_objects ? m_objects->history.get() : nullptr; }
    // Work on the processor's preset slots; exists from start-up to teardown.
    tcPresetTransfer *presetTransfer() const { return m_presets ? m_presets->transfer() : nullptr; }
    tcPresetTakeDlg *presetTakeDialog() const
    {
        return m_presets ? m_presets->takeDialog() : nullptr;
    }
    tcLiveSettingsDirty *settingsDirtyToProcessor() const
    {
        return m_router->settingsToProcessor();
    }
    tcLiveSettingsDirty *settingsDirtyToScreen() const { return m_router->settingsToScreen(); }
    tcGlobalsDirty *globalsDirtyToProcessor() const { return m_router->globalsToProcessor(); }
    tcGlobalsDirty *globalsDirtyToScreen() const { return m_router->globalsToScreen(); }

    // The collaborators; they exist from start-up to teardown.
    tcConnectionLifecycle *connection() const { return m_connection; }
    tcChangeRouter *changeRouter() const { return m_router; }
    tcSkinHost *skinHost() const { return m_skin; }
    tcStatusTexts *statusTexts() const { return m_texts; }
    tcPresetFlows *presetFlows() const { return m_presets; }
    tcOfflineFlows *offlineFlows() const { return m_offline; }
    tcDeviceFlows *deviceFlows() const { return m_deviceFlows; }
    // Edits held while the processor cannot take them, with the question after a reconnection.
    tcOfflineEdits *offlineEdits() const { return m_offline ? m_offline->edits() : nullptr; }
    // Unit snapshots: saved, opened and shown off line, compared with the unit, restored to it.
    tcSnapshotWork *snapshots() const { return m_offline ? m_offline->snapshots() : nullptr; }

    tcApIface *processorInterface() const
    {
        return m_connection ? m_connection->processorInterface() : nullptr;
    }
    // The loaded skin and its front panel (none without a skin or with the built-in one).
    tcZR5Bench *skinBench() const { return m_skin ? m_skin->bench() : nullptr; }
    tcControlGroupMain *mainGroup() const { return m_skin ? m_skin->mainGroup() : nullptr; }
    QString skinName() const { return m_skin ? m_skin->name() : QString(); }
    bool skinIsPack() const { return m_skin && m_skin->isPack(); }
    // True while the skin compiled into the program is shown (no skin folder or pack loaded).
    bool skinIsBuiltIn() const { return m_skin && m_skin->isBuiltIn(); }
    QString skinLoadError() const { return m_skin ? m_skin->loadError() : QString(); }
    QMenu *popupMenu() const { return m_menu ? m_menu->menu() : nullptr; }
    QAction *onLineAction() const { return m_menu ? m_menu->onLineAction() : nullptr; }
    QMenu *sizeMenu() const { return m_menu ? m_menu->sizeMenu() : nullptr; }
    bool skinTextDebug() const { return m_skinTextDebug; }

    int connectionState() const { return int(m_connection ? m_connection->state() : Idle); }
    // The user's choice to be on line.
    bool onLineFlag() const { return m_connection && m_connection->wanted(); }
    QString statusText() const { return m_texts->status(); }
    int statusAttribute() const { return m_texts->statusAttribute(); }
    QString deviceText() const { return m_texts->device(); }
    QString presetText() const { return m_texts->preset(); }
    int presetAttribute() const { return m_texts->presetAttribute(); }
    tcVersionRecord versionRecord() const
    {
        return m_connection ? m_connection->versionRecord() : tcVersionRecord();
    }
    QByteArray macAddress() const
    {
        return m_connection ? m_connection->macAddress() : QByteArray(6, '\0');
    }

    // The keep-alive period and the time a login may wait for its answer (see
    // tcConnectionLifecycle). Set before initialise(); the defaults are 15 s and 10 s.
    void setLinkTimings(int pingMs, int loginWaitMs);

    // Stores the user's choice to be on line, drops the current processor interface and, when
    // on with a processor selected and a skin loaded, starts connecting to that processor.
    void setOnLineMode(bool on);
    // True when on line; otherwise tells the user so in a box with the given title.
    bool checkOnLine(const QString &title);

    // Loads a skin folder, a skin pack or (builtIn) the skin compiled into the program. On
    // failure the reason is kept for the user (skinLoadError()).
    int loadSkin(const QString &name, bool isPack, bool builtIn)
    {
        return m_skin->load(name, isPack, builtIn);
    }
    // View > Size: the skin at the factor, remembered in "ap_scale.ini".
    void setSkinSize(double factor) { m_skin->setSize(factor); }

    // Pairs of label and path for the folder overview.
    virtual QList<QPair<QString, QString>> folderList() const;
    void contextMenu(int x, int y) override;

    // tcApIfaceTarget, called on the link's worker thread.
    void link_connect_accepted() override
    {
        m_router->loginAccepted();
        m_connection->reportAccepted();
    }
    void link_connect_rejected() override { m_connection->reportRejected(); }
    void link_version(const tcVersionRecord &record) override
    {
        m_connection->reportVersion(record);
    }
    void link_channel_info(uint16_t channel, const PSET_SUMMARY &summary) override
    {
        m_presets->channelPreset(channel, summary);
    }
    void link_install_factory_presets() override { m_presets->offerFactoryPresets(); }
    void link_summary_changed() override { m_presets->summaryChanged(); }
    void link_mac_address(const uint8_t *mac) override { m_connection->reportMacAddress(mac); }
    // The map version is kept in live settings set 0's summary by the interface itself.
    void link_sgmap_version(uint16_t) override {}
    void link_values_begin(int channel, int items) override
    {
        m_router->valuesBegin(channel, items);
    }
    void link_values_end() override { m_router->valuesEnd(); }

public slots:
    void slot_exitMenu();
    void slot_minimize();
    void slot_about();
    // F1: the keys and how the panel works with a screen reader.
    void slot_help();
    // Alt+1 to Alt+4: views a channel as its channel button does.
    void slot_view_channel(int channel);
    void slot_device_dlg() { m_deviceFlows->chooseDevice(); }
    void slot_choose_skin() { m_skin->choose(); }
    void slot_menu_on_line();
    void slot_tabs_options() { m_deviceFlows->editLabels(); }
    void slot_version_dlg() { m_deviceFlows->showVersion(); }
    void slot_password_dlg() { m_deviceFlows->changePassword(); }
    void slot_pset_take() { m_presets->take(); }
    void slot_pset_save() { m_presets->save(); }
    void slot_preset_dlg() { m_presets->library(); }

protected:
    void closeEvent(QCloseEvent *event) override;
    // A control the user moved goes to the processor before the repaint and the rest queued.
    void inputStarting() override { m_router->beginInput(); }
    void inputHandled() override { m_router->sendQueued(); }

    // Hooks of the window family.
    virtual void afterSkinLoad();
    virtual bool offersSkinChoice() const { return true; }
    virtual bool firstMenuIsView() const { return false; }
    virtual void addViewMenuEntries(QMenu *menu);

    // Skin choice at start-up: the stored skin, then the pack "default", then the built-in one.
    void loadStartupSkin() { m_skin->loadStartup(); }

    // Teardown of everything start-up created, in the order the objects depend on each other.
    virtual void teardown();

private:
    // Warns once, at start-up, when the data folder or its sub-folders cannot be written.
    void warnWhenDataFolderIsReadOnly();
    void buildMenu();
    void createCollaborators();
    // Undo and the change log follow the router and the connection; Undo, Redo and History
    // head the menu, with their shortcuts on the window.
    void wireHistory();
    // Connects the new skin's front panel to this window and shows the current texts on it.
    void connectMainGroup();

    tcCommandLine m_commandLine;
    tcFolders m_folders;
    std::unique_ptr<tcIniStore> m_mainStore;
    bool m_skinTextDebug = false;
    bool m_tornDown = false;
    bool m_startOnLine = false;
    int m_pingMs = 15000;
    int m_loginWaitMs = 10000;

    std::unique_ptr<tcAppObjects> m_objects;
    // The selected processor, for the collaborators' questions; none after teardown.
    const tcDeviceInfo *selectedDevice() const
    {
        return m_objects ? m_objects->selectedDevice() : nullptr;
    }

    // Collaborators: children of the window, shut down in teardown().
    tcStatusTexts *m_texts = nullptr;
    tcChangeRouter *m_router = nullptr;
    tcSkinHost *m_skin = nullptr;
    tcConnectionLifecycle *m_connection = nullptr;
    tcPresetFlows *m_presets = nullptr;
    tcOfflineFlows *m_offline = nullptr;
    tcDeviceFlows *m_deviceFlows = nullptr;

    tcMainMenu *m_menu = nullptr;
    QPointer<tcSplash> m_about;
    QPointer<tcHelpDlg> m_help;
};

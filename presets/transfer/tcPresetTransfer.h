#pragma once

#include "tcFailureBox.h"
#include "tcLinkWait.h"
#include "tcPsetSummary.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

class tcGlobals;
class tcIniStore;
class tcLiveSettings;
class tcPresetGrabber;
class tcPresetList;
class tcPresetPusher;
class tcPresetTable;

// What the preset operations work on. The main window owns every object and fills this in;
// the objects outlive every operation (the main window defers its teardown while a wait runs).
struct tcPresetContext
{
    tcPresetTable *table = nullptr;
    tcPresetGrabber *grabber = nullptr;
    tcPresetPusher *pusher = nullptr;
    tcLiveSettings *live = nullptr;
    tcGlobals *globals = nullptr;
    const tcIniStore *store = nullptr; // "FACTORY"/"TECH" and "GURU"
    QPointer<QWidget> window;          // the main window, parent of its message boxes
    // The current processor interface, asked again after every wait.
    tcIfaceSource iface;
    // True when the connection state is "connected".
    std::function<bool()> connected;
    // The processor preset table changed (the main window's sig_summary_changed()).
    std::function<void()> summaryChanged;
    // A channel now holds this preset (the main window shows its name).
    std::function<void(int channel, const PSET_SUMMARY &summary)> channelPreset;
    // A preset action went to the processor (for the change history): the channel it changed,
    // or -1 for the processor's preset memory, and what was done, in words.
    std::function<void(int channel, const QString &what)> presetAction;
    // A recall into a channel is about to be asked for, in the words presetAction would get.
    std::function<void(int channel, const QString &what)> recallStarting;
    int timeoutMs = tcLinkWait::DefaultTimeoutMs;

    bool technician() const;
    bool guru() const;
};

// The take filter flags of a channel (0 to 3): 0x10 when its input gain does not follow
// presets, plus 0x02 when its output gain does not.
uint32_t take_filter_flags(const tcGlobals &globals, int channel);

// The slot a new processor save proposes: the first empty one, else the first unlocked one;
// -1 when every slot is used and locked.
int default_save_slot(const tcPresetTable &table);

// Preset work with the processor on the user-interface thread. Message boxes have the given
// pane (or the main window) as parent.
class tcPresetTransfer
{
public:
    explicit tcPresetTransfer(tcPresetContext context);

    const tcPresetContext &context() const { return m_context; }

    // Stores the current channel's live settings into a slot under a name. Without a
    // connection nothing happens (-1); a used locked slot is refused with a warning (-1).
    int pset_save_live(int slot, const QByteArray &name);
    // default_save_slot, or the information box when there is none (-1).
    int pset_default_save_slot(QWidget *parent);
    // Recalls a processor preset into the current channel. -1 without an interface.
    int pset_take_slot(int slot);
    // Recalls a preset file into the current channel. -1 for an unreadable file (shown) or a
    // refused copy.
    int pset_take_file(QWidget *parent, const QString &path);

    void pset_rename_slots(QWidget *pane, const QList<int> &slotList);
    void pset_delete_slots(QWidget *pane, const QList<int> &slotList);
    void pset_lock_slots(QWidget *pane, const QList<int> &slotList);
    void pset_factory_lock_slots(QWidget *pane, const QList<int> &slotList);
    void pset_unlock_slots(QWidget *pane, const QList<int> &slotList);

    // Fetches the used slotList among those given into the list, with the progress window. A
    // preset that does not arrive (link lost, no answer within the time limit, Cancel) ends the
    // fetch; the list keeps only presets that arrived whole and the user is told which did not.
    // 0 when every used slot arrived, -1 otherwise.
    int pset_fetch_list(QWidget *pane, const QList<int> &slotList, tcPresetList &list);
    // Stores the list into the slotList from first on (entries beyond slot 79 dropped). A locked
    // destination refuses the whole paste. A store without its answer ends the paste and the
    // user is told which presets did not arrive. 0 when all were stored, -1 otherwise.
    int pset_store_list(QWidget *pane, const tcPresetList &list, int first);

    // One preset fetched into destination, with the wait cursor on the widget: 0, or -1 with
    // the reason in end.
    int grab(QWidget *widget, int slot, tcSettings *destination, tcWaitEnd *end = nullptr);
    // One preset stored into a slot, waiting for the processor's answering summary, with the
    // wait cursor on the widget: 0, or -1 with the reason in end. *sent tells whether the preset
    // went out whole (then the processor may have stored it although its answer never came).
    // Locks are not looked at here.
    int push(QWidget *widget, int slot, const tcSettings &settings, const PSET_SUMMARY &summary,
             tcWaitEnd *end = nullptr, bool *sent = nullptr);
    // Sends a slot's new lock state (0, 1 or 2) as it is, without the checks of the lock
    // operations above: -1 without an interface or for a slot out of range.
    int send_lock(int slot, uint8_t lock);
    // Tells the context's presetAction, if any.
    void tell_action(int channel, const QString &what) const;

    // The failure box of a fetch or store: the reason, the preset that was on its way when the
    // transfer ended (it may have been stored), and the presets missing, each as number and
    // name; failure_text is its text, show_failure shows it.
    static tcFailure failure(bool fetch, tcWaitEnd end, const QStringList &missing,
                             const QString &uncertain = QString());
    static QString failure_text(bool fetch, tcWaitEnd end, const QStringList &missing,
                                const QString &uncertain = QString());
    static void show_failure(QWidget *parent, bool fetch, tcWaitEnd end, const QStringList &missing,
                             const QString &uncertain = QString());
    // How failure_text names a preset: its slot number (from 1, three digits) and its name.
    static QString preset_label(int slot, const QByteArray &name);

private:
    QWidget *boxParent(QWidget *pane) const;
    // Tells that the link was lost before the request for these presets went out.
    void report_unsent(QWidget *pane, const QString &lead, const QStringList &presets) const;
    QString slotName(int slot) const;

    tcPresetContext m_context;
};

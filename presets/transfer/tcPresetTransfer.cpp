/*
 * Carries out the processor-side preset actions: saving the live channel into a slot, taking a
 * slot or file into the viewed channel, and renaming, deleting, locking or unlocking slots, plus
 * fetching and storing lists of presets. Every action goes through the held tcPresetContext, which
 * supplies the interface accessor, preset table, live settings, globals, grabber, pusher and the
 * callbacks that tell other panels what changed. Single requests go straight to the interface.
 * List transfers move one preset at a time through grab and push, each waiting for the processor
 * under a progress window whose cancel aborts the wait. Presets that were not done are gathered by
 * preset_label and shown in one box through tcShowFailure.
 */
#include "tcPresetTransfer.h"

#include "CPresetRenameDlg.h"
#include "tcApIface.h"
#include "tcFailureBox.h"
#include "tcGlobals.h"
#include "tcGrabPushProgress.h"
#include "tcIniStore.h"
#include "tcLiveSettings.h"
#include "tcLogMessage.h"
#include "tcParamCatalogue.h"
#include "tcPresetError.h"
#include "tcPresetFile.h"
#include "tcPresetGrabber.h"
#include "tcPresetList.h"
#include "tcPresetPusher.h"
#include "tcPresetTable.h"

#include <QFileInfo>
#include <QMessageBox>

#include <optional>

namespace {
// Lock states as compared with the table's lock_state and as sent by send_lock, which refuses any
// value above FactoryLocked.
constexpr uint8_t Unlocked = 0;
constexpr uint8_t Locked = 1;
constexpr uint8_t FactoryLocked = 2;

// Restores the arrow cursor of a widget that may be deleted meanwhile.
class WaitCursor
{
public:
    // A null widget gets no cursor change, and the destructor then does nothing.
    explicit WaitCursor(QWidget *widget) : m_widget(widget)
    {
        if (m_widget) {
            m_widget->setCursor(Qt::WaitCursor);
        }
    }
    ~WaitCursor()
    {
        if (m_widget) {
            m_widget->setCursor(Qt::ArrowCursor);
        }
    }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    // A QPointer turns null when its widget is deleted, so the destructor skips a widget destroyed
    // during a long wait.
    QPointer<QWidget> m_widget;
};

// None and Answered give an empty string because they are no failure. Each other end gives the
// sentence that opens the failure box.
QString reasonText(tcWaitEnd end)
{
    switch (end) {
    case tcWaitEnd::None:
    case tcWaitEnd::Answered:
        break;
    case tcWaitEnd::LinkLost:
        return QStringLiteral("The connection to the processor was lost.");
    case tcWaitEnd::TimedOut:
        return QStringLiteral("The processor did not answer.");
    case tcWaitEnd::Cancelled:
        return QStringLiteral("The transfer was cancelled.");
    case tcWaitEnd::Abandoned:
        return QStringLiteral("The program is closing.");
    }
    return QString();
}

// The name goes through c_str into a QByteArray, so it stops at the first NUL. Slot 4 named Hall
// gives 005 "Hall".
QString presetLabel(int slot, const PSET_SUMMARY &summary)
{
    return tcPresetTransfer::preset_label(slot, QByteArray(summary.name_text().c_str()));
}
} // namespace

// Both modes read a FACTORY key of the store; with no store, or a key of 0, the answer is false.
bool tcPresetContext::technician() const
{
    return store && store->getInt("FACTORY", "TECH", 0) != 0;
}

bool tcPresetContext::guru() const
{
    return store && store->getInt("FACTORY", "GURU", 0) != 0;
}

// Each follow setting that is off for the channel adds its Skip flag. The channel is added to the
// A parameter id, so channel 0 reads the A id and channel 1 the id after it.
uint32_t take_filter_flags(const tcGlobals &globals, int channel)
{
    uint32_t flags = 0;
    if (globals.bool_value(uint16_t(tcParamId::InpGainFollowA + channel)) == 0) {
        flags |= tcParamFilter::SkipFollowIn;
    }
    if (globals.bool_value(uint16_t(tcParamId::OutGainFollowA + channel)) == 0) {
        flags |= tcParamFilter::SkipFollowOut;
    }
    return flags;
}

// The first unused slot is preferred. When every slot is used, the first unlocked one is chosen
// and will be overwritten. The result is -1 only when every slot is used and locked.
int default_save_slot(const tcPresetTable &table)
{
    for (int slot = 0; slot < tcPresetTable::SlotCount; ++slot) {
        if (!table.used(slot)) {
            return slot;
        }
    }
    for (int slot = 0; slot < tcPresetTable::SlotCount; ++slot) {
        if (table.lock_state(slot) == Unlocked) {
            return slot;
        }
    }
    return -1;
}

tcPresetTransfer::tcPresetTransfer(tcPresetContext context) : m_context(std::move(context)) {}

// The main window is held as a QPointer, so with no pane the parent can be null once that window
// is gone.
QWidget *tcPresetTransfer::boxParent(QWidget *pane) const
{
    return pane ? pane : m_context.window.data();
}

QString tcPresetTransfer::slotName(int slot) const
{
    return QString::fromLatin1(m_context.table->entry(slot).name_text().c_str());
}

void tcPresetTransfer::tell_action(int channel, const QString &what) const
{
    if (m_context.presetAction) {
        m_context.presetAction(channel, what);
    }
}

// Returns -1 without sending when offline, with no live settings or no settings for the channel,
// or for an invalid slot. A used destination that is locked also gives -1, after a warning box.
// Otherwise the preset goes into the table first, and the entry as the table then holds it is what
// gets sent.
int tcPresetTransfer::pset_save_live(int slot, const QByteArray &name)
{
    if (!m_context.connected || !m_context.connected() || !m_context.live ||
        !tcPresetTable::valid_slot(slot)) {
        return -1;
    }
    if (m_context.table->used(slot) && m_context.table->lock_state(slot) != Unlocked) {
        QMessageBox::warning(m_context.window, QStringLiteral("Save preset"),
                             QStringLiteral("The destination preset is locked."), QMessageBox::Ok);
        return -1;
    }
    const uint16_t channel = m_context.live->viewed_channel();
    const SETTINGS *settings = m_context.live->settings(channel);
    if (!settings) {
        return -1;
    }
    PSET_SUMMARY current;
    m_context.live->copy_summary(channel, current);
    PSET_SUMMARY summary;
    summary.copy_from(current);
    summary.set_name(name.constData(), size_t(name.size()));
    // Kept so the table can be put back if the summary never reaches the processor.
    const PSET_SUMMARY before = m_context.table->entry(slot);
    m_context.table->store(slot, *settings, summary);
    const PSET_SUMMARY stored = m_context.table->entry(slot);

    // Sent in this order; the processor stores the preset when its summary arrives. A send that
    // fails is told, and the table keeps the old entry unless the summary went out.
    enum Step { Values, Name, Summary, ChannelInfo, Done };
    // The step moves on only when a send returns 0. With no interface it stays at Values, and
    // everything counts as unsent.
    int step = Values;
    if (tcApIface *iface = m_context.iface ? m_context.iface() : nullptr) {
        if (iface->store_preset_values(uint8_t(slot), *settings) == 0) {
            step = Name;
        }
        if (step == Name && iface->rename_preset(uint8_t(slot), stored.name_text().c_str()) == 0) {
            step = Summary;
        }
        if (step == Summary && iface->store_preset_summary(uint8_t(slot), stored) == 0) {
            step = ChannelInfo;
        }
        if (step == ChannelInfo && iface->send_channel_info(channel, stored) == 0) {
            step = Done;
        }
    }
    // Once the summary went out, the processor may hold the preset. The table then keeps the new
    // entry, and the preset is named as uncertain rather than missing. For example, a failed
    // summary send leaves step at Summary: the old entry is restored and the label is listed as
    // not stored.
    const bool summarySent = step >= ChannelInfo;
    if (step != Done) {
        if (!summarySent) {
            m_context.table->store_entry(slot, before);
        }
        if (m_context.summaryChanged) {
            m_context.summaryChanged();
        }
        const QString label = presetLabel(slot, stored);
        // Every failed send is reported as a lost link; no wait took place that could say
        // otherwise.
        show_failure(m_context.window, false, tcWaitEnd::LinkLost,
                     summarySent ? QStringList() : QStringList{label},
                     summarySent ? label : QString());
        return -1;
    }
    // The processor tells the other panels that the channel now holds this preset, not the
    // one that sent it: without this the preset name shown here would stay the old one.
    if (m_context.channelPreset) {
        m_context.channelPreset(channel, stored);
    }
    if (m_context.summaryChanged) {
        m_context.summaryChanged();
    }
    tell_action(channel, QStringLiteral("Saved as preset ") + presetLabel(slot, stored));
    return 0;
}

// Shows the reason itself when no slot is free, so callers only need to test for -1.
int tcPresetTransfer::pset_default_save_slot(QWidget *parent)
{
    const int slot = default_save_slot(*m_context.table);
    if (slot < 0) {
        QMessageBox::information(boxParent(parent), QStringLiteral("Save preset"),
                                 QStringLiteral("Unable to save preset. There are no empty "
                                                "unlocked preset entries available."),
                                 QMessageBox::Ok);
    }
    return slot;
}

// Returns the interface's result, or -1 with no interface, live settings or globals, or for an
// invalid slot. The label is built from the table entry as it is before the recall.
int tcPresetTransfer::pset_take_slot(int slot)
{
    tcApIface *iface = m_context.iface ? m_context.iface() : nullptr;
    if (!iface || !m_context.live || !m_context.globals || !tcPresetTable::valid_slot(slot)) {
        return -1;
    }
    const uint16_t channel = m_context.live->viewed_channel();
    const QString what =
        QStringLiteral("Took preset ") + presetLabel(slot, m_context.table->entry(slot));
    if (m_context.recallStarting) {
        // Before the request: the processor's answer may come before this call returns.
        m_context.recallStarting(channel, what);
    }
    // The filter flags are cut to 16 bits for the request.
    const int sent = iface->recall_preset(channel, uint16_t(slot),
                                          uint16_t(take_filter_flags(*m_context.globals, channel)));
    // The action is told only when the request went out.
    if (sent == 0) {
        tell_action(channel, what);
    }
    return sent;
}

// Reads the file, then copies its settings into the viewed channel's live settings under the take
// filter flags. A read error shows a box naming the file; a failed copy returns -1 with no box.
// The result of the send to the processor is not checked, so a take that was copied still returns
// 0.
int tcPresetTransfer::pset_take_file(QWidget *parent, const QString &path)
{
    if (!m_context.live || !m_context.globals) {
        return -1;
    }
    PSET_SUMMARY summary;
    SETTINGS settings;
    QString reason;
    const int code = pset_read(path, summary, settings, &reason);
    if (code != tcPsetCode::Ok) {
        pset_report_file_error(parent, QStringLiteral("Error taking preset:"), path, code, reason);
        return -1;
    }
    const uint16_t channel = m_context.live->viewed_channel();
    if (copy_settings(m_context.live->settings(channel), &settings,
                      take_filter_flags(*m_context.globals, channel)) != 0) {
        return -1;
    }
    if (m_context.channelPreset) {
        m_context.channelPreset(channel, summary);
    }
    if (tcApIface *iface = m_context.iface ? m_context.iface() : nullptr) {
        iface->send_channel_info(channel, summary);
    }
    tell_action(channel, QStringLiteral("Took preset file \"%1\"").arg(QFileInfo(path).fileName()));
    return 0;
}

// All names are collected before any dialog opens, so every dialog and label shows the name the
// slot had when the rename began. The guard follows the pane through the modal dialogs; if the
// pane is deleted, boxParent falls back to the main window.
void tcPresetTransfer::pset_rename_slots(QWidget *pane, const QList<int> &slotList)
{
    QPointer<QWidget> guard(pane);
    QStringList names;
    for (int slot : slotList) {
        names.append(slotName(slot));
    }
    QStringList failed;
    for (int i = 0; i < slotList.size(); ++i) {
        CPresetRenameDlg dialog(CPresetRenameDlg::ProcessorPreset, boxParent(guard));
        dialog.setName(names[i]);
        // A cancelled dialog or an empty name skips the slot without counting it as failed.
        if (dialog.exec() != QDialog::Accepted || dialog.name().isEmpty() ||
            !tcPresetTable::valid_slot(slotList[i])) {
            continue;
        }
        // The interface is looked up again for each slot, because the link can drop while a dialog
        // is open.
        tcApIface *iface = m_context.iface ? m_context.iface() : nullptr;
        if (!iface || iface->rename_preset(uint8_t(slotList[i]), dialog.name().constData()) != 0) {
            failed.append(tcPresetTransfer::preset_label(slotList[i], names[i].toLatin1()));
        } else {
            tell_action(-1,
                        QStringLiteral("Renamed preset %1 to \"%2\"")
                            .arg(tcPresetTransfer::preset_label(slotList[i], names[i].toLatin1()),
                                 QString::fromLatin1(dialog.name())));
        }
    }
    if (m_context.summaryChanged) {
        m_context.summaryChanged();
    }
    report_unsent(guard, QStringLiteral("These presets were not renamed:"), failed);
}

void tcPresetTransfer::pset_delete_slots(QWidget *pane, const QList<int> &slotList)
{
    // Any used slot that is locked or factory locked refuses the whole selection before the
    // question is asked. Unused slots are not checked.
    int locked = 0;
    for (int slot : slotList) {
        if (m_context.table->used(slot) && m_context.table->lock_state(slot) != Unlocked) {
            ++locked;
        }
    }
    if (locked > 0) {
        QMessageBox::warning(boxParent(pane), QStringLiteral("Preset Delete"),
                             QStringLiteral("One or more of the selected presets is locked."),
                             QMessageBox::Ok);
        return;
    }
    QMessageBox question(QMessageBox::Question, QStringLiteral("Preset Delete"),
                         QStringLiteral("Are you sure you want to delete the selected presets?"),
                         QMessageBox::Yes | QMessageBox::No, boxParent(pane));
    question.setDefaultButton(QMessageBox::Yes);
    question.setEscapeButton(QMessageBox::No);
    if (question.exec() != QMessageBox::Yes) {
        return;
    }
    QStringList failed;
    tcApIface *iface = m_context.iface ? m_context.iface() : nullptr;
    for (int slot : slotList) {
        if (!tcPresetTable::valid_slot(slot)) {
            continue;
        }
        // Slots are deleted one request at a time, with count 1, so each failure can be named on
        // its own.
        if (!iface || iface->delete_presets(uint16_t(slot), 1) != 0) {
            failed.append(presetLabel(slot, m_context.table->entry(slot)));
        } else {
            tell_action(-1, QStringLiteral("Deleted preset ") +
                                presetLabel(slot, m_context.table->entry(slot)));
        }
    }
    if (m_context.summaryChanged) {
        m_context.summaryChanged();
    }
    report_unsent(pane, QStringLiteral("These presets were not deleted:"), failed);
}

void tcPresetTransfer::pset_lock_slots(QWidget *pane, const QList<int> &slotList)
{
    QPointer<QWidget> guard(pane);
    QStringList failed;
    for (int slot : slotList) {
        if (!tcPresetTable::valid_slot(slot)) {
            continue;
        }
        // Each factory-locked slot gets its own warning box and is skipped; the other slots are
        // still sent Locked.
        if (m_context.table->lock_state(slot) == FactoryLocked) {
            QMessageBox::warning(boxParent(guard), QStringLiteral("Preset Lock Error"),
                                 QStringLiteral("Presets %1 \"%2\" is factory locked.")
                                     .arg(slot + 1)
                                     .arg(slotName(slot)),
                                 QMessageBox::Ok);
            continue;
        }
        if (send_lock(slot, Locked) != 0) {
            failed.append(presetLabel(slot, m_context.table->entry(slot)));
        }
    }
    report_unsent(guard, QStringLiteral("These presets were not locked:"), failed);
}

void tcPresetTransfer::pset_factory_lock_slots(QWidget *pane, const QList<int> &slotList)
{
    // Outside technician mode nothing happens and no box is shown.
    if (!m_context.technician()) {
        return;
    }
    QStringList failed;
    for (int slot : slotList) {
        if (tcPresetTable::valid_slot(slot) && send_lock(slot, FactoryLocked) != 0) {
            failed.append(presetLabel(slot, m_context.table->entry(slot)));
        }
    }
    report_unsent(pane, QStringLiteral("These presets were not factory locked:"), failed);
}

void tcPresetTransfer::pset_unlock_slots(QWidget *pane, const QList<int> &slotList)
{
    QPointer<QWidget> guard(pane);
    QStringList failed;
    const bool technician = m_context.technician();
    for (int slot : slotList) {
        if (!tcPresetTable::valid_slot(slot)) {
            continue;
        }
        // A technician can unlock any slot. Otherwise a factory-locked slot gets a warning box,
        // and every other slot, locked or not, is sent Unlocked.
        if (technician || m_context.table->lock_state(slot) != FactoryLocked) {
            if (send_lock(slot, Unlocked) != 0) {
                failed.append(presetLabel(slot, m_context.table->entry(slot)));
            }
            continue;
        }
        QMessageBox::warning(
            boxParent(guard), QStringLiteral("Preset Lock Error"),
            QStringLiteral("Preset %1 \"%2\" is factory locked.").arg(slot + 1).arg(slotName(slot)),
            QMessageBox::Ok);
    }
    report_unsent(guard, QStringLiteral("These presets were not unlocked:"), failed);
}

// Holds a wait cursor on the widget for the whole call. The link is checked through the interface,
// but the grabber is handed the accessor rather than the pointer, and waits up to timeoutMs. On
// success end is Answered; otherwise it is the grabber's last end.
int tcPresetTransfer::grab(QWidget *widget, int slot, tcSettings *destination, tcWaitEnd *end)
{
    WaitCursor cursor(widget);
    tcApIface *iface = m_context.iface ? m_context.iface() : nullptr;
    if (!iface || !iface->is_connected()) {
        if (end) {
            *end = tcWaitEnd::LinkLost;
        }
        return -1;
    }
    // The local pointer is not used after the check.
    iface = nullptr;
    const int result = m_context.grabber->grab_preset(m_context.iface, uint8_t(slot), destination,
                                                      m_context.timeoutMs);
    if (end) {
        *end = result == 0 ? tcWaitEnd::Answered : m_context.grabber->last_end();
    }
    return result;
}

// Besides the result, sent tells the caller whether the preset went out whole, in which case the
// processor may have stored it although no answer came. Without a link, end is LinkLost and sent
// is false.
int tcPresetTransfer::push(QWidget *widget, int slot, const tcSettings &settings,
                           const PSET_SUMMARY &summary, tcWaitEnd *end, bool *sent)
{
    WaitCursor cursor(widget);
    tcApIface *iface = m_context.iface ? m_context.iface() : nullptr;
    const bool linked = iface && iface->is_connected();
    iface = nullptr;
    if (sent) {
        *sent = false;
    }
    if (linked && m_context.pusher->push_preset(m_context.iface, uint8_t(slot), settings, summary,
                                                m_context.timeoutMs) == 0) {
        if (end) {
            *end = tcWaitEnd::Answered;
        }
        if (sent) {
            *sent = true;
        }
        return 0;
    }
    if (end) {
        *end = linked ? m_context.pusher->last_end() : tcWaitEnd::LinkLost;
        // Sends that failed end no wait: the link is gone.
        if (*end == tcWaitEnd::None) {
            *end = tcWaitEnd::LinkLost;
        }
    }
    if (sent) {
        *sent = linked && m_context.pusher->last_sent();
    }
    return -1;
}

// Returns -1 without sending for no interface, an invalid slot or a lock above 2. Otherwise it
// returns the interface's result, and tells the action only on 0.
int tcPresetTransfer::send_lock(int slot, uint8_t lock)
{
    tcApIface *iface = m_context.iface ? m_context.iface() : nullptr;
    if (!iface || !tcPresetTable::valid_slot(slot) || lock > FactoryLocked) {
        return -1;
    }
    const int sent = iface->set_preset_lock(uint8_t(slot), lock);
    if (sent == 0) {
        const QString verb = lock == Unlocked ? QStringLiteral("Unlocked")
                             : lock == Locked ? QStringLiteral("Locked")
                                              : QStringLiteral("Factory locked");
        tell_action(-1, verb + QStringLiteral(" preset ") +
                            presetLabel(slot, m_context.table->entry(slot)));
    }
    return sent;
}

// Shows the slot one-based and padded to three digits: slot 0 named Hall gives 001 "Hall", and
// slot 122 gives 123.
QString tcPresetTransfer::preset_label(int slot, const QByteArray &name)
{
    return QStringLiteral("%1 \"%2\"")
        .arg(slot + 1, 3, 10, QLatin1Char('0'))
        .arg(QString::fromLatin1(name));
}

// The box's first line is the end's sentence, so Answered or None give an empty one unless a
// preset is uncertain. The missing presets become the details, under a heading chosen by the fetch
// flag.
tcFailure tcPresetTransfer::failure(bool fetch, tcWaitEnd end, const QStringList &missing,
                                    const QString &uncertain)
{
    tcFailure failure;
    failure.title = QStringLiteral("Preset Transfer");
    failure.what = reasonText(end);
    // The preset on its way when the transfer ended went out whole: the processor may have
    // stored it before the answer was lost.
    if (!uncertain.isEmpty()) {
        failure.what +=
            QStringLiteral("\nThis preset may not have been stored in the processor: ") + uncertain;
    }
    if (!missing.isEmpty()) {
        failure.reason = fetch
                             ? QStringLiteral("These presets were not fetched from the processor:")
                             : QStringLiteral("These presets were not stored in the processor:");
        failure.details = missing;
    }
    return failure;
}

// The same content as the box, as text, for callers that show or log it themselves.
QString tcPresetTransfer::failure_text(bool fetch, tcWaitEnd end, const QStringList &missing,
                                       const QString &uncertain)
{
    return failure(fetch, end, missing, uncertain).text();
}

void tcPresetTransfer::show_failure(QWidget *parent, bool fetch, tcWaitEnd end,
                                    const QStringList &missing, const QString &uncertain)
{
    tcShowFailure(parent, failure(fetch, end, missing, uncertain));
}

// Nothing is shown for an empty list. The reason is always the lost-link sentence, whatever made
// the sends fail.
void tcPresetTransfer::report_unsent(QWidget *pane, const QString &lead,
                                     const QStringList &presets) const
{
    if (presets.isEmpty()) {
        return;
    }
    tcFailure failure;
    failure.title = QStringLiteral("Preset Transfer");
    failure.what = reasonText(tcWaitEnd::LinkLost);
    failure.reason = lead;
    failure.details = presets;
    tcShowFailure(boxParent(pane), failure);
}

// Clears the list, then fetches each slot that is used when the call starts, in the given order,
// into entries the list takes over. Returns 0 only when every such preset arrived. The progress
// window sits on the pane's parent widget if there is one, else on the box parent, and its cancel
// aborts the grabber's wait.
int tcPresetTransfer::pset_fetch_list(QWidget *pane, const QList<int> &slotList, tcPresetList &list)
{
    list.clear();
    QPointer<QWidget> guard(pane);
    QWidget *progressParent = pane && pane->parentWidget() ? pane->parentWidget() : boxParent(pane);
    tcGrabPushProgress progress(progressParent);
    tcPresetGrabber *grabber = m_context.grabber;
    QObject::connect(&progress, &tcGrabPushProgress::sig_cancel, &progress,
                     [grabber] { grabber->abort(tcWaitEnd::Cancelled); });
    progress.show();

    // The slots to fetch are the ones used when the fetch starts: a link lost on the way empties
    // the table, and the presets still to come must then be named as not fetched, not skipped.
    struct Wanted
    {
        int index; // in the list asked for, for the progress
        int slot;
        PSET_SUMMARY before;
    };
    // The progress counts every slot asked for, empty ones included. For example, with slots 0 to
    // 3 asked and 1 and 3 empty, it shows 0 of 4 and then 2 of 4.
    const int n = int(slotList.size());
    QList<Wanted> wanted;
    for (int i = 0; i < n; ++i) {
        if (m_context.table->used(slotList[i])) {
            wanted.append({i, slotList[i], m_context.table->entry(slotList[i])});
        }
    }
    QStringList missing;
    tcWaitEnd failure = tcWaitEnd::Answered;
    // One wait cursor for the whole fetch: set for each preset it cost two requests to the
    // window system per preset.
    std::optional<WaitCursor> cursor(std::in_place, guard);
    for (const Wanted &w : wanted) {
        const int slot = w.slot;
        const PSET_SUMMARY &before = w.before;
        // After a failure or a cancel, every remaining preset is named as missing without a
        // request. A cancel seen before any failure is recorded as Cancelled.
        if (failure != tcWaitEnd::Answered || progress.cancelled()) {
            if (failure == tcWaitEnd::Answered) {
                failure = tcWaitEnd::Cancelled;
            }
            missing.append(presetLabel(slot, before));
            continue;
        }
        progress.progress(w.index, n, QString::fromLatin1(before.name_text().c_str()));
        // Fetched straight into the entry the list will hold.
        auto entry = std::make_unique<tcPresetList::Entry>();
        tcWaitEnd end = tcWaitEnd::Answered;
        // A null widget gives grab no cursor of its own; the one set above covers the whole loop.
        const int result = grab(nullptr, slot, &entry->settings, &end);
        // Abandoned returns at once, before any box, and the list keeps whatever entries already
        // arrived.
        if (end == tcWaitEnd::Abandoned) {
            return -1; // the shared objects are gone
        }
        if (result == 0) {
            // The summary as it is now, unless the slot was emptied while it travelled.
            const PSET_SUMMARY now = m_context.table->entry(slot);
            entry->summary.copy_from(now.used ? now : before);
            list.append(std::move(entry));
        } else {
            failure = end;
            missing.append(presetLabel(slot, before));
        }
    }
    // The arrow cursor comes back and the progress window closes before the modal failure box
    // opens.
    cursor.reset();
    progress.hide();
    if (!missing.isEmpty()) {
        tcLogMessage(LogPresets, LogError, "pset_fetch_list: %d presets not fetched",
                     int(missing.size()));
        show_failure(boxParent(guard), true, failure, missing);
    }
    return missing.isEmpty() ? 0 : -1;
}

// Writes list entries into consecutive slots starting at first. Entries that would pass the last
// slot are dropped without a box: with first two slots before the end and five entries, only two
// are stored. Returns 0 only when every stored entry was answered.
int tcPresetTransfer::pset_store_list(QWidget *pane, const tcPresetList &list, int first)
{
    if (first < 0) {
        return -1;
    }
    const int count = list.count();
    // Any used, locked destination refuses the whole paste before anything is sent.
    for (int i = 0; first + i < tcPresetTable::SlotCount && i < count; ++i) {
        if (m_context.table->used(first + i) &&
            m_context.table->lock_state(first + i) != Unlocked) {
            QMessageBox::warning(
                boxParent(pane), QStringLiteral("Preset Paste"),
                QStringLiteral("One or more of the destination presets is locked."),
                QMessageBox::Ok);
            return -1;
        }
    }
    QPointer<QWidget> guard(pane);
    QWidget *progressParent = pane && pane->parentWidget() ? pane->parentWidget() : boxParent(pane);
    QPointer<QWidget> cursorWidget(progressParent);
    tcGrabPushProgress progress(progressParent);
    tcPresetPusher *pusher = m_context.pusher;
    QObject::connect(&progress, &tcGrabPushProgress::sig_cancel, &progress,
                     [pusher] { pusher->abort(tcWaitEnd::Cancelled); });
    progress.show();

    QStringList missing;
    QString uncertain;
    tcWaitEnd failure = tcWaitEnd::Answered;
    std::optional<WaitCursor> cursor(std::in_place, cursorWidget);
    for (int i = 0; i < count && first + i < tcPresetTable::SlotCount; ++i) {
        const tcPresetList::Entry &entry = list.at(i);
        const int slot = first + i;
        if (failure != tcWaitEnd::Answered || progress.cancelled()) {
            if (failure == tcWaitEnd::Answered) {
                failure = tcWaitEnd::Cancelled;
            }
            missing.append(presetLabel(slot, entry.summary));
            continue;
        }
        progress.progress(i, count, QString::fromLatin1(entry.summary.name_text().c_str()));
        bool sent = false;
        // The push writes its end straight into failure, so one failure stops the later entries,
        // and they are then listed as missing.
        if (push(nullptr, slot, entry.settings, entry.summary, &failure, &sent) == 0) {
            continue;
        }
        // The shared objects are gone; the function returns without the box or the summaryChanged
        // call.
        if (failure == tcWaitEnd::Abandoned) {
            return -1; // the shared objects are gone
        }
        // Since a failure stops the loop, at most one preset can be uncertain: the one whose send
        // went out.
        if (sent) {
            uncertain = presetLabel(slot, entry.summary);
        } else {
            missing.append(presetLabel(slot, entry.summary));
        }
    }
    cursor.reset();
    progress.hide();
    if (!missing.isEmpty() || !uncertain.isEmpty()) {
        show_failure(boxParent(guard), false, failure, missing, uncertain);
    }
    // Called even after a partial store, because earlier slots may already have changed.
    if (m_context.summaryChanged) {
        m_context.summaryChanged();
    }
    return missing.isEmpty() && uncertain.isEmpty() ? 0 : -1;
}

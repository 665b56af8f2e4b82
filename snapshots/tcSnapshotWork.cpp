/*
 * Carries out saving, opening, comparing and restoring of snapshots for the main window, using the
 * callbacks and objects in tcSnapshotContext, each of which is checked before use. The object
 * holds at most one current snapshot (m_current) and its path. While m_shown is set, the live
 * containers display that snapshot instead of the unit, and saving or leaving copies the panel's
 * values back into it. Opening goes off line before show() writes the snapshot's values silently
 * into the live containers. Compare and restore need the unit to be on line and use the current
 * snapshot or ask for a file. Restore sends live values as panel edits and pushes presets one at a
 * time.
 */
#include "tcSnapshotWork.h"

#include "tcApIface.h"
#include "tcDifferencesDlg.h"
#include "tcFailureBox.h"
#include "tcGrabPushProgress.h"
#include "tcLiveSettings.h"
#include "tcParamValue.h"
#include "tcPresetList.h"
#include "tcPresetPusher.h"
#include "tcPresetTable.h"
#include "tcPresetTransfer.h"
#include "tcSettings.h"
#include "tcSnapshotCompare.h"
#include "tcSyncQuestion.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {
const QString SaveTitle = QStringLiteral("Save Snapshot");
const QString OpenTitle = QStringLiteral("Open Snapshot");
const QString CompareTitle = QStringLiteral("Compare with Unit");
const QString RestoreTitle = QStringLiteral("Restore Snapshot");
const QString OnLineText = QStringLiteral("You must be online to perform this action.");
} // namespace

// Sections are separated by a blank line and items are indented two spaces; a cancel note comes
// first, and "Nothing was restored." stands in when the restored list is empty.
QString tcRestoreReport::text() const
{
    QStringList parts;
    if (cancelled) {
        parts << QStringLiteral("The restore was cancelled.");
    }
    parts << (restored.isEmpty()
                  ? QStringLiteral("Nothing was restored.")
                  : QStringLiteral("Restored:\n  ") + restored.join(QStringLiteral("\n  ")));
    if (!skippedLocked.isEmpty()) {
        parts << QStringLiteral("Skipped, locked on the unit:\n  ") +
                     skippedLocked.join(QStringLiteral("\n  "));
    }
    if (!notRestored.isEmpty()) {
        parts << QStringLiteral("Not restored:\n  ") + notRestored.join(QStringLiteral("\n  "));
    }
    return parts.join(QStringLiteral("\n\n"));
}

tcSnapshotWork::tcSnapshotWork(tcSnapshotContext context, QObject *parent)
    : QObject(parent), m_context(std::move(context))
{}

tcSnapshotWork::~tcSnapshotWork() = default;

// Parent of every box and dialog opened here.
QWidget *tcSnapshotWork::parentWidget() const
{
    return m_context.window.data();
}

// With the extension "q9snap" this gives "Q9 snapshots (*.q9snap);;All files (*)".
QString tcSnapshotWork::fileFilter() const
{
    return QStringLiteral("Q9 snapshots (*.%1);;All files (*)")
        .arg(QString::fromLatin1(tcSnapshot::Extension));
}

void tcSnapshotWork::tellFailure(const QString &title, const QString &what, const QString &path,
                                 const QString &reason) const
{
    tcFailure failure;
    failure.title = title;
    failure.what = what;
    failure.file = path;
    failure.reason = reason;
    tcShowFailure(parentWidget(), failure);
}

void tcSnapshotWork::tellNotes(const QString &title, const tcSnapshot &snapshot) const
{
    // What a file from another settings map lacked or held that this program does not know.
    if (!snapshot.notes().isEmpty()) {
        QMessageBox::information(parentWidget(), title,
                                 snapshot.notes().join(QStringLiteral("\n\n")));
    }
}

QString tcSnapshotWork::currentName() const
{
    // Gives the file name without its suffixes: ".../Studio A.q9snap" gives "Studio A". It is
    // empty when no file is current.
    return m_path.isEmpty() ? QString() : QFileInfo(m_path).completeBaseName();
}

// ---------------------------------------------------------------------------------------------
// Save

int tcSnapshotWork::build(tcSnapshot &out)
{
    // Returns -1 without any message; saveTo then clears the reason, so no failure box appears
    // either.
    if (!m_context.live || !m_context.globals) {
        return -1;
    }
    // While a snapshot is shown, the panel holds its values. The save is therefore the current
    // snapshot with the panel's edits and a new time; the device, firmware and presets stay as
    // they came from the file, and no unit is needed.
    if (m_shown && m_current) {
        out = *m_current;
        out.takeLive(*m_context.live, *m_context.globals);
        out.saved = QDateTime::currentDateTimeUtc();
        return 0;
    }
    // Otherwise the snapshot is taken from the unit, which needs a connection and a preset
    // transfer.
    if (!m_context.connected || !m_context.connected() || !m_context.transfer) {
        QMessageBox::information(
            parentWidget(), SaveTitle,
            QStringLiteral("Connect to the processor to save a snapshot of it, "
                           "or open a snapshot to work on it."));
        return -1;
    }
    tcSnapshot snapshot;
    snapshot.device = m_context.device ? m_context.device() : QString();
    snapshot.address = m_context.address ? m_context.address() : QString();
    snapshot.firmware = m_context.firmware ? m_context.firmware() : QString();
    snapshot.saved = QDateTime::currentDateTimeUtc();
    PSET_SUMMARY first;
    // The settings map version comes from channel 0's summary; if that copy fails, the snapshot
    // keeps SgmapUnknown.
    if (m_context.live->copy_summary(0, first) == 0) {
        snapshot.sgmapVersion = first.sgmap_version;
    }
    // Labels are taken only when the context gives a label callback; without one, they stay empty.
    for (int c = 0; c < tcSnapshot::ChannelCount && m_context.label; ++c) {
        snapshot.channels[size_t(c)].label = m_context.label(c);
    }
    snapshot.takeLive(*m_context.live, *m_context.globals);

    const tcPresetTable &table = *m_context.transfer->context().table;
    QList<int> used;
    // Only the slots the table marks as used are fetched; every other slot stays empty in the
    // snapshot.
    for (int slot = 0; slot < tcPresetTable::SlotCount; ++slot) {
        if (table.used(slot)) {
            used << slot;
        }
    }
    // The summaries as they are now: a fetch that ends early keeps them for what did not come.
    std::array<PSET_SUMMARY, tcSnapshot::SlotCount> summaries;
    for (int slot = 0; slot < tcSnapshot::SlotCount; ++slot) {
        summaries[size_t(slot)] = table.entry(slot);
    }
    tcPresetList list;
    // The fetch returns its results in the order of used, and a nonzero result means that not all
    // of them arrived.
    const int fetched =
        used.isEmpty() ? 0 : m_context.transfer->pset_fetch_list(parentWidget(), used, list);
    // list.at(i) belongs to used[i], so the slots beyond list.count() get only their summary
    // (hasSettings false). For example, with 10 used slots and 7 arrived, the last 3 are saved by
    // name and checksums, and missing is 3.
    for (int i = 0; i < used.size(); ++i) {
        const int slot = used[i];
        snapshot.takePreset(slot, summaries[size_t(slot)],
                            i < list.count() ? &list.at(i).settings : nullptr);
    }
    if (fetched != 0) {
        const int missing = int(used.size()) - list.count();
        QMessageBox question(
            QMessageBox::Question, SaveTitle,
            QStringLiteral("The settings of %1 %2 did not arrive.\n\nSave the snapshot with only "
                           "the names and checksums of %3?")
                .arg(missing)
                .arg(missing == 1 ? QStringLiteral("preset") : QStringLiteral("presets"))
                .arg(missing == 1 ? QStringLiteral("that preset")
                                  : QStringLiteral("those presets")),
            QMessageBox::Yes | QMessageBox::No, parentWidget());
        // No is the default; declining returns -1, and nothing is saved.
        question.setDefaultButton(QMessageBox::No);
        if (question.exec() != QMessageBox::Yes) {
            return -1;
        }
    }
    // out is replaced only on success; every failing path above leaves it as it was.
    out = std::move(snapshot);
    return 0;
}

int tcSnapshotWork::saveTo(const QString &path, QString *reason)
{
    tcSnapshot snapshot;
    if (build(snapshot) != 0) {
        // An empty reason tells saveSnapshot that build has already informed the user, or that the
        // user declined, so no second box is needed.
        if (reason) {
            reason->clear();
        }
        return -1;
    }
    // The snapshot's own save reports its failure through reason, and the current state stays
    // untouched.
    if (snapshot.save(path, reason) != 0) {
        return -1;
    }
    // While shown, the written snapshot becomes the current one: it is marked as unedited and its
    // new name is announced. Otherwise it becomes current for later compare and restore, but it is
    // not shown.
    if (m_shown) {
        *m_current = snapshot;
        m_path = path;
        m_edited = false;
        if (m_context.shownChanged) {
            m_context.shownChanged(currentName());
        }
    } else {
        m_current = std::make_unique<tcSnapshot>(std::move(snapshot));
        m_path = path;
    }
    return 0;
}

void tcSnapshotWork::saveSnapshot()
{
    // Same message as build, given before asking for a path so an offline user is not asked to
    // pick a file for nothing.
    if (!m_shown && (!m_context.connected || !m_context.connected())) {
        QMessageBox::information(
            parentWidget(), SaveTitle,
            QStringLiteral("Connect to the processor to save a snapshot of it, "
                           "or open a snapshot to work on it."));
        return;
    }
    QString proposal = m_path;
    // A shown snapshot with a file proposes that file. Otherwise the proposal is "<device> <local
    // date and time>.q9snap" in the context's folder, with "Q9" when the device name is unknown.
    if (proposal.isEmpty() || !m_shown) {
        const QString device = m_context.device ? m_context.device() : QString();
        proposal = QDir(m_context.folder)
                       .filePath(QStringLiteral("%1 %2.%3")
                                     .arg(device.isEmpty() ? QStringLiteral("Q9") : device,
                                          QDateTime::currentDateTime().toString("yyyy-MM-dd hhmm"),
                                          QString::fromLatin1(tcSnapshot::Extension)));
    }
    // Creates the folder so the dialog can start inside it the first time.
    QDir().mkpath(m_context.folder);
    QString path = QFileDialog::getSaveFileName(parentWidget(), SaveTitle, proposal, fileFilter());
    if (path.isEmpty()) {
        return;
    }
    // The extension is added only when the name has no suffix: "Studio" becomes "Studio.q9snap",
    // while "a.json" stays as it is.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QLatin1Char('.') + QString::fromLatin1(tcSnapshot::Extension);
    }
    QString reason;
    // A failure with an empty reason was already handled in build, so no failure box is shown.
    if (saveTo(path, &reason) != 0 && !reason.isEmpty()) {
        tellFailure(SaveTitle, QStringLiteral("The snapshot could not be saved."), path, reason);
    }
}

// ---------------------------------------------------------------------------------------------
// Open and show

int tcSnapshotWork::open(const QString &path, QString *reason)
{
    // The file is loaded into a new object first, so a failed load leaves the current snapshot,
    // its path and the display unchanged.
    auto snapshot = std::make_unique<tcSnapshot>();
    if (snapshot->load(path, reason) != 0) {
        return -1;
    }
    // The panel goes off line before show() fills the live containers, so the unit's values do not
    // mix with the snapshot's.
    if (m_context.goOffLine) {
        m_context.goOffLine();
    }
    m_current = std::move(snapshot);
    m_path = path;
    m_edited = false;
    show();
    return 0;
}

void tcSnapshotWork::show()
{
    // The snapshot's values are written with tcOrigin::Silent; restore uses tcOrigin::Panel when
    // the values are meant to go to the unit.
    m_shown = true;
    if (m_context.live) {
        for (int c = 0; c < tcSnapshot::ChannelCount; ++c) {
            if (SETTINGS *settings = m_context.live->settings(uint16_t(c))) {
                m_current->applyChannel(c, *settings, tcOrigin::Silent);
            }
        }
    }
    if (m_context.globals) {
        m_current->applyGlobals(*m_context.globals, tcOrigin::Silent);
    }
    if (m_context.shownChanged) {
        m_context.shownChanged(currentName());
    }
}

void tcSnapshotWork::leave()
{
    // Does nothing when no snapshot is shown. Afterwards, shownChanged gets an empty name.
    if (!m_shown) {
        return;
    }
    // The panel's edits stay with the snapshot in memory, so Compare and Restore see them.
    if (m_current && m_context.live && m_context.globals) {
        m_current->takeLive(*m_context.live, *m_context.globals);
    }
    m_shown = false;
    if (m_context.shownChanged) {
        m_context.shownChanged(QString());
    }
}

void tcSnapshotWork::openSnapshot()
{
    // Asks only when a shown snapshot has unsaved edits; No is the default and keeps it.
    if (m_shown && m_edited) {
        QMessageBox question(QMessageBox::Question, OpenTitle,
                             QStringLiteral("The snapshot \"%1\" has changes that are not saved. "
                                            "Open another one and lose them?")
                                 .arg(currentName()),
                             QMessageBox::Yes | QMessageBox::No, parentWidget());
        question.setDefaultButton(QMessageBox::No);
        if (question.exec() != QMessageBox::Yes) {
            return;
        }
    }
    // The dialog starts in the current file's folder, or in the context's folder when there is no
    // current file.
    const QString start = m_path.isEmpty() ? m_context.folder : QFileInfo(m_path).absolutePath();
    const QString path =
        QFileDialog::getOpenFileName(parentWidget(), OpenTitle, start, fileFilter());
    if (path.isEmpty()) {
        return;
    }
    QString reason;
    if (open(path, &reason) != 0) {
        tellFailure(OpenTitle, QStringLiteral("The snapshot could not be opened."), path, reason);
        return;
    }
    // The notes are shown only after a successful open, once the new snapshot is current.
    tellNotes(OpenTitle, *m_current);
}

// ---------------------------------------------------------------------------------------------
// Compare and restore

const tcSnapshot *tcSnapshotWork::chooseForUnit(const QString &title)
{
    // Both compare and restore need the unit on line and a preset transfer; after a non-null
    // return, both can be relied on.
    if (!m_context.connected || !m_context.connected() || !m_context.transfer) {
        QMessageBox::information(parentWidget(), title, OnLineText);
        return nullptr;
    }
    // A current snapshot is used without asking for a file, whether it is shown or not.
    if (m_current) {
        return m_current.get();
    }
    const QString path =
        QFileDialog::getOpenFileName(parentWidget(), title, m_context.folder, fileFilter());
    if (path.isEmpty()) {
        return nullptr;
    }
    auto snapshot = std::make_unique<tcSnapshot>();
    QString reason;
    if (snapshot->load(path, &reason) != 0) {
        tellFailure(title, QStringLiteral("The snapshot could not be opened."), path, reason);
        return nullptr;
    }
    // A snapshot loaded here becomes current with its path but is not shown; the live containers
    // keep the unit's values.
    tellNotes(title, *snapshot);
    m_current = std::move(snapshot);
    m_path = path;
    return m_current.get();
}

void tcSnapshotWork::compareWithUnit()
{
    const tcSnapshot *snapshot = chooseForUnit(CompareTitle);
    if (!snapshot) {
        return;
    }
    // Preset slots are compared through the preset table's summaries, as the unit last reported
    // them.
    const tcSnapshotComparison comparison = tcCompareSnapshot(
        *snapshot, *m_context.live, *m_context.globals, *m_context.transfer->context().table);
    // When nothing differs, a message is shown instead of the differences dialog.
    if (comparison.isEmpty()) {
        QMessageBox::information(parentWidget(), CompareTitle,
                                 QStringLiteral("The unit holds everything the snapshot \"%1\" "
                                                "holds: no difference.")
                                     .arg(currentName()));
        return;
    }
    tcDifferencesDlg::Texts texts;
    texts.title = CompareTitle;
    texts.intro =
        QStringLiteral("Where the unit differs from the snapshot \"%1\":").arg(currentName());
    texts.leftHeader = QStringLiteral("Snapshot");
    texts.rightHeader = QStringLiteral("Unit");
    texts.extraTitle = QStringLiteral("Preset slots");
    // Only the preset lines are shown here; presetSlots is used by restore.
    texts.extraLines = comparison.presets;
    tcDifferencesDlg dialog(comparison.values, texts, parentWidget());
    dialog.exec();
}

void tcSnapshotWork::restoreToUnit()
{
    const tcSnapshot *snapshot = chooseForUnit(RestoreTitle);
    if (!snapshot) {
        return;
    }
    const tcSnapshotComparison comparison = tcCompareSnapshot(
        *snapshot, *m_context.live, *m_context.globals, *m_context.transfer->context().table);
    // The slots that differ from the unit start checked in the dialog.
    tcSnapshotRestoreDlg dialog(*snapshot, comparison.presetSlots, parentWidget());
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const tcSnapshot copy = *snapshot; // the snapshot stays whole whatever happens meanwhile
    tcRestoreReport report;
    // Only -2 (the shared objects are gone) skips the report; a partial restore that returns -1 is
    // still reported.
    if (restore(copy, dialog.choice(), report) < -1) {
        return;
    }
    QMessageBox::information(parentWidget(), RestoreTitle, report.text());
}

int tcSnapshotWork::restore(const tcSnapshot &snapshot, const tcRestoreChoice &choice,
                            tcRestoreReport &report)
{
    // Returns -1 with a single report line and sends nothing.
    if (!m_context.connected || !m_context.connected() || !m_context.transfer) {
        report.notRestored << QStringLiteral("Everything: the unit is not on line");
        return -1;
    }
    tcPresetTransfer &transfer = *m_context.transfer;
    // Live values go out through the usual routing of edits, as if moved on the panel.
    for (int c = 0; c < tcSnapshot::ChannelCount; ++c) {
        SETTINGS *settings = m_context.live->settings(uint16_t(c));
        // A channel is sent only when it is chosen and live holds settings for it; tcOrigin::Panel
        // routes each change to the unit.
        if (choice.channels[c] && settings) {
            snapshot.applyChannel(c, *settings, tcOrigin::Panel);
            report.restored << QStringLiteral("Mic %1").arg(c + 1);
        }
    }
    if (choice.globals) {
        // Phantom power is asked about as the switch does.
        QStringList on;
        QStringList off;
        const tcParamCatalogue &catalogue = tcParamCatalogue::globals();
        // Collects the mics whose phantom power would change: for example, wanted 1 while the unit
        // has 0 puts that mic in on.
        for (int c = 0; c < tcSnapshot::ChannelCount; ++c) {
            const uint16_t id = uint16_t(tcParamId::PhantomPowerA + c);
            const uint32_t wanted = snapshot.globals[size_t(catalogue.index_of(id))];
            if (wanted != param_value_of(*m_context.globals, id).value) {
                (wanted ? on : off) << QStringLiteral("Mic %1").arg(c + 1);
            }
        }
        // The answer decides whether the four phantom values are written.
        const bool phantom = tcAskPhantomPower(parentWidget(), on, off);
        for (int i = 0; i < catalogue.count(); ++i) {
            const uint16_t id = catalogue.at(i).id;
            // The four phantom parameters are consecutive ids starting at PhantomPowerA, one for
            // each mic.
            const bool isPhantom =
                id >= tcParamId::PhantomPowerA && id < tcParamId::PhantomPowerA + 4;
            // The password is never written. Phantom values are written only when agreed, and all
            // other globals are written in any case.
            if (tcSnapshot::keepsGlobal(id) && (phantom || !isPhantom)) {
                param_value_apply(*m_context.globals, PARAM_VALUE{id, snapshot.globals[size_t(i)]},
                                  tcOrigin::Panel);
            }
        }
        report.restored << QStringLiteral("Globals");
        // For example, with Mic 1 in on and Mic 3 in off, the line reads "Phantom power of Mic 1,
        // Mic 3".
        if (!phantom) {
            report.notRestored << QStringLiteral("Phantom power of ") + (on + off).join(", ");
        }
    }

    // Without slots, the result is 0 unless phantom power was left out.
    if (choice.presetSlots.empty()) {
        return report.notRestored.isEmpty() ? 0 : -1;
    }
    const tcPresetTable &table = *transfer.context().table;
    QPointer<QWidget> parent(parentWidget());
    tcGrabPushProgress progress(parent);
    progress.setWindowTitle(RestoreTitle);
    tcPresetPusher *pusher = transfer.context().pusher;
    // Cancel aborts the pusher's wait, so a running push ends with tcWaitEnd::Cancelled.
    connect(&progress, &tcGrabPushProgress::sig_cancel, &progress,
            [pusher] { pusher->abort(tcWaitEnd::Cancelled); });
    progress.show();
    tcWaitEnd ended = tcWaitEnd::Answered;
    const int count = int(choice.presetSlots.size());
    for (int i = 0; i < count; ++i) {
        const int slot = choice.presetSlots[size_t(i)];
        // Slots outside 0 to 79 are skipped without a report line.
        if (slot < 0 || slot >= tcSnapshot::SlotCount) {
            continue;
        }
        const tcSnapshot::Preset &preset = snapshot.presets[size_t(slot)];
        const PSET_SUMMARY unit = table.entry(slot);
        const QString label =
            tcSlotLabel(slot, preset.used ? preset.name : QByteArray(unit.name_text().text()));
        // Once a push or delete has ended other than answered, or the user has cancelled, every
        // remaining slot is reported as not restored without being tried.
        if (ended != tcWaitEnd::Answered || progress.cancelled()) {
            report.notRestored << label;
            continue;
        }
        // A slot locked on the unit is left alone, even when the snapshot has it empty.
        if (unit.used && unit.lock != 0) {
            report.skippedLocked << tcSlotLabel(slot, QByteArray(unit.name_text().text()));
            continue;
        }
        progress.progress(i, count, preset.used ? QString::fromLatin1(preset.name) : label);
        // A slot that is empty in the snapshot is deleted on the unit only when the unit uses it;
        // a failed delete counts as a lost link and stops the remaining slots.
        if (!preset.used) {
            if (unit.used) {
                tcApIface *iface = transfer.context().iface ? transfer.context().iface() : nullptr;
                if (iface && iface->delete_presets(uint16_t(slot), 1) == 0) {
                    report.restored << label + QStringLiteral(" (emptied)");
                } else {
                    ended = tcWaitEnd::LinkLost;
                    report.notRestored << label;
                }
            }
            continue;
        }
        // A slot saved with only its summary cannot be pushed.
        if (!preset.hasSettings) {
            report.notRestored << label + QStringLiteral(" (the snapshot holds only its name)");
            continue;
        }
        SETTINGS settings;
        snapshot.presetSettings(slot, settings);
        PSET_SUMMARY summary = snapshot.presetSummary(slot);
        // The preset is pushed unlocked, and the snapshot's lock is sent only after the push
        // succeeds.
        summary.lock = 0;
        bool sent = false;
        if (transfer.push(&progress, slot, settings, summary, &ended, &sent) == 0) {
            // A successful push resets ended, so the next slot is tried.
            ended = tcWaitEnd::Answered;
            report.restored << label;
            if (preset.lock != 0) {
                transfer.send_lock(slot, preset.lock);
            }
            continue;
        }
        if (ended == tcWaitEnd::Abandoned) {
            // Returns at once: the progress window is not hidden and summaryChanged is not called.
            return -2; // the shared objects are gone
        }
        // sent means data went out before the failure, so the slot on the unit may already hold
        // the preset.
        report.notRestored << (sent ? label + QStringLiteral(" (it may have been stored)") : label);
    }
    progress.hide();
    // Counts as cancelled whether the pusher ended that way or the progress window recorded a
    // cancel.
    report.cancelled = ended == tcWaitEnd::Cancelled || progress.cancelled();
    // Called once after the preset loop, whatever the outcome of each slot.
    if (transfer.context().summaryChanged) {
        transfer.context().summaryChanged();
    }
    return report.notRestored.isEmpty() ? 0 : -1;
}

/*
 * Runs the user flows for factory preset packages and preset packages. Each flow gets a file
 * through chooseFile, which uses a chooser that tests can set or else the Qt file dialogs, then
 * does its work and reports failures through tcShowFailure. A factory install reads the whole
 * package, asks before overwriting non-factory presets, then for each entry unlocks, stores,
 * checks and factory-locks its slot. A factory build fetches each used slot from the processor
 * inside fpp_write's callback. During transfers a CancelLink lets the progress window's Cancel
 * abort the pusher or grabber, and QPointer guards notice widgets destroyed while waiting.
 */
#include "tcPackageFlows.h"

#include "tcFailureBox.h"
#include "tcGrabPushProgress.h"
#include "tcIniStore.h"
#include "tcLogMessage.h"
#include "tcPackage.h"
#include "tcPackageList.h"
#include "tcPresetFile.h"
#include "tcPresetGrabber.h"
#include "tcPresetPusher.h"
#include "tcPresetTable.h"
#include "tcPresetTransfer.h"
#include "tcSettings.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>

#include <memory>
#include <vector>

namespace {
// Lock states as read from the table and sent with send_lock; any state other than Unlocked is
// unlocked before a store, and any other than FactoryLocked counts as a non-factory preset.
constexpr uint8_t Unlocked = 0;
constexpr uint8_t FactoryLocked = 2;

const QString FactoryTitle = QStringLiteral("Install Factory Preset");
const QString FactoryFilter = QStringLiteral("Factory Preset Packages (*.fpp)");
const QString PackageFilter = QStringLiteral("Preset Packages (*.pkg)");

// A function-local static; while it is empty, chooseFile shows the Qt dialogs.
tcPackageFileChooser &chooserHook()
{
    static tcPackageFileChooser chooser;
    return chooser;
}

// For a save, the default name is proposed on its own when there is no folder, else joined to it:
// folder D and name x.pkg propose D/x.pkg.
QString chooseFile(const tcPackageFileRequest &request)
{
    if (const tcPackageFileChooser &chooser = chooserHook()) {
        return chooser(request);
    }
    if (request.save) {
        const QString proposed = request.folder.isEmpty()
                                     ? request.defaultName
                                     : QDir(request.folder).filePath(request.defaultName);
        return QFileDialog::getSaveFileName(request.parent, request.title, proposed,
                                            request.filter);
    }
    return QFileDialog::getOpenFileName(request.parent, request.title, request.folder,
                                        request.filter);
}

// Where the package file dialogs open: the folder of the last package built or installed, or
// the data folder the first time.
const char *const PackageFolderKey = "package_folder";

// A remembered folder is used only while it still exists as a directory; otherwise, and with no
// store, the data folder is used.
QString packageFolder(const tcIniStore *store, const QString &dataFolder)
{
    if (store) {
        const QString last =
            QString::fromStdString(store->getText(PkgListSection, PackageFolderKey, ""));
        if (!last.isEmpty() && QFileInfo(last).isDir()) {
            return last;
        }
    }
    return dataFolder;
}

// Saves the chosen file's absolute folder as UTF-8 and flushes at once; a null store, which
// pkg_build_flow may pass, is skipped.
void rememberPackageFolder(tcIniStore *store, const QString &file)
{
    if (!store) {
        return;
    }
    store->setText(PkgListSection, PackageFolderKey,
                   QFileInfo(file).absolutePath().toUtf8().constData());
    store->flush();
}

void failed(QWidget *parent, const QString &title, const QString &what, const QString &file,
            const QString &reason)
{
    tcFailure failure;
    failure.title = title;
    failure.what = what;
    failure.file = file;
    failure.reason = reason;
    tcShowFailure(parent, failure);
}

// The name is built from the C string, so it ends at the first NUL.
QByteArray nameOf(const PSET_SUMMARY &summary)
{
    return QByteArray(summary.name_text().c_str());
}

// Ends the wait in progress when the user cancels the progress window, for as long as the
// transfer runs.
class CancelLink
{
public:
    // Connects only when there is a progress window; the destructor disconnects, so the abort
    // cannot reach the pusher or grabber after the transfer's scope ends.
    CancelLink(tcGrabPushProgress *progress, const std::function<void()> &onCancel)
    {
        if (progress) {
            m_connection = QObject::connect(progress, &tcGrabPushProgress::sig_cancel, onCancel);
        }
    }
    ~CancelLink() { QObject::disconnect(m_connection); }
    CancelLink(const CancelLink &) = delete;
    CancelLink &operator=(const CancelLink &) = delete;

private:
    QMetaObject::Connection m_connection;
};

// A window already destroyed counts as not cancelled.
bool cancelled(const QPointer<tcGrabPushProgress> &progress)
{
    return progress && progress->cancelled();
}

void report(const QPointer<tcGrabPushProgress> &progress, int i, int n, const QString &text)
{
    if (progress) {
        progress->progress(i, n, text);
    }
}

// The progress window's parent is the pane's parent when the pane has one, else the pane itself.
QWidget *progressParent(QWidget *pane)
{
    return pane && pane->parentWidget() ? pane->parentWidget() : pane;
}
} // namespace

// Returns the previous chooser, so a caller can put it back afterwards.
tcPackageFileChooser set_package_file_chooser(tcPackageFileChooser chooser)
{
    tcPackageFileChooser previous = std::move(chooserHook());
    chooserHook() = std::move(chooser);
    return previous;
}

// ---- factory preset packages -------------------------------------------------------------------

QString fpp_install_question(const QList<int> &packageSlots, const tcPresetTable &table)
{
    // A slot is listed only when it is used and not factory-locked; empty slots and factory
    // presets are replaced without a mention.
    QList<int> overwritten;
    for (int slot : packageSlots) {
        if (table.used(slot) && table.lock_state(slot) != FactoryLocked) {
            overwritten.append(slot);
        }
    }
    const QString question =
        QStringLiteral("Are you sure you want to install new factory presets?");
    if (overwritten.isEmpty()) {
        return question;
    }
    bool plural = false;
    // One slot reads "a non-factory preset in slot R"; several read "non-factory presets in slots
    // R", with R the ranges text.
    const QString ranges = slot_ranges_text(overwritten, &plural);
    return QStringLiteral(
               "The new factory presets will overwrite %1non-factory preset%2 in slot%2 %3.\n")
               .arg(plural ? QString() : QStringLiteral("a "),
                    plural ? QStringLiteral("s") : QString(), ranges) +
           question;
}

namespace {

// Off line nothing can be installed; told once, in the box of the install.
bool connectedForInstall(QWidget *parent, const tcPresetContext &context, const QString &file)
{
    // A context without a connected callback counts as off line.
    if (context.connected && context.connected()) {
        return true;
    }
    failed(parent, FactoryTitle,
           QStringLiteral("Must be connected to install a factory preset package"), file,
           QString());
    return false;
}

// Reads the whole package; a file that is no good factory package is told in one box that
// names it and says why. True when every entry read.
bool readForInstall(QWidget *parent, const QString &file, std::vector<tcFppEntry> &entries,
                    int *count)
{
    // count is the package's own stated number of entries, which installEntries uses for the
    // progress steps.
    const tcFppReadResult read = fpp_read(file, entries, count);
    if (read == tcFppReadResult::Ok) {
        return true;
    }
    failed(parent, FactoryTitle, QStringLiteral("Unable to install factory preset package"), file,
           fpp_read_messages(read).join(QLatin1Char('\n')));
    return false;
}

// Stores each preset into its slot and factory-locks it, one at a time.
bool installEntries(QPointer<QWidget> guard, tcPresetTransfer &transfer,
                    const std::vector<tcFppEntry> &entries, int count,
                    tcGrabPushProgress *progressWindow)
{
    const tcPresetContext &context = transfer.context();
    QPointer<tcGrabPushProgress> progress(progressWindow);
    // Steps are the larger of the stated count and the entries read, plus one for the reading
    // step: 10 entries give 11 steps, and entry d is shown as d + 1, so the bar ends at 10 / 11.
    const int steps = std::max(count, int(entries.size())) + 1;
    report(progress, 0, steps, QStringLiteral("Reading Presets"));

    tcPresetPusher *pusher = context.pusher;
    // The lambda keeps the pusher pointer, so a cancel ends the pusher's current wait with
    // Cancelled.
    CancelLink cancel(progressWindow, [pusher] { pusher->abort(tcWaitEnd::Cancelled); });
    QStringList missing;
    QString uncertain;
    tcWaitEnd failure = tcWaitEnd::Answered;
    for (size_t d = 0; d < entries.size(); ++d) {
        const tcFppEntry &entry = entries[d];
        // After the first failure or a cancel, each remaining entry is listed as missing without
        // being sent; a cancel becomes the reason only when nothing failed before it.
        if (failure != tcWaitEnd::Answered || cancelled(progress)) {
            if (failure == tcWaitEnd::Answered) {
                failure = tcWaitEnd::Cancelled;
            }
            missing.append(tcPresetTransfer::preset_label(entry.slot, entry.name));
            continue;
        }
        report(progress, int(d) + 1, steps, QString::fromLatin1(entry.name));
        // A locked preset (a user's or an older factory preset) would refuse the store; it
        // gets its lock back when the new one does not arrive.
        const uint8_t lockBefore =
            context.table->used(entry.slot) ? context.table->lock_state(entry.slot) : Unlocked;
        if (lockBefore != Unlocked) {
            transfer.send_lock(entry.slot, Unlocked);
        }
        tcWaitEnd end = tcWaitEnd::Answered;
        bool sent = false;
        // push reports through end how its wait ended and through sent whether the preset left for
        // the processor.
        if (transfer.push(progressParent(guard), entry.slot, *entry.settings, entry.summary, &end,
                          &sent) != 0) {
            if (end == tcWaitEnd::Abandoned) {
                return false; // the shared objects are gone
            }
            // The push's end becomes the failure reason; if the preset was sent, whether the slot
            // was stored is unknown.
            failure = end;
        } else {
            // The processor answers a store with the slot's summary, also when it kept the old
            // preset.
            const PSET_SUMMARY now = context.table->entry(entry.slot);
            // The store is checked by name: an empty slot or another name means the processor kept
            // the old preset. The None failure gives the box its own text, and clearing sent lists
            // the slot as missing, not uncertain.
            if (!now.used || nameOf(now) != nameOf(entry.summary)) {
                tcLogMessage(LogPresets, LogError, "fpp_install: slot %d was not stored", entry.slot);
                failure = tcWaitEnd::None;
                sent = false;
            }
        }
        if (failure != tcWaitEnd::Answered) {
            // The slot gets back the lock it had before, since the new preset did not arrive.
            if (lockBefore != Unlocked) {
                transfer.send_lock(entry.slot, lockBefore);
            }
            const QString label = tcPresetTransfer::preset_label(entry.slot, entry.name);
            // At most one label can be uncertain, because after any failure no further preset is
            // sent.
            if (sent) {
                uncertain = label;
            } else {
                missing.append(label);
            }
            continue;
        }
        // The factory lock is sent only after the stored preset passed the name check.
        transfer.send_lock(entry.slot, FactoryLocked);
    }
    // The callback runs after partial failures too, since some slots may already hold new presets.
    if (context.summaryChanged) {
        context.summaryChanged();
    }
    if (!missing.isEmpty() || !uncertain.isEmpty()) {
        // The progress window is hidden first, so only the failure box is left in front.
        if (progress) {
            progress->hide();
        }
        tcFailure box = tcPresetTransfer::failure(false, failure, missing, uncertain);
        box.title = FactoryTitle;
        if (failure == tcWaitEnd::None) {
            box.what = QStringLiteral("The processor did not take the preset.");
        }
        tcShowFailure(guard, box);
        return false;
    }
    return true;
}

} // namespace

void fpp_install_flow(QWidget *pane, tcPresetTransfer &transfer)
{
    QPointer<QWidget> guard(pane);
    const QString file = chooseFile({pane, QStringLiteral("Install Factory Preset Package"),
                                     QString(), FactoryFilter, false, QString()});
    if (file.isEmpty()) {
        return;
    }
    // The file is checked before anything is asked: a question about a file that cannot be
    // installed would only lead to its error.
    std::vector<tcFppEntry> entries;
    int count = 0;
    if (!connectedForInstall(guard, transfer.context(), file) ||
        !readForInstall(guard, file, entries, &count)) {
        return;
    }
    QList<int> packageSlots;
    for (const tcFppEntry &entry : entries) {
        packageSlots.append(entry.slot);
    }
    // Yes is the default button and Escape answers No.
    QMessageBox question(QMessageBox::Question, QStringLiteral("Install Factory Preset Package"),
                         fpp_install_question(packageSlots, *transfer.context().table),
                         QMessageBox::Yes | QMessageBox::No, guard);
    question.setDefaultButton(QMessageBox::Yes);
    question.setEscapeButton(QMessageBox::No);
    if (question.exec() != QMessageBox::Yes) {
        return;
    }
    // The link may have gone while the question was up.
    if (!connectedForInstall(guard, transfer.context(), file)) {
        return;
    }
    // The flow owns the progress window, which is destroyed when it returns, also after a failure
    // box has closed.
    auto progress = std::make_unique<tcGrabPushProgress>(progressParent(guard));
    progress->show();
    // installEntries shows its own failure box, so its result is not needed here.
    installEntries(guard, transfer, entries, count, progress.get());
}

bool fpp_install(QWidget *pane, tcPresetTransfer &transfer, const QString &file,
                 tcGrabPushProgress *progressWindow)
{
    QPointer<QWidget> guard(pane);
    // The whole package is read before anything is sent, so a corrupt one changes nothing.
    std::vector<tcFppEntry> entries;
    int count = 0;
    if (!connectedForInstall(guard, transfer.context(), file) ||
        !readForInstall(guard, file, entries, &count)) {
        return false;
    }
    // The caller's progress window may be null; report, cancelled and CancelLink all accept that.
    return installEntries(guard, transfer, entries, count, progressWindow);
}

void fpp_create_flow(QWidget *pane, tcPresetTransfer &transfer, const QList<int> &slotList)
{
    QPointer<QWidget> guard(pane);
    const QString file = chooseFile({pane, QStringLiteral("Build Factory Preset Package"),
                                     QString(), FactoryFilter, true, QString()});
    if (file.isEmpty()) {
        return;
    }
    auto progress = std::make_unique<tcGrabPushProgress>(progressParent(guard));
    progress->show();
    QString reason;
    const int result = fpp_create(guard, transfer, file, slotList, progress.get(), &reason);
    // The progress window is destroyed before any error box appears.
    progress.reset();
    // An empty reason means the failure was already shown for a grab, or the shared objects were
    // gone, so no second box is shown.
    if (result != 0 && !reason.isEmpty()) {
        failed(guard, QStringLiteral("Error"),
               QStringLiteral("Unable to create factory preset package"), file, reason);
    }
}

int fpp_create(QWidget *pane, tcPresetTransfer &transfer, const QString &file,
               const QList<int> &slotList, tcGrabPushProgress *progressWindow, QString *reason)
{
    const tcPresetContext &context = transfer.context();
    QPointer<QWidget> guard(pane);
    QPointer<tcGrabPushProgress> progress(progressWindow);
    tcPresetGrabber *grabber = context.grabber;
    // A cancel aborts the grabber's current wait, so a grab in progress ends with Cancelled.
    CancelLink cancel(progressWindow, [grabber] { grabber->abort(tcWaitEnd::Cancelled); });

    // One timestamp, the low 32 bits of the seconds since the epoch, is used for every preset
    // encoded into the package.
    const auto now = uint32_t(QDateTime::currentSecsSinceEpoch() & 0xFFFFFFFF);
    const int n = int(slotList.size());
    // Which slots hold presets is decided when the package starts: a link lost on the way
    // empties the table, and a used slot must then fail, not go in as a reserved default.
    QList<PSET_SUMMARY> before;
    for (int slot : slotList) {
        before.append(context.table->entry(slot));
    }
    tcWaitEnd failure = tcWaitEnd::Answered;
    QByteArray failedName;
    int failedSlot = -1;
    QString writeReason;
    const int result = fpp_write(
        file, slotList,
        [&](int i, int slot, tcFppSource &entry) {
            // A slot that was empty at the start gets the reserved name and image for that slot,
            // with nothing fetched from the processor.
            if (!before[i].used) {
                entry.name = fpp_reserved_name(slot);
                report(progress, i, n, QString::fromLatin1(entry.name));
                entry.image = fpp_reserved_image(slot);
                return true;
            }
            entry.name = nameOf(before[i]);
            report(progress, i, n, QString::fromLatin1(entry.name));
            SETTINGS settings;
            // end starts as Cancelled, so a cancel seen before the grab is recorded with that
            // reason; a grab that fails sets its own reason.
            tcWaitEnd end = tcWaitEnd::Cancelled;
            if (cancelled(progress) || transfer.grab(guard, slot, &settings, &end) != 0) {
                failure = end;
                failedName = entry.name;
                failedSlot = slot;
                // The failed slot and its name are kept for the failure box shown after fpp_write
                // returns.
                return false;
            }
            // The slot as it is now: the summary that came with the settings, unless the slot was
            // emptied while it travelled.
            const PSET_SUMMARY current = context.table->entry(slot);
            const PSET_SUMMARY &summary = current.used ? current : before[i];
            entry.name = nameOf(summary);
            // The preset is encoded with the summary chosen above and the settings just fetched.
            entry.image = pset_encode(summary, settings, now);
            return true;
        },
        &writeReason);
    if (result == 0) {
        return 0;
    }
    if (failure == tcWaitEnd::Abandoned) {
        return -1; // the shared objects are gone
    }
    // A failed grab is shown as a transfer failure for that one preset; otherwise the failure came
    // from writing the file, and its reason goes back to the caller.
    if (failedSlot >= 0) {
        if (progress) {
            progress->hide();
        }
        tcPresetTransfer::show_failure(guard, true, failure,
                                       {tcPresetTransfer::preset_label(failedSlot, failedName)});
    } else if (reason) {
        *reason = writeReason;
    }
    return -1;
}

// ---- preset packages ---------------------------------------------------------------------------

bool pkg_install_flow(QWidget *dialog, tcIniStore &store, const QString &favorites,
                      const QString &dataFolder)
{
    QPointer<QWidget> guard(dialog);
    const QString file = chooseFile({dialog, QStringLiteral("Install Preset Package"), QString(),
                                     PackageFilter, false, packageFolder(&store, dataFolder)});
    if (file.isEmpty()) {
        return false;
    }
    // The folder is remembered as soon as a file is chosen, whether or not the install succeeds.
    rememberPackageFolder(&store, file);
    QString reason;
    if (pkg_install(store, favorites, file, nullptr, nullptr, &reason) != 0) {
        failed(guard, QStringLiteral("Error"), QStringLiteral("Unable to install preset package"),
               file, reason);
        // The flow returns true after any install attempt, failed or not, and false only when no
        // file was chosen.
        return true;
    }
    // The new folder is protected from now on: keep its record even if the program stops.
    if (store.flush() != 0) {
        failed(guard, QStringLiteral("Install Preset"),
               QStringLiteral("The package was installed, but the list of installed packages "
                              "could not be saved."),
               store.path(), store.lastFailure());
    }
    return true;
}

bool pkg_build_flow(QWidget *dialog, const QString &folder, tcIniStore *store,
                    const QString &dataFolder)
{
    QPointer<QWidget> guard(dialog);
    // The proposed name is the folder's own name: a folder ending in Live proposes Live.pkg in the
    // remembered package folder.
    const QString file = chooseFile({dialog, QStringLiteral("Build Preset Package"),
                                     QDir(folder).dirName() + QStringLiteral(".pkg"), PackageFilter,
                                     true, packageFolder(store, dataFolder)});
    if (file.isEmpty()) {
        return false;
    }
    // store may be null here, and rememberPackageFolder then does nothing.
    rememberPackageFolder(store, file);
    QString reason;
    if (pkg_build(file, folder, &reason) != 0) {
        failed(guard, QStringLiteral("Error"), QStringLiteral("Unable to build preset package"),
               file, reason);
        // Unlike the install flow, a failed build returns false.
        return false;
    }
    return true;
}

void pkg_autoload_flow(QWidget *parent, tcIniStore &store, const QString &autoloadFolder,
                       const QString &favorites)
{
    const QList<tcAutoloadResult> results = pkg_autoload(store, autoloadFolder, favorites);
    // Without results there is nothing to flush or to tell.
    if (results.isEmpty()) {
        return;
    }
    QPointer<QWidget> guard(parent);
    // The store is flushed once for all the packages of the folder.
    if (store.flush() != 0) {
        failed(guard, QStringLiteral("Install Preset"),
               QStringLiteral("The list of installed packages could not be saved."), store.path(),
               store.lastFailure());
    }
    QList<tcAutoloadResult> problems;
    for (const tcAutoloadResult &result : results) {
        if (result.rc != 0) {
            problems.append(result);
        }
    }
    if (problems.isEmpty()) {
        return;
    }
    // A skipped package, or one not kept under another name, stays in the autoload folder;
    // otherwise the text names the copy it was kept as.
    const auto fate = [](const tcAutoloadResult &result) {
        if (result.skipped) {
            return QStringLiteral("It stays in the autoload folder.");
        }
        return result.keptAs.isEmpty() ? QStringLiteral("It stays in the autoload folder.")
                                       : QStringLiteral("It was kept as %1.")
                                             .arg(QDir::toNativeSeparators(result.keptAs));
    };
    tcFailure failure;
    failure.title = QStringLiteral("Error");
    // Told once for the whole folder, however many packages it held.
    if (problems.size() == 1) {
        const tcAutoloadResult &only = problems.first();
        failure.what = QStringLiteral("Unable to install preset package");
        // A single package is named by its full path in the autoload folder, and its reason and
        // fate form the reason text.
        failure.file = QDir(autoloadFolder).filePath(only.package);
        failure.reason = only.reason + QLatin1Char('\n') + fate(only);
    } else {
        failure.what = QStringLiteral("Unable to install %1 preset packages of the autoload folder")
                           .arg(problems.size());
        failure.file = autoloadFolder;
        // With several, the box names the folder and gives one detail line per package: its name,
        // its reason and its fate.
        for (const tcAutoloadResult &result : problems) {
            failure.details.append(result.package + QStringLiteral(": ") + result.reason +
                                   QLatin1Char(' ') + fate(result));
        }
    }
    tcShowFailure(guard, failure);
}

#include "tcPackageFlows.h"

#include "tcGrabPushProgress.h"
#include "tcIniStore.h"
#include "tcLogMessage.h"
#include "tcPackage.h"
#include "tcPresetFile.h"
#include "tcPresetGrabber.h"
#include "tcPresetPusher.h"
#include "tcPresetTable.h"
#include "tcPresetTransfer.h"
#include "tcSettings.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

#include <memory>
#include <vector>

namespace {
constexpr uint8_t Unlocked = 0;
constexpr uint8_t FactoryLocked = 2;

const QString FactoryTitle = QStringLiteral("Install Factory Preset");
const QString FactoryFilter = QStringLiteral("Factory Preset Packages (*.fpp)");
const QString PackageFilter = QStringLiteral("Preset Packages (*.pkg)");

tcPackageFileChooser &chooserHook()
{
    static tcPackageFileChooser chooser;
    return chooser;
}

QString chooseFile(const tcPackageFileRequest &request)
{
    if (const tcPackageFileChooser &chooser = chooserHook()) {
        return chooser(request);
    }
    if (request.save) {
        return QFileDialog::getSaveFileName(request.parent, request.title, request.defaultName,
                                            request.filter);
    }
    return QFileDialog::getOpenFileName(request.parent, request.title, QString(), request.filter);
}

void information(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::information(parent, title, text, QMessageBox::Ok);
}

QByteArray nameOf(const PSET_SUMMARY &summary)
{
    return QByteArray(summary.name_text().c_str());
}

// Ends the wait in progress when the user cancels the progress window, for as long as the
// transfer runs.
class CancelLink
{
public:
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

QWidget *progressParent(QWidget *pane)
{
    return pane && pane->parentWidget() ? pane->parentWidget() : pane;
}
} // namespace

tcPackageFileChooser set_package_file_chooser(tcPackageFileChooser chooser)
{
    tcPackageFileChooser previous = std::move(chooserHook());
    chooserHook() = std::move(chooser);
    return previous;
}

// ---- factory preset packages -------------------------------------------------------------------

QString fpp_install_question(const QList<int> &packageSlots, const tcPresetTable &table)
{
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
    const QString ranges = slot_ranges_text(overwritten, &plural);
    return QStringLiteral(
               "The new factory presets will overwrite %1non-factory preset%2 in slot%2 %3.\n")
               .arg(plural ? QString() : QStringLiteral("a "),
                    plural ? QStringLiteral("s") : QString(), ranges) +
           question;
}

void fpp_install_flow(QWidget *pane, tcPresetTransfer &transfer)
{
    QPointer<QWidget> guard(pane);
    const QString file = chooseFile(
        {pane, QStringLiteral("Install Factory Preset Package"), QString(), FactoryFilter, false});
    if (file.isEmpty()) {
        return;
    }
    QMessageBox question(QMessageBox::Question, QStringLiteral("Install Factory Preset Package"),
                         fpp_install_question(fpp_list_slots(file), *transfer.context().table),
                         QMessageBox::Yes | QMessageBox::No, guard);
    question.setDefaultButton(QMessageBox::Yes);
    question.setEscapeButton(QMessageBox::No);
    if (question.exec() != QMessageBox::Yes) {
        return;
    }
    auto progress = std::make_unique<tcGrabPushProgress>(progressParent(guard));
    progress->show();
    const bool installed = fpp_install(guard, transfer, file, progress.get());
    progress.reset();
    if (!installed) {
        information(guard, QStringLiteral("Error"),
                    QStringLiteral("Unable to install factory preset package"));
    }
}

bool fpp_install(QWidget *pane, tcPresetTransfer &transfer, const QString &file,
                 tcGrabPushProgress *progressWindow)
{
    const tcPresetContext &context = transfer.context();
    QPointer<QWidget> guard(pane);
    QPointer<tcGrabPushProgress> progress(progressWindow);
    if (!context.connected || !context.connected()) {
        information(guard, FactoryTitle,
                    QStringLiteral("Must be connected to install a factory preset package"));
        return false;
    }

    // The whole package is read before anything is sent, so a corrupt one changes nothing.
    std::vector<tcFppEntry> entries;
    int count = 0;
    const tcFppReadResult read = fpp_read(file, entries, &count);
    if (read != tcFppReadResult::Ok) {
        for (const QString &text : fpp_read_messages(read)) {
            information(guard, FactoryTitle, text);
        }
        return false;
    }
    const int steps = std::max(count, int(entries.size())) + 1;
    report(progress, 0, steps, QStringLiteral("Reading Presets"));

    tcPresetPusher *pusher = context.pusher;
    CancelLink cancel(progressWindow, [pusher] { pusher->abort(tcWaitEnd::Cancelled); });
    QStringList missing;
    tcWaitEnd failure = tcWaitEnd::Answered;
    for (size_t d = 0; d < entries.size(); ++d) {
        const tcFppEntry &entry = entries[d];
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
        if (transfer.push(progressParent(guard), entry.slot, *entry.settings, entry.summary,
                          &end) != 0) {
            if (end == tcWaitEnd::Abandoned) {
                return false; // the shared objects are gone
            }
            failure = end;
        } else {
            // The processor answers a store with the slot's summary, also when it kept the old
            // preset.
            const PSET_SUMMARY now = context.table->entry(entry.slot);
            if (!now.used || nameOf(now) != nameOf(entry.summary)) {
                tcDebugMessage("fpp_install: slot %d was not stored", entry.slot);
                failure = tcWaitEnd::None;
            }
        }
        if (failure != tcWaitEnd::Answered) {
            if (lockBefore != Unlocked) {
                transfer.send_lock(entry.slot, lockBefore);
            }
            missing.append(tcPresetTransfer::preset_label(entry.slot, entry.name));
            continue;
        }
        transfer.send_lock(entry.slot, FactoryLocked);
    }
    if (context.summaryChanged) {
        context.summaryChanged();
    }
    if (!missing.isEmpty()) {
        if (progress) {
            progress->hide();
        }
        QString text = tcPresetTransfer::failure_text(false, failure, missing);
        if (failure == tcWaitEnd::None) {
            text = QStringLiteral("The processor did not take the preset.") + text;
        }
        QMessageBox::warning(guard, FactoryTitle, text, QMessageBox::Ok);
        return false;
    }
    return true;
}

void fpp_create_flow(QWidget *pane, tcPresetTransfer &transfer, const QList<int> &slotList)
{
    QPointer<QWidget> guard(pane);
    const QString file = chooseFile(
        {pane, QStringLiteral("Build Factory Preset Package"), QString(), FactoryFilter, true});
    if (file.isEmpty()) {
        return;
    }
    auto progress = std::make_unique<tcGrabPushProgress>(progressParent(guard));
    progress->show();
    const int result = fpp_create(guard, transfer, file, slotList, progress.get());
    progress.reset();
    if (result != 0) {
        information(guard, QStringLiteral("Error"),
                    QStringLiteral("Unable to create factory preset package"));
    }
}

int fpp_create(QWidget *pane, tcPresetTransfer &transfer, const QString &file,
               const QList<int> &slotList, tcGrabPushProgress *progressWindow)
{
    const tcPresetContext &context = transfer.context();
    QPointer<QWidget> guard(pane);
    QPointer<tcGrabPushProgress> progress(progressWindow);
    tcPresetGrabber *grabber = context.grabber;
    CancelLink cancel(progressWindow, [grabber] { grabber->abort(tcWaitEnd::Cancelled); });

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
    const int result = fpp_write(file, slotList, [&](int i, int slot, tcFppSource &entry) {
        if (!before[i].used) {
            entry.name = fpp_reserved_name(slot);
            report(progress, i, n, QString::fromLatin1(entry.name));
            entry.image = fpp_reserved_image(slot);
            return true;
        }
        entry.name = nameOf(before[i]);
        report(progress, i, n, QString::fromLatin1(entry.name));
        SETTINGS settings;
        tcWaitEnd end = tcWaitEnd::Cancelled;
        if (cancelled(progress) || transfer.grab(guard, slot, &settings, &end) != 0) {
            failure = end;
            failedName = entry.name;
            failedSlot = slot;
            return false;
        }
        // The slot as it is now: the summary that came with the settings, unless the slot was
        // emptied while it travelled.
        const PSET_SUMMARY current = context.table->entry(slot);
        const PSET_SUMMARY &summary = current.used ? current : before[i];
        entry.name = nameOf(summary);
        entry.image = pset_encode(summary, settings, now);
        return true;
    });
    if (result == 0) {
        return 0;
    }
    if (failure == tcWaitEnd::Abandoned) {
        return -1; // the shared objects are gone
    }
    if (failedSlot >= 0) {
        if (progress) {
            progress->hide();
        }
        QMessageBox::warning(
            guard, QStringLiteral("Preset Transfer"),
            tcPresetTransfer::failure_text(
                true, failure, {tcPresetTransfer::preset_label(failedSlot, failedName)}),
            QMessageBox::Ok);
    }
    return -1;
}

// ---- preset packages ---------------------------------------------------------------------------

bool pkg_install_flow(QWidget *dialog, tcIniStore &store, const QString &favorites)
{
    QPointer<QWidget> guard(dialog);
    const QString file = chooseFile(
        {dialog, QStringLiteral("Install Preset Package"), QString(), PackageFilter, false});
    if (file.isEmpty()) {
        return false;
    }
    tcPackage::InstallError error = tcPackage::InstallError::None;
    if (pkg_install(store, favorites, file, &error) != 0) {
        const QString reason = pkg_install_error_text(error);
        if (!reason.isEmpty()) {
            information(guard, QStringLiteral("Install Preset"), reason);
        }
        information(guard, QStringLiteral("Error"),
                    QStringLiteral("Unable to install preset package"));
        return true;
    }
    // The new folder is protected from now on: keep its record even if the program stops.
    if (store.flush() != 0) {
        tcLogMessage(0, LogError, "PACKAGE LIST NOT SAVED: %s\n", qPrintable(file));
        QMessageBox::warning(guard, QStringLiteral("Install Preset"),
                             QStringLiteral("The package was installed, but the list of installed "
                                            "packages could not be saved."),
                             QMessageBox::Ok);
    }
    return true;
}

bool pkg_build_flow(QWidget *dialog, const QString &folder)
{
    QPointer<QWidget> guard(dialog);
    const QString file =
        chooseFile({dialog, QStringLiteral("Build Preset Package"),
                    QDir(folder).dirName() + QStringLiteral(".pkg"), PackageFilter, true});
    if (file.isEmpty()) {
        return false;
    }
    if (pkg_build(file, folder) != 0) {
        information(guard, QStringLiteral("Error"),
                    QStringLiteral("Unable to build preset package"));
        return false;
    }
    return true;
}

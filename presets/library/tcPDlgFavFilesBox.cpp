/*
 * Lists the preset files of one folder in a flat tree widget and runs the actions on them. The
 * constructor builds the actions, wires them to the slots and fills the pane from the favorites
 * folder. Save, paste and drops are forwarded to the folder pane, so new presets land in its
 * selected folder. Delete, rename and sort change files on disk first, then bring the folder's
 * order index up to date through the idx_ calls, and report each folder whose index could not be
 * written. Copy reads the selected files into the dialog's shared clipboard. Modal boxes and
 * progress dialogs are followed by a QPointer check before the pane is touched again.
 */
#include "tcPDlgFavFilesBox.h"

#include "CPresetRenameDlg.h"
#include "CPresetsDlg.h"
#include "tcFailureBox.h"
#include "tcFileWork.h"
#include "tcPDlgFavFoldersBox.h"
#include "tcPresetError.h"
#include "tcPresetFile.h"
#include "tcPresetIndex.h"
#include "tcPresetList.h"
#include "tcPresetTransfer.h"
#include "tcPresetTreeItems.h"

#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QTimer>

namespace {
// Characters of the folder path kept in the header before it is cut. A 30-character relative path
// keeps its last 25, shown behind "..." as 28 characters.
constexpr int HeaderTail = 25;

// The folder of a file serves as the key for grouping index updates, since each folder keeps its
// own order index.
QString fileFolder(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}
} // namespace

// Worked example: presets folder "/p" and folder "/p/Live/Band" strip the prefix "/p/" and give
// "Live\Band". The presets folder itself does not start with its own name plus "/", so it is shown
// whole.
QString favorite_files_header(const QString &presetsFolder, const QString &folder)
{
    QString text = folder;
    const QString prefix = presetsFolder + QLatin1Char('/');
    if (text.startsWith(prefix)) {
        text = text.mid(prefix.size());
    }
    // The cut comes after the prefix is stripped and before the slashes are replaced; the
    // replacement keeps the length unchanged.
    if (text.size() > HeaderTail) {
        text = QStringLiteral("...") + text.right(HeaderTail);
    }
    text.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return text;
}

tcPDlgFavFilesBox::tcPDlgFavFilesBox(CPresetsDlg *dialog, bool onLine, QWidget *parent)
    : tcPDlgListBox(dialog, onLine, parent)
{
    setObjectName(QStringLiteral("tcPDlgFavFilesBox"));
    setMinimumSize(100, 50);
    setColumnCount(1);
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    // The guru flag from the transfer context decides, inside makeReportActions, which report
    // actions exist; m_viewLive may therefore be null.
    const bool guru = dialog->transfer().context().guru();

    m_save = makeAction(QStringLiteral("Save\tCtrl+S"), QKeySequence(Qt::CTRL | Qt::Key_S));
    m_take = makeAction(QStringLiteral("Take\tCtrl+T"), QKeySequence(Qt::CTRL | Qt::Key_T));
    m_copy = makeAction(QStringLiteral("Copy\tCtrl+C"), QKeySequence(Qt::CTRL | Qt::Key_C));
    m_paste = makeAction(QStringLiteral("Paste\tCtrl+V"), QKeySequence(Qt::CTRL | Qt::Key_V));
    m_delete = makeAction(QStringLiteral("Delete\tDel"), QKeySequence(Qt::Key_Delete));
    m_rename = makeAction(QStringLiteral("Rename..."));
    m_sortUp = makeAction(QStringLiteral("Sort Up\tCtrl+U"), QKeySequence(Qt::CTRL | Qt::Key_U));
    m_sortDown =
        makeAction(QStringLiteral("Sort Down\tCtrl+D"), QKeySequence(Qt::CTRL | Qt::Key_D));
    makeReportActions(QStringLiteral("CSV Export..."), guru);

    connect(m_save, &QAction::triggered, this, &tcPDlgFavFilesBox::slot_save);
    connect(m_take, &QAction::triggered, this, &tcPDlgFavFilesBox::slot_take);
    connect(m_copy, &QAction::triggered, this, &tcPDlgFavFilesBox::slot_copy);
    connect(m_paste, &QAction::triggered, this, &tcPDlgFavFilesBox::slot_paste);
    connect(m_delete, &QAction::triggered, this, &tcPDlgFavFilesBox::slot_delete);
    connect(m_rename, &QAction::triggered, this, &tcPDlgFavFilesBox::slot_rename);
    connect(m_sortUp, &QAction::triggered, this, &tcPDlgFavFilesBox::slot_sort_up);
    connect(m_sortDown, &QAction::triggered, this, &tcPDlgFavFilesBox::slot_sort_dn);
    connect(m_view, &QAction::triggered, this, &tcPDlgFavFilesBox::slot_view);
    // The live view action is connected only when makeReportActions made one.
    if (m_viewLive) {
        connect(m_viewLive, &QAction::triggered, this, &tcPDlgFavFilesBox::slot_view_live);
    }
    connect(m_diff, &QAction::triggered, this, &tcPDlgFavFilesBox::slot_diff);
    connect(m_print, &QAction::triggered, this, &tcPDlgFavFilesBox::slot_print);
    connect(m_export, &QAction::triggered, this, &tcPDlgFavFilesBox::slot_export);

    m_menu->addAction(m_save);
    m_menu->addAction(m_take);
    m_menu->addSeparator();
    m_menu->addAction(m_copy);
    m_menu->addAction(m_paste);
    m_menu->addAction(m_delete);
    m_menu->addAction(m_rename);
    m_menu->addSeparator();
    m_menu->addAction(m_sortUp);
    m_menu->addAction(m_sortDown);
    m_menu->addSeparator();
    // The report menu is built once and shared: the same menu goes into the context menu here and
    // into the menu bar as the View menu.
    m_barView = addReportMenus();

    m_barFile = new QMenu(QStringLiteral("&File"), this);
    m_barFile->addAction(m_save);
    m_barFile->addAction(m_take);
    m_barEdit = new QMenu(QStringLiteral("&Edit"), this);
    m_barEdit->addAction(m_copy);
    m_barEdit->addAction(m_paste);
    m_barEdit->addSeparator();
    m_barEdit->addAction(m_delete);
    m_barEdit->addAction(m_rename);
    m_barEdit->addSeparator();
    m_barEdit->addAction(m_sortUp);
    m_barEdit->addAction(m_sortDown);

    // The pane opens on the favorites root. Its first row is selected so that the actions start in
    // their one-item state.
    populate(dialog->context().favorites);
    if (QTreeWidgetItem *first = topLevelItem(0)) {
        setCurrentItem(first, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    update_actions();
}

// The folder and the header are set before anything is checked. An empty folder, or a missing
// store, therefore leaves an empty pane that still shows that folder.
void tcPDlgFavFilesBox::populate(const QString &folder)
{
    const tcLibraryContext &context = presetsDialog()->context();
    m_folder = folder;
    setHeaderLabels({favorite_files_header(context.presets, folder)});
    clear();
    if (folder.isEmpty() || !context.store) {
        return;
    }
    const tcPresetIcons icons;
    // Made first and added at once: one insertion for the whole folder, however large.
    QList<QTreeWidgetItem *> items;
    QString indexFailure;
    for (const tcPresetFileItem &file :
         folder_list_preset_items(folder, context.favorites, *context.store, &indexFailure)) {
        items.append(add_preset_file_item(nullptr, nullptr, file, icons));
    }
    addTopLevelItems(items);
    // Listing a folder adds its new files to its index. When that cannot be written (a full
    // disk) the user hears it once per folder, after the listing has shown.
    if (!indexFailure.isEmpty() && !m_indexToldFor.contains(folder)) {
        m_indexToldFor.insert(folder);
        // Deferred to the event loop so the box comes up after the rows are shown. m_indexToldFor
        // is never cleared here, so each folder is reported at most once for the life of the pane.
        QTimer::singleShot(0, this, [this, folder, indexFailure] {
            tellOrderNotSaved(this, QStringLiteral("Error"), folder, indexFailure);
        });
    }
}

// False when there is no folder pane or no selected folder there; otherwise it tests the
// package-folder bit of the selected folder's item type.
bool tcPDlgFavFilesBox::isProtected() const
{
    const tcPDlgFavFoldersBox *folders = presetsDialog()->foldersBox();
    const QTreeWidgetItem *item = folders ? folders->selectedFolder() : nullptr;
    return item && (tcPresetItem::type(item) & tcPresetItem::PackageFolderBit);
}

void tcPDlgFavFilesBox::add_menus(QMenuBar *bar)
{
    bar->addMenu(m_barFile);
    bar->addMenu(m_barEdit);
    bar->addMenu(m_barView);
}

// Example: with three rows and only row 0 selected, Sort Up is off and Sort Down is on. Save
// depends only on protection, not on the selection. Take needs exactly one row. Paste also needs a
// non-empty clipboard.
void tcPDlgFavFilesBox::update_actions()
{
    const QList<QTreeWidgetItem *> selected = selectedItems();
    const int n = int(selected.size());
    const bool locked = isProtected();
    const bool some = n >= 1;
    const int rows = topLevelItemCount();
    const bool firstSelected = rows > 0 && topLevelItem(0)->isSelected();
    const bool lastSelected = rows > 0 && topLevelItem(rows - 1)->isSelected();
    m_save->setEnabled(!locked);
    m_take->setEnabled(n == 1);
    m_copy->setEnabled(some);
    m_paste->setEnabled(!locked && !presetsDialog()->clipboard().isEmpty());
    m_delete->setEnabled(some && !locked);
    m_rename->setEnabled(some && !locked);
    m_sortUp->setEnabled(some && !locked && !firstSelected);
    m_sortDown->setEnabled(some && !locked && !lastSelected);
    enableReportActions(some);
}

// Full file paths, in the order selectedItems returns them; these are the ids that load_entries
// and the drag payload use.
QStringList tcPDlgFavFilesBox::selected_ids()
{
    QStringList ids;
    for (QTreeWidgetItem *item : selectedItems()) {
        ids.append(tcPresetItem::path(item));
    }
    return ids;
}

// Appends to the list without clearing it first, so callers clear it when they need to. An
// unreadable file is skipped and the rest are still read. Only the code and reason of the first
// failure are kept, for the report.
void tcPDlgFavFilesBox::load_entries(const QStringList &ids, tcPresetList &list)
{
    // The report boxes are given this guard because the progress dialog of tcFileWork runs while
    // the files are read.
    QPointer<tcPDlgFavFilesBox> self(this);
    QStringList unreadable;
    int firstCode = tcPsetCode::Ok;
    QString firstReason;
    tcFileWork work(presetsDialog(), int(ids.size()));
    for (int i = 0; i < ids.size(); ++i) {
        const QString &path = ids[i];
        if (!work.next(i, QFileInfo(path).completeBaseName())) {
            break;
        }
        PSET_SUMMARY summary;
        SETTINGS settings;
        QString reason;
        const int code = pset_read(path, summary, settings, &reason);
        if (code != tcPsetCode::Ok) {
            if (unreadable.isEmpty()) {
                firstCode = code;
                firstReason = reason;
            }
            unreadable.append(QDir::toNativeSeparators(path));
            continue;
        }
        list.append(summary, settings);
    }
    work.finish();
    if (work.cancelled()) {
        // What was read before Cancel is not what was asked for: nothing is copied.
        list.clear();
        return;
    }
    // Told once, however many files could not be read.
    if (unreadable.size() == 1) {
        pset_report_file_error(self, QStringLiteral("Error copying preset:"), unreadable.first(),
                               firstCode, firstReason);
    } else if (unreadable.size() > 1) {
        tcFailure failure;
        failure.what = QStringLiteral("Error copying presets: %1 files could not be read.")
                           .arg(unreadable.size());
        failure.reason =
            firstReason.isEmpty() ? QString::fromLatin1(pset_code_text(firstCode)) : firstReason;
        failure.details = unreadable;
        tcShowFailure(self, failure);
    }
}

// Pastes go to the folder pane, which writes them into its selected folder. Without a folder pane
// nothing is pasted.
void tcPDlgFavFilesBox::paste_entries(const tcPresetList &list)
{
    if (tcPDlgFavFoldersBox *folders = presetsDialog()->foldersBox()) {
        folders->paste_entries(list);
    }
}

// The shared clipboard is emptied before it is filled. update_actions runs afterwards, so Paste
// follows whatever the copy left there, which is an empty clipboard after a Cancel.
void tcPDlgFavFilesBox::copy_selection()
{
    const QStringList ids = selected_ids();
    tcPresetList &clipboard = presetsDialog()->clipboard();
    clipboard.clear();
    load_entries(ids, clipboard);
    update_actions();
}

void tcPDlgFavFilesBox::paste_clipboard()
{
    paste_entries(presetsDialog()->clipboard());
}

void tcPDlgFavFilesBox::slot_save()
{
    if (tcPDlgFavFoldersBox *folders = presetsDialog()->foldersBox()) {
        folders->slot_save();
    }
}

// Takes only when exactly one row is selected, matching the enabling rule of m_take.
void tcPDlgFavFilesBox::slot_take()
{
    const QList<QTreeWidgetItem *> selected = selectedItems();
    if (selected.size() == 1) {
        presetsDialog()->transfer().pset_take_file(this, tcPresetItem::path(selected.first()));
    }
}

void tcPDlgFavFilesBox::slot_copy()
{
    copy_selection();
}

void tcPDlgFavFilesBox::slot_paste()
{
    paste_clipboard();
}

void tcPDlgFavFilesBox::slot_delete()
{
    // Paths, not items: the pane may be refilled while a box is open.
    QStringList paths;
    QStringList names;
    for (QTreeWidgetItem *item : selectedItems()) {
        paths.append(tcPresetItem::path(item));
        names.append(item->text(0));
    }
    if (paths.isEmpty()) {
        return;
    }
    QPointer<tcPDlgFavFilesBox> self(this);
    // A long selection shows its first names; the details area holds them all, so the box
    // stays on the screen.
    QMessageBox question(QMessageBox::Question, QStringLiteral("Delete presets"),
                         QStringLiteral("Are you sure you wish to delete the presets?\n") +
                             tcListInBox(names) + QLatin1Char('\n'),
                         QMessageBox::Yes | QMessageBox::No);
    question.setTextFormat(Qt::PlainText);
    const QString details = tcListInDetails(names);
    if (!details.isEmpty()) {
        question.setDetailedText(details);
    }
    question.setDefaultButton(QMessageBox::No);
    if (question.exec() == QMessageBox::No || !self) {
        return;
    }
    // Removed names are grouped by folder, so each folder's index gets one idx_remove_all call.
    // gone holds the paths whose rows must go.
    QStringList failed;
    QString failure;
    QHash<QString, QStringList> removed; // folder: file names
    QSet<QString> gone;
    tcFileWork work(presetsDialog(), int(paths.size()));
    for (int i = 0; i < paths.size(); ++i) {
        const QString &path = paths[i];
        // After a Cancel, the files already removed stay removed; they are still taken out of the
        // index and the pane below.
        if (!work.next(i, names[i])) {
            break;
        }
        QFile file(path);
        if (!file.remove()) {
            failed.append(QDir::toNativeSeparators(path));
            if (failure.isEmpty()) {
                failure = file.errorString();
            }
            continue;
        }
        removed[fileFolder(path)].append(fileName(path));
        gone.insert(path);
    }
    work.finish();
    QStringList unordered;
    QString orderReason;
    // Index updates run even when the pane was destroyed, because the files are already gone from
    // the disk.
    for (auto it = removed.cbegin(); it != removed.cend(); ++it) {
        if (idx_remove_all(it.key(), it.value(), &orderReason) != 0) {
            unordered.append(it.key());
        }
    }
    if (!self) {
        return;
    }
    // Rows are walked from the bottom, so taking one does not shift the rows still to be checked.
    // Rows whose file could not be deleted stay.
    for (int row = topLevelItemCount() - 1; row >= 0; --row) {
        if (gone.contains(tcPresetItem::path(topLevelItem(row)))) {
            delete takeTopLevelItem(row);
        }
    }
    if (!failed.isEmpty()) {
        tcFailure box;
        box.title = QStringLiteral("Delete presets");
        box.what = QStringLiteral("These presets could not be deleted:");
        box.reason = failure;
        box.details = failed;
        tcShowFailure(this, box);
    }
    for (const QString &folder : unordered) {
        tellOrderNotSaved(this, QStringLiteral("Error"), folder, orderReason);
    }
    // The tree-change signal is sent only while the pane still exists.
    if (self) {
        update_actions();
        emit sig_ptree_change();
    }
}

// Each selected file gets its own rename dialog, in selection order. Cancel skips only that file.
// A pane destroyed during a dialog ends the loop at once.
void tcPDlgFavFilesBox::slot_rename()
{
    QStringList paths;
    QStringList names;
    for (QTreeWidgetItem *item : selectedItems()) {
        paths.append(tcPresetItem::path(item));
        names.append(item->text(0));
    }
    if (paths.isEmpty()) {
        return;
    }
    QPointer<tcPDlgFavFilesBox> self(this);
    QStringList unordered;
    QString orderReason;
    CPresetRenameDlg dialog(CPresetRenameDlg::FavoriteFile, this);
    for (int i = 0; i < paths.size(); ++i) {
        dialog.setName(names[i]);
        const int answer = dialog.exec();
        if (!self) {
            return;
        }
        if (answer != QDialog::Accepted) {
            continue;
        }
        const QString &oldPath = paths[i];
        const QString folder = fileFolder(oldPath);
        // The new file name is the entered name plus ".q9", in the folder of the old file.
        const QString newFile = QString::fromLatin1(dialog.name()) + QStringLiteral(".q9");
        const QString newPath = QDir(folder).filePath(newFile);
        // QFileInfo::exists follows links, so a link whose target is missing reads as absent; the
        // isSymLink test refuses that name too.
        if (QFileInfo::exists(newPath) || QFileInfo(newPath).isSymLink()) {
            QMessageBox::critical(this, QStringLiteral("Error"),
                                  QStringLiteral("A file with that name already exists."),
                                  QMessageBox::Ok);
            continue;
        }
        QFile file(oldPath);
        if (!file.rename(newPath)) {
            tcFailure failure;
            failure.what = QStringLiteral("Unable to rename file.");
            failure.file = oldPath;
            failure.reason = file.errorString();
            failure.icon = QMessageBox::Critical;
            tcShowFailure(this, failure);
            continue;
        }
        // The disk rename has already happened at this point. The row and the index follow the new
        // name even when the name inside the file could not be changed.
        QString reason;
        const int code = pset_rename_file(newPath, dialog.name().constData(), &reason);
        // The row is looked up by path instead of being kept from the selection. A row that is no
        // longer there is just not updated.
        if (QTreeWidgetItem *item = itemForPath(oldPath)) {
            item->setText(0, QString::fromLatin1(dialog.name()));
            item->setData(0, tcPresetItem::PathRole, newPath);
        }
        // Each folder whose index rename failed is listed once and reported after the loop.
        if (idx_rename(folder, fileName(oldPath), newFile, &orderReason) != 0 &&
            !unordered.contains(folder)) {
            unordered.append(folder);
        }
        if (code != tcPsetCode::Ok) {
            // The file has its new file name; the name inside it could not be changed.
            pset_report_file_error(this, QStringLiteral("Unable to change the preset name in"),
                                   newPath, code, reason);
        }
    }
    if (!self) {
        return;
    }
    for (const QString &folder : unordered) {
        tellOrderNotSaved(this, QStringLiteral("Error"), folder, orderReason);
    }
    emit sig_ptree_change();
}

// A linear scan over the top-level rows; it returns null when no row has that path.
QTreeWidgetItem *tcPDlgFavFilesBox::itemForPath(const QString &path) const
{
    for (int row = 0; row < topLevelItemCount(); ++row) {
        if (tcPresetItem::path(topLevelItem(row)) == path) {
            return topLevelItem(row);
        }
    }
    return nullptr;
}

// Moving down, the selection is reversed, so the names reach idx_move_all from the bottom up.
// Example: with rows A, B, C and B, C selected, Sort Down passes C, B.
void tcPDlgFavFilesBox::sort(bool up)
{
    QList<QTreeWidgetItem *> selected = selectedItems();
    if (selected.isEmpty()) {
        return;
    }
    if (!up) {
        std::reverse(selected.begin(), selected.end());
    }
    QSet<QString> names;
    // Every file of the pane lies in its folder: the moves go into the index in one pass.
    QHash<QString, QStringList> moves; // folder: file names in the order they move
    QStringList movedIn;
    // movedIn keeps the folders in the order they are first met, and moves keeps each folder's
    // names in moving order.
    for (QTreeWidgetItem *item : selected) {
        const QString path = tcPresetItem::path(item);
        names.insert(item->text(0));
        if (!moves.contains(fileFolder(path))) {
            movedIn.append(fileFolder(path));
        }
        moves[fileFolder(path)].append(fileName(path));
    }
    bool written = true;
    QString reason;
    QString unsavedFolder;
    for (const QString &folder : movedIn) {
        if (idx_move_all(folder, moves.value(folder), up, &reason) != 0) {
            written = false;
            unsavedFolder = folder;
        }
    }
    const tcPDlgFavFoldersBox *folders = presetsDialog()->foldersBox();
    const QTreeWidgetItem *folderItem = folders ? folders->selectedFolder() : nullptr;
    // The pane is refilled from the folder pane's selection, or from the favorites root, so it
    // shows the order read back after the move.
    populate(folderItem ? tcPresetItem::path(folderItem) : presetsDialog()->context().favorites);
    QTreeWidgetItem *current = nullptr;
    // Rows are selected again by their shown name. The first match becomes the current item, with
    // NoUpdate, so the new selection stays as it is.
    for (int row = 0; row < topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = topLevelItem(row);
        if (names.contains(item->text(0))) {
            item->setSelected(true);
            if (!current) {
                current = item;
            }
        }
    }
    if (current) {
        setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
        scrollToItem(current);
    }
    update_actions();
    // Only the last folder whose index write failed is reported, with the reason left by the
    // calls.
    if (!written) {
        tellOrderNotSaved(this, QStringLiteral("Error"), unsavedFolder, reason);
    }
}

void tcPDlgFavFilesBox::slot_sort_up()
{
    sort(true);
}

void tcPDlgFavFilesBox::slot_sort_dn()
{
    sort(false);
}

void tcPDlgFavFilesBox::slot_print()
{
    report(Report::Print);
}

void tcPDlgFavFilesBox::slot_export()
{
    report(Report::Export);
}

void tcPDlgFavFilesBox::slot_view()
{
    report(Report::View);
}

void tcPDlgFavFilesBox::slot_diff()
{
    report(Report::Diff);
}

// Paths are collected first. Each file is then read and shown in turn; an unreadable file gets its
// own error box and the rest still follow. The path shown is relative to the presets folder.
void tcPDlgFavFilesBox::report(Report kind)
{
    const QDir presets(presetsDialog()->context().presets);
    QStringList paths;
    for (QTreeWidgetItem *item : selectedItems()) {
        paths.append(tcPresetItem::path(item));
    }
    QPointer<tcPDlgFavFilesBox> self(this);
    for (const QString &path : paths) {
        // The guard is checked before each file, because the error and report boxes of the files
        // before may have closed the pane.
        if (!self) {
            return;
        }
        PSET_SUMMARY summary;
        SETTINGS settings;
        QString reason;
        const int code = pset_read(path, summary, settings, &reason);
        if (code != tcPsetCode::Ok) {
            pset_report_file_error(this, QStringLiteral("Error taking preset:"), path, code,
                                   reason);
            continue;
        }
        show_report(kind, settings, summary, presets.relativeFilePath(path),
                    QFileInfo(path).completeBaseName(), QStringLiteral("Favorite"));
    }
}

void tcPDlgFavFilesBox::slot_view_live()
{
    view_live_settings();
}

// Every proposed action is accepted anywhere over the pane, and the pane takes focus while the
// drag is over it.
void tcPDlgFavFilesBox::dragMoveEvent(QDragMoveEvent *event)
{
    setFocus(Qt::OtherFocusReason);
    event->acceptProposedAction();
}

void tcPDlgFavFilesBox::dropEvent(QDropEvent *event)
{
    event->acceptProposedAction();
    tcPDlgListBox *source = nullptr;
    QStringList payload;
    // The payload comes from the dialog's take_drag, not from the event's data. Without a source
    // pane the drop does nothing.
    presetsDialog()->take_drag(source, payload);
    if (!source) {
        return;
    }
    tcPresetList list;
    QPointer<tcPDlgFavFilesBox> self(this);
    // The source pane reads its own entries, which may show progress and error boxes, so the pane
    // is checked again before pasting into the folder pane.
    source->load_entries(payload, list);
    if (self) {
        paste_entries(list);
    }
}

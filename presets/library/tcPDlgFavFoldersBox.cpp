/*
 * Shows the favorites folder tree and carries out the folder work on it. populate fills the tree
 * from the library context's favorites folder and store. The same seven QAction objects sit in the
 * context menu and in the File and Edit bar menus, so update_actions switches both at once, going
 * by the one selected folder. Each operation starts from selectedFolder and folderOf, which checks
 * the path on disk again. Where a dialog or progress window runs its own event loop, the operation
 * holds the item by a persistent index and looks it up again afterwards. After a change the pane
 * emits sig_ptree_change.
 */
#include "tcPDlgFavFoldersBox.h"

#include "CPresetRenameDlg.h"
#include "CPresetsDlg.h"
#include "PresetsNewFolderDlg.h"
#include "tcApIface.h"
#include "tcFailureBox.h"
#include "tcFileWork.h"
#include "tcIniStore.h"
#include "tcLiveSettings.h"
#include "tcPackageFlows.h"
#include "tcPackageList.h"
#include "tcPresetFile.h"
#include "tcPresetIndex.h"
#include "tcPresetList.h"
#include "tcPresetSaveDlg.h"
#include "tcPresetTransfer.h"
#include "tcPresetTreeItems.h"
#include "tcSafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <sys/stat.h>

namespace {
// Only an OK button, so the box can only be dismissed.
void information(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::information(parent, title, text, QMessageBox::Ok);
}

// Removes the folder's files, then its sub-folders, then the folder itself. A symbolic link is
// removed as a link: what it points to, inside the favorites or elsewhere, is never touched.
// False when the folder itself could not be removed.
bool removeFolderTree(const QString &path)
{
    // Hidden and system entries are listed too, because any one left behind would make the final
    // rmdir fail.
    const QFileInfoList entries = QDir(path).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        // isSymLink is tested first because isDir follows a link. Without it, a link to a folder
        // would be descended into instead of being removed as a link.
        if (entry.isSymLink() || !entry.isDir()) {
            QFile::remove(entry.filePath());
        }
    }
    for (const QFileInfo &entry : entries) {
        if (!entry.isSymLink() && entry.isDir()) {
            // The result is not checked here: whatever is left below shows up as the rmdir failure
            // at the end.
            removeFolderTree(entry.filePath());
        }
    }
    // rmdir removes only an empty folder, so one file left at any depth gives false.
    return QDir().rmdir(path);
}
} // namespace

// Builds the failure box around the folder's index file, named by PsetIndexFileName.
void tellOrderNotSaved(QWidget *parent, const QString &title, const QString &folder,
                       const QString &reason)
{
    tcFailure failure;
    failure.title = title;
    failure.what = QStringLiteral("The order of the presets could not be saved.");
    failure.file = QDir(folder).filePath(QString::fromLatin1(PsetIndexFileName));
    failure.reason = reason;
    tcShowFailure(parent, failure);
}

QString favorite_file_name(const PSET_SUMMARY &summary)
{
    // fromLatin1 maps each byte of the stored name to exactly one character, so the loop sees
    // every byte. Example: "A/B:1" becomes "A_B_1.q9".
    QString name = QString::fromLatin1(summary.name_text().c_str());
    bool printable = false;
    for (QChar &c : name) {
        const ushort u = c.unicode();
        // ":" as in the header line inside the file, where it would end the name.
        if (u < 0x20 || u == 0x7F || u == '/' || u == '\\' || u == ':') {
            c = QLatin1Char('_');
        } else if (u != ' ') {
            // Spaces do not count as printable, so an empty or all-blank name gives "Preset.q9".
            printable = true;
        }
    }
    if (!printable) {
        name = QStringLiteral("Preset");
    }
    return name + QStringLiteral(".q9");
}

// Drags and drops are handled by tcPDlgListBox. This pane accepts drops and takes the presets into
// the folder under the cursor through paste_entries.
tcPDlgFavFoldersBox::tcPDlgFavFoldersBox(CPresetsDlg *dialog, bool onLine, QWidget *parent)
    : tcPDlgListBox(dialog, onLine, parent)
{
    setObjectName(QStringLiteral("tcPDlgFavFoldersBox"));
    setMinimumSize(0, 50);
    setColumnCount(1);
    setHeaderLabels({QStringLiteral("favorite preset folders")});
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    follow_folder_expansion(this);

    // The text after the tab shows the shortcut in the menus. makeAction also registers the
    // shortcut on this pane.
    m_save = makeAction(QStringLiteral("Save\tCtrl+S"), QKeySequence(Qt::CTRL | Qt::Key_S));
    m_newFolder = makeAction(QStringLiteral("New Folder..."));
    m_paste = makeAction(QStringLiteral("Paste\tCtrl+V"), QKeySequence(Qt::CTRL | Qt::Key_V));
    m_delete = makeAction(QStringLiteral("Delete\tDel"), QKeySequence(Qt::Key_Delete));
    m_rename = makeAction(QStringLiteral("Rename..."));
    m_install = makeAction(QStringLiteral("Install Preset Package..."));
    m_build = makeAction(QStringLiteral("Build Preset Package..."));
    connect(m_save, &QAction::triggered, this, &tcPDlgFavFoldersBox::slot_save);
    connect(m_newFolder, &QAction::triggered, this, &tcPDlgFavFoldersBox::slot_new_folder);
    connect(m_paste, &QAction::triggered, this, &tcPDlgFavFoldersBox::slot_paste);
    connect(m_delete, &QAction::triggered, this, &tcPDlgFavFoldersBox::slot_delete);
    connect(m_rename, &QAction::triggered, this, &tcPDlgFavFoldersBox::slot_rename);
    connect(m_install, &QAction::triggered, this, &tcPDlgFavFoldersBox::slot_install_pkg);
    connect(m_build, &QAction::triggered, this, &tcPDlgFavFoldersBox::slot_build_pkg);

    m_menu->addAction(m_save);
    m_menu->addAction(m_newFolder);
    m_menu->addSeparator();
    m_menu->addAction(m_paste);
    m_menu->addAction(m_delete);
    m_menu->addAction(m_rename);
    m_menu->addSeparator();
    m_menu->addAction(m_install);
    m_menu->addAction(m_build);

    // Paste, Delete and Rename go to the Edit bar menu and the rest to File. The bar menus are
    // handed out by add_menus.
    m_barFile = new QMenu(QStringLiteral("&File"), this);
    m_barFile->addAction(m_save);
    m_barFile->addAction(m_newFolder);
    m_barFile->addSeparator();
    m_barFile->addAction(m_install);
    m_barFile->addAction(m_build);
    m_barEdit = new QMenu(QStringLiteral("&Edit"), this);
    m_barEdit->addAction(m_paste);
    m_barEdit->addSeparator();
    m_barEdit->addAction(m_delete);
    m_barEdit->addAction(m_rename);

    // Each change of selection decides again which actions apply.
    connect(this, &QTreeWidget::itemSelectionChanged, this, &tcPDlgFavFoldersBox::update_actions);
    // Comes last because populate ends in update_actions, which uses every action made above.
    populate();
}

void tcPDlgFavFoldersBox::populate()
{
    const tcLibraryContext &context = presetsDialog()->context();
    clear();
    // With no favorites folder or no store the tree stays empty. update_actions then finds no
    // selection and leaves only Install enabled.
    if (context.favorites.isEmpty() || !context.store) {
        update_actions();
        return;
    }
    const tcPresetIcons icons;
    // The favorites folder is passed both as the tree to read and as the base path, so the root
    // item stands for the favorites folder itself.
    QTreeWidgetItem *root = add_preset_folder_tree(
        this, nullptr, folder_tree(context.favorites, context.favorites, *context.store), icons,
        context.favorites, nullptr);
    // The root is the favorites folder itself, never a package.
    root->setData(0, tcPresetItem::TypeRole, tcPresetItem::FavoritesFolder);
    root->setExpanded(true);
    root->setIcon(0, icons.folder(false, true));
    // Making the root current also selects it, so after each refill the folder actions apply to
    // the root.
    setCurrentItem(root);
    update_actions();
}

QTreeWidgetItem *tcPDlgFavFoldersBox::selectedFolder() const
{
    const QList<QTreeWidgetItem *> selected = selectedItems();
    // Nothing selected, or several rows selected, gives nullptr. Every folder action therefore
    // needs exactly one selected row.
    return selected.size() == 1 ? selected.first() : nullptr;
}

QString tcPDlgFavFoldersBox::folderOf(QTreeWidgetItem *item)
{
    // A null item returns empty without a message. slot_build_pkg relies on this when nothing is
    // selected.
    if (!item) {
        return QString();
    }
    const QString path = tcPresetItem::path(item);
    const QFileInfo info(path);
    // A folder removed or replaced by a link since the tree was filled: working on from its
    // parent would put files where the user did not ask for them.
    if (path.isEmpty() || !info.isDir() || (item->parent() && info.isSymLink())) {
        // Every caller shows the same text under the title "New Folder", whatever the operation.
        information(this, QStringLiteral("New Folder"), QStringLiteral("Error in tree structure."));
        return QString();
    }
    return path;
}

bool tcPDlgFavFoldersBox::isPackageRoot(const QTreeWidgetItem *item) const
{
    const tcLibraryContext &context = presetsDialog()->context();
    // The root never counts, and without a store no folder is a package root.
    return item && item->parent() && context.store &&
           is_package_root(*context.store, context.favorites, tcPresetItem::path(item));
}

bool tcPDlgFavFoldersBox::isProtected(const QTreeWidgetItem *item) const
{
    // A folder counts as protected either by the package bit in its item type or by being a
    // package's top folder.
    return item &&
           ((tcPresetItem::type(item) & tcPresetItem::PackageFolderBit) || isPackageRoot(item));
}

void tcPDlgFavFoldersBox::add_menus(QMenuBar *bar)
{
    bar->addMenu(m_barFile);
    bar->addMenu(m_barEdit);
}

void tcPDlgFavFoldersBox::update_actions()
{
    QTreeWidgetItem *item = selectedFolder();
    const bool clipboard = !presetsDialog()->clipboard().isEmpty();
    // Install needs no folder, so it stays enabled even with nothing selected.
    m_install->setEnabled(true);
    if (!item) {
        for (QAction *action : {m_newFolder, m_save, m_paste, m_delete, m_rename, m_build}) {
            action->setEnabled(false);
        }
        return;
    }
    // The root can take new folders, saves and pastes, but it is never deleted, renamed or built
    // into a package.
    if (!item->parent()) {
        m_newFolder->setEnabled(true);
        m_save->setEnabled(true);
        m_paste->setEnabled(clipboard);
        m_delete->setEnabled(false);
        m_rename->setEnabled(false);
        m_build->setEnabled(false);
        return;
    }
    const bool inPackage = tcPresetItem::type(item) & tcPresetItem::PackageFolderBit;
    m_newFolder->setEnabled(!inPackage);
    m_save->setEnabled(!inPackage);
    m_paste->setEnabled(clipboard && !inPackage);
    // Inside a package only the package's top folder may be deleted, and then the whole package
    // goes. Build applies to any folder below the root, in a package or not.
    m_delete->setEnabled(!inPackage || isPackageRoot(item));
    m_rename->setEnabled(!inPackage);
    m_build->setEnabled(true);
}

QStringList tcPDlgFavFoldersBox::selected_ids()
{
    // Folders carry no preset ids, so a drag begun in this pane hands set_drag an empty list.
    return QStringList();
}

void tcPDlgFavFoldersBox::load_entries(const QStringList &, tcPresetList &) {}

void tcPDlgFavFoldersBox::copy_selection() {}

void tcPDlgFavFoldersBox::paste_clipboard()
{
    // Pastes what the dialog holds, into the selected folder.
    paste_entries(presetsDialog()->clipboard());
}

void tcPDlgFavFoldersBox::slot_copy()
{
    copy_selection();
}

void tcPDlgFavFoldersBox::slot_paste()
{
    paste_clipboard();
}

void tcPDlgFavFoldersBox::refreshFiles(QTreeWidgetItem *item)
{
    // Passing the item as both current and previous makes listeners reload its files even though
    // the current item did not change.
    emit currentItemChanged(item, item);
    emit sig_ptree_change();
}

void tcPDlgFavFoldersBox::paste_entries(const tcPresetList &list)
{
    // An empty list returns before any check, so nothing is shown to the user.
    if (list.isEmpty()) {
        return;
    }
    QTreeWidgetItem *item = selectedFolder();
    if (!item) {
        return;
    }
    if (isProtected(item)) {
        information(this, QStringLiteral("Copy Files"),
                    QStringLiteral("You can not copy presets to a protected folder."));
        return;
    }
    const QString folder = folderOf(item);
    if (folder.isEmpty()) {
        return;
    }
    // The folder item may go while the progress window lets events through (a refill).
    const QPersistentModelIndex where(indexFromItem(item));
    // The pane itself may be destroyed while the progress window runs. Before showing any message,
    // the pane checks that it still exists.
    QPointer<tcPDlgFavFoldersBox> self(this);
    const QDir dir(folder);
    QStringList failed;
    QString failure;
    QStringList pasted;
    // A file already in the folder is replaced by a pasted preset of its name, but two presets
    // of one name in the same paste both stay: the later one gets the first free "Name (n)".
    QSet<QString> written;
    const int count = list.count();
    // The progress window is sized to the number of entries.
    tcFileWork work(presetsDialog(), count);
    // One flush to the disk for the whole paste instead of two per file.
    std::optional<tcSafeFileBatch> batch;
    // A single preset gets no batch, so it is written with its own flushes.
    if (count > 1) {
        batch.emplace();
    }
    for (int i = 0; i < count; ++i) {
        const tcPresetList::Entry &entry = list.at(i);
        QString fileName = favorite_file_name(entry.summary);
        // chopped(3) drops ".q9", so the progress window shows the bare preset name. A false
        // result stops the loop, and the rest of the list is not written.
        if (!work.next(i, fileName.chopped(3))) {
            break;
        }
        // Example: two presets named "Lead" in one paste. The first becomes "Lead.q9", replacing
        // any file of that name. The second becomes "Lead (2).q9", or "Lead (3).q9" if "Lead
        // (2).q9" already exists on disk or was written earlier in this paste.
        if (written.contains(fileName)) {
            const QString stem = fileName.chopped(3);
            for (int n = 2;; ++n) {
                fileName = QStringLiteral("%1 (%2).q9").arg(stem).arg(n);
                if (!written.contains(fileName) && !QFileInfo::exists(dir.filePath(fileName))) {
                    break;
                }
            }
        }
        // The name is reserved before the write, so a later duplicate skips it even if this write
        // fails.
        written.insert(fileName);
        PSET_SUMMARY summary;
        summary.copy_from(entry.summary);
        summary.used = 1;
        QString reason;
        // Each failed file is listed, but only the first failure's reason is kept for the box.
        if (pset_write(dir.filePath(fileName), summary, entry.settings, &reason) != 0) {
            failed.append(fileName);
            if (failure.isEmpty()) {
                failure = reason;
            }
            continue;
        }
        pasted.append(fileName);
    }
    work.finish();
    // One index write for the whole paste: a write per file would read and rewrite an index
    // that grows with every file.
    QString orderReason;
    // Only the files actually written go into the index. The call runs even when none were
    // written.
    const bool orderKept = idx_add_all(folder, pasted, &orderReason) == 0;
    // The batch ends only after the index write, so the index is inside it as well.
    batch.reset();
    if (!self) {
        return;
    }
    if (!failed.isEmpty()) {
        tcFailure box;
        box.title = QStringLiteral("Copy Files");
        // For example, three failed files give "3 presets could not be written into the folder:",
        // followed by their names.
        box.what = failed.size() == 1
                       ? QStringLiteral("This preset could not be written into the folder:")
                       : QStringLiteral("%1 presets could not be written into the folder:")
                             .arg(failed.size());
        box.file = folder;
        box.reason = failure;
        box.details = failed;
        tcShowFailure(this, box);
    }
    // The order warning is left out when nothing was written, as there is then no order to lose.
    if (!orderKept && !pasted.isEmpty()) {
        tellOrderNotSaved(this, QStringLiteral("Copy Files"), folder, orderReason);
    }
    // Refreshes only if the folder item survived any refill during the paste.
    if (QTreeWidgetItem *now = itemFromIndex(where)) {
        refreshFiles(now);
    }
}

void tcPDlgFavFoldersBox::slot_new_folder()
{
    QTreeWidgetItem *item = selectedFolder();
    if (!item) {
        information(this, QStringLiteral("New Folder"),
                    QStringLiteral("Please select a location in the tree to create the new "
                                   "folder."));
        return;
    }
    const QString folder = folderOf(item);
    if (folder.isEmpty()) {
        return;
    }
    // exec runs an event loop in which the tree may be refilled, so the item is found again by its
    // persistent index.
    const QPersistentModelIndex where(indexFromItem(item));
    PresetsNewFolderDlg dialog(this);
    const int answer = dialog.exec();
    item = itemFromIndex(where);
    if (answer == QDialog::Accepted && item) {
        const QString name = dialog.folderName();
        const QString path = QDir(folder).filePath(name);
        // mkdir fails on a name that already exists, so an existing folder is never reused. The
        // mode 0777 is further limited by the process umask.
        if (::mkdir(QFile::encodeName(path).constData(), 0777) != 0) {
            tcFailure failure;
            failure.title = QStringLiteral("New Folder");
            failure.what = QStringLiteral("Unable to create new folder");
            failure.file = path;
            failure.reason = tcSystemErrorText(errno);
            failure.icon = QMessageBox::Information;
            tcShowFailure(this, failure);
            return;
        }
        // The new folder is added as a child item without refilling the tree, so the expansion of
        // the other folders is kept.
        tcPresetFolderNode node;
        node.name = name;
        node.path = QDir(folder).filePath(name);
        QTreeWidgetItem *created = add_preset_folder_item(this, item, node, tcPresetIcons());
        item->setExpanded(true);
        setCurrentItem(created, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollToItem(created);
    }
    // Also emitted when the dialog was cancelled or the item is gone, so listeners update either
    // way.
    emit currentItemChanged(currentItem(), nullptr);
    emit sig_ptree_change();
}

void tcPDlgFavFoldersBox::slot_save()
{
    QTreeWidgetItem *item = selectedFolder();
    if (!item) {
        return;
    }
    tcPresetTransfer &transfer = presetsDialog()->transfer();
    const tcPresetContext &context = transfer.context();
    const QPersistentModelIndex where(indexFromItem(item));
    // Same guard as in slot_new_folder: the modal dialog may let a refill remove the item.
    tcPresetSaveDlg dialog(tcPresetSaveDlg::Favorites, 0, this);
    const int answer = dialog.exec();
    item = itemFromIndex(where);
    // Without a live connection there is no channel to save from, so the dialog's answer is
    // dropped.
    if (answer != QDialog::Accepted || !item || !context.live) {
        return;
    }
    const QString folder = folderOf(item);
    if (folder.isEmpty()) {
        return;
    }
    const uint16_t channel = context.live->viewed_channel();
    const SETTINGS *settings = context.live->settings(channel);
    if (!settings) {
        return;
    }
    // The file name is the dialog's name as entered, plus ".q9".
    const QString path =
        folder + QLatin1Char('/') + QString::fromLatin1(dialog.name()) + QStringLiteral(".q9");
    PSET_SUMMARY current;
    // Starts from the channel's own summary, so only the name and checksums differ from the
    // channel.
    context.live->copy_summary(channel, current);
    PSET_SUMMARY summary;
    summary.copy_from(current);
    summary.set_name(dialog.name().constData(), size_t(dialog.name().size()));
    summary.used = 1;
    // The channel now holds exactly what was written: its checksums are the settings' own, so
    // the preset name does not show as changed right after the save.
    summary.set_checksums(*settings);
    QString reason;
    if (pset_write(path, summary, *settings, &reason) != 0) {
        tcFailure failure;
        failure.title = QStringLiteral("Save preset");
        failure.what = QStringLiteral("Unable to write the preset file");
        failure.file = path;
        failure.reason = reason;
        tcShowFailure(this, failure);
        return;
    }
    // Both hooks are optional. Each is called only when the context provides it, and only after
    // the file was written.
    if (context.channelPreset) {
        context.channelPreset(channel, summary);
    }
    if (tcApIface *iface = context.iface ? context.iface() : nullptr) {
        iface->send_channel_info(channel, summary);
    }
    refreshFiles(item);
}

void tcPDlgFavFoldersBox::slot_rename()
{
    QTreeWidgetItem *item = selectedFolder();
    const QString title = QStringLiteral("Rename Folder");
    if (!item) {
        information(this, title, QStringLiteral("Please select a folder to rename."));
        return;
    }
    if (!item->parent()) {
        information(this, title, QStringLiteral("Cannot rename the root folder."));
        return;
    }
    const QString folder = folderOf(item);
    if (folder.isEmpty()) {
        return;
    }
    CPresetRenameDlg dialog(CPresetRenameDlg::FavoriteFolder, this);
    dialog.setName(item->text(0));
    // An empty name is treated the same as a cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.name().isEmpty()) {
        return;
    }
    const QFileInfo info(folder);
    const QDir parentDir = info.dir();
    const QString newName = QString::fromLatin1(dialog.name());
    const QString target = parentDir.filePath(newName);
    // A rename onto an existing name would replace an empty folder of that name.
    QString reason;
    // Keeping the old name counts as success without touching the disk; the tree is still
    // refilled.
    bool renamed = newName == info.fileName();
    // exists() follows links, so a dangling link of the target name would pass it. The isSymLink
    // test catches that case.
    if (!renamed && (QFileInfo::exists(target) || QFileInfo(target).isSymLink())) {
        reason = tcSystemErrorText(EEXIST);
    } else if (!renamed) {
        renamed = ::rename(QFile::encodeName(folder).constData(),
                           QFile::encodeName(target).constData()) == 0;
        if (!renamed) {
            reason = tcSystemErrorText(errno);
        }
    }
    if (renamed) {
        // A full refill, because the stored path of every item below the renamed folder has
        // changed.
        populate();
    } else {
        tcFailure failure;
        failure.title = title;
        failure.what = QStringLiteral("Access error renaming the folder.");
        failure.file = folder;
        failure.reason = reason;
        failure.icon = QMessageBox::Information;
        tcShowFailure(this, failure);
    }
    emit sig_ptree_change();
}

void tcPDlgFavFoldersBox::slot_delete()
{
    QTreeWidgetItem *item = selectedFolder();
    const QString title = QStringLiteral("Delete Folder");
    if (!item) {
        information(this, title, QStringLiteral("Please select a folder to delete."));
        return;
    }
    if (!item->parent()) {
        information(this, title, QStringLiteral("Cannot delete the root folder."));
        return;
    }
    const bool packageRoot = isPackageRoot(item);
    // A folder inside a package, other than its top folder, cannot be deleted on its own.
    if ((tcPresetItem::type(item) & tcPresetItem::PackageFolderBit) && !packageRoot) {
        information(this, title, QStringLiteral("You must delete the entire package at once."));
        return;
    }
    const QString folder = folderOf(item);
    if (folder.isEmpty()) {
        return;
    }
    QString text = QStringLiteral("Are you sure you want to delete the selected folder?");
    if (packageRoot) {
        text += QStringLiteral("\n\nThis is a preset package folder!!!");
    }
    QMessageBox question(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                         this);
    // For a package the default button is No, so pressing Enter keeps the package.
    question.setDefaultButton(packageRoot ? QMessageBox::No : QMessageBox::Yes);
    if (question.exec() == QMessageBox::No) {
        return;
    }
    if (!removeFolderTree(folder)) {
        // removeFolderTree reports failure only when the folder itself remains, which means
        // something inside could not be removed.
        information(this, title, QStringLiteral("Cannot delete the folder, it is not empty."));
        return;
    }
    const tcLibraryContext &context = presetsDialog()->context();
    if (packageRoot && context.store) {
        // Written at once, as an install writes it: a record left behind would protect a new
        // folder of that name after the next start.
        pkg_list_remove(*context.store, QFileInfo(folder).fileName());
        if (context.store->flush() != 0) {
            tcFailure failure;
            failure.title = title;
            failure.what = QStringLiteral("The package folder was deleted, but the list of "
                                          "installed packages could not be saved.");
            failure.file = context.store->path();
            failure.reason = context.store->lastFailure();
            tcShowFailure(this, failure);
        }
    }
    populate();
    emit sig_ptree_change();
}

void tcPDlgFavFoldersBox::slot_install_pkg()
{
    const tcLibraryContext &context = presetsDialog()->context();
    if (!context.store) {
        return;
    }
    // The tree is refilled only when the install flow reports success.
    if (pkg_install_flow(presetsDialog(), *context.store, context.favorites, context.data)) {
        populate();
        emit sig_ptree_change();
    }
}

void tcPDlgFavFoldersBox::slot_build_pkg()
{
    // folderOf(nullptr) returns empty silently, so with no single selection nothing happens and no
    // message is shown.
    const QString folder = folderOf(selectedFolder());
    if (!folder.isEmpty()) {
        const tcLibraryContext &context = presetsDialog()->context();
        pkg_build_flow(presetsDialog(), folder, context.store, context.data);
    }
}

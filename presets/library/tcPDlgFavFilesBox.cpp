#include "tcPDlgFavFilesBox.h"

#include "CPresetRenameDlg.h"
#include "CPresetsDlg.h"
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
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QSet>

namespace {
constexpr int HeaderTail = 25;

QString fileFolder(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}
} // namespace

QString favorite_files_header(const QString &presetsFolder, const QString &folder)
{
    QString text = folder;
    const QString prefix = presetsFolder + QLatin1Char('/');
    if (text.startsWith(prefix)) {
        text = text.mid(prefix.size());
    }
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

    populate(dialog->context().favorites);
    if (QTreeWidgetItem *first = topLevelItem(0)) {
        setCurrentItem(first, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    update_actions();
}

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
    for (const tcPresetFileItem &file :
         folder_list_preset_items(folder, context.favorites, *context.store)) {
        add_preset_file_item(this, nullptr, file, icons);
    }
}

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

QStringList tcPDlgFavFilesBox::selected_ids()
{
    QStringList ids;
    for (QTreeWidgetItem *item : selectedItems()) {
        ids.append(tcPresetItem::path(item));
    }
    return ids;
}

void tcPDlgFavFilesBox::load_entries(const QStringList &ids, tcPresetList &list)
{
    QPointer<tcPDlgFavFilesBox> self(this);
    for (const QString &path : ids) {
        PSET_SUMMARY summary;
        SETTINGS settings;
        const int code = pset_read(path, summary, settings);
        if (code != tcPsetCode::Ok) {
            pset_report_error_after(
                self, QStringLiteral("Error copying preset:\n") + path + QLatin1Char('\n'), code);
            continue;
        }
        list.append(summary, settings);
    }
}

void tcPDlgFavFilesBox::paste_entries(const tcPresetList &list)
{
    if (tcPDlgFavFoldersBox *folders = presetsDialog()->foldersBox()) {
        folders->paste_entries(list);
    }
}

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
    QString text = QStringLiteral("Are you sure you wish to delete the presets?\n");
    for (QTreeWidgetItem *item : selectedItems()) {
        paths.append(tcPresetItem::path(item));
        text += QStringLiteral("    ") + item->text(0) + QLatin1Char('\n');
    }
    if (paths.isEmpty()) {
        return;
    }
    QPointer<tcPDlgFavFilesBox> self(this);
    QMessageBox question(QMessageBox::Question, QStringLiteral("Delete presets"), text,
                         QMessageBox::Yes | QMessageBox::No);
    question.setDefaultButton(QMessageBox::No);
    if (question.exec() == QMessageBox::No || !self) {
        return;
    }
    QStringList failed;
    for (const QString &path : paths) {
        if (!QFile::remove(path)) {
            failed.append(QDir::toNativeSeparators(path));
            continue;
        }
        idx_remove(fileFolder(path), fileName(path));
        delete itemForPath(path);
    }
    if (!failed.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Delete presets"),
                             QStringLiteral("These presets could not be deleted:\n") +
                                 failed.join(QLatin1Char('\n')),
                             QMessageBox::Ok);
    }
    if (self) {
        update_actions();
        emit sig_ptree_change();
    }
}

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
        const QString newFile = QString::fromLatin1(dialog.name()) + QStringLiteral(".q9");
        const QString newPath = QDir(folder).filePath(newFile);
        if (QFileInfo::exists(newPath) || QFileInfo(newPath).isSymLink()) {
            QMessageBox::critical(this, QStringLiteral("Error"),
                                  QStringLiteral("A file with that name already exists."),
                                  QMessageBox::Ok);
            continue;
        }
        if (!QFile::rename(oldPath, newPath)) {
            QMessageBox::critical(this, QStringLiteral("Error"),
                                  QStringLiteral("Unable to rename file."), QMessageBox::Ok);
            continue;
        }
        const int code = pset_rename_file(newPath, dialog.name().constData());
        if (QTreeWidgetItem *item = itemForPath(oldPath)) {
            item->setText(0, QString::fromLatin1(dialog.name()));
            item->setData(0, tcPresetItem::PathRole, newPath);
        }
        if (idx_rename(folder, fileName(oldPath), newFile) != 0 && !unordered.contains(folder)) {
            unordered.append(folder);
        }
        if (code != tcPsetCode::Ok) {
            // The file has its new file name; the name inside it could not be changed.
            pset_report_error_after(this,
                                    QStringLiteral("Unable to change the preset name in\n") +
                                        newPath + QLatin1Char('\n'),
                                    code);
        }
    }
    if (!self) {
        return;
    }
    for (const QString &folder : unordered) {
        QMessageBox::warning(this, QStringLiteral("Error"), favorite_order_not_saved_text(folder),
                             QMessageBox::Ok);
    }
    emit sig_ptree_change();
}

QTreeWidgetItem *tcPDlgFavFilesBox::itemForPath(const QString &path) const
{
    for (int row = 0; row < topLevelItemCount(); ++row) {
        if (tcPresetItem::path(topLevelItem(row)) == path) {
            return topLevelItem(row);
        }
    }
    return nullptr;
}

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
    bool written = true;
    for (QTreeWidgetItem *item : selected) {
        const QString path = tcPresetItem::path(item);
        names.insert(item->text(0));
        const int result = up ? idx_move_up(fileFolder(path), fileName(path))
                              : idx_move_down(fileFolder(path), fileName(path));
        written = written && result == 0;
    }
    const tcPDlgFavFoldersBox *folders = presetsDialog()->foldersBox();
    const QTreeWidgetItem *folderItem = folders ? folders->selectedFolder() : nullptr;
    populate(folderItem ? tcPresetItem::path(folderItem) : presetsDialog()->context().favorites);
    QTreeWidgetItem *current = nullptr;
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
    if (!written) {
        QMessageBox::warning(this, QStringLiteral("Error"),
                             QStringLiteral("The order of the presets could not be saved."),
                             QMessageBox::Ok);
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

void tcPDlgFavFilesBox::report(Report kind)
{
    const QDir presets(presetsDialog()->context().presets);
    QStringList paths;
    for (QTreeWidgetItem *item : selectedItems()) {
        paths.append(tcPresetItem::path(item));
    }
    QPointer<tcPDlgFavFilesBox> self(this);
    for (const QString &path : paths) {
        if (!self) {
            return;
        }
        PSET_SUMMARY summary;
        SETTINGS settings;
        const int code = pset_read(path, summary, settings);
        if (code != tcPsetCode::Ok) {
            pset_report_error(this, "Error taking preset:\n%s", code);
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
    presetsDialog()->take_drag(source, payload);
    if (!source) {
        return;
    }
    tcPresetList list;
    QPointer<tcPDlgFavFilesBox> self(this);
    source->load_entries(payload, list);
    if (self) {
        paste_entries(list);
    }
}

/*
 * The processor pane of the library: one row per slot of the preset table, showing its 1-based
 * number and name, coloured by its lock state. Its actions are made once, some only for technician
 * or guru users, and are shared by the context menu and its own menu bar menus, whose enabled
 * states update_actions sets from the selection and the on-line flag. Each action works on the
 * selected slots through the dialog's transfer; selected_ids, load_entries and paste_entries turn
 * slots into presets and back for copying, pasting and dragging. populate rebuilds every row from
 * the table and keeps the selection and current row.
 */
#include "tcPDlgArcBox.h"

#include "CPresetsDlg.h"
#include "tcPackageFlows.h"
#include "tcPresetList.h"
#include "tcPresetSaveDlg.h"
#include "tcPresetTable.h"
#include "tcPresetTransfer.h"
#include "tcPresetTreeItems.h"

#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QSet>

// The two user flags are read once here; the actions they allow exist only when set, so later code
// tests those actions for null.
tcPDlgArcBox::tcPDlgArcBox(CPresetsDlg *dialog, bool onLine, QWidget *parent)
    : tcPDlgListBox(dialog, onLine, parent),
      m_technician(dialog->transfer().context().technician()),
      m_guru(dialog->transfer().context().guru())
{
    setObjectName(QStringLiteral("tcPDlgArcBox"));
    setColumnCount(2);
    setHeaderLabels({QStringLiteral("#"), QStringLiteral("On Q9")});
    headerItem()->setToolTip(0, QStringLiteral("Processor preset number"));
    headerItem()->setToolTip(1, QStringLiteral("Presets in the processor"));
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    // Off line the whole pane is disabled.
    setEnabled(onLine);

    m_save = makeAction(QStringLiteral("Save\tCtrl+S"), QKeySequence(Qt::CTRL | Qt::Key_S));
    m_take = makeAction(QStringLiteral("Take\tCtrl+T"), QKeySequence(Qt::CTRL | Qt::Key_T));
    m_copy = makeAction(QStringLiteral("Copy\tCtrl+C"), QKeySequence(Qt::CTRL | Qt::Key_C));
    m_paste = makeAction(QStringLiteral("Paste\tCtrl+V"), QKeySequence(Qt::CTRL | Qt::Key_V));
    m_delete = makeAction(QStringLiteral("Delete\tDel"), QKeySequence(Qt::Key_Delete));
    m_rename = makeAction(QStringLiteral("Rename..."));
    m_lock = makeAction(QStringLiteral("Lock Preset"));
    m_unlock = makeAction(QStringLiteral("Un-Lock Preset"));
    if (m_technician) {
        m_factoryLock = makeAction(QStringLiteral("Factory Lock Preset"));
    }
    m_installFactory = makeAction(QStringLiteral("Install Factory Preset Package"));
    if (m_guru) {
        m_createFactory = makeAction(QStringLiteral("Create Factory Preset Package"));
    }
    // The base class's report actions; m_viewLive is the one of them tested for null below.
    makeReportActions(QStringLiteral("Export..."), m_guru);

    connect(m_save, &QAction::triggered, this, &tcPDlgArcBox::slot_save);
    connect(m_take, &QAction::triggered, this, &tcPDlgArcBox::slot_take);
    connect(m_copy, &QAction::triggered, this, &tcPDlgArcBox::slot_copy);
    connect(m_paste, &QAction::triggered, this, &tcPDlgArcBox::slot_paste);
    connect(m_delete, &QAction::triggered, this, &tcPDlgArcBox::slot_delete);
    connect(m_rename, &QAction::triggered, this, &tcPDlgArcBox::slot_rename);
    connect(m_lock, &QAction::triggered, this, &tcPDlgArcBox::slot_lock);
    connect(m_unlock, &QAction::triggered, this, &tcPDlgArcBox::slot_unlock);
    if (m_factoryLock) {
        connect(m_factoryLock, &QAction::triggered, this, &tcPDlgArcBox::slot_factory_lock);
    }
    connect(m_installFactory, &QAction::triggered, this, &tcPDlgArcBox::slot_install_factory_pkg);
    if (m_createFactory) {
        connect(m_createFactory, &QAction::triggered, this, &tcPDlgArcBox::slot_create_factory_pkg);
    }
    connect(m_view, &QAction::triggered, this, &tcPDlgArcBox::slot_view);
    if (m_viewLive) {
        connect(m_viewLive, &QAction::triggered, this, &tcPDlgArcBox::slot_view_live);
    }
    connect(m_diff, &QAction::triggered, this, &tcPDlgArcBox::slot_diff);
    connect(m_print, &QAction::triggered, this, &tcPDlgArcBox::slot_print);
    connect(m_export, &QAction::triggered, this, &tcPDlgArcBox::slot_export);

    // The context menu holds every action.
    m_menu->addAction(m_save);
    m_menu->addAction(m_take);
    m_menu->addSeparator();
    m_menu->addAction(m_copy);
    m_menu->addAction(m_paste);
    m_menu->addAction(m_delete);
    m_menu->addAction(m_rename);
    m_menu->addSeparator();
    m_menu->addAction(m_lock);
    m_menu->addAction(m_unlock);
    if (m_factoryLock) {
        m_menu->addAction(m_factoryLock);
    }
    m_menu->addSeparator();
    m_menu->addAction(m_installFactory);
    if (m_createFactory) {
        m_menu->addAction(m_createFactory);
    }
    m_menu->addSeparator();
    // The report menu returned here also becomes the third menu of the bar in add_menus.
    m_barView = addReportMenus();

    // The menu bar's version; the factory package actions are only in the context menu.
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
    m_barEdit->addAction(m_lock);
    m_barEdit->addAction(m_unlock);
    if (m_factoryLock) {
        m_barEdit->addAction(m_factoryLock);
    }

    // Sets the first states, with nothing selected.
    update_actions();
}

bool tcPDlgArcBox::slotUsed(int slot) const
{
    return presetsDialog()->transfer().context().table->used(slot);
}

void tcPDlgArcBox::populate()
{
    // The items are about to be deleted, so the selection and current row are kept as numbers.
    const QList<int> keep = selected_slots();
    const int current = currentItem() ? indexOfTopLevelItem(currentItem()) : -1;
    const tcPresetTable &table = *presetsDialog()->transfer().context().table;
    const tcPresetIcons icons;
    // A style sheet sets the view's colours when it is polished; the slot colours follow them.
    ensurePolished();
    const QColor background = palette().color(QPalette::Base);
    // Silences clear() and the reselection; a single itemSelectionChanged goes out at the end.
    const QSignalBlocker quiet(this);
    clear();
    QList<QTreeWidgetItem *> rows;
    rows.reserve(tcPresetTable::SlotCount);
    for (int slot = 0; slot < tcPresetTable::SlotCount; ++slot) {
        const PSET_SUMMARY entry = table.entry(slot);
        auto *item = new QTreeWidgetItem;
        // Slot 0 shows as "001", slot 79 as "080".
        item->setText(0, QStringLiteral("%1").arg(slot + 1, 3, 10, QLatin1Char('0')));
        if (entry.used) {
            item->setText(1, QString::fromLatin1(entry.name_text().c_str()));
        }
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        item->setData(0, tcPresetItem::TypeRole, slot);
        item->setIcon(0, icons.slot(entry.lock));
        const QColor colour = tcPresetIcons::slotColour(entry.lock, background);
        item->setForeground(0, colour);
        item->setForeground(1, colour);
        rows.append(item);
    }
    addTopLevelItems(rows);
    if (current >= 0) {
        // NoUpdate restores the current row without touching the selection.
        setCurrentItem(topLevelItem(current), 0, QItemSelectionModel::NoUpdate);
    }
    // The row index is the slot number, so the kept numbers reselect the same slots.
    for (int slot : keep) {
        topLevelItem(slot)->setSelected(true);
    }
    // The rows were refilled without signals; what depends on the selection is told once.
    emit itemSelectionChanged();
}

void tcPDlgArcBox::set_on_line(bool on)
{
    setEnabled(on);
    populate();
    // The base class is told after the pane has been refilled for the new state.
    tcPDlgListBox::set_on_line(on);
}

QList<int> tcPDlgArcBox::selected_slots() const
{
    QList<int> chosen;
    for (QTreeWidgetItem *item : selectedItems()) {
        const int slot = indexOfTopLevelItem(item);
        if (tcPresetTable::valid_slot(slot)) {
            chosen.append(slot);
        }
    }
    return chosen;
}

void tcPDlgArcBox::add_menus(QMenuBar *bar)
{
    bar->addMenu(m_barFile);
    bar->addMenu(m_barEdit);
    bar->addMenu(m_barView);
}

void tcPDlgArcBox::update_actions()
{
    // Two used slots selected on line enable Copy and reports but not Save, which needs one; one
    // empty slot enables Save but not Copy.
    const QList<int> chosen = selected_slots();
    const int n = int(chosen.size());
    // False for an empty selection, so nothing can be copied then.
    bool allUsed = n >= 1;
    for (int slot : chosen) {
        allUsed = allUsed && slotUsed(slot);
    }
    const bool on = onLine();
    const bool one = on && n == 1;
    const bool some = on && n >= 1;
    const bool someUsed = on && allUsed;
    m_save->setEnabled(one);
    m_take->setEnabled(one);
    m_copy->setEnabled(someUsed);
    // A paste needs a single target slot and something on the clipboard.
    m_paste->setEnabled(one && !presetsDialog()->clipboard().isEmpty());
    // Entries for actions not made for this user are null and skipped.
    for (QAction *action : {m_delete, m_rename, m_lock, m_factoryLock, m_unlock, m_createFactory}) {
        if (action) {
            action->setEnabled(some);
        }
    }
    enableReportActions(someUsed);
}

QStringList tcPDlgArcBox::selected_ids()
{
    QStringList ids;
    for (int slot : selected_slots()) {
        if (slotUsed(slot)) {
            // Only used slots become ids, as decimal slot numbers.
            ids.append(QString::number(slot));
        }
    }
    return ids;
}

void tcPDlgArcBox::load_entries(const QStringList &ids, tcPresetList &list)
{
    QList<int> chosen;
    for (const QString &id : ids) {
        bool ok = false;
        const int slot = id.toInt(&ok);
        // Ids that are not numbers or not valid slots are dropped.
        if (ok && tcPresetTable::valid_slot(slot)) {
            chosen.append(slot);
        }
    }
    if (chosen.isEmpty()) {
        return;
    }
    tcPresetList fetched;
    presetsDialog()->transfer().pset_fetch_list(this, chosen, fetched);
    for (int i = 0; i < fetched.count(); ++i) {
        // Appended: entries already in the caller's list stay.
        list.append(fetched.at(i).summary, fetched.at(i).settings);
    }
}

void tcPDlgArcBox::paste_entries(const tcPresetList &list)
{
    const QList<int> chosen = selected_slots();
    // A paste needs exactly one target slot, from which the transfer stores the list.
    if (chosen.size() == 1 && !list.isEmpty()) {
        paste_entries_at(list, chosen.first());
    }
}

void tcPDlgArcBox::paste_entries_at(const tcPresetList &list, int row)
{
    if (list.isEmpty() || !tcPresetTable::valid_slot(row)) {
        return;
    }
    presetsDialog()->transfer().pset_store_list(this, list, row);
}

void tcPDlgArcBox::copy_selection()
{
    const QStringList ids = selected_ids();
    tcPresetList &clipboard = presetsDialog()->clipboard();
    // Emptied first, so the clipboard holds only this copy; update_actions then makes Paste follow
    // it.
    clipboard.clear();
    load_entries(ids, clipboard);
    update_actions();
}

void tcPDlgArcBox::paste_clipboard()
{
    paste_entries(presetsDialog()->clipboard());
}

void tcPDlgArcBox::slot_save()
{
    const QList<int> chosen = selected_slots();
    if (chosen.size() != 1) {
        return;
    }
    tcPresetTransfer &transfer = presetsDialog()->transfer();
    // The save dialog counts from 1: slot 0 is shown as 1, and its answer is turned back by
    // subtracting 1, so the target may differ from the selected slot.
    tcPresetSaveDlg dialog(tcPresetSaveDlg::Processor, chosen.first() + 1, this,
                           transfer.context().table);
    if (dialog.exec() == QDialog::Accepted) {
        transfer.pset_save_live(dialog.slotNumber() - 1, dialog.name());
    }
}

void tcPDlgArcBox::slot_take()
{
    const QList<int> chosen = selected_slots();
    if (chosen.size() == 1) {
        presetsDialog()->transfer().pset_take_slot(chosen.first());
    }
}

void tcPDlgArcBox::slot_copy()
{
    copy_selection();
}

void tcPDlgArcBox::slot_paste()
{
    paste_clipboard();
}

void tcPDlgArcBox::slot_delete()
{
    const QList<int> chosen = selected_slots();
    if (chosen.isEmpty()) {
        return;
    }
    CPresetsDlg *dialog = presetsDialog();
    // Refill requests during the deletion are ignored by the dialog; the signal after it turns
    // into a single refill.
    dialog->set_refresh_suspended(true);
    dialog->transfer().pset_delete_slots(this, chosen);
    dialog->set_refresh_suspended(false);
    emit sig_summary_changed();
}

void tcPDlgArcBox::slot_rename()
{
    const QList<int> chosen = selected_slots();
    if (!chosen.isEmpty()) {
        presetsDialog()->transfer().pset_rename_slots(this, chosen);
    }
}

void tcPDlgArcBox::slot_lock()
{
    const QList<int> chosen = selected_slots();
    if (!chosen.isEmpty()) {
        presetsDialog()->transfer().pset_lock_slots(this, chosen);
    }
}

void tcPDlgArcBox::slot_factory_lock()
{
    const QList<int> chosen = selected_slots();
    if (!chosen.isEmpty()) {
        presetsDialog()->transfer().pset_factory_lock_slots(this, chosen);
    }
}

void tcPDlgArcBox::slot_unlock()
{
    const QList<int> chosen = selected_slots();
    if (!chosen.isEmpty()) {
        presetsDialog()->transfer().pset_unlock_slots(this, chosen);
    }
}

void tcPDlgArcBox::slot_print()
{
    report(Report::Print);
}

void tcPDlgArcBox::slot_export()
{
    report(Report::Export);
}

void tcPDlgArcBox::slot_view()
{
    report(Report::View);
}

void tcPDlgArcBox::slot_diff()
{
    report(Report::Diff);
}

void tcPDlgArcBox::report(Report kind)
{
    // show_report may open windows during which this pane is destroyed; the QPointer then ends the
    // loop.
    QPointer<tcPDlgArcBox> self(this);
    // The fetch waits in its modal, cancellable window, works from the slots used when it
    // starts, and stops at the first preset that does not arrive, naming the rest; the presets
    // that came before that are still reported.
    tcPresetList list;
    presetsDialog()->transfer().pset_fetch_list(this, selected_slots(), list);
    for (int i = 0; i < list.count() && self; ++i) {
        const tcPresetList::Entry &entry = list.at(i);
        const QString name = QString::fromLatin1(entry.summary.name_text().c_str());
        // Each preset is reported under its own name, with ".q9" added for the file name.
        show_report(kind, entry.settings, entry.summary, name + QStringLiteral(".q9"), name,
                    QStringLiteral("On Q9"));
    }
}

void tcPDlgArcBox::slot_view_live()
{
    view_live_settings();
}

void tcPDlgArcBox::slot_create_factory_pkg()
{
    const QList<int> chosen = selected_slots();
    if (!chosen.isEmpty()) {
        fpp_create_flow(this, presetsDialog()->transfer(), chosen);
    }
}

void tcPDlgArcBox::slot_install_factory_pkg()
{
    // Needs no selection; the flow asks for everything it needs.
    fpp_install_flow(this, presetsDialog()->transfer());
}

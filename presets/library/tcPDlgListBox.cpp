/*
 * Base of the library's list panes: a QTreeWidget that opens its context menu on a right press and
 * adds shortcut actions and report actions (view, diff, print, export). Drag and drop between
 * panes is coordinated through CPresetsDlg. The QDrag carries only a fixed text; the source pane
 * and its selected ids are stored with set_drag. A drop fetches them with take_drag, has the
 * source's load_entries build the presets, and passes them to the target's paste_entries_at.
 * Subclasses override the virtual hooks: update_actions, selected_ids, load_entries, paste_entries
 * and add_menus.
 */
#include "tcPDlgListBox.h"

#include "CPresetsDlg.h"
#include "CPresetsViewDlg.h"
#include "tcLiveSettings.h"
#include "tcPresetList.h"
#include "tcPresetPrint.h"
#include "tcPresetTransfer.h"
#include "tcPresetsDiffDlg.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>

namespace {
tcPDlgListBox::DragRunner &dragRunner()
{
    // One runner shared by every pane. While it is empty, drags run through QDrag::exec.
    static tcPDlgListBox::DragRunner runner;
    return runner;
}
} // namespace

void tcPDlgListBox::setDragRunner(DragRunner runner)
{
    dragRunner() = std::move(runner);
}

void tcPDlgListBox::set_on_line(bool on)
{
    m_onLine = on;
    // Being online or not can change which actions apply, so they are checked again.
    update_actions();
}

tcPDlgListBox::tcPDlgListBox(CPresetsDlg *dialog, bool onLine, QWidget *parent)
    : QTreeWidget(parent), m_menu(new QMenu(this)), m_onLine(onLine), m_dialog(dialog)
{
    setFocusPolicy(Qt::StrongFocus);
    // The context menu opens on the right press (below), not through a context menu event.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

tcPDlgListBox::~tcPDlgListBox() = default;

void tcPDlgListBox::add_menus(QMenuBar *) {}

void tcPDlgListBox::update_actions() {}

// The default ignores the drop row and pastes as a plain paste.
void tcPDlgListBox::paste_entries_at(const tcPresetList &list, int)
{
    paste_entries(list);
}

void tcPDlgListBox::popup_menu(const QPoint &globalPos)
{
    m_menu->exec(globalPos);
}

QAction *tcPDlgListBox::makeAction(const QString &text, const QKeySequence &shortcut)
{
    auto *action = new QAction(text, this);
    // Only an action with a shortcut is added to the widget, which is what makes its key work.
    // WidgetWithChildrenShortcut limits the key to the focused pane, so several panes can share
    // keys such as Ctrl+V.
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }
    return action;
}

void tcPDlgListBox::makeReportActions(const QString &exportText, bool guru)
{
    m_view = makeAction(QStringLiteral("Settings..."));
    if (guru) {
        // Live Settings is made only when guru is set. Later code tests m_viewLive before using
        // it.
        m_viewLive = makeAction(QStringLiteral("Live Settings..."));
    }
    m_diff = makeAction(QStringLiteral("Diff..."));
    m_print = makeAction(QStringLiteral("Print..."));
    m_export = makeAction(exportText);
}

QMenu *tcPDlgListBox::addReportMenus()
{
    // The same actions appear in a View submenu of the context menu and in a new bar menu. The bar
    // menu is returned for the caller to place.
    QMenu *sub = m_menu->addMenu(QStringLiteral("View"));
    auto *bar = new QMenu(QStringLiteral("&View"), this);
    for (QMenu *menu : {sub, bar}) {
        menu->addAction(m_view);
        if (m_viewLive) {
            menu->addAction(m_viewLive);
        }
        menu->addAction(m_diff);
    }
    bar->addSeparator();
    m_menu->addSeparator();
    for (QMenu *menu : {m_menu, bar}) {
        menu->addAction(m_print);
        menu->addAction(m_export);
    }
    return bar;
}

void tcPDlgListBox::enableReportActions(bool on)
{
    for (QAction *action : {m_view, m_diff, m_print, m_export}) {
        action->setEnabled(on);
    }
    if (m_viewLive) {
        // Live Settings stays enabled whatever on is, since it reads the live channel rather than
        // a selection.
        m_viewLive->setEnabled(true);
    }
}

void tcPDlgListBox::focusInEvent(QFocusEvent *event)
{
    QTreeWidget::focusInEvent(event);
    update_actions();
    // Emitted after the actions are refreshed, so whoever takes the menus sees their current
    // state.
    emit sig_take_my_menu(this);
}

void tcPDlgListBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        // The menu works on the selection as it is; the press selects nothing.
        event->accept();
        // Focus comes first, so the pane that owns the menu is the active one while the menu is
        // open.
        if (!hasFocus()) {
            setFocus(Qt::MouseFocusReason);
        }
        popup_menu(event->globalPosition().toPoint());
        return;
    }
    if (event->button() == Qt::LeftButton) {
        m_pressPos = event->position().toPoint();
        m_leftPressed = true;
    }
    QTreeWidget::mousePressEvent(event);
}

void tcPDlgListBox::mouseReleaseEvent(QMouseEvent *event)
{
    m_leftPressed = false;
    QTreeWidget::mouseReleaseEvent(event);
}

void tcPDlgListBox::mouseMoveEvent(QMouseEvent *event)
{
    // Example: with a start distance of 10, a move of (6, 5) from the press gives a Manhattan
    // length of 11 and starts a drag. A move of (4, 5) gives 9 and does not.
    if (m_leftPressed && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - m_pressPos).manhattanLength() >=
            QApplication::startDragDistance() &&
        !selectedItems().isEmpty()) {
        beginDrag();
        return;
    }
    QTreeWidget::mouseMoveEvent(event);
}

void tcPDlgListBox::startDrag(Qt::DropActions)
{
    // The item view asks for a drag on its own terms; the library drags only after a left
    // press in this pane.
    if (m_leftPressed && !selectedItems().isEmpty()) {
        beginDrag();
    }
}

void tcPDlgListBox::beginDrag()
{
    // Cleared first, so moves that arrive while the drag runs cannot start a second drag.
    m_leftPressed = false;
    m_dialog->set_drag(this, selected_ids());
    // The drag's event loop may close the dialog, so the pointer is checked before clear_drag.
    QPointer<CPresetsDlg> dialog(m_dialog);
    auto *drag = new QDrag(this);
    auto *mime = new QMimeData;
    mime->setText(QString::fromLatin1(PresetDragText));
    drag->setMimeData(mime);
    if (dragRunner()) {
        dragRunner()(drag);
        // The runner replaces exec. The drag object is freed later either way.
        drag->deleteLater();
    } else {
        drag->exec(Qt::CopyAction);
    }
    // A drop inside the program has been handled by now. What was not dropped must not be
    // pasted by a later drop from another program.
    if (dialog) {
        dialog->clear_drag();
    }
}

void tcPDlgListBox::dragEnterEvent(QDragEnterEvent *event)
{
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    // Any drag is accepted while the pane is enabled, even one from another program. The drop
    // decides what is used, through take_drag.
    event->acceptProposedAction();
    setFocus(Qt::OtherFocusReason);
    if (m_highlightDrop) {
        // With drop highlighting on, the selection is cleared so that the row under the cursor is
        // the only one shown selected.
        clearSelection();
    }
}

void tcPDlgListBox::dragMoveEvent(QDragMoveEvent *event)
{
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (m_highlightDrop) {
        if (QTreeWidgetItem *item = itemAt(event->position().toPoint())) {
            setCurrentItem(item, 0,
                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
    }
}

void tcPDlgListBox::dropEvent(QDropEvent *event)
{
    event->acceptProposedAction();
    QTreeWidgetItem *item = itemAt(event->position().toPoint());
    if (!item) {
        return;
    }
    setCurrentItem(item);
    tcPDlgListBox *source = nullptr;
    QStringList payload;
    m_dialog->take_drag(source, payload);
    // No source means there is no stored payload, such as for a drag from another program; the
    // drop does nothing.
    if (!source) {
        return;
    }
    // Loading and pasting may talk to the processor and refill panes meanwhile.
    const QPersistentModelIndex dropIndex(indexFromItem(item));
    // The row is read now, while the index is surely valid, since the paste may refill this pane.
    const int row = dropIndex.row();
    QPointer<tcPDlgListBox> self(this);
    tcPresetList list;
    source->load_entries(payload, list);
    // load_entries may destroy this pane, so it is checked before pasting.
    if (!self) {
        return;
    }
    paste_entries_at(list, row);
    if (self && dropIndex.isValid()) {
        // Tells listeners the drop target is current, if its row survived the paste.
        emit currentItemChanged(itemFromIndex(dropIndex), nullptr);
    }
}

void tcPDlgListBox::show_report(Report kind, const SETTINGS &settings, const PSET_SUMMARY &summary,
                                const QString &printTitle, const QString &exportName,
                                const QString &storedTitle)
{
    const tcPresetContext &context = m_dialog->transfer().context();
    const bool guru = context.guru();
    switch (kind) {
    case Report::Print:
        preset_print(this, settings, context.globals, guru, printTitle);
        break;
    case Report::Export:
        preset_csv_export(this, settings, context.globals, guru, exportName,
                          m_dialog->context().data);
        break;
    case Report::View: {
        CPresetsViewDlg view(settings, &summary, context.globals, guru, this);
        view.exec();
        break;
    }
    case Report::Diff: {
        // A diff needs the live channel as its left side. Without it no dialog opens.
        if (!context.live) {
            return;
        }
        const uint16_t channel = context.live->viewed_channel();
        tcDiffSide current;
        current.settings = context.live->settings(channel);
        context.live->copy_summary(channel, current.summary);
        current.title = QStringLiteral("Current");
        tcDiffSide stored;
        stored.settings = &settings;
        stored.summary = summary;
        stored.title = storedTitle;
        tcPresetsDiffDlg diff(current, stored, guru, this);
        diff.exec();
        break;
    }
    }
}

void tcPDlgListBox::view_live_settings()
{
    const tcPresetContext &context = m_dialog->transfer().context();
    if (!context.live) {
        return;
    }
    // Shows the viewed channel's live settings, with no summary, when the channel has any
    // settings.
    const SETTINGS *live = context.live->settings(context.live->viewed_channel());
    if (!live) {
        return;
    }
    CPresetsViewDlg view(*live, nullptr, context.globals, context.guru(), this);
    view.exec();
}

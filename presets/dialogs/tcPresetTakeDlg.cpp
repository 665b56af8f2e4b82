/*
 * Lists the favorite presets and the processor's presets in one tree, and takes the chosen one
 * through the transfer object. The constructor builds the favorites folders when a favorites path
 * and a store are given. When on line with a table, it also adds a "Q9" group of the used, listed
 * slots. Each item carries its type, and for files a path, in column 0's roles. A double click, or
 * Enter through a tree-local action, goes to slot_tree_double_clicked, which chooses between
 * taking a file and taking a slot by the item's type.
 */
#include "tcPresetTakeDlg.h"

#include "tcPresetIndex.h"
#include "tcPresetTable.h"
#include "tcPresetTransfer.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTreeWidget>

namespace {
constexpr uint8_t HiddenLockState = 3;
} // namespace

tcPresetTakeDlg::tcPresetTakeDlg(bool onLine, const QString &deviceName, QWidget *parent,
                                 tcPresetTransfer *transfer, const QString &favorites,
                                 const tcIniStore *store)
    : QDialog(parent), m_onLine(onLine), m_transfer(transfer), m_favorites(favorites),
      m_store(store)
{
    Q_UNUSED(deviceName)
    setObjectName(QStringLiteral("tcPresetTakeDlg"));
    setWindowTitle(QStringLiteral("Take Preset"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowIcon(QApplication::windowIcon());
    setMinimumSize(159, 100);
    resize(257, 400);

    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(9, 9, 9, 9);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("m_tree"));
    m_tree->setColumnCount(1);
    m_tree->setHeaderLabels({QStringLiteral("Presets")});
    m_tree->setAccessibleName(QStringLiteral("Presets to take"));
    m_tree->setMouseTracking(true);
    layout->addWidget(m_tree);
    follow_folder_expansion(m_tree);

    const tcPresetIcons icons;
    if (!m_favorites.isEmpty() && m_store) {
        add_preset_folder_tree(m_tree, nullptr, folder_tree(m_favorites, m_favorites, *m_store),
                               icons, m_favorites, m_store);
    }
    QTreeWidgetItem *group = nullptr;
    if (m_onLine && m_transfer && m_transfer->context().table) {
        const tcPresetTable &table = *m_transfer->context().table;
        group = new QTreeWidgetItem(m_tree);
        group->setText(0, QStringLiteral("Q9"));
        group->setIcon(0, icons.folder(false, false));
        group->setFlags(Qt::ItemIsEnabled);
        group->setData(0, TypeRole, GroupItem);
        for (int slot = 0; slot < tcPresetTable::SlotCount; ++slot) {
            const PSET_SUMMARY entry = table.entry(slot);
            // Unused slots and slots whose lock state equals HiddenLockState are left out.
            if (!entry.used || entry.lock == HiddenLockState) {
                continue;
            }
            auto *item = new QTreeWidgetItem(group);
            item->setText(0, QString::fromLatin1(entry.name_text().c_str()));
            item->setIcon(0, icons.file(false));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            // The slot index is added to the processor type, so one role carries both the kind and
            // the slot.
            item->setData(0, TypeRole, ProcessorPreset + slot);
        }
    }
    // The processor group opens when present; otherwise the first top-level item opens, if there
    // is one.
    if (group) {
        group->setExpanded(true);
    } else if (QTreeWidgetItem *first = m_tree->topLevelItem(0)) {
        first->setExpanded(true);
    }
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this,
            &tcPresetTakeDlg::slot_tree_double_clicked);
    // Enter takes the current preset as a double click does; on a folder it opens or closes it.
    auto *enter = new QAction(m_tree);
    enter->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    // With a widget context, the shortcut fires only while the tree has focus.
    enter->setShortcutContext(Qt::WidgetShortcut);
    m_tree->addAction(enter);
    connect(enter, &QAction::triggered, this, [this] {
        QTreeWidgetItem *item = m_tree->currentItem();
        if (item && item->childCount() > 0) {
            item->setExpanded(!item->isExpanded());
        } else {
            // A leaf, or no current item, goes down the double-click path, which ignores a null
            // item.
            slot_tree_double_clicked(item, 0);
        }
    });
    m_tree->setFocus();
}

void tcPresetTakeDlg::slot_tree_double_clicked(QTreeWidgetItem *item, int)
{
    // Nothing happens without an item or a transfer object.
    if (!item || !m_transfer) {
        return;
    }
    const int type = item->data(0, TypeRole).toInt();
    // File-type items are taken by their stored path; processor items are taken by the slot held
    // in the low eight bits of their type.
    if ((type & 0x2000) && (type & (2 | 8))) {
        m_transfer->pset_take_file(this, item->data(0, PathRole).toString());
    } else if (type & ProcessorPreset) {
        m_transfer->pset_take_slot(type & 0xFF);
    }
}

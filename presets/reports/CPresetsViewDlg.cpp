/*
 * Shows one preset's settings, or the live channel's, in a single tree. preset_view_rows supplies
 * the headers and rows, and each row becomes a TreeWidgetItem so that guru mode can sort its Ord
 * column numerically. centre_on_parent then places the dialog over its parent once its size is
 * set.
 */
#include "CPresetsViewDlg.h"

#include "tcPresetReports.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTreeWidget>

namespace {
constexpr int OrdColumn = 2;
} // namespace

bool TreeWidgetItem::operator<(const QTreeWidgetItem &other) const
{
    const QTreeWidget *tree = treeWidget();
    // An item outside a tree compares by column 0. toInt gives 0 for an empty cell, so such cells
    // sort first. In text order "10" would come before "9".
    const int column = tree ? tree->sortColumn() : 0;
    if (column == OrdColumn) {
        return text(column).toInt() < other.text(column).toInt();
    }
    return text(column) < other.text(column);
}

void centre_on_parent(QWidget *dialog, QWidget *parent)
{
    if (!parent) {
        return;
    }
    const QPoint origin = parent->mapToGlobal(QPoint(0, 0));
    // Uses the dialog's current size, so it must run after resize: a parent at (100, 50) of 800 by
    // 600 places a 311 by 408 dialog at (345, 146).
    dialog->move(origin.x() + parent->width() / 2 - dialog->width() / 2,
                 origin.y() + parent->height() / 2 - dialog->height() / 2);
}

CPresetsViewDlg::CPresetsViewDlg(const tcSettings &settings, const PSET_SUMMARY *summary,
                                 const tcGlobals *globals, bool guru, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CPresetsViewDlg"));
    setWindowTitle(QStringLiteral("Preset View"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowIcon(QApplication::windowIcon());
    resize(311, 408);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("treeWidget"));
    m_tree->setAlternatingRowColors(true);
    m_tree->setRootIsDecorated(false);
    layout->addWidget(m_tree);

    const tcViewTable table = preset_view_rows(settings, summary, globals, guru);
    m_tree->setColumnCount(int(table.headers.size()));
    m_tree->setHeaderLabels(table.headers);
    m_tree->setColumnWidth(0, 110);
    for (const QStringList &row : table.rows) {
        new TreeWidgetItem(m_tree, row);
    }
    if (guru) {
        m_tree->sortByColumn(OrdColumn, Qt::AscendingOrder);
        m_tree->setSortingEnabled(true);
    }
    centre_on_parent(this, parent);
}

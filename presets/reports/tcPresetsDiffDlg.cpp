/*
 * Builds the difference window from the rows that preset_diff_rows computes once, and prints those
 * same stored rows, so the window and the printout cannot disagree. The constructor lays out a
 * three-column tree above a button row, fills one item per row, paints every column of each
 * differing row in DifferentText on DifferentBackground, and centres the window on its parent. The
 * Print button's click calls print, which opens a tcPrintJob and writes one tab-expanded line per
 * row, coloured by the same different flag.
 */
#include "tcPresetsDiffDlg.h"

#include "CPresetsViewDlg.h"
#include "tcPrintJob.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// m_rows is filled in the initializer list from a and b, so the loop below and print both read one
// list; m_a and m_b are copies of the sides, whose settings pointers still refer to the caller's
// objects.
tcPresetsDiffDlg::tcPresetsDiffDlg(const tcDiffSide &a, const tcDiffSide &b, bool guru,
                                   QWidget *parent)
    : QDialog(parent), m_a(a), m_b(b), m_rows(preset_diff_rows(a, b, guru))
{
    setObjectName(QStringLiteral("tcPresetsDiffDlg"));
    setWindowTitle(QStringLiteral("Preset Difference"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowIcon(QApplication::windowIcon());
    resize(353, 413);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("diff_tree"));
    m_tree->setColumnCount(3);
    m_tree->setAlternatingRowColors(true);
    m_tree->setRootIsDecorated(false);
    // Only the first column title is fixed; the other two come from each side's title field.
    m_tree->setHeaderLabels({QStringLiteral("Setting"), a.title, b.title});
    m_tree->setColumnWidth(0, 110);
    m_tree->setColumnWidth(1, 100);
    layout->addWidget(m_tree);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->setContentsMargins(5, 5, 5, 5);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_print = new QPushButton(QStringLiteral("Print..."), this);
    m_print->setObjectName(QStringLiteral("print_btn"));
    buttons->addWidget(m_print);
    layout->addLayout(buttons);
    connect(m_print, &QPushButton::clicked, this, &tcPresetsDiffDlg::print);

    const QBrush background{QColor::fromRgba(DifferentBackground)};
    const QBrush foreground{QColor::fromRgba(DifferentText)};
    // Each row becomes one item in list order, and a differing row is coloured in all three
    // columns so the whole line stands out.
    for (const tcDiffRow &row : m_rows) {
        auto *item = new QTreeWidgetItem(m_tree, QStringList{row.label, row.a, row.b});
        if (row.different) {
            for (int column = 0; column < 3; ++column) {
                item->setBackground(column, background);
                item->setForeground(column, foreground);
            }
        }
    }
    centre_on_parent(this, parent);
}

void tcPresetsDiffDlg::print(bool)
{
    tcPrintJob job;
    // A non-zero result means the user cancelled the print dialog or the painter could not start,
    // and nothing is printed then.
    if (job.begin(QStringLiteral("Brantholme Q9"), QStringLiteral("Differences"), this) != 0) {
        return;
    }
    for (const tcDiffRow &row : m_rows) {
        // The colour is set before every line because it stays in the job: differing rows are
        // printed in DifferentBackground as text colour, the others in the job's TextColour.
        job.setTextColour(row.different ? DifferentBackground : tcPrintJob::TextColour);
        // Tabs in the line move to columns 30, 37 and 50, and any later tab to a further multiple
        // of 8, as expand_tabs does.
        job.line_tabbed(diff_print_line(row), {30, 37, 50});
    }
    // end writes any PDF file and shows its own warning on failure, so its result needs no
    // handling here.
    job.end();
}

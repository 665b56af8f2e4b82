/*
 * Shows a list of tcDifference rows in a read-only table, with an optional check column that lets
 * the user pick which left values go out. Whether choices exist is decided once, by a non-empty
 * choiceHeader, and each method tests m_choices before touching the check column. The constructor
 * fills the table from its own copy of the differences, adds an optional second list and then the
 * buttons. chosen reads the checks back in row order, and updateSummary counts them each time a
 * check changes.
 */
#include "tcDifferencesDlg.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// ChoiceColumn exists only when choices are offered; the first four columns are always there.
enum Column { ChannelColumn, ParameterColumn, LeftColumn, RightColumn, ChoiceColumn };
}

tcDifferencesDlg::tcDifferencesDlg(const std::vector<tcDifference> &differences, const Texts &texts,
                                   QWidget *parent)
    : QDialog(parent), m_differences(differences), m_choices(!texts.choiceHeader.isEmpty())
{
    setWindowTitle(texts.title);
    setObjectName(QStringLiteral("differencesDialog"));
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(texts.intro, this);
    intro->setWordWrap(true);
    intro->setTextFormat(Qt::PlainText);
    layout->addWidget(intro);

    // Five columns with the check, four without.
    const int columns = m_choices ? 5 : 4;
    m_table = new QTableWidget(int(m_differences.size()), columns, this);
    m_table->setObjectName(QStringLiteral("differences"));
    QStringList headers{QStringLiteral("Channel"), QStringLiteral("Parameter"), texts.leftHeader,
                        texts.rightHeader};
    if (m_choices) {
        headers << texts.choiceHeader;
    }
    m_table->setHorizontalHeaderLabels(headers);
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAccessibleName(texts.title);
    for (int row = 0; row < int(m_differences.size()); ++row) {
        const tcDifference &d = m_differences[size_t(row)];
        // Each cell is enabled and selectable but not editable, so the shown values cannot be
        // typed over.
        const auto cell = [this, row](int column, const QString &text) {
            auto *item = new QTableWidgetItem(text);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            m_table->setItem(row, column, item);
            return item;
        };
        cell(ChannelColumn, tcDifferenceText::channel(d.channel, d.id));
        cell(ParameterColumn, tcDifferenceText::parameter(d.id));
        cell(LeftColumn, tcDifferenceText::value(d.id, d.left));
        cell(RightColumn, tcDifferenceText::value(d.id, d.right));
        if (m_choices) {
            // The check cell has no text; rows start checked, so accepting at once sends every
            // left value.
            QTableWidgetItem *choice = cell(ChoiceColumn, QString());
            choice->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            choice->setCheckState(Qt::Checked);
        }
    }
    m_table->resizeColumnsToContents();
    // The names take the room left; the values and the check keep to their contents.
    m_table->horizontalHeader()->setSectionResizeMode(ParameterColumn, QHeaderView::Stretch);
    layout->addWidget(m_table, 1);
    // With no rows but an extra list, only the list shows; with no rows and no list, the empty
    // table stays visible.
    if (m_differences.empty() && !texts.extraLines.isEmpty()) {
        m_table->hide();
    }
    if (!texts.extraLines.isEmpty()) {
        auto *title = new QLabel(texts.extraTitle, this);
        layout->addWidget(title);
        m_extra = new QListWidget(this);
        m_extra->setObjectName(QStringLiteral("extra"));
        m_extra->addItems(texts.extraLines);
        m_extra->setAccessibleName(texts.extraTitle);
        layout->addWidget(m_extra, 1);
    }

    m_summary = new QLabel(this);
    layout->addWidget(m_summary);

    auto *buttons = new QDialogButtonBox(this);
    if (m_choices) {
        auto *all = buttons->addButton(QStringLiteral("Check All"), QDialogButtonBox::ActionRole);
        auto *none = buttons->addButton(QStringLiteral("Check None"), QDialogButtonBox::ActionRole);
        connect(all, &QPushButton::clicked, this, [this] { setAllChosen(true); });
        connect(none, &QPushButton::clicked, this, [this] { setAllChosen(false); });
        QPushButton *ok = buttons->addButton(texts.acceptText, QDialogButtonBox::AcceptRole);
        ok->setDefault(true);
        buttons->addButton(QDialogButtonBox::Cancel);
        // Connected only after the rows are filled, so setting the first checks does not recount;
        // the updateSummary call below sets the first text. Each later change recounts, including
        // one per row touched by setAllChosen.
        connect(m_table, &QTableWidget::itemChanged, this, &tcDifferencesDlg::updateSummary);
    } else {
        // Without choices Close carries the reject role, so closing the dialog ends it rejected.
        buttons->addButton(QDialogButtonBox::Close);
    }
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    updateSummary();
    resize(720, 420);
}

std::vector<tcDifference> tcDifferencesDlg::chosen() const
{
    std::vector<tcDifference> out;
    for (int row = 0; row < int(m_differences.size()); ++row) {
        // Without choices no check cell is read, so the result is empty.
        const QTableWidgetItem *choice = m_choices ? m_table->item(row, ChoiceColumn) : nullptr;
        if (choice && choice->checkState() == Qt::Checked) {
            out.push_back(m_differences[size_t(row)]);
        }
    }
    return out;
}

void tcDifferencesDlg::setAllChosen(bool on)
{
    // m_choices sits in the loop condition so the check column is never read when it was not
    // created.
    for (int row = 0; m_choices && row < m_table->rowCount(); ++row) {
        m_table->item(row, ChoiceColumn)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

void tcDifferencesDlg::updateSummary()
{
    const int total = int(m_differences.size());
    if (!m_choices) {
        m_summary->setText(total == 1 ? QStringLiteral("1 difference")
                                      : QStringLiteral("%1 differences").arg(total));
        return;
    }
    // Counts by rebuilding chosen(): with 3 of 5 rows checked the label reads "3 of 5 to be sent".
    const int picked = int(chosen().size());
    m_summary->setText(QStringLiteral("%1 of %2 to be sent; the others take the processor's value.")
                           .arg(picked)
                           .arg(total));
}

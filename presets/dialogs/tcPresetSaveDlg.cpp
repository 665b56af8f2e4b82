/*
 * Asks for a preset name and, in processor mode, a slot number, proposing a name from the chosen
 * slot. In processor mode the spin box drives slot_IndexChanged, which clamps the number, fills
 * the name from the table and writes the line saying what the save will replace. Favorites mode
 * hides the number and uses a fixed size. OK runs the preset name check, and only a passing name
 * is stored as 8-bit text before the dialog accepts.
 */
#include "tcPresetSaveDlg.h"

#include "tcPresetNames.h"
#include "tcPresetTable.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Slot numbers shown to the user run from 1 to the table's slot count; table slots are these
// numbers minus one.
constexpr int FirstNumber = 1;
constexpr int LastNumber = tcPresetTable::SlotCount;
constexpr int ReplacesWidth = 240;
} // namespace

tcPresetSaveDlg::tcPresetSaveDlg(int mode, int slotNumber, QWidget *parent,
                                 const tcPresetTable *table)
    : QDialog(parent), m_table(table), m_mode(mode), m_slotNumber(slotNumber)
{
    setObjectName(QStringLiteral("tcPresetSaveDlg"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowIcon(QApplication::windowIcon());

    auto *outer = new QHBoxLayout(this);
    outer->setSpacing(6);
    outer->setContentsMargins(9, 9, 9, 9);
    auto *grid = new QGridLayout;
    grid->setSpacing(6);
    grid->setContentsMargins(0, 0, 0, 0);
    m_spinLabel = new QLabel(QStringLiteral("Preset #:"), this);
    m_spin = new QSpinBox(this);
    m_spin->setObjectName(QStringLiteral("spinBox"));
    grid->addWidget(m_spinLabel, 0, 0);
    grid->addWidget(m_spin, 0, 1);
    auto *nameLabel = new QLabel(QStringLiteral("Name:"), this);
    grid->addWidget(nameLabel, 1, 0);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("lineEdit"));
    m_edit->setMaxLength(PsetNameMaxLength);
    grid->addWidget(m_edit, 1, 1);
    m_spinLabel->setBuddy(m_spin);
    nameLabel->setBuddy(m_edit);
    // What a save into the chosen slot does to the preset there, before it is done.
    m_replaces = new QLabel(this);
    m_replaces->setObjectName(QStringLiteral("replacesLabel"));
    m_replaces->setWordWrap(true);
    m_replaces->setTextFormat(Qt::PlainText);
    m_replaces->setMinimumWidth(ReplacesWidth);
    m_replaces->hide();
    grid->addWidget(m_replaces, 2, 0, 1, 2);
    grid->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0);
    outer->addLayout(grid);
    auto *buttons = new QDialogButtonBox(Qt::Vertical, this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cancelButton"));
    outer->addWidget(buttons, 0, Qt::AlignTop);
    connect(buttons, &QDialogButtonBox::accepted, this, &tcPresetSaveDlg::OkClicked);
    connect(buttons, &QDialogButtonBox::rejected, this, &tcPresetSaveDlg::reject);

    if (m_mode == Processor) {
        setWindowTitle(QStringLiteral("Save as Preset in Q9"));
        m_spin->setRange(FirstNumber, LastNumber);
        // An out-of-range starting number is clamped: 0 becomes 1, and anything above the slot
        // count becomes LastNumber.
        m_spin->setValue(std::clamp(slotNumber, FirstNumber, LastNumber));
        // Connected after the first value is set, so that setValue does not yet reach the slot.
        // The explicit call then fills the name and the line for the starting slot.
        connect(m_spin, &QSpinBox::valueChanged, this, &tcPresetSaveDlg::slot_IndexChanged);
        m_replaces->show();
        slot_IndexChanged(m_spin->value());
        // Held to its contents, so that the line about the slot's preset always has room.
        outer->setSizeConstraint(QLayout::SetFixedSize);
    } else {
        setWindowTitle(QStringLiteral("Save as Preset in Favorites"));
        m_spin->hide();
        m_spinLabel->hide();
        // In favorites mode, m_slotNumber keeps the constructor's value unclamped.
        setFixedSize(260, 80);
    }
    m_edit->setFocus();
}

QString tcPresetSaveDlg::replacesText() const
{
    return m_replaces->text();
}

void tcPresetSaveDlg::slot_IndexChanged(int value)
{
    const int number = std::clamp(value, FirstNumber, LastNumber);
    // An out-of-range value is pushed back into the spin box. In processor mode its valueChanged
    // signal re-enters this slot with the clamped number, and that call does the work.
    if (number != value) {
        m_spin->setValue(number);
        return;
    }
    m_slotNumber = number;
    const int slot = number - 1;
    // Three digits with leading zeros: number 5 gives "005".
    const QString numberText = QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
    // Choosing a used slot overwrites any typed name with that preset's name. Without a table,
    // every slot reads as empty.
    if (m_table && m_table->used(slot)) {
        const QString name = QString::fromLatin1(m_table->entry(slot).name_text().c_str());
        m_edit->setText(name);
        m_replaces->setText(
            m_table->lock_state(slot) != 0
                ? QStringLiteral("Preset %1 \"%2\" is locked: it cannot be "
                                 "replaced.")
                      .arg(numberText, name)
                : QStringLiteral("This replaces preset %1 \"%2\".").arg(numberText, name));
    } else {
        m_edit->setText(QStringLiteral("PSET %1").arg(numberText));
        m_replaces->setText(QStringLiteral("Preset %1 is empty.").arg(numberText));
    }
}

void tcPresetSaveDlg::OkClicked()
{
    QString reason;
    // A failed check shows the reason, returns focus to the input, and leaves the dialog open with
    // nothing stored.
    if (!pset_name_check(m_edit->text(), &reason)) {
        QMessageBox::information(this, QStringLiteral("Save preset"),
                                 QStringLiteral("Illegal preset name\n") + reason, QMessageBox::Ok);
        m_edit->setFocus();
        return;
    }
    m_name = m_edit->text().toLatin1();
    accept();
}

/*
 * Builds the restore dialog from a snapshot. It shows four channel boxes and a Globals box, all
 * checked at first, and a checkable list of the 80 slots in which only the slots found in
 * differingSlots start checked. Each list item keeps its 0-based slot in Qt::UserRole. After
 * exec() returns, choice() reads the boxes and the list back into a tcRestoreChoice. The list is
 * filled in slot order, so the chosen slots come out ascending.
 */
#include "tcSnapshotRestoreDlg.h"

#include "tcSnapshot.h"
#include "tcSnapshotCompare.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

tcSnapshotRestoreDlg::tcSnapshotRestoreDlg(const tcSnapshot &snapshot,
                                           const std::vector<int> &differingSlots, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Restore Snapshot"));
    setObjectName(QStringLiteral("restoreDialog"));
    auto *layout = new QVBoxLayout(this);
    // The device name is quoted only when the snapshot has one; otherwise the sentence simply
    // reads "Send from the snapshot to the unit:".
    auto *intro = new QLabel(QStringLiteral("Send from the snapshot%1 to the unit:")
                                 .arg(snapshot.device.isEmpty()
                                          ? QString()
                                          : QStringLiteral(" of \"%1\"").arg(snapshot.device)),
                             this);
    // Plain text, so a device name that contains markup is shown as written.
    intro->setTextFormat(Qt::PlainText);
    layout->addWidget(intro);

    auto *values = new QGroupBox(QStringLiteral("Live settings"), this);
    auto *valueRow = new QHBoxLayout(values);
    for (int c = 0; c < 4; ++c) {
        const QString label = snapshot.channels[size_t(c)].label;
        // The device's label is added only when it says something beyond the default. For channel
        // 1, the label "Mic 2" gives "Mic 2", while "Vocals" gives "Mic 2 (Vocals)".
        m_channels[c] =
            new QCheckBox(label.isEmpty() || label == QStringLiteral("Mic %1").arg(c + 1)
                              ? QStringLiteral("Mic %1").arg(c + 1)
                              : QStringLiteral("Mic %1 (%2)").arg(c + 1).arg(label),
                          values);
        m_channels[c]->setChecked(true);
        valueRow->addWidget(m_channels[c]);
    }
    m_globals = new QCheckBox(QStringLiteral("Globals"), values);
    m_globals->setToolTip(QStringLiteral("Phantom power and the follow-preset switches"));
    m_globals->setChecked(true);
    valueRow->addWidget(m_globals);
    layout->addWidget(values);

    auto *presets = new QGroupBox(QStringLiteral("Preset slots"), this);
    auto *presetColumn = new QVBoxLayout(presets);
    m_slots = new QListWidget(presets);
    m_slots->setAccessibleName(QStringLiteral("Preset slots"));
    for (int slot = 0; slot < tcSnapshot::SlotCount; ++slot) {
        const tcSnapshot::Preset &preset = snapshot.presets[size_t(slot)];
        auto *item = new QListWidgetItem(
            preset.used ? tcSlotLabel(slot, preset.name)
                        : QStringLiteral("%1 (empty)").arg(slot + 1, 3, 10, QLatin1Char('0')),
            m_slots);
        // choice() reads the slot from here rather than from the row, so it does not depend on the
        // order of the rows.
        item->setData(Qt::UserRole, slot);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        // A linear search for each slot; differingSlots is expected to be tcCompareSnapshot's
        // presetSlots, so slots that already match the unit start unchecked.
        const bool differs =
            std::find(differingSlots.begin(), differingSlots.end(), slot) != differingSlots.end();
        item->setCheckState(differs ? Qt::Checked : Qt::Unchecked);
    }
    presetColumn->addWidget(m_slots);
    auto *presetButtons = new QHBoxLayout;
    auto *all = new QPushButton(QStringLiteral("All Slots"), presets);
    auto *none = new QPushButton(QStringLiteral("No Slots"), presets);
    // All Slots and No Slots change only the list; the channel boxes and the Globals box keep
    // their states.
    connect(all, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < m_slots->count(); ++i) {
            m_slots->item(i)->setCheckState(Qt::Checked);
        }
    });
    connect(none, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < m_slots->count(); ++i) {
            m_slots->item(i)->setCheckState(Qt::Unchecked);
        }
    });
    presetButtons->addWidget(all);
    presetButtons->addWidget(none);
    presetButtons->addStretch();
    presetColumn->addLayout(presetButtons);
    // Stretch factor 1 gives the slot list all the spare height when the dialog is resized.
    layout->addWidget(presets, 1);

    auto *buttons = new QDialogButtonBox(this);
    // Restore is the default button, so Enter accepts the dialog.
    buttons->addButton(QStringLiteral("Restore"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(560, 520);
}

tcRestoreChoice tcSnapshotRestoreDlg::choice() const
{
    tcRestoreChoice out;
    for (int c = 0; c < 4; ++c) {
        out.channels[c] = m_channels[c]->isChecked();
    }
    out.globals = m_globals->isChecked();
    // Rows are read top to bottom, which keeps presetSlots ascending as tcRestoreChoice promises.
    for (int i = 0; i < m_slots->count(); ++i) {
        if (m_slots->item(i)->checkState() == Qt::Checked) {
            out.presetSlots.push_back(m_slots->item(i)->data(Qt::UserRole).toInt());
        }
    }
    return out;
}

/*
 * Shows the devices of a tcDeviceList and lets the user add, edit, delete and choose one. The
 * highlighted row is tracked in m_chosen, which is kept apart from the list's own selected device.
 * Select closes the dialog as accepted, but only for a chosen device that is not already the
 * selected one. Add and Edit open tcDeviceEditDlg and write through the list or the device. Every
 * change that alters the rows ends in refill(), which rebuilds the widget and restores the choice,
 * and applyEnableRules() then decides which buttons are enabled.
 */
#include "tcDevicesDlg.h"

#include "tcDeviceEditDlg.h"
#include "tcDeviceList.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

tcDevicesDlg::tcDevicesDlg(tcDeviceList &list, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_devices(list), m_chosen(list.selectedIndex())
{
    setWindowTitle(QStringLiteral("Devices"));

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("listWidget"));
    m_list->setAccessibleName(QStringLiteral("Known processors"));
    m_add = addButton(QStringLiteral("Add..."), "pushBtn_ADD");
    m_edit = addButton(QStringLiteral("Edit..."), "pushBtn_EDIT");
    m_delete = addButton(QStringLiteral("Delete"), "pushBtn_DEL");
    m_select = addButton(QStringLiteral("Select"), "pushBtn_SELECT");
    m_close = addButton(QStringLiteral("Close"), "pushBtn_CLOSE");

    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {m_add, m_edit, m_delete, m_select, m_close}) {
        buttons->addWidget(b);
    }
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);

    connect(m_add, &QPushButton::clicked, this, &tcDevicesDlg::slot_add);
    connect(m_edit, &QPushButton::clicked, this, &tcDevicesDlg::slot_edit);
    connect(m_delete, &QPushButton::clicked, this, &tcDevicesDlg::slot_delete);
    connect(m_select, &QPushButton::clicked, this, &tcDevicesDlg::slot_select);
    connect(m_close, &QPushButton::clicked, this, &tcDevicesDlg::reject);
    // The choice is the highlighted row and nothing else: a current row without a selection
    // (the list's keyboard focus after a refill) chooses nothing.
    connect(m_list, &QListWidget::itemSelectionChanged, this,
            [this] { slot_row_changed(selectedRow()); });
    // A double click presses Select, which goes through the same checks as the button.
    connect(m_list, &QListWidget::itemDoubleClicked, m_select, &QPushButton::click);

    refill();
}

QPushButton *tcDevicesDlg::addButton(const QString &text, const char *objectName)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(QLatin1String(objectName));
    // Without auto-default, pressing Enter does not press whichever button has focus.
    button->setAutoDefault(false);
    return button;
}

void tcDevicesDlg::refill()
{
    // Signals stay blocked while the list is rebuilt, so clear() and setCurrentRow() do not reach
    // slot_row_changed and overwrite m_chosen.
    const int chosen = m_chosen;
    m_list->blockSignals(true);
    m_list->clear();
    for (int i = 0; i < m_devices.count(); ++i) {
        m_list->addItem(m_devices.name(i));
    }
    // A choice that is now out of range turns into none: chosen row 4 with 4 devices becomes -1.
    m_chosen = chosen >= 0 && chosen < m_devices.count() ? chosen : -1;
    if (m_chosen >= 0) {
        m_list->setCurrentRow(m_chosen, QItemSelectionModel::ClearAndSelect);
    } else {
        m_list->clearSelection();
    }
    m_list->blockSignals(false);
    applyEnableRules();
}

int tcDevicesDlg::selectedRow() const
{
    const QList<QListWidgetItem *> items = m_list->selectedItems();
    return items.isEmpty() ? -1 : m_list->row(items.first());
}

void tcDevicesDlg::applyEnableRules()
{
    const bool valid = m_chosen >= 0 && m_chosen < m_devices.count();
    // The selected device can be edited but not selected again or deleted: with both indexes at 2,
    // only Edit is enabled.
    const bool differs = m_chosen != m_devices.selectedIndex();
    m_select->setEnabled(valid && differs);
    m_delete->setEnabled(valid && differs);
    m_edit->setEnabled(valid);
}

void tcDevicesDlg::slot_row_changed(int row)
{
    m_chosen = row;
    applyEnableRules();
}

void tcDevicesDlg::slot_select()
{
    if (m_chosen != m_devices.selectedIndex() && m_devices.item(m_chosen)) {
        accept();
    }
}

void tcDevicesDlg::slot_add()
{
    // The name is not locked, and the address starts as a partial prefix, so OK stays disabled
    // until the address is complete.
    tcDeviceEditDlg edit(QString(), QStringLiteral("192.168.87."), false, this);
    QStringList taken;
    for (int i = 0; i < m_devices.count(); ++i) {
        taken << m_devices.name(i);
    }
    edit.setTakenNames(taken);
    if (edit.exec() != QDialog::Accepted) {
        return;
    }
    auto device = std::make_unique<tcDeviceInfo>(m_devices.mapsFolder(), edit.name());
    device->setIpAddress(edit.ipAddress());
    const int index = m_devices.add(std::move(device));
    // add() is called without keepUnsaved, so a failure here is -1 and m_chosen keeps its old row.
    if (index < 0) {
        QMessageBox::warning(this, QStringLiteral("Devices"),
                             QStringLiteral("Unable to add the device \"%1\".\n%2")
                                 .arg(edit.name(), m_devices.errorText()));
    } else {
        m_chosen = index;
    }
    refill();
}

void tcDevicesDlg::slot_edit()
{
    tcDeviceInfo *device = m_devices.item(m_chosen);
    if (!device) {
        return;
    }
    tcDeviceEditDlg edit(device->name(), device->ipAddress(), true, this);
    if (edit.exec() != QDialog::Accepted) {
        return;
    }
    // If the save fails, the device gets its previous address back in memory. No refill is needed
    // because a locked name cannot change its row.
    const QString previous = device->ipAddress();
    device->setIpAddress(edit.ipAddress());
    if (device->save() != 0) {
        device->setIpAddress(previous);
        QMessageBox::warning(this, QStringLiteral("Devices"),
                             QStringLiteral("Unable to change the device \"%1\".\n%2")
                                 .arg(device->name(), device->errorText()));
    }
}

void tcDevicesDlg::slot_delete()
{
    tcDeviceInfo *device = m_devices.item(m_chosen);
    // This repeats the button rule, so the selected device is never deleted even if this slot is
    // reached another way.
    if (!device || m_chosen == m_devices.selectedIndex()) {
        return;
    }
    const QString question =
        QStringLiteral("Are you sure you want to delete the \"%1\" ?").arg(device->name());
    if (QMessageBox::question(this, QStringLiteral("Delete Device"), question,
                              QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) != QMessageBox::Yes) {
        return;
    }
    // The name is copied first because a successful remove() destroys the device.
    const QString name = device->name();
    if (!m_devices.remove(device)) {
        QMessageBox::warning(this, QStringLiteral("Devices"),
                             QStringLiteral("Unable to delete the device \"%1\".\n%2")
                                 .arg(name, m_devices.errorText()));
    } else {
        m_chosen = -1;
    }
    refill();
}

QPushButton *tcDevicesDlg::button(const char *objectName) const
{
    // Finds the button by its object name; null when no button has that name.
    return findChild<QPushButton *>(QLatin1String(objectName));
}

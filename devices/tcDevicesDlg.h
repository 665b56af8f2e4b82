#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;
class tcDeviceList;

// "Devices": manage the list of known processors and choose the one to use.
class tcDevicesDlg : public QDialog
{
    Q_OBJECT

public:
    explicit tcDevicesDlg(tcDeviceList &list, QWidget *parent = nullptr);

    // The chosen device index after an accept.
    int chosenIndex() const { return m_chosen; }

    QListWidget *listWidget() const { return m_list; }
    QPushButton *button(const char *objectName) const;

private slots:
    void slot_add();
    void slot_edit();
    void slot_delete();
    void slot_select();
    void slot_row_changed(int row);

private:
    void refill();
    void applyEnableRules();
    int selectedRow() const;
    QPushButton *addButton(const QString &text, const char *objectName);

    tcDeviceList &m_devices;
    int m_chosen;
    QListWidget *m_list;
    QPushButton *m_add;
    QPushButton *m_edit;
    QPushButton *m_delete;
    QPushButton *m_select;
    QPushButton *m_close;
};

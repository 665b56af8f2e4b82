#pragma once

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QLineEdit;
class QPushButton;
class tcIniStore;

// The password dialog: in login mode it asks for the processor's password after a rejected
// login; in change mode it checks the current password and takes a new one twice. Only the
// password's number ever leaves the dialog.
class tcPswdEntryDlg : public QDialog
{
    Q_OBJECT

public:
    enum Mode : bool { Login = false, Change = true };

    // The store keeps the "Hide Password" choice ("OPTIONS"/"dialog_hide_pswd"); may be none.
    tcPswdEntryDlg(QWidget *parent, bool mode, tcIniStore *store = nullptr);

    // Change mode: the current password number, set before running. After an accept, in both
    // modes: the resulting password number.
    uint32_t number() const { return m_number; }
    void setNumber(uint32_t number) { m_number = number; }
    // Whether the caller should remember the resulting number for the selected device.
    bool remember() const { return m_remember; }
    // Starts the "Remember" box ticked, for a device that already remembers a number; unticking
    // it then tells the caller to forget that number.
    void setRemember(bool remember);
    bool isHidden() const { return m_hide; }

    QLineEdit *passwordEdit() const { return m_edits[0]; }
    QLineEdit *newPasswordEdit() const { return m_edits[1]; }
    QLineEdit *verifyEdit() const { return m_edits[2]; }
    QCheckBox *hideCheckBox() const { return m_hideBox; }
    QCheckBox *rememberCheckBox() const { return m_rememberBox; }
    QPushButton *keypadButton(int row) const { return m_keypads[row]; }

public slots:
    void accept() override;
    void slot_hide_changed(int state);
    void slot_keypad_pswd();
    void slot_keypad_new();
    void slot_keypad_verify();

private:
    void applyHide();
    void runKeypad(QLineEdit *field);
    void refuse(const QString &text, QLineEdit *first, QLineEdit *second = nullptr);

    tcIniStore *m_store;
    uint32_t m_number = 0;
    bool m_remember = false;
    bool m_mode;
    bool m_hide = true;
    int m_characterClass = 0;
    QLineEdit *m_edits[3];
    QPushButton *m_keypads[3];
    QCheckBox *m_hideBox;
    QCheckBox *m_rememberBox;
};

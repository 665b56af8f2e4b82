/*
 * Runs the login or change-password dialog. The constructor builds up to three password rows. Each
 * row has an edit limited to the class pattern and a keypad button that opens tcPasswordKeybdDlg
 * and copies its accepted text into that row. The Hide Password box sets the echo mode of all rows
 * and is saved in the store. On Ok, accept turns the text into a password number; in change mode
 * it first checks the current password and the two new entries, and only then closes the dialog.
 */
#include "tcPswdEntryDlg.h"

#include "tcIniStore.h"
#include "tcKeyboardLayouts.h"
#include "tcPasswordKeybdDlg.h"
#include "tcPasswordNumber.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

tcPswdEntryDlg::tcPswdEntryDlg(QWidget *parent, bool mode, tcIniStore *store)
    : QDialog(parent), m_store(store), m_mode(mode)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowIcon(QApplication::windowIcon());
    setWindowTitle(QStringLiteral("Login Password"));
    setMinimumWidth(400);

    const QString captions[3] = {QStringLiteral("Password:"), QStringLiteral("New Password:"),
                                 QStringLiteral("Verify:")};
    const bool keyIcon = QFile::exists(QStringLiteral(":/Resources/keybd.bmp"));
    QFont mono(QStringLiteral("SourceCodePro"), 9);
    mono.setStyleHint(QFont::TypeWriter);
    auto *grid = new QGridLayout;
    for (int row = 0; row < 3; ++row) {
        auto *label = new QLabel(captions[row], this);
        m_edits[row] = new QLineEdit(this);
        m_edits[row]->setFont(mono);
        // Every row takes the pattern of class m_characterClass, the same class that the keypad
        // dialog is given.
        m_edits[row]->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QString::fromLatin1(tcKeyboardLayouts::pattern(m_characterClass))),
            m_edits[row]));
        m_keypads[row] = new QPushButton(QStringLiteral("..."), this);
        m_keypads[row]->setAutoDefault(false);
        // Without the icon resource, the button keeps its three-dot caption.
        if (keyIcon) {
            m_keypads[row]->setText(QString());
            m_keypads[row]->setIcon(QIcon(QStringLiteral(":/Resources/keybd.bmp")));
        }
        m_keypads[row]->setFixedWidth(36);
        // The button may show only a picture: a screen reader reads what it is for.
        const QString keypad = QStringLiteral("On-screen keyboard for %1")
                                   .arg(QString(captions[row]).remove(QLatin1Char(':')));
        m_keypads[row]->setAccessibleName(keypad);
        m_keypads[row]->setToolTip(keypad);
        label->setBuddy(m_edits[row]);
        grid->addWidget(label, row, 0);
        grid->addWidget(m_edits[row], row, 1);
        grid->addWidget(m_keypads[row], row, 2);
        // Login mode shows only the first row. The hidden rows still exist, so accept and
        // applyHide can reach all three.
        const bool shown = row == 0 || mode == Change;
        label->setVisible(shown);
        m_edits[row]->setVisible(shown);
        m_keypads[row]->setVisible(shown);
    }

    // With no store, the passwords start hidden.
    m_hide = m_store ? m_store->getBool("OPTIONS", "dialog_hide_pswd", true) : true;
    m_hideBox = new QCheckBox(QStringLiteral("Hide Password"), this);
    // This is set before the stateChanged connection below, so the starting state causes no store
    // write.
    m_hideBox->setChecked(m_hide);
    // The number stored for a device is enough to log in: remembering it is the user's choice.
    m_rememberBox = new QCheckBox(QStringLiteral("Remember password for this device"), this);
    m_rememberBox->setChecked(false);
    applyHide();

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &tcPswdEntryDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &tcPswdEntryDlg::reject);
    connect(m_keypads[0], &QPushButton::clicked, this, &tcPswdEntryDlg::slot_keypad_pswd);
    connect(m_keypads[1], &QPushButton::clicked, this, &tcPswdEntryDlg::slot_keypad_new);
    connect(m_keypads[2], &QPushButton::clicked, this, &tcPswdEntryDlg::slot_keypad_verify);
    connect(m_hideBox, &QCheckBox::stateChanged, this, &tcPswdEntryDlg::slot_hide_changed);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_hideBox);
    layout->addWidget(m_rememberBox);
    layout->addWidget(buttons);

    m_edits[0]->setFocus();
    // The dialog is sized before it is centred, because centring uses the dialog's size.
    adjustSize();
    tcCentreOverParent(this, parent);
}

void tcPswdEntryDlg::applyHide()
{
    for (QLineEdit *edit : m_edits) {
        edit->setEchoMode(m_hide ? QLineEdit::Password : QLineEdit::Normal);
    }
}

void tcPswdEntryDlg::slot_hide_changed(int state)
{
    // Any non-zero state counts as hidden. An unchanged state returns early and writes nothing to
    // the store.
    const bool hide = state != 0;
    if (hide == m_hide) {
        return;
    }
    m_hide = hide;
    applyHide();
    if (m_store) {
        m_store->setBool("OPTIONS", "dialog_hide_pswd", m_hide);
    }
}

void tcPswdEntryDlg::runKeypad(QLineEdit *field)
{
    // The keypad dialog always starts empty and hides its text when this dialog does. Cancel
    // leaves the field as it was; Ok replaces the field's whole text.
    tcPasswordKeybdDlg keyboard(this, windowTitle(), m_characterClass, QString());
    keyboard.setHidden(m_hide);
    if (keyboard.exec() == QDialog::Accepted) {
        field->setText(keyboard.text());
    }
}

void tcPswdEntryDlg::slot_keypad_pswd()
{
    runKeypad(m_edits[0]);
}

void tcPswdEntryDlg::slot_keypad_new()
{
    runKeypad(m_edits[1]);
}

void tcPswdEntryDlg::slot_keypad_verify()
{
    runKeypad(m_edits[2]);
}

// Shows the problem, clears the wrong entries and puts the cursor back in the first. The caller
// returns without closing, so the dialog stays open.
void tcPswdEntryDlg::refuse(const QString &text, QLineEdit *first, QLineEdit *second)
{
    QMessageBox::information(this, QStringLiteral("Incorrect Password"), text);
    first->clear();
    if (second) {
        second->clear();
    }
    first->setFocus();
}

void tcPswdEntryDlg::setRemember(bool remember)
{
    m_remember = remember;
    m_rememberBox->setChecked(remember);
}

// Login mode accepts any text and keeps its number. Change mode first compares the number of the
// current entry with the one given by setNumber, then compares the new and verify texts; on a
// mismatch it refuses and stays open. The remember choice is read only on a successful accept, so
// after Cancel, remember() keeps its earlier value.
void tcPswdEntryDlg::accept()
{
    const uint32_t entered = tcPasswordNumber(m_edits[0]->text());
    if (m_mode == Login) {
        m_number = entered;
    } else if (entered != m_number) {
        refuse(QStringLiteral("Incorrect current password.\n"), m_edits[0]);
        return;
    } else if (m_edits[1]->text() != m_edits[2]->text()) {
        refuse(QStringLiteral("The new password did not match the verify password.\n"
                              "Please re-enter the new password.\n"),
               m_edits[1], m_edits[2]);
        return;
    } else {
        m_number = tcPasswordNumber(m_edits[1]->text());
    }
    m_remember = m_rememberBox->isChecked();
    QDialog::accept();
}

/*
 * Asks for the name of a new favorites folder. The input is held to the folder length limit, and
 * the folder name rule checks the name when OK is pressed. Only a name that passes is stored and
 * closes the dialog. Each failure reason gets its own message, and every failure returns focus to
 * the input with the dialog still open.
 */
#include "PresetsNewFolderDlg.h"

#include "tcPresetNames.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

PresetsNewFolderDlg::PresetsNewFolderDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PresetsNewFolderDlg"));
    setWindowTitle(QStringLiteral("New Folder"));
    setWindowIcon(QApplication::windowIcon());
    setSizeGripEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(9, 9, 9, 9);
    auto *nameRow = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("Folder Name:"), this);
    label->setObjectName(QStringLiteral("folderNameLabel"));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("lineEdit"));
    // Typing stops at the folder limit, so a typed name never exceeds it when it reaches the
    // check.
    m_edit->setMaxLength(FolderNameMaxLength);
    nameRow->addWidget(label);
    nameRow->addWidget(m_edit);
    layout->addLayout(nameRow);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cancelButton"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &PresetsNewFolderDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PresetsNewFolderDlg::reject);
    resize(271, 73);
}

void PresetsNewFolderDlg::accept()
{
    const QString name = m_edit->text();
    // An empty name shows no message; the dialog simply stays open.
    switch (folder_name_check(name)) {
    case tcFolderNameResult::Ok:
        // m_name is set only here, so after Cancel folderName() keeps its earlier value, which is
        // empty unless an earlier OK stored one.
        m_name = name;
        QDialog::accept();
        return;
    case tcFolderNameResult::Empty:
        break;
    case tcFolderNameResult::EndBlank:
        QMessageBox::information(this, QStringLiteral("New Folder"),
                                 QStringLiteral("A folder name cannot start or end with a space."),
                                 QMessageBox::Ok);
        break;
    case tcFolderNameResult::InvalidCharacters:
        QMessageBox::information(this, QStringLiteral("New Folder"),
                                 QStringLiteral("There are invalid characters in the name.\n"
                                                "Use characters A-Z a-z _ # space"),
                                 QMessageBox::Ok);
        break;
    }
    m_edit->setFocus();
}

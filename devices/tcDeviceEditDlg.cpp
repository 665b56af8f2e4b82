/*
 * Builds a modal dialog that edits one device's name and IPv4 address and checks both before it
 * closes with OK. Validators limit what can be typed in each field. A check run on every address
 * change enables OK only for a whole valid address, and shows the refusal label for a valid
 * address this build does not connect to. accept() checks the name and address again, and only
 * then stores them for name() and ipAddress(); setTakenNames() must be called before exec() for
 * the duplicate check to see anything.
 */
#include "tcDeviceEditDlg.h"

#include "tcDeviceInfo.h"
#include "tcProcessorAddress.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

tcDeviceEditDlg::tcDeviceEditDlg(const QString &name, const QString &ipAddress, bool nameLocked,
                                 QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_name(name), m_ipAddress(ipAddress)
{
    setWindowTitle(QStringLiteral("Edit Device"));

    auto *group = new QGroupBox(QStringLiteral("Device Info: "), this);
    auto *form = new QFormLayout(group);

    m_nameEdit = new QLineEdit(name, group);
    m_nameEdit->setObjectName(QStringLiteral("nameEdit"));
    // The validator lets an empty name through while typing, because an empty text only counts as
    // unfinished; accept() refuses it.
    m_nameEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[a-zA-Z0-9 _]{1,40}")), m_nameEdit));
    // A locked name is disabled, and accept() skips the taken-name check for a disabled field, so
    // a device can keep its own name.
    if (nameLocked) {
        m_nameEdit->setFrame(false);
        m_nameEdit->setEnabled(false);
    }
    form->addRow(QStringLiteral("Name:"), m_nameEdit);

    m_ipEdit = new QLineEdit(group);
    m_ipEdit->setObjectName(QStringLiteral("ipaddrEdit"));
    // Digits and dots, as an address is written ("127.0.0.1"): an input mask would show the
    // short numbers padded with blanks ("127.0  .0  .1").
    m_ipEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("(\\d{1,3}\\.){0,3}\\d{0,3}")), m_ipEdit));
    m_ipEdit->setPlaceholderText(QStringLiteral("127.0.0.1"));
    QFont mono(QStringLiteral("SourceCodePro"));
    mono.setStyleHint(QFont::TypeWriter);
    m_ipEdit->setFont(mono);
    // The text is set before the textChanged connection is made, so the explicit checkAddress()
    // call below is what sets the first state.
    m_ipEdit->setText(ipAddress);
    form->addRow(QStringLiteral("IP Address:"), m_ipEdit);
    // A build with the loopback guard keeps any address but connects to none off this
    // computer: said where the address is typed, not only later in the status.
    m_refusal = new QLabel(QString::fromLatin1(tcProcessorAddress::RefusalText), group);
    m_refusal->setObjectName(QStringLiteral("refusalLabel"));
    m_refusal->setWordWrap(true);
    m_refusal->setTextFormat(Qt::PlainText);
    form->addRow(m_refusal);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okButton"));
    // OK waits for a whole address: four numbers 0 to 255.
    const auto checkAddress = [this, ok] {
        const QString address = typedAddress();
        ok->setEnabled(tcDeviceInfo::isValidAddress(address));
        m_refusal->setVisible(tcDeviceInfo::isValidAddress(address) &&
                              !tcDeviceInfo::isPermittedAddress(address));
    };
    connect(m_ipEdit, &QLineEdit::textChanged, this, checkAddress);
    // With a partial start such as "192.168.87.", this leaves OK disabled until the last number is
    // typed.
    checkAddress();
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &tcDeviceEditDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &tcDeviceEditDlg::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
}

QString tcDeviceEditDlg::typedAddress() const
{
    QString address = m_ipEdit->text();
    address.remove(QLatin1Char(' '));
    address.remove(QLatin1Char('\t'));
    return address;
}

void tcDeviceEditDlg::accept()
{
    const QString name = m_nameEdit->text();
    // An empty name leaves the dialog open without a message, since OK depends only on the
    // address.
    if (name.isEmpty()) {
        return;
    }
    if (m_nameEdit->isEnabled() && m_takenNames.contains(name)) {
        QMessageBox::information(this, QStringLiteral("Edit Device"),
                                 QStringLiteral("A device named \"%1\" already exists.\n"
                                                "Please choose another name.")
                                     .arg(name));
        m_nameEdit->setFocus();
        m_nameEdit->selectAll();
        return;
    }
    const QString address = typedAddress();
    // Checked again because accept() is a public slot that can be reached without the OK button.
    if (!tcDeviceInfo::isValidAddress(address)) {
        return;
    }
    // The members change only here, so a cancelled dialog still returns the values it was built
    // with.
    m_name = name;
    m_ipAddress = address;
    QDialog::accept();
}

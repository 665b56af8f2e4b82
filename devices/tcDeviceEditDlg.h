#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;

// "Edit Device": the name (locked when editing an existing device) and the IP address.
class tcDeviceEditDlg : public QDialog
{
    Q_OBJECT

public:
    tcDeviceEditDlg(const QString &name, const QString &ipAddress, bool nameLocked,
                    QWidget *parent = nullptr);

    // Names already in use; OK with one of them is refused with a message.
    void setTakenNames(const QStringList &names) { m_takenNames = names; }

    QString name() const { return m_name; }
    QString ipAddress() const { return m_ipAddress; }

    QLineEdit *nameEdit() const { return m_nameEdit; }
    QLineEdit *ipAddressEdit() const { return m_ipEdit; }
    // Shown while the typed address is one this build does not connect to.
    QLabel *refusalLabel() const { return m_refusal; }

public slots:
    void accept() override;

private:
    QString typedAddress() const;

    QLineEdit *m_nameEdit;
    QLineEdit *m_ipEdit;
    QLabel *m_refusal;
    QString m_name;
    QString m_ipAddress;
    QStringList m_takenNames;
};

#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

// Asks for the name of a new favorites folder, checked with the folder name rule.
class PresetsNewFolderDlg : public QDialog
{
    Q_OBJECT

public:
    explicit PresetsNewFolderDlg(QWidget *parent = nullptr);

    // After OK: the accepted name.
    QString folderName() const { return m_name; }
    QLineEdit *edit() const { return m_edit; }

public slots:
    void accept() override;

private:
    QLineEdit *m_edit;
    QString m_name;
};

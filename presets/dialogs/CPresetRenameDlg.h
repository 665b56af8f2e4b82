#pragma once

#include <QByteArray>
#include <QDialog>

class QLineEdit;
class QPushButton;

// Asks for a new name of a processor preset, a favorite file or a favorite folder. Every mode
// checks the name with the preset name rule, so folder names are held to 40 characters too,
// although the folder mode's input takes 100.
class CPresetRenameDlg : public QDialog
{
    Q_OBJECT

public:
    enum Mode { ProcessorPreset = 0, FavoriteFile = 1, FavoriteFolder = 2 };

    CPresetRenameDlg(int mode, QWidget *parent = nullptr);

    void setName(const QString &name);
    // After OK: the accepted name as 8-bit text.
    QByteArray name() const { return m_name; }
    QLineEdit *edit() const { return m_edit; }

public slots:
    void accept() override;

private:
    QLineEdit *m_edit;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QByteArray m_name;
};

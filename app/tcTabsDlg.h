#pragma once

#include <QDialog>

class QLineEdit;
class tcDeviceInfo;

// "Processor Labels": the four channel labels of the selected processor.
class tcTabsDlg : public QDialog
{
    Q_OBJECT

public:
    // device may be none: the edits then start empty and nothing is stored.
    tcTabsDlg(bool onLine, tcDeviceInfo *device, QWidget *parent = nullptr);

    QLineEdit *labelEdit(int channel) const { return m_edits[channel]; }

public slots:
    void accept() override;

private:
    bool m_onLine;
    tcDeviceInfo *m_device;
    QLineEdit *m_edits[4];
};

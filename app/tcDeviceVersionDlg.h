#pragma once

#include <QDialog>

#include <functional>

class QLabel;
struct tcVersionRecord;

// "Processor Version": the processor's version numbers and texts, filled when the reply arrives.
class tcDeviceVersionDlg : public QDialog
{
    Q_OBJECT

public:
    using RecordSource = std::function<tcVersionRecord()>;

    // source gives the main window's current version record.
    tcDeviceVersionDlg(RecordSource source, QWidget *parent = nullptr);

    QLabel *label(int i) const { return m_labels[i]; }

public slots:
    void slot_recv_version();

private:
    RecordSource m_source;
    QLabel *m_labels[4];
};

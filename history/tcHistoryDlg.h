#pragma once

#include "tcChangeLog.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QTableView;
class QTimer;
class tcHistoryModel;

// The History window: the change log of the processor the panel works with, newest first, with
// filters by channel, parameter, source and time that the log answers from its indexes. Rows
// of this run can be undone back to with a double click; rows of earlier runs are marked so.
// Export writes what the filters show to a CSV file.
class tcHistoryDlg : public QDialog
{
    Q_OBJECT

public:
    // What the undo knows about a record of this run: a note ("changed since by another
    // panel", "undone") and whether a double click can undo back to it.
    using NoteSource = std::function<QString(int64_t seq)>;
    using UndoableSource = std::function<bool(int64_t seq)>;

    explicit tcHistoryDlg(QWidget *parent = nullptr);
    ~tcHistoryDlg() override;

    // The log to show (none: an empty window that says so), with the processor's name.
    void setLog(tcChangeLog *log, const QString &processorName);
    void setUndoInfo(NoteSource notes, UndoableSource undoable);
    // Reads the log again with the filters as they are.
    void refresh();

    tcChangeFilter filter() const;
    QTableView *table() const { return m_table; }
    int rowCount() const;
    // The record of a row as shown.
    tcChangeRecord recordAt(int row) const;

signals:
    // Double click on a row of this run that can be undone.
    void sig_undo_to(qint64 seq);

private:
    void exportCsv();
    void fillParameters();
    void onActivated(int row);
    void scheduleRefresh();

    QPointer<tcChangeLog> m_log;
    QString m_processor;
    NoteSource m_notes;
    UndoableSource m_undoable;
    tcHistoryModel *m_model = nullptr;
    QTableView *m_table = nullptr;
    QComboBox *m_channel = nullptr;
    QComboBox *m_parameter = nullptr;
    QComboBox *m_source = nullptr;
    QComboBox *m_since = nullptr;
    QCheckBox *m_earlier = nullptr;
    QLabel *m_status = nullptr;
    QTimer *m_refreshTimer = nullptr;
};

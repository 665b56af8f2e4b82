#pragma once

#include "tcChangeRecord.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

class QThread;
class tcChangeLogWriter;

// How much of the past a change log keeps: whichever limit is reached first.
struct tcChangeLogLimits
{
    int64_t maxAgeMs = int64_t(90) * 24 * 3600 * 1000;
    int64_t maxBytes = int64_t(50) * 1024 * 1024;
};

// Which records a reader wants, newest first. Every criterion is answered by an index of the
// log file.
struct tcChangeFilter
{
    static constexpr int AnyChannel = -2;

    int channel = AnyChannel; // or -1 for events of the processor as a whole
    QString parameter;        // empty: any
    int source = -1;          // a tcChangeRecord::Source, or -1 for any
    int64_t fromMs = 0;
    int64_t toMs = std::numeric_limits<int64_t>::max();
    bool earlierRuns = true;
    int limit = 20000;
};

// The change log of one processor: an SQLite file (WAL mode) in the data folder, written by a
// worker thread in batches so the user-interface thread only appends to a list. Records are
// kept for a limited age and total size. A full disk or a locked file stops the logging with
// one report (sig_log_failed) and nothing else; a damaged file is set aside under a new name
// (sig_log_set_aside) and a new file is started, and logging goes on.
//
// Everything here is called on the thread that created the log; the worker is private.
class tcChangeLog : public QObject
{
    Q_OBJECT

public:
    explicit tcChangeLog(const QString &path, const tcChangeLogLimits &limits = {},
                         QObject *parent = nullptr);
    // Hands what is pending to the worker and waits for it to be written.
    ~tcChangeLog() override;

    const QString &path() const { return m_path; }
    // This run's mark; records of earlier runs carry another one.
    int64_t run() const { return m_run; }
    bool isStopped() const { return m_stopped; }
    QString failure() const { return m_failure; }

    // Takes a record; the time is set when it has none, the run and sequence always. Returns
    // the record's sequence number.
    int64_t append(tcChangeRecord record);
    // Hands the pending records to the worker at once instead of at the next batch time.
    void flush();
    int64_t lastSeq() const { return m_seq; }
    // The highest sequence number the worker has written (or refused, once stopped).
    int64_t writtenSeq() const { return m_writtenSeq; }

    // Reads back: the file through its indexes, plus this run's records not written yet (or
    // all of this run's, when logging stopped). Newest first.
    QList<tcChangeRecord> records(const tcChangeFilter &filter) const;
    // Every parameter name the log holds, sorted.
    QStringList parameters() const;

    // The records as a CSV file (UTF-8, a header line, times in UTC), written safely. 0, or -1
    // with the reason in plain words.
    static int writeCsv(const QString &path, const QList<tcChangeRecord> &records,
                        QString *reason = nullptr);

    static constexpr int BatchMs = 250;
    static constexpr int BatchRecords = 500;
    // Records of this run kept in memory for reading back while the file cannot take them.
    static constexpr int MemoryRecords = 100000;

signals:
    void sig_log_failed(const QString &message);
    void sig_log_set_aside(const QString &damagedPath);
    void sig_log_written(qint64 seq);

private:
    friend class tcChangeLogWriter;

    void startBatchTimer();
    void onWritten(int64_t seq);
    void onFailed(const QString &message, int64_t seq);
    void onSetAside(const QString &damagedPath);
    bool openReader() const;
    void closeReader() const;

    QString m_path;
    int64_t m_run = 0;
    int64_t m_seq = 0;
    int64_t m_writtenSeq = 0;
    bool m_stopped = false;
    QString m_failure;
    bool m_batchPending = false;
    std::vector<tcChangeRecord> m_pending;
    // Handed to the worker or pending, and not yet confirmed written: read back from memory.
    std::vector<tcChangeRecord> m_unwritten;

    QThread *m_thread = nullptr;
    tcChangeLogWriter *m_writer = nullptr; // lives on m_thread
    mutable QString m_readerName;
    mutable bool m_readerOpen = false;
};

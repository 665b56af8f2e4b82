/*
 * Stores change records in an SQLite file through a worker thread and reads them back merged with
 * the records not yet confirmed as written. On the owning thread, tcChangeLog stamps each record
 * with the run and a sequence number and keeps it in both m_pending and m_unwritten. flush moves
 * the pending batch into the writer's locked queue and queues a drain on the worker thread. The
 * writer opens the file lazily, inserts each batch in one transaction, prunes rows by age and
 * size, and answers through queued calls to onWritten, onFailed or onSetAside. The destructor
 * flushes, queues close and waits for the thread to end.
 */
#include "tcChangeLog.h"

#include "tcSafeFile.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <atomic>

// Warnings about a stopped log, a set-aside file and a failed read all go to this category.
Q_LOGGING_CATEGORY(lcChangeLog, "q9.history")

namespace {
// SQLite's primary result codes that decide what happens to the file.
constexpr int SqliteBusy = 5;
constexpr int SqliteLocked = 6;
constexpr int SqliteReadOnly = 8;
constexpr int SqliteCorrupt = 11;
constexpr int SqliteFull = 13;
constexpr int SqliteNotADatabase = 26;

constexpr int SchemaVersion = 1;
// Retention runs at opening and then after this many rows or this much time.
constexpr int RetentionRows = 2000;
// 60 * 1000 ms is one minute, measured by m_sinceRetention after each committed batch.
constexpr int64_t RetentionMs = 60 * 1000;

// Keeps the low byte of the driver's native code, because SQLite extended codes carry the primary
// code there: 517 & 0xFF gives 5, which is busy. Text that is not a number gives -1, which matches
// none of the constants.
int primaryCode(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? code & 0xFF : -1;
}

// Turns the codes users can act on into plain words; for example, code 6 gives "another program
// holds the file locked". Any other code falls back to the driver's text.
QString reasonOf(const QSqlError &error)
{
    switch (primaryCode(error)) {
    case SqliteFull:
        return QStringLiteral("the disk is full");
    case SqliteBusy:
    case SqliteLocked:
        return QStringLiteral("another program holds the file locked");
    case SqliteReadOnly:
        return QStringLiteral("the file cannot be written");
    default:
        break;
    }
    // The database's own message is preferred; the generic sentence is used only when both texts
    // are empty.
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return text.isEmpty() ? QStringLiteral("the file cannot be written") : text;
}

// Shared by the owning thread (reader names) and the worker thread (writer names), hence atomic;
// QSqlDatabase names are process-wide, so each one must be unique.
std::atomic<int> connectionCounter{0};

QString newConnectionName(const char *role)
{
    // The pre-increment makes the first name "q9-change-log-write-1", or "-read-1" when the reader
    // is named first.
    return QStringLiteral("q9-change-log-%1-%2").arg(QLatin1String(role)).arg(++connectionCounter);
}

// The columns are NOT NULL; Qt binds a null string as NULL.
QString text(const QString &value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

// The positions follow the column order of the INSERT prepared in open(): time_ms, run, seq, kind,
// source, channel, parameter, old_value, new_value, note.
void bindRecord(QSqlQuery &query, const tcChangeRecord &record)
{
    query.bindValue(0, qlonglong(record.timeMs));
    query.bindValue(1, qlonglong(record.run));
    query.bindValue(2, qlonglong(record.seq));
    query.bindValue(3, int(record.kind));
    query.bindValue(4, int(record.source));
    query.bindValue(5, record.channel);
    query.bindValue(6, text(record.parameter));
    query.bindValue(7, text(record.oldText));
    query.bindValue(8, text(record.newText));
    query.bindValue(9, text(record.note));
}

// Applies the same tests as the SQL in records() to in-memory records. The run criterion is left
// out because m_unwritten only ever holds this run's records.
bool matches(const tcChangeRecord &record, const tcChangeFilter &filter)
{
    return (filter.channel == tcChangeFilter::AnyChannel || record.channel == filter.channel) &&
           (filter.parameter.isEmpty() || record.parameter == filter.parameter) &&
           (filter.source < 0 || int(record.source) == filter.source) &&
           record.timeMs >= filter.fromMs && record.timeMs <= filter.toMs;
}

// Quotes a field only when it holds a comma, a quote or a line break, and doubles any inner
// quotes: He said "hi", becomes "He said ""hi"",".
QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))) {
        return text;
    }
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Used for both the record time and the run mark, which is also a time in milliseconds; 0 gives
// "1970-01-01 00:00:00.000".
QString utcText(int64_t ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}
} // namespace

// The worker's side: owns the writing connection, which lives and dies on the worker thread.
// Batches arrive under a lock; results go back to the log as queued calls, which Qt drops when
// the log is gone.
class tcChangeLogWriter : public QObject
{
public:
    // Opens nothing here; the file is first opened by write() on the worker thread. m_log is used
    // only as the target of queued calls.
    tcChangeLogWriter(const QString &path, const tcChangeLogLimits &limits, tcChangeLog *log)
        : m_path(path), m_limits(limits), m_log(log)
    {}

    // Any thread.
    void enqueue(std::vector<tcChangeRecord> records)
    {
        // The lock is held only while records are moved in, so the owning thread never waits for a
        // database write.
        std::lock_guard<std::mutex> hold(m_lock);
        m_queue.insert(m_queue.end(), std::make_move_iterator(records.begin()),
                       std::make_move_iterator(records.end()));
    }

    // Worker thread.
    void drain()
    {
        // Swapping under the lock takes the whole queue at once; the inserts then run without the
        // lock, and enqueue can keep adding.
        std::vector<tcChangeRecord> batch;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            batch.swap(m_queue);
        }
        if (batch.empty()) {
            return;
        }
        // Sequence numbers rise in append order and batches are queued in that order, so the last
        // record's number confirms the whole batch.
        const int64_t last = batch.back().seq;
        // After stop(), every batch is dropped without touching the file, yet still acknowledged,
        // so writtenSeq keeps up with lastSeq.
        if (m_stopped) {
            // Refused: the log already heard why, before this report.
            report_written(last);
            return;
        }
        QSqlError error;
        if (!write(batch, &error)) {
            // Only a corrupt file or one that is not a database earns a set-aside and one retry;
            // any other error, or a failed retry, stops logging.
            if (isDamaged(error) && setAside()) {
                // Cleared so that a failing retry reports its own error rather than the damaged
                // file's.
                error = QSqlError();
                if (write(batch, &error)) {
                    report_written(last);
                    return;
                }
            }
            stop(reasonOf(error), last);
            return;
        }
        report_written(last);
    }

    // Worker thread, last call: the thread ends once everything is written.
    void close()
    {
        // The destructor queues close after every drain it has queued, so this drain catches the
        // last records before the connection goes away.
        drain();
        closeDatabase();
        // Ending the event loop fires QThread::finished, which the constructor connected to the
        // writer's deleteLater.
        QThread::currentThread()->quit();
    }

private:
    static bool isDamaged(const QSqlError &error)
    {
        const int code = primaryCode(error);
        return code == SqliteCorrupt || code == SqliteNotADatabase;
    }

    // The lambda runs on the log's thread; the pointer is captured by value, and m_log serves as
    // the context object.
    void report_written(int64_t seq)
    {
        QMetaObject::invokeMethod(
            m_log, [log = m_log, seq] { log->onWritten(seq); }, Qt::QueuedConnection);
    }

    // Closing first means later batches are refused in drain without a handle on the file. seq
    // goes along so the log's writtenSeq also covers the failed batch.
    void stop(const QString &reason, int64_t seq)
    {
        m_stopped = true;
        closeDatabase();
        const QString message =
            QStringLiteral("The change log %1 cannot be written: %2.\n\nThe panel goes on without "
                           "it; this run's changes stay in the History window until the program "
                           "closes.")
                .arg(QDir::toNativeSeparators(m_path), reason);
        qCWarning(lcChangeLog).noquote() << message;
        QMetaObject::invokeMethod(
            m_log, [log = m_log, message, seq] { log->onFailed(message, seq); },
            Qt::QueuedConnection);
    }

    // Copies the query's error only on failure, so a chain of && calls stops at, and reports, the
    // first failing statement.
    bool exec(QSqlQuery &query, const QString &sql, QSqlError *error)
    {
        if (query.exec(sql)) {
            return true;
        }
        *error = query.lastError();
        return false;
    }

    // Idempotent while open. A symlink or a non-file path is rejected before SQLite touches it and
    // is reported as a connection error.
    bool open(QSqlError *error)
    {
        if (m_db.isOpen()) {
            return true;
        }
        const QFileInfo info(m_path);
        if (info.isSymLink() || (info.exists() && !info.isFile())) {
            *error = QSqlError(QString(), QStringLiteral("it is not a plain file"),
                               QSqlError::ConnectionError);
            return false;
        }
        // The result is not checked; a folder that cannot be made shows up as m_db.open() failing.
        QDir().mkpath(info.absolutePath());
        m_connection = newConnectionName("write");
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        m_db.setDatabaseName(m_path);
        // A file locked by another connection is retried for up to 3000 ms before the busy error
        // that stop() reports as a lock.
        m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=3000"));
        if (!m_db.open()) {
            *error = m_db.lastError();
            closeDatabase();
            return false;
        }
        QSqlQuery query(m_db);
        // Rows are only appended, and deleted only when a limit is reached: full auto-vacuum
        // then gives the pages back without a VACUUM, which would need the file's size again
        // in free space. It must be chosen before the first table exists.
        const bool ok =
            exec(query, QStringLiteral("PRAGMA auto_vacuum = FULL"), error) &&
            exec(query, QStringLiteral("PRAGMA journal_mode = WAL"), error) &&
            exec(query, QStringLiteral("PRAGMA synchronous = NORMAL"), error) &&
            exec(query,
                 QStringLiteral("CREATE TABLE IF NOT EXISTS changes ("
                                "id INTEGER PRIMARY KEY, time_ms INTEGER NOT NULL, "
                                "run INTEGER NOT NULL, seq INTEGER NOT NULL, "
                                "kind INTEGER NOT NULL, source INTEGER NOT NULL, "
                                "channel INTEGER NOT NULL, parameter TEXT NOT NULL, "
                                "old_value TEXT NOT NULL, new_value TEXT NOT NULL, "
                                "note TEXT NOT NULL)"),
                 error) &&
            exec(query,
                 QStringLiteral("CREATE INDEX IF NOT EXISTS changes_time ON changes(time_ms)"),
                 error) &&
            exec(query,
                 QStringLiteral("CREATE INDEX IF NOT EXISTS changes_channel "
                                "ON changes(channel, time_ms)"),
                 error) &&
            exec(query,
                 QStringLiteral("CREATE INDEX IF NOT EXISTS changes_parameter "
                                "ON changes(parameter, time_ms)"),
                 error) &&
            exec(query,
                 QStringLiteral("CREATE INDEX IF NOT EXISTS changes_source "
                                "ON changes(source, time_ms)"),
                 error) &&
            exec(query, QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion), error) &&
            exec(query, QStringLiteral("SELECT count(*) FROM changes"), error);
        // The query is released before closeDatabase, since removeDatabase warns about a
        // connection that still has a live query.
        if (!ok) {
            query = QSqlQuery();
            closeDatabase();
            return false;
        }
        query = QSqlQuery();
        // Retention runs once at every opening, which also starts m_sinceRetention before write()
        // reads it.
        if (!enforceRetention(error)) {
            closeDatabase();
            return false;
        }
        // Prepared once per connection and reused for every record; bindRecord fills it by
        // position.
        m_insert = std::make_unique<QSqlQuery>(m_db);
        m_insert->prepare(QStringLiteral(
            "INSERT INTO changes (time_ms, run, seq, kind, source, channel, parameter, "
            "old_value, new_value, note) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        return true;
    }

    // The prepared insert is dropped before the connection is removed. An empty m_connection makes
    // repeated calls harmless.
    void closeDatabase()
    {
        m_insert.reset();
        if (m_connection.isEmpty()) {
            return;
        }
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
        m_connection.clear();
    }

    // One transaction per batch: a failing insert rolls back the whole batch, so the retry after
    // setAside writes it once, with no duplicate rows.
    bool write(const std::vector<tcChangeRecord> &batch, QSqlError *error)
    {
        if (!open(error)) {
            return false;
        }
        if (!m_db.transaction()) {
            *error = m_db.lastError();
            return false;
        }
        for (const tcChangeRecord &record : batch) {
            bindRecord(*m_insert, record);
            if (!m_insert->exec()) {
                *error = m_insert->lastError();
                // finish() releases the statement before the rollback, so the transaction can end
                // cleanly.
                m_insert->finish();
                m_db.rollback();
                return false;
            }
        }
        m_insert->finish();
        if (!m_db.commit()) {
            *error = m_db.lastError();
            m_db.rollback();
            return false;
        }
        // For example, four batches of 500 rows reach RetentionRows and run retention even within
        // the minute.
        m_rowsSinceRetention += int(batch.size());
        if (m_rowsSinceRetention >= RetentionRows || m_sinceRetention.elapsed() >= RetentionMs) {
            return enforceRetention(error);
        }
        return true;
    }

    int64_t usedBytes(QSqlQuery &query)
    {
        auto pragma = [&query](const char *name) -> int64_t {
            if (!query.exec(QStringLiteral("PRAGMA %1").arg(QLatin1String(name))) ||
                !query.next()) {
                return 0;
            }
            return query.value(0).toLongLong();
        };
        return (pragma("page_count") - pragma("freelist_count")) * pragma("page_size");
    }

    // The counters are reset first, so the next retention waits a full 2000 rows or a minute
    // whatever this run returns. The age cut is now minus maxAgeMs, 90 days by default.
    bool enforceRetention(QSqlError *error)
    {
        m_rowsSinceRetention = 0;
        m_sinceRetention.start();
        QSqlQuery query(m_db);
        query.prepare(QStringLiteral("DELETE FROM changes WHERE time_ms < ?"));
        query.bindValue(0, qlonglong(QDateTime::currentMSecsSinceEpoch() - m_limits.maxAgeMs));
        if (!query.exec()) {
            *error = query.lastError();
            return false;
        }
        bool removed = query.numRowsAffected() > 0;
        // The oldest tenth goes at a time until the rows fit; the file then gives the pages back.
        while (usedBytes(query) > m_limits.maxBytes) {
            // The count sizes the next cut and ends the loop on an empty table, where no deletion
            // could shrink the file further.
            if (!query.exec(QStringLiteral("SELECT count(*) FROM changes")) || !query.next()) {
                *error = query.lastError();
                return false;
            }
            const qlonglong rows = query.value(0).toLongLong();
            if (rows == 0) {
                break;
            }
            query.prepare(QStringLiteral(
                "DELETE FROM changes WHERE id IN (SELECT id FROM changes ORDER BY id LIMIT ?)"));
            // Deletes the lowest ids, which are the oldest inserts: 5000 rows lose 500 per pass,
            // while 300 rows lose the floor of 64.
            query.bindValue(0, std::max<qlonglong>(64, rows / 10));
            if (!query.exec()) {
                *error = query.lastError();
                return false;
            }
            removed = true;
        }
        // Full auto-vacuum has given the freed pages back at each commit; the checkpoint moves
        // the smaller file out of the journal.
        return !removed || exec(query, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), error);
    }

    // Moves a damaged file (with its journal files) aside and opens a new one.
    bool setAside()
    {
        // The connection is closed before the rename so no handle stays on the damaged file.
        closeDatabase();
        const QString stamp =
            QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        QString damaged = m_path + QStringLiteral(".damaged-") + stamp;
        // Takes the first free name among path.damaged-stamp, path.damaged-stamp-2, -3 and so on,
        // so repeated damage within a second keeps every copy.
        for (int n = 2; QFileInfo::exists(damaged); ++n) {
            damaged = m_path + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
        }
        // If the file cannot be moved, the caller stops logging with the original damage error.
        if (!QFile::rename(m_path, damaged)) {
            return false;
        }
        // The -wal and -shm files move with it, so the new file does not start beside the damaged
        // file's journal; failures here are ignored.
        for (const char *suffix : {"-wal", "-shm"}) {
            const QString companion = m_path + QLatin1String(suffix);
            if (QFileInfo::exists(companion)) {
                QFile::rename(companion, damaged + QLatin1String(suffix));
            }
        }
        QSqlError error;
        // Opens a fresh file at the original path; only once that succeeds is the set-aside
        // reported.
        if (!open(&error)) {
            return false;
        }
        qCWarning(lcChangeLog).noquote()
            << "change log" << m_path << "was damaged; set aside as" << damaged;
        QMetaObject::invokeMethod(
            m_log, [log = m_log, damaged] { log->onSetAside(damaged); }, Qt::QueuedConnection);
        return true;
    }

    QString m_path;
    tcChangeLogLimits m_limits;
    tcChangeLog *m_log;
    // Guards m_queue alone; every other writer field is touched only on the worker thread.
    std::mutex m_lock;
    std::vector<tcChangeRecord> m_queue;
    QString m_connection;
    QSqlDatabase m_db;
    std::unique_ptr<QSqlQuery> m_insert;
    bool m_stopped = false;
    int m_rowsSinceRetention = 0;
    // Only valid after enforceRetention starts it, which open() does before any write checks it.
    QElapsedTimer m_sinceRetention;
};

// m_run is the start time in ms, which marks this run's rows apart from earlier runs in the same
// file.
tcChangeLog::tcChangeLog(const QString &path, const tcChangeLogLimits &limits, QObject *parent)
    : QObject(parent), m_path(path), m_run(QDateTime::currentMSecsSinceEpoch())
{
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("change log"));
    // The writer gets no parent because moveToThread refuses objects with a parent; the finished
    // connection below deletes it instead.
    m_writer = new tcChangeLogWriter(path, limits, this);
    m_writer->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_writer, &QObject::deleteLater);
    // Low priority keeps database writes from competing with the interface thread.
    m_thread->start(QThread::LowPriority);
    m_readerName = newConnectionName("read");
}

// The order matters: pending records go to the writer, close is queued behind every drain, and
// wait blocks until the thread has finished.
tcChangeLog::~tcChangeLog()
{
    flush();
    QMetaObject::invokeMethod(
        m_writer, [w = m_writer] { w->close(); }, Qt::QueuedConnection);
    m_thread->wait();
    closeReader();
}

// Stamps the run and the next sequence, so sequence numbers are unique within a run and rise with
// each call.
int64_t tcChangeLog::append(tcChangeRecord record)
{
    if (record.timeMs == 0) {
        record.timeMs = QDateTime::currentMSecsSinceEpoch();
    }
    record.run = m_run;
    record.seq = ++m_seq;
    // A stopped log keeps records in memory only. At 100000 records the oldest 10000 are dropped
    // before each new one is added.
    if (m_stopped) {
        m_writtenSeq = m_seq; // refused at once
        if (int(m_unwritten.size()) >= MemoryRecords) {
            m_unwritten.erase(m_unwritten.begin(), m_unwritten.begin() + MemoryRecords / 10);
        }
        m_unwritten.push_back(std::move(record));
        return m_seq;
    }
    // Kept in m_unwritten as well, so records() can show the record until the writer confirms it.
    m_unwritten.push_back(record);
    m_pending.push_back(std::move(record));
    // Reaching 500 pending records sends them at once; otherwise the batch timer sends them within
    // 250 ms.
    if (int(m_pending.size()) >= BatchRecords) {
        flush();
    } else {
        startBatchTimer();
    }
    return m_seq;
}

// The flag allows one timer per batch window; records appended meanwhile ride on the same flush.
void tcChangeLog::startBatchTimer()
{
    if (m_batchPending) {
        return;
    }
    m_batchPending = true;
    QTimer::singleShot(BatchMs, this, [this] {
        m_batchPending = false;
        flush();
    });
}

void tcChangeLog::flush()
{
    if (m_pending.empty()) {
        return;
    }
    // The vector is moved into the writer's queue; clear() below leaves m_pending defined and
    // empty.
    m_writer->enqueue(std::move(m_pending));
    m_pending.clear();
    QMetaObject::invokeMethod(
        m_writer, [w = m_writer] { w->drain(); }, Qt::QueuedConnection);
}

// Queued replies arrive in order, but max() still keeps writtenSeq from ever going back.
void tcChangeLog::onWritten(int64_t seq)
{
    m_writtenSeq = std::max(m_writtenSeq, seq);
    if (!m_stopped) {
        // Drops confirmed records: with seqs 1..10 in memory and seq 6 written, 7..10 remain. Once
        // stopped, the memory copy is all that is left, so nothing is dropped.
        const auto end = std::find_if(m_unwritten.begin(), m_unwritten.end(),
                                      [seq](const tcChangeRecord &r) { return r.seq > seq; });
        m_unwritten.erase(m_unwritten.begin(), end);
    }
    emit sig_log_written(qint64(seq));
}

// Only the first failure is recorded and signalled. Batches already queued to the writer are
// refused later and come back through onWritten.
void tcChangeLog::onFailed(const QString &message, int64_t seq)
{
    m_writtenSeq = std::max(m_writtenSeq, seq);
    if (m_stopped) {
        return;
    }
    m_stopped = true;
    m_failure = message;
    m_pending.clear();
    emit sig_log_failed(message);
}

// The reader is closed so the next read opens the new file at m_path rather than the set-aside
// one.
void tcChangeLog::onSetAside(const QString &damagedPath)
{
    closeReader();
    emit sig_log_set_aside(damagedPath);
}

// Opens lazily and read-only, waiting up to 500 ms on a lock. A missing file gives false, so reads
// before the first write come from memory alone.
bool tcChangeLog::openReader() const
{
    if (m_readerOpen) {
        return true;
    }
    if (!QFileInfo(m_path).isFile()) {
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_readerName);
    db.setDatabaseName(m_path);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=500"));
    // The failed connection is removed, so the next call tries again from scratch.
    if (!db.open()) {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_readerName);
        return false;
    }
    m_readerOpen = true;
    return true;
}

void tcChangeLog::closeReader() const
{
    if (!m_readerOpen) {
        return;
    }
    QSqlDatabase::database(m_readerName, false).close();
    QSqlDatabase::removeDatabase(m_readerName);
    m_readerOpen = false;
}

QList<tcChangeRecord> tcChangeLog::records(const tcChangeFilter &filter) const
{
    QList<tcChangeRecord> out;
    // A committed record can still be in m_unwritten until onWritten arrives; this set keeps it
    // from appearing twice.
    QSet<qint64> seen; // sequence numbers of this run already read from the file
    if (openReader()) {
        QString sql = QStringLiteral(
            "SELECT time_ms, run, seq, kind, source, channel, parameter, old_value, new_value, "
            "note FROM changes WHERE time_ms >= :from AND time_ms <= :to");
        if (filter.channel != tcChangeFilter::AnyChannel) {
            sql += QStringLiteral(" AND channel = :channel");
        }
        if (!filter.parameter.isEmpty()) {
            sql += QStringLiteral(" AND parameter = :parameter");
        }
        if (filter.source >= 0) {
            sql += QStringLiteral(" AND source = :source");
        }
        if (!filter.earlierRuns) {
            sql += QStringLiteral(" AND run = :run");
        }
        // The newest limit rows come from the file; after the merge with memory, the list is
        // sorted and trimmed to limit again.
        sql += QStringLiteral(" ORDER BY time_ms DESC, id DESC LIMIT :limit");
        QSqlQuery query(QSqlDatabase::database(m_readerName, false));
        query.setForwardOnly(true);
        query.prepare(sql);
        query.bindValue(QStringLiteral(":from"), qlonglong(filter.fromMs));
        query.bindValue(QStringLiteral(":to"), qlonglong(filter.toMs));
        query.bindValue(QStringLiteral(":channel"), filter.channel);
        query.bindValue(QStringLiteral(":parameter"), filter.parameter);
        query.bindValue(QStringLiteral(":source"), filter.source);
        query.bindValue(QStringLiteral(":run"), qlonglong(m_run));
        query.bindValue(QStringLiteral(":limit"), filter.limit);
        if (query.exec()) {
            while (query.next()) {
                tcChangeRecord r;
                r.timeMs = query.value(0).toLongLong();
                r.run = query.value(1).toLongLong();
                r.seq = query.value(2).toLongLong();
                r.kind = tcChangeRecord::Kind(query.value(3).toInt());
                r.source = tcChangeRecord::Source(query.value(4).toInt());
                r.channel = query.value(5).toInt();
                r.parameter = query.value(6).toString();
                r.oldText = query.value(7).toString();
                r.newText = query.value(8).toString();
                r.note = query.value(9).toString();
                if (r.run == m_run) {
                    seen.insert(qint64(r.seq));
                }
                out.append(std::move(r));
            }
        } else {
            qCWarning(lcChangeLog) << "reading the change log:" << query.lastError().text();
        }
    }
    for (const tcChangeRecord &r : m_unwritten) {
        if (!seen.contains(qint64(r.seq)) && matches(r, filter)) {
            out.append(r);
        }
    }
    // Orders by time, then run, then sequence, all newest first, so records in the same
    // millisecond keep their append order reversed.
    std::stable_sort(out.begin(), out.end(), [](const tcChangeRecord &a, const tcChangeRecord &b) {
        return a.timeMs != b.timeMs ? a.timeMs > b.timeMs
                                    : (a.run != b.run ? a.run > b.run : a.seq > b.seq);
    });
    if (out.size() > filter.limit) {
        out.resize(filter.limit);
    }
    return out;
}

// Joins the names stored in the file with those still in memory, so a name that appears in both is
// listed once.
QStringList tcChangeLog::parameters() const
{
    QSet<QString> names;
    if (openReader()) {
        QSqlQuery query(QSqlDatabase::database(m_readerName, false));
        if (query.exec(QStringLiteral("SELECT DISTINCT parameter FROM changes"))) {
            while (query.next()) {
                names.insert(query.value(0).toString());
            }
        }
    }
    for (const tcChangeRecord &r : m_unwritten) {
        names.insert(r.parameter);
    }
    // Drops the empty name that records without a parameter carry.
    names.remove(QString());
    QStringList sorted(names.begin(), names.end());
    sorted.sort(Qt::CaseInsensitive);
    return sorted;
}

// Lines end in CRLF, and the fields follow the header's column order. The result and reason come
// from tcSafeFile::writeFile.
int tcChangeLog::writeCsv(const QString &path, const QList<tcChangeRecord> &records,
                          QString *reason)
{
    QString text = QStringLiteral(
        "Time (UTC),Channel,Parameter,Old value,New value,Source,Kind,Event,Run started (UTC)\r\n");
    for (const tcChangeRecord &r : records) {
        const QStringList fields{utcText(r.timeMs),
                                 tcChangeRecord::channelText(r.channel),
                                 r.parameter,
                                 r.oldText,
                                 r.newText,
                                 tcChangeRecord::sourceText(r.source),
                                 tcChangeRecord::kindText(r.kind),
                                 r.note,
                                 utcText(r.run)};
        QStringList quoted;
        for (const QString &field : fields) {
            quoted.append(csvField(field));
        }
        text += quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    QString why;
    const int result =
        tcSafeFile::writeFile(path, text.toUtf8(), tcSafeFile::DefaultPermissions, nullptr, &why);
    if (reason) {
        *reason = why;
    }
    return result;
}

/*
 * Exercises tcChangeLog, a change history kept in an SQLite file, only through its public calls
 * and by opening that file on the side. Records go in through append(), and a worker writes them
 * later, so most tests wait until writtenSeq() reaches lastSeq() before they look at the file
 * through scalar(). Each test works inside its own QTemporaryDir. The cases cover filtered reads,
 * earlier runs, retention limits applied on reopening, a size-capped file, an unreadable file, a
 * symbolic link and CSV export.
 */
#include "tcChangeLog.h"
#include "tcFileSizeLimit.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Builds a value change whose texts differ by one step; n = 5 gives "4 dB" to "5 dB". Kind and
// time stay at tcChangeRecord's defaults unless the caller sets them.
tcChangeRecord valueRecord(int channel, const QString &parameter, int n,
                           tcChangeRecord::Source source = tcChangeRecord::Source::ThisPanel)
{
    tcChangeRecord r;
    r.channel = channel;
    r.parameter = parameter;
    r.oldText = QString::number(n - 1) + QStringLiteral(" dB");
    r.newText = QString::number(n) + QStringLiteral(" dB");
    r.source = source;
    return r;
}

// Runs one statement on the file through a connection of its own.
QVariant scalar(const QString &path, const QString &sql)
{
    // The connection lives in the inner scope so that its handle is gone before removeDatabase
    // runs. The name "probe" is fixed, so calls must not overlap. On a failed open or query, or
    // when there is no row, this returns an invalid QVariant and toInt() gives 0.
    QVariant result;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql) && query.next()) {
                result = query.value(0);
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return result;
}
} // namespace

class tst_changeLog : public QObject
{
    Q_OBJECT

private slots:
    void writesInBatchesAndReadsBackThroughFilters();
    void earlierRunsAreReadBackAndMarked();
    void retentionKeepsTheNewestWithinTheLimits_data();
    void retentionKeepsTheNewestWithinTheLimits();
    void aFullDiskStopsLoggingWithOneWarning();
    void aDamagedFileIsSetAsideAndLoggingGoesOn();
    void aSymbolicLinkIsNotWrittenThrough();
    void csvExportQuotesAndKeepsNonAsciiText();
};

void tst_changeLog::writesInBatchesAndReadsBackThroughFilters()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history/Studio 1.sqlite"));
    tcChangeLog log(path);
    // Channel cycles 0 to 3, odd i gets "Input gain", and source cycles through Source values 0, 1
    // and 2 by i % 3.
    for (int i = 0; i < 1200; ++i) {
        log.append(valueRecord(
            i % 4, i % 2 ? QStringLiteral("Input gain") : QStringLiteral("Compressor threshold"), i,
            tcChangeRecord::Source(i % 3)));
    }
    // Read back at once: what the worker has not written yet comes from memory.
    QCOMPARE(log.records({}).size(), 1200);
    // Polls until the worker has written the last assigned sequence number, or the macro's timeout
    // ends.
    QTRY_COMPARE(log.writtenSeq(), log.lastSeq());
    QCOMPARE(scalar(path, QStringLiteral("SELECT count(*) FROM changes")).toInt(), 1200);
    QCOMPARE(scalar(path, QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));

    tcChangeFilter filter;
    filter.channel = 2;
    filter.parameter = QStringLiteral("Compressor threshold");
    filter.source = int(tcChangeRecord::Source::OtherPanel);
    const QList<tcChangeRecord> rows = log.records(filter);
    // i = 2 mod 4 (channel 2, even: threshold) and i = 2 mod 3: every twelfth from 2.
    QCOMPARE(rows.size(), 100);
    for (const tcChangeRecord &r : rows) {
        QCOMPARE(r.channel, 2);
        QCOMPARE(r.source, tcChangeRecord::Source::OtherPanel);
    }
    QVERIFY(rows.first().seq > rows.last().seq); // newest first
    // The names come back without duplicates and in alphabetical order.
    QCOMPARE(log.parameters(),
             QStringList({QStringLiteral("Compressor threshold"), QStringLiteral("Input gain")}));

    // The filters are answered by indexes, not by a walk through the table.
    QVERIFY(scalar(path, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' "
                                        "AND tbl_name = 'changes'"))
                .toInt() >= 4);

    filter = {};
    // Starts one millisecond after the newest matching row. Many rows can share a millisecond, so
    // only "fewer than all" is checked.
    filter.fromMs = rows.first().timeMs + 1;
    QVERIFY(log.records(filter).size() < 1200);
}

void tst_changeLog::earlierRunsAreReadBackAndMarked()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.sqlite"));
    int64_t firstRun = 0;
    {
        tcChangeLog log(path);
        firstRun = log.run();
        log.append(valueRecord(0, QStringLiteral("Input gain"), 1));
        tcChangeRecord event;
        event.kind = tcChangeRecord::Kind::Connection;
        event.source = tcChangeRecord::Source::Processor;
        event.note = QStringLiteral("Online");
        log.append(event);
    }                // the destructor writes what is pending
    QTest::qWait(2); // a later run has a later mark
    tcChangeLog log(path);
    QVERIFY(log.run() != firstRun);
    log.append(valueRecord(1, QStringLiteral("Output gain"), 5));
    QList<tcChangeRecord> all = log.records({});
    // Newest first: the second run's value change, then the first run's connection event, then its
    // value change.
    QCOMPARE(all.size(), 3);
    QCOMPARE(all[0].run, log.run());
    QCOMPARE(all[1].run, firstRun);
    QCOMPARE(all[1].kind, tcChangeRecord::Kind::Connection);
    QCOMPARE(all[1].note, QStringLiteral("Online"));
    tcChangeFilter thisRun;
    thisRun.earlierRuns = false;
    QCOMPARE(log.records(thisRun).size(), 1);
}

void tst_changeLog::retentionKeepsTheNewestWithinTheLimits_data()
{
    QTest::addColumn<bool>("bySize");
    QTest::newRow("size") << true;
    QTest::newRow("age") << false;
}

void tst_changeLog::retentionKeepsTheNewestWithinTheLimits()
{
    QFETCH(bool, bySize);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.sqlite"));
    tcChangeLogLimits limits;
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    if (bySize) {
        // One limit per data row: 256 KiB for the size case, one hour for the age case.
        limits.maxBytes = 256 * 1024;
    } else {
        limits.maxAgeMs = 3600 * 1000;
    }
    {
        tcChangeLog log(path, limits);
        for (int i = 0; i < 12000; ++i) {
            tcChangeRecord r = valueRecord(i % 4, QStringLiteral("Compressor threshold"), i);
            // Without a size limit the first half is two hours old.
            r.timeMs = bySize ? now : (i < 6000 ? now - 2 * 3600 * 1000 : now);
            // The 40-character note pads each row so that 12000 rows clearly exceed 256 KiB.
            r.note = QString(40, QLatin1Char('x'));
            log.append(r);
        }
    }
    tcChangeLog log(path, limits);
    log.append(valueRecord(0, QStringLiteral("Input gain"), 0)); // opening applies the limits
    QTRY_COMPARE(log.writtenSeq(), log.lastSeq());
    const int rows = scalar(path, QStringLiteral("SELECT count(*) FROM changes")).toInt();
    // Fewer than 12001 rows shows that retention removed something.
    QVERIFY2(rows > 0 && rows < 12001, qPrintable(QString::number(rows)));
    // The newest row of the earlier run is kept.
    QCOMPARE(
        scalar(path, QStringLiteral("SELECT max(seq) FROM changes WHERE run <> %1").arg(log.run()))
            .toInt(),
        12000);
    if (bySize) {
        // Allows 16 KiB of slack above maxBytes for the file's own overhead.
        QVERIFY2(QFileInfo(path).size() <= limits.maxBytes + 16 * 1024,
                 qPrintable(QString::number(QFileInfo(path).size())));
    } else {
        // 6000 recent rows plus the one new row. The two-hour-old rows, seq 1 to 6000, must all be
        // gone, so the smallest kept earlier seq is 6001.
        QCOMPARE(rows, 6001);
        QCOMPARE(
            scalar(path,
                   QStringLiteral("SELECT min(seq) FROM changes WHERE run <> %1").arg(log.run()))
                .toInt(),
            6001);
    }
}

void tst_changeLog::aFullDiskStopsLoggingWithOneWarning()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.sqlite"));
    tcChangeLog log(path);
    QSignalSpy failed(&log, &tcChangeLog::sig_log_failed);
    log.append(valueRecord(0, QStringLiteral("Input gain"), 1));
    QTRY_COMPARE(log.writtenSeq(), log.lastSeq());
    {
        // The cap is the current size of the file plus its WAL, so later batches have no room to
        // grow.
        tcFileSizeLimit limit(QFileInfo(path).size() +
                              QFileInfo(path + QStringLiteral("-wal")).size());
        QVERIFY(limit.isActive());
        for (int batch = 0; batch < 4; ++batch) {
            for (int i = 0; i < 600; ++i) {
                tcChangeRecord r = valueRecord(1, QStringLiteral("Output gain"), i);
                r.note = QString(200, QLatin1Char('y'));
                log.append(r);
            }
            // Four batches of 600 rows with 200-character notes, each pushed to the worker and
            // awaited.
            log.flush();
            QTRY_COMPARE(log.writtenSeq(), log.lastSeq());
        }
    }
    // Several batches fail, yet the failure signal fires only once and logging stops.
    QCOMPARE(failed.count(), 1);
    QVERIFY(log.isStopped());
    QVERIFY(failed.first().first().toString().contains(QStringLiteral("cannot be written")));
    // Nothing else is lost: the run's changes still read back, the first from the file.
    log.append(valueRecord(2, QStringLiteral("Output gain"), 7));
    // One row read from the file, 2400 rows kept in memory after the failure, and one appended
    // after stopping.
    QCOMPARE(log.records({}).size(), 1 + 2400 + 1);
    QCOMPARE(failed.count(), 1);
}

void tst_changeLog::aDamagedFileIsSetAsideAndLoggingGoesOn()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.sqlite"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 8192 bytes of one repeated byte, which is not a valid database.
        file.write(QByteArray(8192, '\x5a'));
    }
    tcChangeLog log(path);
    QSignalSpy setAside(&log, &tcChangeLog::sig_log_set_aside);
    QSignalSpy failed(&log, &tcChangeLog::sig_log_failed);
    log.append(valueRecord(3, QStringLiteral("Input gain"), 4));
    QTRY_COMPARE(setAside.count(), 1);
    QTRY_COMPARE(log.writtenSeq(), log.lastSeq());
    QCOMPARE(failed.count(), 0);
    const QString damaged = setAside.first().first().toString();
    // The damaged copy keeps the original name with a ".damaged-" suffix and all 8192 bytes, while
    // a new database is created at the original path.
    QVERIFY(damaged.startsWith(path + QStringLiteral(".damaged-")));
    QCOMPARE(QFileInfo(damaged).size(), 8192);
    QCOMPARE(scalar(path, QStringLiteral("SELECT count(*) FROM changes")).toInt(), 1);
    log.append(valueRecord(3, QStringLiteral("Input gain"), 5));
    QTRY_COMPARE(log.writtenSeq(), log.lastSeq());
    QCOMPARE(scalar(path, QStringLiteral("SELECT count(*) FROM changes")).toInt(), 2);
    QCOMPARE(log.records({}).size(), 2);
}

void tst_changeLog::aSymbolicLinkIsNotWrittenThrough()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("elsewhere.sqlite"));
    const QString path = dir.filePath(QStringLiteral("p.sqlite"));
    // Makes path a link to a target that does not exist yet.
    QVERIFY(QFile::link(target, path));
    tcChangeLog log(path);
    QSignalSpy failed(&log, &tcChangeLog::sig_log_failed);
    log.append(valueRecord(0, QStringLiteral("Input gain"), 1));
    QTRY_COMPARE(failed.count(), 1);
    // The target still does not exist, so nothing was written through the link; the record is
    // still readable from memory.
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(log.records({}).size(), 1);
}

void tst_changeLog::csvExportQuotesAndKeepsNonAsciiText()
{
    QTemporaryDir dir;
    tcChangeRecord r = valueRecord(1, QStringLiteral("Compressor threshold"), 3);
    // Eight milliseconds make the fraction visible in the output. The run is set to the same
    // value, so the last column shows the same time.
    r.timeMs = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 8), Qt::UTC).toMSecsSinceEpoch();
    r.run = r.timeMs;
    // U+2212 checks that non-ASCII text survives as UTF-8.
    r.oldText = QStringLiteral("\u221224.0 dB");
    // Quotes plus a comma force the field to be quoted, with its inner quotes doubled.
    r.note = QStringLiteral("Took \"Sprecher, Ü\"");
    r.source = tcChangeRecord::Source::OtherPanel;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    QString reason;
    QCOMPARE(tcChangeLog::writeCsv(path, {r}, &reason), 0);
    const QStringList lines =
        QString::fromUtf8(tcReadWholeFile(path)).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith(QStringLiteral("Time (UTC),Channel,Parameter")));
    // Channel 1 is written as "Mic 2", and source and kind appear as words.
    QCOMPARE(lines[1], QStringLiteral("2026-03-04 05:06:07.008,Mic 2,Compressor threshold,"
                                      "\u221224.0 dB,3 dB,another panel,value,"
                                      "\"Took \"\"Sprecher, Ü\"\"\",2026-03-04 05:06:07.008"));
    // writeCsv returns 0 on success and -1 when the file cannot be created, and it fills reason in
    // that case.
    QCOMPARE(tcChangeLog::writeCsv(dir.filePath(QStringLiteral("missing/out.csv")), {r}, &reason),
             -1);
    QVERIFY(!reason.isEmpty());
}

// The Q_OBJECT class is declared in this .cpp file, so its moc output is included here.
QTEST_GUILESS_MAIN(tst_changeLog)
#include "tst_changeLog.moc"

/*
 * Tests tcMutex and tcTimer: recursive locking with an owner record, per-type serial numbers, and
 * deadline checks on a 32-bit tick that wraps. The timer tests swap in fakeTick, which returns
 * g_now, so each test sets the clock directly. Each timer test then restores the default source
 * with setTickSource(nullptr).
 */
#include "tcMutex.h"
#include "tcTimer.h"

#include <QtTest>

#include <thread>

namespace {
// The fake clock. Tests assign it before start and check to place the timer at chosen ticks.
uint32_t g_now = 0;
uint32_t fakeTick()
{
    return g_now;
}
} // namespace

class tst_MutexTimer : public QObject
{
    Q_OBJECT

private slots:
    void mutexIsRecursiveAndRecordsOwner();
    void mutexSerialsCount();
    void timerDeadlines_data();
    void timerDeadlines();
    void timerCapsAt24Hours();
};

// The same thread locks twice, and one unlock still leaves it the owner. Another thread's try_lock
// fails meanwhile, and only the second unlock clears the owner to 0.
void tst_MutexTimer::mutexIsRecursiveAndRecordsOwner()
{
    tcMutex m;
    QCOMPARE(m.owner(), uint64_t(0));
    m.lock();
    m.lock();
    QCOMPARE(m.owner(), tcMutex::currentThreadId());
    m.unlock();
    QCOMPARE(m.owner(), tcMutex::currentThreadId());
    bool otherGotIt = true;
    std::thread other([&] { otherGotIt = m.try_lock(); });
    other.join();
    QVERIFY(!otherGotIt);
    m.unlock();
    QCOMPARE(m.owner(), uint64_t(0));
}

void tst_MutexTimer::mutexSerialsCount()
{
    tcMutex a, b;
    // Serials rise by one for each object built of a type. A mutex's serial text is the bare
    // number, while a timer's carries a "Timer-" prefix.
    QCOMPARE(b.serial(), a.serial() + 1);
    QCOMPARE(QByteArray::fromStdString(b.serialText()), QByteArray::number(b.serial()));
    tcTimer t1, t2;
    QCOMPARE(t2.serial(), t1.serial() + 1);
    QCOMPARE(QByteArray::fromStdString(t1.serialText()), "Timer-" + QByteArray::number(t1.serial()));
}

void tst_MutexTimer::timerDeadlines_data()
{
    QTest::addColumn<uint32_t>("startAt");
    QTest::addColumn<uint32_t>("span");
    QTest::addColumn<uint32_t>("checkAt");
    QTest::addColumn<bool>("expired");
    QTest::addColumn<uint32_t>("remaining");
    // The remaining time is deadline minus now, modulo 2^32. At 1101, one tick past the deadline
    // of 1100, that gives 0xFFFFFFFF. Across the wrap, 0xFFFFFFF0 plus 0x20 puts the deadline at
    // 0x10, so at 5 there are 0xB ticks left, and at 0x20 the result is 0xFFFFFFF0 with the timer
    // expired.
    QTest::newRow("before") << 1000u << 100u << 1050u << false << 50u;
    QTest::newRow("exactly at") << 1000u << 100u << 1100u << true << 0u;
    QTest::newRow("after") << 1000u << 100u << 1101u << true << 0xFFFFFFFFu;
    QTest::newRow("across the wrap") << 0xFFFFFFF0u << 0x20u << 0x5u << false << 0xBu;
    QTest::newRow("passed across the wrap") << 0xFFFFFFF0u << 0x20u << 0x20u << true << 0xFFFFFFF0u;
}

void tst_MutexTimer::timerDeadlines()
{
    QFETCH(uint32_t, startAt);
    QFETCH(uint32_t, span);
    QFETCH(uint32_t, checkAt);
    QFETCH(bool, expired);
    QFETCH(uint32_t, remaining);
    tcTimer::setTickSource(&fakeTick);
    tcTimer timer;
    uint32_t left = 1;
    // A timer never started is not expired and reports 0 remaining.
    QVERIFY(!timer.check(left));
    QCOMPARE(left, 0u);
    g_now = startAt;
    timer.start(span);
    g_now = checkAt;
    QCOMPARE(timer.check(left), expired);
    QCOMPARE(left, remaining);
    tcTimer::setTickSource(nullptr);
}

void tst_MutexTimer::timerCapsAt24Hours()
{
    tcTimer::setTickSource(&fakeTick);
    g_now = 0;
    tcTimer timer;
    // The span is capped at MaxSpan; the state text shows 86400000 ms, which is 24 hours.
    timer.start(0xFFFFFFFFu);
    uint32_t left = 0;
    QVERIFY(!timer.check(left));
    QCOMPARE(left, tcTimer::MaxSpan);
    QCOMPARE(QByteArray::fromStdString(timer.stateText()), QByteArray("enabled: 1 value: 86400000"));
    tcTimer::setTickSource(nullptr);
}

QTEST_APPLESS_MAIN(tst_MutexTimer)
#include "tst_mutexTimer.moc"

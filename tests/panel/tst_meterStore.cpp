/*
 * Tests tcMeterStore, which holds one meter block at a time for a reader. Blocks with a bad tag,
 * non-zero padding or the wrong type byte are dropped. A burst of offers leaves only the newest
 * block for take_block. The arrival handler is called once per burst and again after a take. The
 * request counter counts up from 1, and offers from a second thread never hand the reader a torn
 * block.
 */
#include "tcMeterStore.h"

#include <QtTest>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

// A block the store accepts: the tag in bytes 0 to 12, zeros up to byte 15, type 3 at byte 16, and
// a marker at byte 61 so a test can tell which offered block it took.
struct Block
{
    uint8_t bytes[tcMeterSink::BlockSize] = {};
    explicit Block(uint8_t marker = 0)
    {
        std::memcpy(bytes, "88Q9METERMSG_", 13);
        bytes[16] = 3;
        bytes[61] = marker;
    }
};

} // namespace

class tst_MeterStore : public QObject
{
    Q_OBJECT

private slots:
    void rejectsWrongTagOrType_data();
    void rejectsWrongTagOrType();
    void burstKeepsOnlyTheNewest();
    void requestsCount();
    void offersFromAnotherThread();
};

void tst_MeterStore::rejectsWrongTagOrType_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("value");
    // Each row spoils one byte of an otherwise valid block: the tag, the padding or the type. Any
    // of these must leave the store empty.
    QTest::newRow("first tag byte") << 0 << int('9');
    QTest::newRow("padding byte") << 15 << 1;
    QTest::newRow("type 2") << 16 << 2;
}

void tst_MeterStore::rejectsWrongTagOrType()
{
    QFETCH(int, offset);
    QFETCH(int, value);
    tcMeterStore store;
    Block block(7);
    block.bytes[offset] = uint8_t(value);
    store.offer_block(block.bytes);
    uint8_t out[tcMeterSink::BlockSize];
    QCOMPARE(store.take_block(out), -1);
}

void tst_MeterStore::burstKeepsOnlyTheNewest()
{
    int arrivals = 0;
    // The owner pointer is handed back to the callback, which counts arrivals in the local int.
    tcMeterStore store(&arrivals, [](void *owner) { ++*static_cast<int *>(owner); });
    store.offer_block(Block(1).bytes);
    store.offer_block(Block(2).bytes);
    uint8_t out[tcMeterSink::BlockSize];
    QCOMPARE(store.take_block(out), 0);
    QCOMPARE(int(out[61]), 2);
    // A second take finding nothing shows that block 1 was overwritten, not queued behind block 2.
    QCOMPARE(store.take_block(out), -1);
    // Told once for the burst, and again for the next block after the take.
    QCOMPARE(arrivals, 1);
    store.offer_block(Block(3).bytes);
    QCOMPARE(arrivals, 2);
    // With the handler cleared, offering block 4 leaves the count at 2.
    store.setArrivalHandler(nullptr, nullptr);
    QCOMPARE(store.take_block(out), 0);
    store.offer_block(Block(4).bytes);
    QCOMPARE(arrivals, 2);
}

void tst_MeterStore::requestsCount()
{
    tcMeterStore store;
    QCOMPARE(store.next_request(), 1);
    QCOMPARE(store.next_request(), 2);
    QCOMPARE(store.request_counter(), 2);
}

void tst_MeterStore::offersFromAnotherThread()
{
    tcMeterStore store;
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (int i = 0; i < 20000; ++i) {
            store.offer_block(Block(uint8_t(i)).bytes);
        }
        done = true;
    });
    uint8_t out[tcMeterSink::BlockSize];
    int newest = -1;
    // Takes race with offers here, so each block taken is checked for a whole tag.
    while (!done) {
        if (store.take_block(out) == 0) {
            // Every block taken is whole.
            QVERIFY(std::memcmp(out, "88Q9METERMSG_", 13) == 0);
            newest = out[61];
        }
    }
    producer.join();
    if (store.take_block(out) == 0) {
        newest = out[61];
    }
    // Whoever took it last, the newest block is the last one offered.
    QCOMPARE(newest, 19999 % 256);
}

QTEST_APPLESS_MAIN(tst_MeterStore)
#include "tst_meterStore.moc"

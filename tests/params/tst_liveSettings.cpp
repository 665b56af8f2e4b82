/*
 * Tests the store holding the live settings and preset summaries of eight channel slots, the
 * summary record's copy and equality rules, and the dirty records that mark changes per channel
 * and id. Router plays the change routing: its callbacks get each change's id, channel and origin
 * and mark the records for the processor and the screen, which the tests read with is_marked and
 * take_mark. Two tests run a writer thread against a reader, checking that draining marks never
 * loses a final value and that a summary is never read half written.
 */
#include "tcGlobals.h"
#include "tcGlobalsDirty.h"
#include "tcLiveSettings.h"
#include "tcLiveSettingsDirty.h"
#include "tcPsetSummary.h"

#include <QtTest>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

// The main window's routing of changes, reduced to its marks: origins 2 and 4 go towards the
// processor and the screen, origin 3 towards the screen only.
struct Router
{
    // Channel dirty records cover four channels, so marks for higher channels such as 6 are
    // dropped.
    tcLiveSettingsDirty toProcessor;
    tcLiveSettingsDirty toScreen;
    tcGlobalsDirty globalsToProcessor;
    tcGlobalsDirty globalsToScreen;
    // Atomic because the callback runs on the writer thread in the concurrency test while the main
    // thread reads them.
    std::atomic<int> calls{0};
    std::atomic<int> lastChannel{-1};

    // Origins 2, 3 and 4 are panel, processor and preset copy in the rows of dirtyMarksByOrigin;
    // origins 0 and 1 mark nothing.
    static void onSettings(void *user, uint16_t id, uint16_t channel, uint8_t origin)
    {
        auto *self = static_cast<Router *>(user);
        ++self->calls;
        self->lastChannel = channel;
        if (origin == 2 || origin == 4) {
            self->toProcessor.mark(channel, id);
        }
        if (origin == 2 || origin == 3 || origin == 4) {
            self->toScreen.mark(channel, id);
        }
    }
    // Globals follow a narrower rule than channel settings: origin 4 marks neither record.
    static void onGlobals(void *user, uint16_t id, uint8_t origin)
    {
        auto *self = static_cast<Router *>(user);
        if (origin == 2) {
            self->globalsToProcessor.mark(id);
        }
        if (origin == 2 || origin == 3) {
            self->globalsToScreen.mark(id);
        }
    }
};

// A summary with only the name set; every other field keeps its constructor default.
PSET_SUMMARY named(const char *name)
{
    PSET_SUMMARY s;
    s.set_name(name);
    return s;
}

} // namespace

class tst_LiveSettings : public QObject
{
    Q_OBJECT

private slots:
    void summaryRecord();
    void summaryEquality_data();
    void summaryEquality();
    void slotsStartAtDefaults();
    void viewedChannel();
    void setAndCopySummary();
    void changesReachTheCallbackWithChannel();
    void dirtyMarksByOrigin_data();
    void dirtyMarksByOrigin();
    void dirtyIgnoresUnknownChannelsAndIds();
    void globalsDirty();
    void concurrentChangesLoseNoMark();
    void summariesFromTwoThreads();
};

void tst_LiveSettings::summaryRecord()
{
    // Constructor defaults: used 1, spare 1, sgmap_version 0xFFFF and an empty name; clear below
    // sets these to 0.
    const PSET_SUMMARY fresh;
    QCOMPARE(fresh.used, uint8_t(1));
    QCOMPARE(fresh.lock, uint8_t(0));
    QCOMPARE(fresh.spare, uint16_t(1));
    QCOMPARE(fresh.sgmap_version, uint16_t(0xFFFF));
    QCOMPARE(fresh.name_length(), size_t(0));

    PSET_SUMMARY s;
    const char *forty = "0123456789012345678901234567890123456789";
    // A 44-character name is cut to its first 40 characters.
    s.set_name("0123456789012345678901234567890123456789TAIL");
    QCOMPARE(s.name_length(), size_t(40));
    QCOMPARE(s.name_text(), tcString(forty));
    s.set_name("Vocal 1");
    QCOMPARE(s.name_text(), tcString("Vocal 1"));
    // After a shorter name the rest of the field is zero, including bytes left over from the
    // 40-character name.
    QCOMPARE(s.name[7], '\0');
    QCOMPARE(s.name[39], '\0');

    // Copy leaves reserved3, reserved4 and the blocks of the destination alone.
    PSET_SUMMARY source = named("Source");
    source.lock = 2;
    source.crc_plain = 11;
    source.crc_follow = 12;
    source.crc_secret = 13;
    source.reserved1 = 14;
    source.count_plain = 35;
    source.reserved2 = 15;
    source.reserved3 = 16;
    source.reserved4 = 17;
    source.block_a[0] = 0x41;
    source.sgmap_version = 7;
    PSET_SUMMARY destination;
    destination.reserved3 = 99;
    destination.block_b[1] = 0x22;
    destination.copy_from(source);
    QVERIFY(destination.equals(source));
    QCOMPARE(destination.reserved3, 99u);
    QCOMPARE(destination.reserved4, 0u);
    QCOMPARE(destination.block_a[0], uint8_t(0));
    QCOMPARE(destination.block_b[1], uint8_t(0x22));
    QCOMPARE(destination.sgmap_version, uint16_t(7));

    PSET_SUMMARY empty;
    empty.clear();
    QCOMPARE(empty.used, uint8_t(0));
    QCOMPARE(empty.spare, uint16_t(0));
    QCOMPARE(empty.sgmap_version, uint16_t(0));
}

void tst_LiveSettings::summaryEquality_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("equal");
    // The order matters: indexes 0 to 12 change a field that equals compares, 13 onward change
    // fields it ignores.
    const char *fields[] = {"name",        "used",           "lock",         "spare",
                            "crc_plain",   "crc_follow",     "crc_secret",   "reserved1",
                            "count_plain", "count_follow",   "count_secret", "reserved2",
                            "sgmap",       "reserved3",      "reserved4",    "block_a",
                            "block_b",     "bytes after NUL"};
    for (int i = 0; i < int(std::size(fields)); ++i) {
        QTest::newRow(fields[i]) << i << (i >= 13);
    }
}

void tst_LiveSettings::summaryEquality()
{
    QFETCH(int, field);
    QFETCH(bool, equal);
    const PSET_SUMMARY a = named("Vocal");
    PSET_SUMMARY b = a;
    switch (field) {
    case 0:
        b.set_name("Vocal 2");
        break;
    case 1:
        b.used = 0;
        break;
    case 2:
        b.lock = 1;
        break;
    case 3:
        b.spare = 0;
        break;
    case 4:
        b.crc_plain = 1;
        break;
    case 5:
        b.crc_follow = 1;
        break;
    case 6:
        b.crc_secret = 1;
        break;
    case 7:
        b.reserved1 = 1;
        break;
    case 8:
        b.count_plain = 1;
        break;
    case 9:
        b.count_follow = 1;
        break;
    case 10:
        b.count_secret = 1;
        break;
    case 11:
        b.reserved2 = 1;
        break;
    case 12:
        b.sgmap_version = 1;
        break;
    case 13:
        b.reserved3 = 1;
        break;
    case 14:
        b.reserved4 = 1;
        break;
    case 15:
        b.block_a[5] = 1;
        break;
    case 16:
        b.block_b[39] = 1;
        break;
    case 17:
        // Bytes after the terminating NUL are ignored: names compare as text.
        b.name[20] = 'x';
        break; // behind the terminating NUL
    }
    QCOMPARE(a.equals(b), equal);
    // Checked both ways, so equals must be symmetric.
    QCOMPARE(b.equals(a), equal);
}

void tst_LiveSettings::slotsStartAtDefaults()
{
    const tcLiveSettings live;
    // Eight slots, each SETTINGS reporting its own channel, starting at defaults with the summary
    // name "Unknown".
    QCOMPARE(live.channel_count(), uint16_t(8));
    QCOMPARE(live.viewed_channel(), uint16_t(0));
    const SETTINGS defaults;
    for (uint16_t c = 0; c < 8; ++c) {
        QVERIFY(live.settings(c));
        QCOMPARE(live.settings(c)->channel(), c);
        QCOMPARE(live.settings(c)->crc_plain(), defaults.crc_plain());
        PSET_SUMMARY s;
        QCOMPARE(live.copy_summary(c, s), 0);
        QCOMPARE(s.name_text(), tcString("Unknown"));
        QCOMPARE(s.used, uint8_t(1));
    }
    // Channel 8 is out of range: settings gives null and copy_summary returns -1.
    QVERIFY(!live.settings(8));
    PSET_SUMMARY s;
    QCOMPARE(live.copy_summary(8, s), -1);
}

void tst_LiveSettings::viewedChannel()
{
    tcLiveSettings live;
    live.set_viewed_channel(3);
    QCOMPARE(live.viewed_channel(), uint16_t(3));
    // An out-of-range viewed channel is ignored and the previous one kept.
    live.set_viewed_channel(9);
    QCOMPARE(live.viewed_channel(), uint16_t(3));
    live.set_viewed_channel(7);
    QCOMPARE(live.viewed_channel(), uint16_t(7));
    live.set_viewed_channel(8);
    QCOMPARE(live.viewed_channel(), uint16_t(7));
}

void tst_LiveSettings::setAndCopySummary()
{
    tcLiveSettings live;
    PSET_SUMMARY s = named("Vocal 1");
    s.lock = 1;
    s.crc_plain = 0x1234;
    s.reserved3 = 5;
    QCOMPARE(live.set_summary(2, s), 0);
    PSET_SUMMARY out;
    out.reserved3 = 77;
    QCOMPARE(live.copy_summary(2, out), 0);
    QCOMPARE(out.name_text(), tcString("Vocal 1"));
    QCOMPARE(out.lock, uint8_t(0)); // the store clears the lock state
    QCOMPARE(out.crc_plain, 0x1234u);
    QCOMPARE(out.reserved3, 77u); // record copy: the destination keeps its own
    // Equal to what is stored: no change.
    PSET_SUMMARY same = out;
    // set_summary returns -1 when the summary equals the stored one or the channel is out of
    // range; changing any compared field, here crc_follow, stores it again.
    QCOMPARE(live.set_summary(2, same), -1);
    QCOMPARE(live.set_summary(8, same), -1);
    same.crc_follow = 1;
    QCOMPARE(live.set_summary(2, same), 0);
}

void tst_LiveSettings::changesReachTheCallbackWithChannel()
{
    Router router;
    tcLiveSettings live(&Router::onSettings, &router);
    // A panel change reaches the callback with the slot's channel and marks both records for that
    // channel only.
    QVERIFY(live.settings(1)->set_pos(0x0100, 41, tcOrigin::Panel));
    QCOMPARE(router.calls.load(), 1);
    QCOMPARE(router.lastChannel.load(), 1);
    QCOMPARE(router.toProcessor.is_marked(1, 0x0100), 1);
    QCOMPARE(router.toScreen.is_marked(1, 0x0100), 1);
    QCOMPARE(router.toProcessor.is_marked(0, 0x0100), 0);
    // Slot 6 stores a received value; there is no dirty record for it.
    QVERIFY(live.settings(6)->set_pos(0x0100, 50, tcOrigin::Processor));
    QCOMPARE(live.settings(6)->pos(0x0100), 50u);
    QCOMPARE(router.lastChannel.load(), 6);
    QCOMPARE(router.toScreen.is_marked(6, 0x0100), 0);

    // Without a callback changes are stored and nothing else happens.
    tcLiveSettings silent;
    QVERIFY(silent.settings(0)->set_pos(0x0100, 41, tcOrigin::Panel));
    QCOMPARE(silent.settings(0)->pos(0x0100), 41u);
}

void tst_LiveSettings::dirtyMarksByOrigin_data()
{
    QTest::addColumn<int>("origin");
    QTest::addColumn<int>("toProcessor");
    QTest::addColumn<int>("toScreen");
    QTest::newRow("preset buffer") << 0 << 0 << 0;
    QTest::newRow("silent") << 1 << 0 << 0;
    QTest::newRow("panel") << 2 << 1 << 1;
    QTest::newRow("processor") << 3 << 0 << 1;
    QTest::newRow("preset copy") << 4 << 1 << 1;
}

void tst_LiveSettings::dirtyMarksByOrigin()
{
    QFETCH(int, origin);
    QFETCH(int, toProcessor);
    QFETCH(int, toScreen);
    Router router;
    tcLiveSettings live(&Router::onSettings, &router);
    // Each row sets one channel bool and one global bool with the same origin, to compare the two
    // routing rules.
    live.settings(0)->set_bool(0x1600, 1, uint8_t(origin));
    QCOMPARE(router.toProcessor.is_marked(0, 0x1600), toProcessor);
    QCOMPARE(router.toScreen.is_marked(0, 0x1600), toScreen);

    GLOBALS globals(&Router::onGlobals, &router);
    globals.set_bool(0x8022, 0, uint8_t(origin));
    QCOMPARE(router.globalsToProcessor.is_marked(0x8022), origin == 2 ? 1 : 0);
    QCOMPARE(router.globalsToScreen.is_marked(0x8022), origin == 2 || origin == 3 ? 1 : 0);
}

void tst_LiveSettings::dirtyIgnoresUnknownChannelsAndIds()
{
    tcLiveSettingsDirty dirty;
    // Four channel records; channel 4, ids outside the table (0x0999) and global ids (0x8000) are
    // ignored without error.
    QCOMPARE(dirty.record_count(), 4u);
    dirty.mark(4, 0x0100);
    dirty.mark(0, 0x0999);
    dirty.mark(0, 0x8000);
    QCOMPARE(dirty.is_marked(4, 0x0100), 0);
    QCOMPARE(dirty.is_marked(0, 0x0999), 0);
    QCOMPARE(dirty.is_marked(0, 0x8000), 0);
    dirty.mark(3, 0x128B);
    QCOMPARE(dirty.is_marked(3, 0x128B), 1);
    QCOMPARE(dirty.is_marked(2, 0x128B), 0);
    // take_mark reports the mark and clears it, so a second call gives 0.
    QCOMPARE(dirty.take_mark(3, 0x128B), 1);
    QCOMPARE(dirty.take_mark(3, 0x128B), 0);
    dirty.mark(3, 0x0100);
    dirty.unmark(3, 0x0100);
    QCOMPARE(dirty.is_marked(3, 0x0100), 0);
}

void tst_LiveSettings::globalsDirty()
{
    tcGlobalsDirty dirty;
    // Ids the globals record tracks; 0x8005 and the channel id 0x0100 are not tracked.
    for (uint16_t id : {0x8000, 0x8004, 0x8011, 0x8024, 0x8034}) {
        dirty.mark(id);
        QCOMPARE(dirty.is_marked(id), 1);
        QCOMPARE(dirty.take_mark(id), 1);
        QCOMPARE(dirty.is_marked(id), 0);
    }
    dirty.mark(0x8005);
    dirty.mark(0x0100);
    QCOMPARE(dirty.is_marked(0x8005), 0);
    QCOMPARE(dirty.is_marked(0x0100), 0);
    dirty.mark(0x8031);
    dirty.unmark(0x8031);
    QCOMPARE(dirty.is_marked(0x8031), 0);
}

// The processor thread keeps changing settings of one channel while this thread drains the
// screen marks the way the screen slot does: clear the flag, then read the value. When both are
// done, the last value read for every parameter must be its final value.
void tst_LiveSettings::concurrentChangesLoseNoMark()
{
    Router router;
    tcLiveSettings live(&Router::onSettings, &router);
    SETTINGS *settings = live.settings(2);
    const tcParamCatalogue &table = tcParamCatalogue::settings();
    // shown holds the last value the reader saw per catalogue entry, seeded from current positions
    // since unmarked parameters are never reread.
    std::vector<uint32_t> shown(size_t(table.count()));
    for (int i = 0; i < table.count(); ++i) {
        shown[size_t(i)] = settings->pos(table.at(i).id);
    }
    auto drain = [&] {
        int taken = 0;
        for (int i = 0; i < table.count(); ++i) {
            const uint16_t id = table.at(i).id;
            // The mark is taken before the value is read: a write landing after the read sets the
            // mark again, so the next drain rereads it and the final value is never missed.
            if (router.toScreen.take_mark(2, id)) {
                shown[size_t(i)] = settings->pos(id);
                ++taken;
            }
        }
        return taken;
    };

    // The producer keeps going until the consumer has drained a good number of times, so the
    // two really overlap however the threads are scheduled.
    std::atomic<bool> done{false};
    std::atomic<int> rounds{0};
    std::thread processor([&] {
        // At least 30000 writes, continuing until the reader has drained 200 times, so the two
        // threads overlap however they are scheduled.
        for (int i = 0; i < 30000 || rounds.load() < 200; ++i) {
            const uint16_t id = table.at(i % table.count()).id;
            settings->set_pos(id, uint32_t((i * 31) % 260), tcOrigin::Processor);
        }
        done = true;
    });
    while (!done.load()) {
        drain();
        ++rounds;
    }
    processor.join();
    // One last drain after join collects marks set after the reader's final round.
    drain();
    for (int i = 0; i < table.count(); ++i) {
        QCOMPARE(shown[size_t(i)], settings->pos(table.at(i).id));
    }
    // Origin 3 never marks the processor record, so nothing is sent back.
    QCOMPARE(router.toProcessor.is_marked(2, 0x0100), 0); // origin 3 is never sent back
}

void tst_LiveSettings::summariesFromTwoThreads()
{
    tcLiveSettings live;
    // A 40-character name against a short one: a copy mixing the two would match neither a nor b
    // and counts as torn.
    PSET_SUMMARY a = named("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    a.crc_plain = 0xAAAAAAAA;
    PSET_SUMMARY b = named("BBBB");
    b.crc_plain = 0xBBBBBBBB;
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::thread worker([&] {
        for (int i = 0; i < 20000 || reads.load() < 200; ++i) {
            live.set_summary(1, (i & 1) ? a : b);
            // The viewed channel cycles through 0 to 3 at the same time; the reader checks it
            // never reads a value outside that range.
            live.set_viewed_channel(uint16_t(i & 3));
        }
        done = true;
    });
    int torn = 0;
    while (!done.load()) {
        PSET_SUMMARY out;
        live.copy_summary(1, out);
        const bool isA = out.equals(a);
        const bool isB = out.equals(b);
        // Before the writer's first set_summary the slot still holds the start summary named
        // "Unknown".
        const bool isStart = out.name_text() == "Unknown";
        torn += !(isA || isB || isStart);
        QVERIFY(live.viewed_channel() < 4);
        ++reads;
    }
    worker.join();
    QCOMPARE(torn, 0);
}

QTEST_APPLESS_MAIN(tst_LiveSettings)
#include "tst_liveSettings.moc"

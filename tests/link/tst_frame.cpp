/*
 * Checks the link layer's byte-level wire formats against hand-worked offsets, entirely on
 * in-memory buffers. tcFrame builds an outgoing frame whose header is six bytes: two 0xA5 sync
 * bytes, a little-endian total length and a little-endian message id. tcFrameView reads a received
 * buffer and returns zero for anything outside it. The summary, version-record, value-list and
 * preset writers are checked byte by byte and, where a reader exists, read back again. The writers
 * that emit several frames hand each one to a callback, and these tests collect copies of the
 * bytes in order.
 */
#include "tcFrame.h"
#include "tcLinkPort.h"
#include "tcMsgIds.h"
#include "tcSettings.h"
#include "tcSummaryWire.h"
#include "tcValueFrames.h"
#include "tcVersionRecord.h"

#include <QtTest>

#include <cstring>

// Each private slot is one test; the slots ending in _data feed rows to the slot of the same name
// through QFETCH.
class tst_frame : public QObject
{
    Q_OBJECT

private slots:
    void sealWritesSyncAndLength();
    void builderDropsWritesOutsideItsBuffer();
    void viewReadsZeroBeyondTheFrame();
    void viewCountsOnlyWholeRecords_data();
    void viewCountsOnlyWholeRecords();
    void summaryEntryLayout();
    void summaryRoundTrip();
    void summaryNameOfFortyCharactersHasNoTerminator();
    void versionRecordFields();
    void valueListsSplitAtHundredItems_data();
    void valueListsSplitAtHundredItems();
    void presetPartsCarryEverySetting();
    void portFromEnvironmentText_data();
    void portFromEnvironmentText();
    void messageNames();
};

// The id sits after the length at bytes 4-5, also little-endian, so SETTINGS_MSG shows here as
// 0x00 then 0x40.
void tst_frame::sealWritesSyncAndLength()
{
    tcFrame frame(SETTINGS_MSG, 304);
    frame.seal();
    const uint8_t *b = frame.data();
    QCOMPARE(b[0], uint8_t(0xA5));
    QCOMPARE(b[1], uint8_t(0xA5));
    QCOMPARE(b[2], uint8_t(0x30)); // 304 = 0x0130, little-endian
    QCOMPARE(b[3], uint8_t(0x01));
    QCOMPARE(b[4], uint8_t(0x00));
    QCOMPARE(b[5], uint8_t(0x40));
    QCOMPARE(frame.id(), SETTINGS_MSG);
}

void tst_frame::builderDropsWritesOutsideItsBuffer()
{
    // A requested size of 5000 is capped at 1200 bytes, so every later write near the end is
    // checked against that limit.
    tcFrame frame(PING_MSG, 5000);
    QCOMPARE(frame.length(), 1200);
    // Writes are clipped byte by byte rather than refused whole: the low two bytes of the
    // little-endian value land at 1198 and 1199.
    frame.put_u32(1198, 0x44332211); // two bytes fit, two are dropped
    QCOMPARE(frame.data()[1198], uint8_t(0x11));
    QCOMPARE(frame.data()[1199], uint8_t(0x22));
    // A negative offset writes nothing and must not crash.
    frame.put_u8(-1, 7);
    // Only the 10 bytes up to 1200 are copied; the comparison reads exactly those 10.
    frame.put_bytes(1190, "0123456789abcdef", 16);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(frame.data()) + 1190, 10),
             QByteArray("0123456789"));
    // A length below the six-byte header is raised to 6, so a sealed frame always holds its sync,
    // length and id.
    frame.set_length(2);
    QCOMPARE(frame.length(), 6);
}

void tst_frame::viewReadsZeroBeyondTheFrame()
{
    // A 5-byte frame carries only the low byte of its identifier.
    const uint8_t bytes[8] = {0xA5, 0xA5, 0x05, 0x00, 0x15, 0x40, 0x99, 0x99};
    // The view is given 5 valid bytes; the two 0x99 bytes after them must never be read.
    const tcFrameView view(bytes, 5);
    QCOMPARE(view.id(), uint16_t(0x0015));
    QCOMPARE(view.u8(5), uint8_t(0));
    // Byte 4 is 0x15 and byte 5 lies outside the view and reads as 0, giving 0x0015.
    QCOMPARE(view.u16(4), uint16_t(0x0015));
    // Bytes 3 and 4 are 0x00 and 0x15, bytes 5 and 6 read as 0, so the little-endian result is
    // 0x00001500.
    QCOMPARE(view.u32(3), uint32_t(0x00001500));
    QVERIFY(view.holds(0, 5));
    // Offset 4 plus 2 bytes needs 6 bytes, one more than the view holds.
    QVERIFY(!view.holds(4, 2));
    QCOMPARE(view.u8(-1), uint8_t(0));
}

// Rows give the buffer length, the item count the frame claims and the count records() must return
// for an 8-byte header and 8-byte items.
void tst_frame::viewCountsOnlyWholeRecords_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("announced");
    QTest::addColumn<int>("expected");
    QTest::newRow("as announced") << 8 + 3 * 8 << 3 << 3;
    QTest::newRow("fewer announced than held") << 8 + 3 * 8 << 2 << 2;
    // With 32 bytes only (32 - 8) / 8 = 3 items fit, so a claim of 200 is cut to 3.
    QTest::newRow("more announced than held") << 8 + 3 * 8 << 200 << 3;
    // 36 bytes give 28 after the header; 28 / 8 = 3 whole items, and the trailing 4 bytes are
    // ignored.
    QTest::newRow("half an item at the end") << 8 + 3 * 8 + 4 << 4 << 3;
    QTest::newRow("header only") << 8 << 5 << 0;
    // A buffer shorter than the header yields no items instead of a negative count.
    QTest::newRow("shorter than the header") << 6 << 5 << 0;
}

void tst_frame::viewCountsOnlyWholeRecords()
{
    QFETCH(int, length);
    QFETCH(int, announced);
    QFETCH(int, expected);
    const QByteArray bytes(length, '\0');
    const tcFrameView view(reinterpret_cast<const uint8_t *>(bytes.constData()), length);
    QCOMPARE(view.records(8, 8, announced), expected);
}

// Every field gets a distinct value so that a field written at the wrong offset or in the wrong
// byte order shows up in the layout test.
static PSET_SUMMARY sampleSummary()
{
    PSET_SUMMARY s;
    s.set_name("Warm Voice");
    s.used = 1;
    s.lock = 2;
    s.crc_plain = 0x11223344;
    s.crc_follow = 0x55667788;
    s.crc_secret = 0x99AABBCC;
    s.reserved1 = 0xDDEEFF00;
    s.count_plain = 35;
    s.count_follow = 2;
    s.count_secret = 0;
    s.reserved2 = 0x0102;
    s.reserved3 = 0x03040506;
    s.reserved4 = 0x0708090A;
    // block_a counts up and block_b counts down from 0xF0, so their inverted wire bytes differ at
    // every index.
    for (int i = 0; i < PSET_SUMMARY::BlockSize; ++i) {
        s.block_a[i] = uint8_t(i);
        s.block_b[i] = uint8_t(0xF0 - i);
    }
    s.sgmap_version = 0x0203;
    return s;
}

void tst_frame::summaryEntryLayout()
{
    uint8_t entry[tcSummaryWire::Size];
    // Filling with 0x5A shows that padding and unused bytes are written as zero rather than left
    // untouched.
    std::memset(entry, 0x5A, sizeof entry);
    summary_write_wire(sampleSummary(), 42, entry);
    // Byte 0 carries the index passed to summary_write_wire, not a field of the summary.
    QCOMPARE(entry[0], uint8_t(42));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(entry + 1)), QByteArray("Warm Voice"));
    QCOMPARE(entry[1 + 10], uint8_t(0)); // zero padding after the name
    QCOMPARE(entry[41], uint8_t(1));
    QCOMPARE(entry[42], uint8_t(2));
    // Byte 43 follows lock and is written as zero.
    QCOMPARE(entry[43], uint8_t(0));
    // Each 32-bit value is little-endian: crc_plain's low byte 0x44 is at 44 and its high byte
    // 0x11 at 47.
    QCOMPARE(entry[44], uint8_t(0x44));
    QCOMPARE(entry[47], uint8_t(0x11));
    QCOMPARE(entry[48], uint8_t(0x88));
    QCOMPARE(entry[52], uint8_t(0xCC));
    QCOMPARE(entry[56], uint8_t(0x00));
    QCOMPARE(entry[59], uint8_t(0xDD));
    // count_plain starts at 60 and count_follow at 62, two bytes apart.
    QCOMPARE(entry[60], uint8_t(35));
    QCOMPARE(entry[62], uint8_t(2));
    QCOMPARE(entry[66], uint8_t(0x02));
    QCOMPARE(entry[68], uint8_t(0x06));
    QCOMPARE(entry[72], uint8_t(0x0A));
    QCOMPARE(entry[76], uint8_t(0xFF));     // block_a[0] = 0, inverted
    QCOMPARE(entry[76 + 5], uint8_t(0xFA)); // block_a[5] = 5, inverted
    QCOMPARE(entry[116], uint8_t(0x0F));    // block_b[0] = 0xF0, inverted
    // sgmap_version 0x0203 is little-endian at 156-157, and bytes 158-159 stay zero.
    QCOMPARE(entry[156], uint8_t(0x03));
    QCOMPARE(entry[157], uint8_t(0x02));
    QCOMPARE(entry[158], uint8_t(0));
    QCOMPARE(entry[159], uint8_t(0));
}

void tst_frame::summaryRoundTrip()
{
    const PSET_SUMMARY original = sampleSummary();
    uint8_t entry[tcSummaryWire::Size];
    summary_write_wire(original, 7, entry);
    PSET_SUMMARY back;
    // summary_read_wire returns the index byte that was written, 7 here.
    QCOMPARE(summary_read_wire(entry, back), uint8_t(7));
    PSET_SUMMARY expected = original;
    // spare is not on the wire, so the read-back value is zero whatever the original held.
    expected.spare = 0; // in memory only: not on the wire
    QVERIFY(back.equals(expected));
    QCOMPARE(back.name_text(), original.name_text());
    QCOMPARE(back.lock, original.lock);
    QCOMPARE(back.crc_secret, original.crc_secret);
    QCOMPARE(back.reserved3, original.reserved3);
    QCOMPARE(back.reserved4, original.reserved4);
    QCOMPARE(std::memcmp(back.block_a, original.block_a, sizeof back.block_a), 0);
    QCOMPARE(std::memcmp(back.block_b, original.block_b, sizeof back.block_b), 0);
    QCOMPARE(back.sgmap_version, original.sgmap_version);
}

void tst_frame::summaryNameOfFortyCharactersHasNoTerminator()
{
    PSET_SUMMARY s;
    // 26 letters, 10 digits and "abcd" make exactly 40 characters, so the trailing "XYZ" is
    // dropped.
    s.set_name("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdXYZ"); // cut to 40
    uint8_t entry[tcSummaryWire::Size];
    summary_write_wire(s, 1, entry);
    // Entry byte 40 is the last byte of the name field, and the next byte already belongs to used,
    // so a full-length name has no NUL on the wire.
    QCOMPARE(entry[40], uint8_t('d'));
    QCOMPARE(entry[41], s.used);
    PSET_SUMMARY back;
    summary_read_wire(entry, back);
    QCOMPARE(back.name_length(), size_t(40));

    // A NUL inside the name field ends the name.
    entry[1 + 3] = 0;
    summary_read_wire(entry, back);
    QCOMPARE(QByteArray(back.name_text().c_str()), QByteArray("ABC"));
    // name[5] held 'F' on the wire, so this shows the reader clears the bytes after the first NUL
    // rather than copying them.
    QCOMPARE(back.name[5], '\0');
}

void tst_frame::versionRecordFields()
{
    // Zero-initialised so that bytes the writer skips read back as zero.
    uint8_t frame[tcVersionRecord::FrameSize] = {};
    tcVersionRecord record;
    record.major = 1;
    record.minor = 4;
    record.build = 259;
    tcVersionRecord::set_text(record.text1, "Q9 main board firmware, long name beyond 32");
    tcVersionRecord::set_text(record.text2, "DSP");
    record.value32 = 0xA1B2C3D4;
    record.value8a = 7;
    record.value8b = 9;
    record.value16 = 0xBEEF;
    record.write_frame(frame);
    // build 259 = 0x0103 is written little-endian at bytes 10-11.
    QCOMPARE(frame[10], uint8_t(3));
    QCOMPARE(frame[11], uint8_t(1));
    QCOMPARE(frame[12], uint8_t('Q'));
    // text1 takes the 32 bytes from 12, so text2 starts at 44.
    QCOMPARE(frame[44], uint8_t('D'));
    // value32 is little-endian from 108, then value8a at 112, and value16's high byte 0xBE lands
    // at 115.
    QCOMPARE(frame[108], uint8_t(0xD4));
    QCOMPARE(frame[112], uint8_t(7));
    QCOMPARE(frame[115], uint8_t(0xBE));

    const tcVersionRecord back = tcVersionRecord::from_frame(frame);
    QCOMPARE(back.build, 259);
    // Only 32 characters fit on the wire, and the in-memory field still reads back as a
    // NUL-terminated string.
    QCOMPARE(QByteArray(back.text1), QByteArray("Q9 main board firmware, long nam"));
    QCOMPARE(QByteArray(back.text2), QByteArray("DSP"));
    // A text never set reads back empty.
    QCOMPARE(QByteArray(back.text3), QByteArray());
    QCOMPARE(back.value32, 0xA1B2C3D4u);
    QCOMPARE(back.value8b, uint8_t(9));
    QCOMPARE(back.value16, uint16_t(0xBEEF));
}

void tst_frame::valueListsSplitAtHundredItems_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<QList<int>>("lengths");
    // A frame holds at most 100 items of 8 bytes after an 8-byte header, so one frame is 8 + 100 *
    // 8 = 808 bytes; no items produce no frame at all.
    QTest::newRow("none") << 0 << QList<int>{};
    QTest::newRow("one") << 1 << QList<int>{16};
    QTest::newRow("a whole channel") << 37 << QList<int>{304};
    QTest::newRow("exactly one frame") << 100 << QList<int>{808};
    QTest::newRow("one more") << 101 << QList<int>{808, 16};
    // 250 items split as 100, 100 and 50, and the last frame is 8 + 50 * 8 = 408 bytes.
    QTest::newRow("two and a half") << 250 << QList<int>{808, 808, 408};
}

void tst_frame::valueListsSplitAtHundredItems()
{
    QFETCH(int, items);
    QFETCH(QList<int>, lengths);
    QList<QByteArray> frames;
    // The callback seals each frame before copying it and returns 0 to let writing go on.
    tcValueListWriter writer(SETTINGS_MSG, 3, [&frames](tcFrame &frame) {
        frame.seal();
        frames.append(QByteArray(reinterpret_cast<const char *>(frame.data()), frame.length()));
        return 0;
    });
    for (int i = 0; i < items; ++i) {
        writer.add(PARAM_VALUE{uint16_t(0x1000 + i), uint32_t(i)});
    }
    // finish() sends the partly filled last frame, so the 1-item and 50-item remainders only
    // appear after it.
    QCOMPARE(writer.finish(), 0);
    QCOMPARE(frames.size(), lengths.size());
    int next = 0;
    for (int f = 0; f < frames.size(); ++f) {
        const QByteArray &frame = frames[f];
        const auto *b = reinterpret_cast<const uint8_t *>(frame.constData());
        QCOMPARE(int(frame.size()), lengths[f]);
        QCOMPARE(int(b[2] | (b[3] << 8)), lengths[f]);
        QCOMPARE(b[6], uint8_t(3));
        // Byte 6 carries the 3 passed to the writer and byte 7 the item count of that frame.
        QCOMPARE(int(b[7]), (lengths[f] - 8) / 8);
        for (int i = 0; i < b[7]; ++i, ++next) {
            const PARAM_VALUE item = PARAM_VALUE::read_wire(b + 8 + 8 * i);
            QCOMPARE(item.id, uint16_t(0x1000 + next)); // order kept across frames
            QCOMPARE(item.value, uint32_t(next));
        }
    }
    QCOMPARE(next, items);
}

void tst_frame::presetPartsCarryEverySetting()
{
    SETTINGS settings;
    settings.set_value(0x0100, 42.0f, 2);
    QList<QByteArray> frames;
    // Unlike the value-list test, this callback does not seal, yet the id is still found at bytes
    // 4-5.
    const int result = write_preset_parts(17, settings, [&frames](tcFrame &frame) {
        frames.append(QByteArray(reinterpret_cast<const char *>(frame.data()), frame.length()));
        return 0;
    });
    QCOMPARE(result, 0);
    QCOMPARE(frames.size(), 1);
    const auto *b = reinterpret_cast<const uint8_t *>(frames[0].constData());
    // One frame of 12 header bytes plus 37 items of 8 bytes: 12 + 37 * 8 = 308.
    QCOMPARE(frames[0].size(), 308);
    QCOMPARE(b[4] | (b[5] << 8), int(PSET_MSG));
    QCOMPARE(b[8], uint8_t(17));
    QCOMPARE(b[9], uint8_t(1));
    QCOMPARE(b[10], uint8_t(1));
    QCOMPARE(b[11], uint8_t(37));
    const PARAM_VALUE first = PARAM_VALUE::read_wire(b + 12);
    QCOMPARE(first.id, uint16_t(0x0100));
    float gain;
    // The 32-bit value holds the float's bit pattern, so it is copied back into a float rather
    // than converted.
    std::memcpy(&gain, &first.value, sizeof gain);
    QCOMPARE(gain, settings.value(0x0100));
    // Item 36 is the 37th and last, ending exactly at byte 308.
    QCOMPARE(PARAM_VALUE::read_wire(b + 12 + 36 * 8).id, uint16_t(0x128B)); // the last setting
}

void tst_frame::portFromEnvironmentText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("port");
    // 55902 is the result whenever the text is missing, empty, zero, above 65535, negative or
    // followed by other characters.
    QTest::newRow("unset") << QByteArray() << 55902;
    QTest::newRow("empty") << QByteArray("") << 55902;
    QTest::newRow("a port") << QByteArray("40123") << 40123;
    QTest::newRow("zero") << QByteArray("0") << 55902;
    QTest::newRow("too large") << QByteArray("70000") << 55902;
    QTest::newRow("trailing text") << QByteArray("4000x") << 55902;
    QTest::newRow("negative") << QByteArray("-5") << 55902;
}

void tst_frame::portFromEnvironmentText()
{
    QFETCH(QByteArray, text);
    QFETCH(int, port);
    // A null QByteArray is passed on as a null pointer, so the unset case differs from the empty
    // string.
    QCOMPARE(int(processor_port_from(text.isNull() ? nullptr : text.constData())), port);
}

void tst_frame::messageNames()
{
    QCOMPARE(QByteArray(msg_name(0x4001)), QByteArray("SETTINGS_INFO_MSG"));
    QCOMPARE(QByteArray(msg_name(0x1102)), QByteArray("METER_MSG"));
    // An id with no known name maps to "?" rather than to null.
    QCOMPARE(QByteArray(msg_name(0x7777)), QByteArray("?"));
}

// Runs the tests under a QCoreApplication, since none of them needs a GUI.
QTEST_GUILESS_MAIN(tst_frame)
#include "tst_frame.moc"

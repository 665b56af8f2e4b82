/*
 * Drives tcSimSession directly, without sockets. TestHub stands in for the server: it gives each
 * session an output byte array and a closed flag, and it forwards reports to the other logged-in
 * sessions. Tests build sealed frames with the helpers, feed them to a session, and call take() to
 * cut the bytes written since the last take back into whole frames. The checks look at frame ids,
 * sizes and fields at fixed offsets, and at the hub's unit and stats. The later tests call
 * tcSimMeters directly for meter levels and gains, and sim_parse_options for the command line.
 */
#include "tcCmndRecvState.h"
#include "tcDynamicsCurve.h"
#include "tcLittleEndian.h"
#include "tcMeterSink.h"
#include "tcMsgIds.h"
#include "tcParamValue.h"
#include "tcSimHub.h"
#include "tcSimMeters.h"
#include "tcSimOptions.h"
#include "tcSimSession.h"
#include "tcSimUnit.h"
#include "tcSummaryWire.h"

#include <QtTest>

#include <memory>

namespace {
// Reuses the receive state machine only to split bytes into frames. Each whole frame it recognises
// is kept, header included.
class FrameCutter : public tcIddApGui::tcCmndRecvState
{
public:
    QList<QByteArray> frames;

protected:
    void dispatch(const uint8_t *frame, int length) override
    {
        frames.append(QByteArray(reinterpret_cast<const char *>(frame), length));
    }
};

uint16_t idOf(const QByteArray &frame)
{
    // The frame id is the little-endian 16-bit value at byte 4 of the header.
    return le_get_u16(reinterpret_cast<const uint8_t *>(frame.constData()) + 4);
}

// A server without sockets: sessions write into byte arrays.
class TestHub : public tcSimHub
{
public:
    // The unit is built from the options' empty flag and password number. Default options give
    // number 0, so login(0) is accepted on a default hub.
    explicit TestHub(const tcSimOptions &options = {})
        : m_options(options), m_unit(options.empty, options.password_number())
    {}

    // Creates a session with id index + 1 and returns its index. The write and close callbacks
    // capture that index, so output and closing land in the session's own slot.
    int open()
    {
        const int index = int(m_sessions.size());
        // The output slot and closed flag are added before the session exists, so its callbacks
        // always find their slot.
        m_out.append(QByteArray());
        m_closed.append(false);
        m_sessions.push_back(std::make_unique<tcSimSession>(
            *this, index + 1,
            [this, index](const uint8_t *b, int n) {
                m_out[index].append(reinterpret_cast<const char *>(b), n);
            },
            [this, index] { m_closed[index] = true; }));
        return index;
    }
    tcSimSession &session(int i) { return *m_sessions[size_t(i)]; }
    void feed(int i, const QByteArray &bytes)
    {
        session(i).feed(reinterpret_cast<const uint8_t *>(bytes.constData()), int(bytes.size()));
    }
    // Frames sent to a session since the last call.
    QList<QByteArray> take(int i)
    {
        FrameCutter cutter;
        cutter.feed(reinterpret_cast<const uint8_t *>(m_out[i].constData()), int(m_out[i].size()));
        // Clearing also throws away the bytes of any unfinished frame at the end.
        m_out[i].clear();
        return cutter.frames;
    }
    // Returns the bytes as written, for tests that look between or after frames.
    QByteArray raw(int i) const { return m_out[i]; }
    bool closed(int i) const { return m_closed[i]; }
    tcSimOptions &opts() { return m_options; }

    tcSimUnit &unit() override { return m_unit; }
    const tcSimOptions &options() const override { return m_options; }
    tcSimStats &stats() override { return m_stats; }
    // Sends to every logged-in session except the given one, which is how a panel's own edits are
    // kept from it.
    void report(tcFrame &frame, const tcSimSession *except) override
    {
        for (auto &s : m_sessions) {
            if (s.get() != except && s->logged_in()) {
                s->send(frame);
            }
        }
    }

private:
    tcSimOptions m_options;
    tcSimUnit m_unit;
    tcSimStats m_stats;
    std::vector<std::unique_ptr<tcSimSession>> m_sessions;
    QList<QByteArray> m_out;
    QList<bool> m_closed;
};

QByteArray sealed(tcFrame &frame)
{
    // The frame is sealed in place before its bytes are copied, so the caller's frame is changed
    // too.
    frame.seal();
    return QByteArray(reinterpret_cast<const char *>(frame.data()), frame.length());
}

QByteArray login(uint32_t number)
{
    // A 12-byte login frame, with the password number at byte 8.
    tcFrame frame(LOGIN_MSG, 12);
    frame.put_u32(8, number);
    return sealed(frame);
}

QByteArray values(uint16_t id, uint8_t channel, const QList<PARAM_VALUE> &items, int announced = -1)
{
    // An 8-byte header with the channel at byte 6 and the count at byte 7, then 8 bytes per item,
    // so two items give 24 bytes. A non-negative announced value writes a count that need not
    // match the items held.
    tcFrame frame(id, 8 + 8 * int(items.size()));
    frame.put_u8(6, channel);
    frame.put_u8(7, uint8_t(announced < 0 ? items.size() : announced));
    for (int i = 0; i < items.size(); ++i) {
        items[i].write_wire(frame.data() + 8 + 8 * i);
    }
    return sealed(frame);
}

QByteArray recall(uint16_t flags, uint16_t slot, uint16_t channel)
{
    // Flags at byte 6, slot at byte 8 and channel at byte 10, each 16 bits.
    tcFrame frame(PSET_RECALL_MSG, 12);
    frame.put_u16(6, flags);
    frame.put_u16(8, slot);
    frame.put_u16(10, channel);
    return sealed(frame);
}

QList<uint16_t> ids(const QList<QByteArray> &frames)
{
    QList<uint16_t> list;
    for (const QByteArray &f : frames) {
        list.append(idOf(f));
    }
    return list;
}

float floatItem(const QByteArray &frame, int index)
{
    // Item index sits at 8 + 8 * index, and its value field is read as float bits.
    const PARAM_VALUE item = PARAM_VALUE::read_wire(
        reinterpret_cast<const uint8_t *>(frame.constData()) + 8 + 8 * index);
    return float_of_bits(item.value);
}
} // namespace

class tst_simSession : public QObject
{
    Q_OBJECT

private slots:
    void loginAnswersAndSendsWhatAPanelNeeds_data();
    void loginAnswersAndSendsWhatAPanelNeeds();
    void nothingButLoginVersionAndPingBeforeLogin();
    void changesAreReportedToTheOtherPanels();
    void badValueListsAreHandledSafely();
    void recallCopiesThroughTheFilterAndReportsTheChannel_data();
    void recallCopiesThroughTheFilterAndReportsTheChannel();
    void presetStoreIsAnsweredWithTheStoredSummary();
    void aLockedSlotRefusesAStore();
    void renameDeleteAndLockAreEchoedToEveryPanel();
    void presetRequestSendsTheSlotsValues();
    void closeAfterCutsTheNextFrameInHalf();
    void garbageNeverHidesAFrame();
    void stallAnswersNothing();
    void metersPauseWithoutAcknowledgements();
    void meterLevelsFollowTheSettings();
    void meterGainsFollowTheirTimes();
    void options_data();
    void options();
};

void tst_simSession::loginAnswersAndSendsWhatAPanelNeeds_data()
{
    QTest::addColumn<bool>("empty");
    QTest::addColumn<int>("summaryFrames");
    QTest::newRow("with presets") << false << 2; // 8 presets, 7 per frame
    QTest::newRow("without presets") << true << 0;
}

void tst_simSession::loginAnswersAndSendsWhatAPanelNeeds()
{
    QFETCH(bool, empty);
    QFETCH(int, summaryFrames);
    tcSimOptions options;
    options.empty = empty;
    options.password = QStringLiteral("studio");
    TestHub hub(options);
    const int s = hub.open();

    // Number 0 is wrong for "studio", so exactly one reply comes back and the session stays logged
    // out.
    hub.feed(s, login(0));
    QCOMPARE(hub.take(s), QList<QByteArray>{QByteArray::fromHex("a5a508001400 0300")});
    QVERIFY(!hub.session(s).logged_in());

    // The right number brings the reply and then the full sync, in the order built below.
    hub.feed(s, login(options.password_number()));
    const QList<QByteArray> frames = hub.take(s);
    QList<uint16_t> expected{LOGIN_MSG};
    for (int i = 0; i < summaryFrames; ++i) {
        expected.append(PSET_SUM_MSG);
    }
    for (int c = 0; c < 8; ++c) {
        expected.append(SETTINGS_MSG);
    }
    expected.append(GLOBALS_MSG);
    for (int c = 0; c < 8; ++c) {
        expected.append(SETTINGS_INFO_MSG);
    }
    expected.append({SGMAP_VERSION_MSG, MACADDR_MSG});
    QCOMPARE(ids(frames), expected);
    QCOMPARE(frames[0].toHex(), QByteArray("a5a5080014000200"));
    // 8 header bytes plus 37 items of 8 bytes give 304.
    QCOMPARE(frames[1 + summaryFrames].size(), 304);            // 37 values of channel 0
    QCOMPARE(frames[1 + summaryFrames + 8].size(), 8 + 17 * 8); // the 17 globals
    QCOMPARE(hub.stats().loginsRejected, 1);
    QCOMPARE(hub.stats().loginsAccepted, 1);
    if (!empty) {
        // Byte 7 of a summary frame carries its count: 7 in the first and 1 in the second.
        QCOMPARE(uint8_t(frames[1][7]), uint8_t(7));
        QCOMPARE(uint8_t(frames[2][7]), uint8_t(1));
        PSET_SUMMARY first;
        // Summaries start right after the 8-byte header.
        summary_read_wire(reinterpret_cast<const uint8_t *>(frames[1].constData()) + 8, first);
        QCOMPARE(QByteArray(first.name_text().c_str()), QByteArray("Announcer Warm"));
    }
}

void tst_simSession::nothingButLoginVersionAndPingBeforeLogin()
{
    TestHub hub;
    const int s = hub.open();
    // Before login, the settings frame, the meter request and the ping get no answer, and the
    // value is not applied.
    hub.feed(s, values(SETTINGS_MSG, 0, {{0x0103, 1}}));
    hub.feed(s, QByteArray::fromHex("a5a508000111 0100")); // meter request
    hub.feed(s, QByteArray::fromHex("a5a506001500"));      // ping
    QVERIFY(hub.take(s).isEmpty());
    QCOMPARE(hub.unit().channel(0).bool_value(0x0103), uint8_t(0));
    // This frame is answered with the version reply, without a login.
    hub.feed(s, QByteArray::fromHex("a5a506000100"));
    const QList<QByteArray> version = hub.take(s);
    QCOMPARE(version.size(), 1);
    QCOMPARE(version[0].size(), 116);
    // The text starts at byte 12 and is read up to its terminating zero.
    QCOMPARE(QByteArray(version[0].constData() + 12), QByteArray("Q9 Processor Simulator"));
}

void tst_simSession::changesAreReportedToTheOtherPanels()
{
    TestHub hub;
    const int a = hub.open();
    const int b = hub.open();
    const int c = hub.open(); // never logs in: hears nothing
    hub.feed(a, login(0));
    hub.feed(b, login(0));
    hub.take(a);
    hub.take(b);

    // 33.3 dB is no row of the gain table: the unit stores, and reports, the nearest row.
    hub.feed(a, values(SETTINGS_MSG, 1, {{0x0100, bits_of_float(33.3f)}, {0x0102, 1}}));
    // The sender hears nothing back.
    QVERIFY(hub.take(a).isEmpty());
    const QList<QByteArray> toB = hub.take(b);
    QCOMPARE(toB.size(), 1);
    // One frame of two items, 8 + 2 * 8 = 24 bytes, naming channel 1 at byte 6.
    QCOMPARE(toB[0].size(), 24);
    QCOMPARE(uint8_t(toB[0][6]), uint8_t(1));
    // The reported value is the stored, rounded one, which lies within 1 dB of the request.
    QCOMPARE(floatItem(toB[0], 0), hub.unit().channel(1).value(0x0100));
    QVERIFY(qAbs(hub.unit().channel(1).value(0x0100) - 33.3f) < 1.0f);
    QCOMPARE(hub.unit().channel(1).bool_value(0x0102), uint8_t(1));

    hub.feed(b, values(GLOBALS_MSG, 0, {{0x8003, 1}}));
    QCOMPARE(ids(hub.take(a)), QList<uint16_t>{GLOBALS_MSG});
    QCOMPARE(hub.unit().globals().bool_value(0x8003), uint8_t(1));
    // Panel c never logged in, so report() skips it.
    QVERIFY(hub.take(c).isEmpty());
}

void tst_simSession::badValueListsAreHandledSafely()
{
    TestHub hub;
    const int a = hub.open();
    const int b = hub.open();
    hub.feed(a, login(0));
    hub.feed(b, login(0));
    hub.take(b);
    hub.feed(a, values(SETTINGS_MSG, 200, {{0x0103, 1}}));            // no such channel
    hub.feed(a, values(SETTINGS_MSG, 2, {{0x7777, 1}, {0xFFFF, 0}})); // unknown ids
    hub.feed(a, values(SETTINGS_MSG, 2, {{0x0103, 1}}, 140));         // count > held
    hub.feed(a, QByteArray::fromHex("a5a507000040 02"));              // no count byte
    const QList<QByteArray> toB = hub.take(b);
    QCOMPARE(toB.size(), 1); // only the one whole, known item is reported
    // 16 is 8 header bytes plus one item. It can only be the held item of the over-counted frame,
    // which also set channel 2.
    QCOMPARE(toB[0].size(), 16);
    QCOMPARE(hub.unit().channel(2).bool_value(0x0103), uint8_t(1));
}

void tst_simSession::recallCopiesThroughTheFilterAndReportsTheChannel_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("gainFollows");
    QTest::newRow("everything") << 0 << true;
    QTest::newRow("input gain stays") << 0x10 << false;
    QTest::newRow("the refuse bit is not a unit's business") << 0x13 << false;
}

void tst_simSession::recallCopiesThroughTheFilterAndReportsTheChannel()
{
    QFETCH(int, flags);
    QFETCH(bool, gainFollows);
    TestHub hub;
    const int a = hub.open();
    const int b = hub.open();
    hub.feed(a, login(0));
    hub.feed(b, login(0));
    hub.take(a);
    hub.take(b);
    SETTINGS &channel = hub.unit().channel(2);
    // Channel 2 starts with a gain of 10, which must survive whenever the flags keep the gain.
    channel.set_value(0x0100, 10.0f, 0);
    const SETTINGS &preset = hub.unit().preset_settings(4);

    hub.feed(a, recall(uint16_t(flags), 4, 2));
    QCOMPARE(channel.value(0x0100), gainFollows ? preset.value(0x0100) : 10.0f);
    // Other values are copied whatever the flags.
    QCOMPARE(channel.value(0x1603), preset.value(0x1603));
    // Unlike edits, a recall is also reported to its sender: both panels get the whole channel and
    // then its info.
    for (int s : {a, b}) {
        const QList<QByteArray> frames = hub.take(s);
        QCOMPARE(ids(frames), (QList<uint16_t>{SETTINGS_MSG, SETTINGS_INFO_MSG}));
        QCOMPARE(frames[0].size(), 304);
        QCOMPARE(floatItem(frames[0], 0), channel.value(0x0100));
        PSET_SUMMARY info;
        summary_read_wire(reinterpret_cast<const uint8_t *>(frames[1].constData()) + 8, info);
        QCOMPARE(QByteArray(info.name_text().c_str()), QByteArray("Sports Commentary"));
        // Byte 6 of the info frame names channel 2.
        QCOMPARE(uint8_t(frames[1][6]), uint8_t(2));
    }

    hub.feed(a, recall(0, 30, 2)); // an unused slot
    hub.feed(a, recall(0, 4, 9));  // no such channel
    // An unused slot and an out-of-range channel produce no frames at all.
    QVERIFY(hub.take(a).isEmpty());
}

void tst_simSession::presetStoreIsAnsweredWithTheStoredSummary()
{
    TestHub hub;
    const int a = hub.open();
    const int b = hub.open();
    hub.feed(a, login(0));
    hub.feed(b, login(0));
    hub.take(a);
    hub.take(b);

    SETTINGS values;
    values.set_value(0x0100, 55.0f, 0);
    values.set_bool(0x1600, 1, 0);
    QByteArray parts;
    // Collects each part frame for slot 20, sealed, into one buffer.
    write_preset_parts(20, values, [&parts](tcFrame &f) {
        parts += sealed(f);
        return 0;
    });
    PSET_SUMMARY summary;
    summary.set_name("Stored Here");
    summary.set_checksums(values);
    // A 168-byte summary frame with a count of 1 at byte 7 follows the parts.
    tcFrame sum(PSET_SUM_MSG, 168);
    sum.put_u8(7, 1);
    summary_write_wire(summary, 20, sum.data() + 8);
    // Parts and summary arrive in a single feed, as one stream of frames.
    hub.feed(a, parts + sealed(sum));

    QCOMPARE(hub.unit().preset_settings(20).value(0x0100), 55.0f);
    QCOMPARE(hub.unit().preset_settings(20).bool_value(0x1600), uint8_t(1));
    QVERIFY(hub.unit().preset_summary(20).used);
    for (int s : {a, b}) { // the sender's wait ends; the other panel learns of it
        const QList<QByteArray> frames = hub.take(s);
        QCOMPARE(ids(frames), QList<uint16_t>{PSET_SUM_MSG});
        PSET_SUMMARY back;
        QCOMPARE(
            summary_read_wire(reinterpret_cast<const uint8_t *>(frames[0].constData()) + 8, back),
            uint8_t(20));
        QCOMPARE(QByteArray(back.name_text().c_str()), QByteArray("Stored Here"));
        QCOMPARE(back.crc_plain, summary.crc_plain);
    }
}

void tst_simSession::aLockedSlotRefusesAStore()
{
    TestHub hub;
    const int a = hub.open();
    const int b = hub.open();
    hub.feed(a, login(0));
    hub.feed(b, login(0));
    hub.take(a);
    hub.take(b);
    const float before = hub.unit().preset_settings(6).value(0x0100); // slot 6 is locked
    SETTINGS values;
    values.set_value(0x0100, 0.0f, 0);
    QByteArray parts;
    write_preset_parts(6, values, [&parts](tcFrame &f) {
        parts += sealed(f);
        return 0;
    });
    PSET_SUMMARY summary;
    summary.set_name("Overwrite");
    tcFrame sum(PSET_SUM_MSG, 168);
    sum.put_u8(7, 1);
    summary_write_wire(summary, 6, sum.data() + 8);
    hub.feed(a, parts + sealed(sum));

    // The locked slot keeps its values, and the reply carries its stored summary rather than the
    // one sent.
    QCOMPARE(hub.unit().preset_settings(6).value(0x0100), before);
    const QList<QByteArray> toA = hub.take(a);
    QCOMPARE(ids(toA), QList<uint16_t>{PSET_SUM_MSG}); // the sender's wait still ends
    PSET_SUMMARY back;
    summary_read_wire(reinterpret_cast<const uint8_t *>(toA[0].constData()) + 8, back);
    QCOMPARE(QByteArray(back.name_text().c_str()), QByteArray("Interview Room"));
    // Nothing was stored, so the other panel hears nothing.
    QVERIFY(hub.take(b).isEmpty());
}

void tst_simSession::renameDeleteAndLockAreEchoedToEveryPanel()
{
    TestHub hub;
    const int a = hub.open();
    const int b = hub.open();
    hub.feed(a, login(0));
    hub.feed(b, login(0));
    hub.take(a);
    hub.take(b);

    // A 48-byte rename frame, with the slot at byte 6 and the name bytes from byte 7.
    tcFrame rename(PSET_RENAME_MSG, 48);
    rename.put_u8(6, 2);
    rename.put_bytes(7, "Renamed", 7);
    hub.feed(a, sealed(rename));
    QCOMPARE(QByteArray(hub.unit().preset_summary(2).name_text().c_str()), QByteArray("Renamed"));

    hub.feed(a, QByteArray::fromHex("a5a50a000420 0500 0300")); // slots 5, 6 (locked), 7 (locked)
    QVERIFY(!hub.unit().preset_summary(5).used);
    // Slot 6 is locked and survives the delete.
    QVERIFY(hub.unit().preset_summary(6).used);
    hub.feed(a, QByteArray::fromHex("a5a508000520 0101")); // lock slot 1
    hub.feed(a, QByteArray::fromHex("a5a508000520 0109")); // lock state 9: refused
    hub.feed(a, QByteArray::fromHex("a5a508000520 5001")); // slot 80: refused
    // Only the valid lock request changed slot 1.
    QCOMPARE(hub.unit().preset_summary(1).lock, uint8_t(1));
    for (int s : {a, b}) {
        const QList<QByteArray> frames = hub.take(s);
        // Both panels, the sender included, get one echo per accepted request. The two refused
        // lock requests produce no frames.
        QCOMPARE(ids(frames), (QList<uint16_t>{PSET_RENAME_MSG, PSET_DELETE_MSG, PSET_LOCK_MSG}));
        QCOMPARE(frames[1].toHex(), QByteArray("a5a50a00042005000100"));
        QCOMPARE(frames[2].toHex(), QByteArray("a5a5080005200101"));
    }
}

void tst_simSession::presetRequestSendsTheSlotsValues()
{
    TestHub hub;
    const int a = hub.open();
    hub.feed(a, login(0));
    hub.take(a);
    hub.feed(a, QByteArray::fromHex("a5a508000020 0300"));
    hub.feed(a, QByteArray::fromHex("a5a508000020 5000")); // slot 80: nothing
    const QList<QByteArray> frames = hub.take(a);
    QCOMPARE(ids(frames), QList<uint16_t>{PSET_MSG});
    // 308 is 8 header bytes plus 4 more bytes plus 37 items of 8.
    QCOMPARE(frames[0].size(), 308);
    QCOMPARE(frames[0].mid(8, 4).toHex(), QByteArray("03010125"));
    const PARAM_VALUE gain =
        PARAM_VALUE::read_wire(reinterpret_cast<const uint8_t *>(frames[0].constData()) + 12);
    QCOMPARE(float_of_bits(gain.value), hub.unit().preset_settings(3).value(0x0100));
}

void tst_simSession::closeAfterCutsTheNextFrameInHalf()
{
    tcSimOptions options;
    options.closeAfter = 3;
    TestHub hub(options);
    const int s = hub.open();
    hub.feed(s, login(0));
    const QByteArray raw = hub.raw(s);
    const QList<QByteArray> frames = hub.take(s);
    // With closeAfter = 3, three whole frames go out before the cut.
    QCOMPARE(frames.size(), 3);
    QVERIFY(hub.closed(s));
    QVERIFY(hub.session(s).closed());
    const int whole = int(frames[0].size() + frames[1].size() + frames[2].size());
    // raw was taken before take() cleared the buffer, so it still holds the partial frame.
    QVERIFY(raw.size() > whole); // half of the fourth frame went out
    // The first byte after the whole frames is the 0xA5 that opens every header shown here, so the
    // cut frame began cleanly.
    QCOMPARE(uint8_t(raw[whole]), uint8_t(0xA5));
    hub.feed(s, QByteArray::fromHex("a5a506000100"));
    // take() emptied the buffer, and the closed session has written nothing since.
    QCOMPARE(hub.raw(s).size(), 0); // nothing after the end
}

void tst_simSession::garbageNeverHidesAFrame()
{
    tcSimOptions options;
    options.garbage = true;
    options.seed = 7;
    TestHub hub(options);
    const int s = hub.open();
    hub.feed(s, login(0));
    const QByteArray raw = hub.raw(s);
    const QList<QByteArray> frames = hub.take(s);
    // 1 + 2 + 8 + 1 + 8 + 2 = 22 frames, the same login sequence as in the first test, with no
    // frame lost to garbage.
    QCOMPARE(frames.size(), 1 + 2 + 8 + 1 + 8 + 2);
    qsizetype frameBytes = 0;
    for (const QByteArray &f : frames) {
        frameBytes += f.size();
    }
    QVERIFY(raw.size() > frameBytes + frames.size() - 1); // at least a byte before each frame
}

void tst_simSession::stallAnswersNothing()
{
    tcSimOptions options;
    options.stall = true;
    TestHub hub(options);
    const int s = hub.open();
    hub.feed(s, login(0));
    hub.feed(s, QByteArray::fromHex("a5a506000100"));
    QCOMPARE(hub.raw(s).size(), 0);
    // Both frames are counted, though neither is answered.
    QCOMPARE(hub.stats().framesReceived, 2); // heard, but not answered
    hub.opts().stall = false;
    hub.feed(s, login(0));
    // With the stall lifted, the next login is accepted.
    QVERIFY(hub.session(s).logged_in());
}

void tst_simSession::metersPauseWithoutAcknowledgements()
{
    TestHub hub;
    const int s = hub.open();
    hub.feed(s, login(0));
    // A login and a meter request come first, and take() then discards all the replies.
    hub.feed(s, QByteArray::fromHex("a5a508000111 0100"));
    hub.take(s);
    tcSimMeters meters(1);
    uint8_t block[tcSimMeters::BlockSize];
    // Sends ten more blocks than the session may have unacknowledged.
    for (int i = 0; i < tcSimSession::MaxUnacknowledged + 10; ++i) {
        meters.next_block(hub.unit(), block);
        hub.session(s).send_meter(block);
    }
    // After the acknowledgement fed below, the next send goes out as exactly one frame.
    QCOMPARE(hub.take(s).size(), tcSimSession::MaxUnacknowledged);
    hub.feed(s, QByteArray::fromHex("a5a506000311"));
    hub.session(s).send_meter(block);
    const QList<QByteArray> more = hub.take(s);
    QCOMPARE(more.size(), 1);
    // The frame is the 8-byte header followed by the block, which is checked as valid from byte 8.
    QCOMPARE(more[0].size(), 106);
    QVERIFY(
        tcMeterSink::meter_block_valid(reinterpret_cast<const uint8_t *>(more[0].constData()) + 8));
    QCOMPARE(hub.stats().meterAcks, 1);
}

void tst_simSession::meterLevelsFollowTheSettings()
{
    SETTINGS s; // everything out: the input shows the source plus the gain
    s.set_value(0x0100, 20.0f, 0);
    const tcSimMeters::Levels quiet = tcSimMeters::process(s, -50.0, 0.0);
    s.set_value(0x0100, 30.0f, 0);
    const tcSimMeters::Levels louder = tcSimMeters::process(s, -50.0, 0.0);
    // 10 dB more gain raises the input by exactly 10 dB and its byte by 40, which is four steps
    // per dB.
    QCOMPARE(louder.input - quiet.input, 10.0);
    QCOMPARE(tcSimMeters::level_byte(louder.input) - tcSimMeters::level_byte(quiet.input), 40);
    // With the compressor out there is no reduction.
    QCOMPARE(quiet.compressor, 0.0);

    s.set_bool(0x1600, 1, 0); // compressor in, threshold -40, ratio 2 by default
    const tcSimMeters::Levels compressed = tcSimMeters::process(s, -50.0, 0.0);
    QVERIFY(compressed.compressor > 0.0);
    QVERIFY(tcSimMeters::reduction_byte(compressed.compressor) < 255);
    QVERIFY(compressed.output < louder.output);

    s.set_value(0x0100, 70.0f, 0); // far too much gain: the converter clips
    s.set_bool(0x1600, 0, 0);
    s.set_bool(0x1601, 1, 0); // the compressor's look-ahead mode is not the output limiter
    s.set_value(0x0180, 18.0f, 0);
    QVERIFY(!tcSimMeters::process(s, -40.0, 0.0).limiting);
    s.set_bool(0x0181, 1, 0); // output limiter in: it acts and says so
    const tcSimMeters::Levels hot = tcSimMeters::process(s, -40.0, 0.0);
    // Clipping pins the input at 0, and the limiter holds the output at -1.
    QCOMPARE(hot.input, 0.0);
    QVERIFY(hot.limiting);
    QCOMPARE(hot.output, -1.0);
    s.set_value(0x0180, -20.0f, 0); // below the ceiling the limiter is in but idle
    QVERIFY(!tcSimMeters::process(s, -40.0, 0.0).limiting);
    s.set_value(0x0180, 18.0f, 0);

    s.set_pos(0x0180, s.min_pos(0x0180), 0); // output switched off
    // At the lowest output position the level byte is 0.
    QCOMPARE(tcSimMeters::level_byte(tcSimMeters::process(s, -40.0, 0.0).output), uint8_t(0));

    SETTINGS e;
    e.set_bool(0x1400, 1, 0);
    e.set_value(0x1402, -40.0f, 0);
    e.set_value(0x1401, -12.0f, 0);
    QCOMPARE(tcSimMeters::process(e, -90.0, 0.0).expander, 12.0); // limited by the depth
    QCOMPARE(tcSimMeters::process(e, -62.0, 0.0).expander, 2.0);

    // A block carries the tag, type 3 and the four channels' levels.
    tcSimUnit unit(false, 0);
    // All the blocks come from one running meter source. Over 20 blocks the level at byte 61 must
    // change more than ten times.
    tcSimMeters meters(3);
    uint8_t block[tcSimMeters::BlockSize];
    int moving = 0;
    uint8_t previous = 0;
    for (int i = 0; i < 20; ++i) {
        meters.next_block(unit, block);
        QVERIFY(tcMeterSink::meter_block_valid(block));
        moving += block[61] != previous ? 1 : 0;
        previous = block[61];
        QVERIFY(block[65] >= block[61]); // the peak never sits below the level
    }
    QVERIFY(moving > 10);
}

void tst_simSession::meterGainsFollowTheirTimes()
{
    SETTINGS s;
    s.set_value(0x0100, 40.0f, 0);
    s.set_bool(0x1600, 1, 0);
    s.set_value(0x1603, -30.0f, 0);
    s.set_value(0x1604, 4.0f, 0);
    s.set_value(0x1605, 100.0f, 0); // attack
    s.set_value(0x1606, 500.0f, 0); // release
    const tcDynamicsCurve curve = tcDynamicsCurve::of(s);
    // A loud syllable: the reduction grows towards the static curve's at the attack time.
    tcSimMeters::Gains gains;
    // Without a gains state the result is static. Source -50 plus gain 40 puts the input at -10,
    // where the curve's reduction is taken.
    const double steady = tcSimMeters::process(s, -50.0, 0.0).compressor;
    QCOMPARE(steady, curve.compressor_reduction(-10.0));
    double last = 0.0;
    for (int step = 0; step < 10; ++step) {
        // Each 20 ms step with the carried gains moves the reduction up, but not yet to its steady
        // value.
        const tcSimMeters::Levels levels = tcSimMeters::process(s, -50.0, 0.0, &gains, 20.0);
        QVERIFY(levels.compressor > last && levels.compressor < steady);
        last = levels.compressor;
    }
    // A hundred more steps, 2 s in all, let it settle.
    for (int step = 0; step < 100; ++step) {
        tcSimMeters::process(s, -50.0, 0.0, &gains, 20.0);
    }
    // Settled: the level out is the curve's.
    const tcSimMeters::Levels settled = tcSimMeters::process(s, -50.0, 0.0, &gains, 20.0);
    QVERIFY(std::fabs(settled.input - settled.compressor - curve.output(settled.input)) < 1e-3);
    // Quiet again: it falls back, more slowly than it rose.
    const tcSimMeters::Levels released = tcSimMeters::process(s, -80.0, 0.0, &gains, 20.0);
    QVERIFY(released.compressor < settled.compressor);
    QVERIFY(released.compressor > settled.compressor * 0.9);
}

void tst_simSession::options_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("closeAfter");
    // 55902 is the default port. Rows that fail or stop early leave the port and closeAfter at
    // their defaults.
    QTest::newRow("defaults") << QStringList{} << 0 << 55902 << 0;
    QTest::newRow("port and faults")
        << QStringList{"--port", "0", "--close-after", "12", "--garbage", "--stall"} << 0 << 0
        << 12;
    // Help and version return 1, errors return -1 and a normal run returns 0.
    QTest::newRow("help") << QStringList{"--help"} << 1 << 55902 << 0;
    QTest::newRow("version") << QStringList{"--version"} << 1 << 55902 << 0;
    QTest::newRow("port out of range") << QStringList{"--port", "65536"} << -1 << 55902 << 0;
    QTest::newRow("close after nothing") << QStringList{"--close-after", "0"} << -1 << 55902 << 0;
    QTest::newRow("unknown option") << QStringList{"--fast"} << -1 << 55902 << 0;
    QTest::newRow("stray argument") << QStringList{"now"} << -1 << 55902 << 0;
}

void tst_simSession::options()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, result);
    QFETCH(int, port);
    QFETCH(int, closeAfter);
    tcSimOptions options;
    QString message;
    QCOMPARE(sim_parse_options(QStringList{"q9sim"} + arguments, options, message), result);
    QCOMPARE(int(options.port), port);
    QCOMPARE(options.closeAfter, closeAfter);
    // A message is produced exactly when the result is not 0.
    QCOMPARE(message.isEmpty(), result == 0);

    // The password number is the CRC-32 of the text; an empty password gives 0.
    tcSimOptions pw;
    QCOMPARE(pw.password_number(), 0u);
    pw.password = QStringLiteral("123456789");
    // 0xCBF43926 is the standard CRC-32 check value for "123456789".
    QCOMPARE(pw.password_number(), 0xCBF43926u);
}

QTEST_GUILESS_MAIN(tst_simSession)
#include "tst_simSession.moc"

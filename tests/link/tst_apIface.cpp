/*
 * Tests tcApIface in two ways. Offline feeds hand-built frames straight into feed() with no worker
 * or socket, then checks what reached the tcLinkProbe model, its events and the captured log. The
 * send tests open a real interface to a tcRawPeer or a streaming peer and compare the frames the
 * peer cuts from what arrived. The frame builders write the header through tcFrame and the payload
 * at fixed offsets, and can cut a frame short or overstate its count byte to test truncated input.
 * Log lines reach g_log through tcSetLogSink, under g_logLock because a worker thread may log too.
 */
#include "tcApIface.h"
#include "tcLinkProbe.h"
#include "tcLittleEndian.h"
#include "tcLogMessage.h"
#include "tcMsgIds.h"
#include "tcParamValue.h"
#include "tcRawPeer.h"
#include "tcSummaryWire.h"

#include <QtTest>

#include <atomic>
#include <cstring>
#include <thread>

#include <arpa/inet.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
std::mutex g_logLock;
QStringList g_log;

// The two integer arguments are ignored; only the formatted text is kept.
void captureLog(int, int, const char *format, va_list args)
{
    const std::string line = tcFormatLogLine(format, args);
    std::lock_guard<std::mutex> hold(g_logLock);
    g_log.append(QString::fromStdString(line));
}

QByteArray bytesOf(tcFrame &frame)
{
    // The frame is sealed before its bytes are copied, and frame.length() bytes are taken, so a
    // frame shortened with set_length comes out shortened.
    frame.seal();
    return QByteArray(reinterpret_cast<const char *>(frame.data()), frame.length());
}

void putItem(tcFrame &frame, int offset, uint16_t id, uint32_t value)
{
    // Each item takes 8 bytes, the stride valueList and presetPart use.
    PARAM_VALUE{id, value}.write_wire(frame.data() + offset);
}

// A value list frame whose count byte may claim more items than the frame holds.
QByteArray valueList(uint16_t id, uint8_t channel, const QList<PARAM_VALUE> &items,
                     int announced = -1)
{
    // An 8-byte header with the channel at byte 6 and the item count at byte 7; two items give a
    // 24-byte frame.
    tcFrame frame(id, 8 + 8 * int(items.size()));
    frame.put_u8(6, channel);
    // With one item and announced 150, the frame holds one item but its count byte claims 150.
    frame.put_u8(7, uint8_t(announced < 0 ? items.size() : announced));
    for (int i = 0; i < items.size(); ++i) {
        putItem(frame, 8 + 8 * i, items[i].id, items[i].value);
    }
    return bytesOf(frame);
}

QByteArray summaries(const QList<QPair<int, QByteArray>> &entries, int announced = -1)
{
    // Checked only in debug builds; renameDeleteAndLockChangeTheTable keeps to five per frame.
    Q_ASSERT(entries.size() <= 7);
    tcFrame frame(PSET_SUM_MSG, 8 + tcSummaryWire::Size * int(entries.size()));
    frame.put_u8(7, uint8_t(announced < 0 ? entries.size() : announced));
    for (int i = 0; i < entries.size(); ++i) {
        PSET_SUMMARY s;
        s.set_name(entries[i].second.constData());
        // crc_plain encodes the slot, so a test can see that the right entry landed: slot 3 gives
        // 0x1003.
        s.crc_plain = 0x1000u + uint32_t(entries[i].first);
        summary_write_wire(s, uint8_t(entries[i].first), frame.data() + 8 + 160 * i);
    }
    return bytesOf(frame);
}

QByteArray settingsInfo(uint8_t channel, const char *name, int length = 168)
{
    // Always built for 8 header bytes plus one entry with slot byte 0, then cut to length, so a
    // length of 120 leaves the entry incomplete.
    tcFrame frame(SETTINGS_INFO_MSG, 168);
    frame.put_u8(6, channel);
    PSET_SUMMARY s;
    s.set_name(name);
    summary_write_wire(s, 0, frame.data() + 8);
    frame.set_length(length);
    return bytesOf(frame);
}

QByteArray presetPart(uint8_t slot, uint8_t part, uint8_t parts, const QList<PARAM_VALUE> &items)
{
    // A 12-byte header: slot at byte 8, part number at 9, number of parts at 10, item count at 11.
    tcFrame frame(PSET_MSG, 12 + 8 * int(items.size()));
    frame.put_u8(8, slot);
    frame.put_u8(9, part);
    frame.put_u8(10, parts);
    frame.put_u8(11, uint8_t(items.size()));
    for (int i = 0; i < items.size(); ++i) {
        putItem(frame, 12 + 8 * i, items[i].id, items[i].value);
    }
    return bytesOf(frame);
}

QByteArray meterFrame(const char *tag, uint8_t type, int length = 106)
{
    // Byte 8 + 61 is set to 200; meterBlocksAndMacAddress finds it at index 61 of the stored
    // block, so the block starts at byte 8 of the frame.
    tcFrame frame(METER_MSG, 106);
    frame.put_bytes(8, tag, int(std::strlen(tag)));
    frame.put_u8(8 + 16, type);
    frame.put_u8(8 + 61, 200);
    frame.set_length(length);
    return bytesOf(frame);
}

// A processor that streams meter blocks as fast as it can and never reads a byte: the panel's
// acknowledgements pile up until its worker waits in a send.
class NeverReadingStreamer
{
public:
    NeverReadingStreamer()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        // A small receive buffer fills quickly, so the panel's acknowledgements stop being
        // accepted soon after streaming starts.
        const int small = 4096;
        ::setsockopt(m_listen, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_listen, 1);
        socklen_t size = sizeof address;
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&address), &size);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~NeverReadingStreamer()
    {
        m_stop.store(true);
        m_thread.join();
        ::close(m_listen);
    }
    uint16_t port() const { return m_port; }
    // Bytes written so far; stops growing once the panel no longer reads either.
    long written() const { return m_written.load(); }

private:
    void run()
    {
        pollfd in = {m_listen, POLLIN, 0};
        // Waits for a connection in 50 ms steps and gives up if stopped first.
        while (!m_stop.load() && ::poll(&in, 1, 50) <= 0) {
        }
        if (m_stop.load()) {
            return;
        }
        const int fd = ::accept(m_listen, nullptr, nullptr);
        // Twenty meter frames per send, so the send buffer fills in few calls.
        const QByteArray block = meterFrame("88Q9METERMSG_", 3).repeated(20);
        while (!m_stop.load()) {
            pollfd out = {fd, POLLOUT, 0};
            if (::poll(&out, 1, 50) <= 0) {
                continue;
            }
            const ssize_t n =
                ::send(fd, block.constData(), size_t(block.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
            // Would-block and interrupted sends are retried on the next poll; any other error ends
            // the stream.
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                break;
            }
            if (n > 0) {
                // A partial write leaves a cut frame; the panel's receiver hunts past it.
                m_written.fetch_add(long(n));
            }
        }
        ::close(fd);
    }

    int m_listen = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_written{0};
    std::thread m_thread;
};

uint32_t floatBits(float value)
{
    return bits_of_float(value);
}

// The processor interface without a worker: bytes go straight into feed, nothing is sent.
struct Offline
{
    tcLinkProbe probe;
    // start() is never called, so there is no worker and the send calls report -1, as
    // channelValuesKeepTheirMarksWhileTheLinkIsDown relies on.
    tcApIface iface{"127.0.0.1", 1, probe.callbacks(), probe.model(), tcLinkStart::Deferred};

    void feed(const QByteArray &bytes)
    {
        iface.feed(reinterpret_cast<const uint8_t *>(bytes.constData()), int(bytes.size()));
    }
};

QByteArray hex(const char *text)
{
    // fromHex skips characters that are not hex digits, so the spaces in the literals below only
    // group the bytes for reading.
    return QByteArray::fromHex(text);
}
} // namespace

class tst_apIface : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void loginReply_data();
    void loginReply();
    void versionReplyShortFramesReadAsZero();
    void globalsFromTheProcessor();
    void settingsForAChannel();
    void settingsForAChannelWithoutLiveSettingsAreDropped();
    void valuesThatAreNotANumberAreDroppedAndLoggedOnce();
    void firstChannelInfoOffersFactoryPresetsOnce();
    void summariesBeforeChannelInfoPreventTheOffer();
    void presetValuesGoToTheWaitingGrabberOnly();
    void presetSummariesFillTheTableAndEndThePush();
    void renameDeleteAndLockChangeTheTable();
    void parameterMapVersionGoesToChannelZero();
    void meterBlocksAndMacAddress();
    void logLines_data();
    void logLines();
    void frameLinesAreDebugOutputOffByDefault();

    void sendOperationsBuildTheirFrames_data();
    void sendOperationsBuildTheirFrames();
    void channelValuesTakeTheMarkedSettings();
    void channelValuesKeepTheirMarksWhileTheLinkIsDown();
    void globalValuesTakeTheMarkedGlobals();
    void framesLongerThan1200BytesAreNotSent();
    void meterBlocksAreAcknowledged();
    void aFrameCutByALostConnectionIsDropped();
    void closingWhileAPeerStreamsAndNeverReadsEndsSoon();

private:
    QList<QByteArray> sent(tcRawPeer &peer, int count);
};

void tst_apIface::initTestCase()
{
    // Installed once for the whole run; frameLinesAreDebugOutputOffByDefault swaps it out and puts
    // it back.
    tcSetLogSink(&captureLog);
}

void tst_apIface::init()
{
    // Cleared before each test, so every test and data row sees only its own lines.
    std::lock_guard<std::mutex> hold(g_logLock);
    g_log.clear();
}

void tst_apIface::cleanupTestCase()
{
    tcSetLogSink(nullptr);
}

void tst_apIface::loginReply_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QStringList>("events");
    // Rows that expect no event show that only the results named by the other two rows are acted
    // on.
    QTest::newRow("accepted") << hex("a5a508001400 0200") << QStringList{"accepted"};
    QTest::newRow("rejected") << hex("a5a508001400 0300") << QStringList{"rejected"};
    QTest::newRow("result 1 is ignored") << hex("a5a508001400 0100") << QStringList{};
    QTest::newRow("too short to hold a result") << hex("a5a507001400 02") << QStringList{};
}

void tst_apIface::loginReply()
{
    QFETCH(QByteArray, frame);
    QFETCH(QStringList, events);
    // A fresh Offline per row, so no event carries over between rows.
    Offline o;
    o.feed(frame);
    QCOMPARE(o.probe.events(), events);
}

void tst_apIface::versionReplyShortFramesReadAsZero()
{
    Offline o;
    tcVersionRecord full;
    full.major = 2;
    full.minor = 7;
    full.build = 11;
    tcVersionRecord::set_text(full.text1, "Q9 Firmware");
    tcVersionRecord::set_text(full.text2, "DSP Board 1234567890");
    full.value16 = 0x1234;
    tcFrame frame(VERSION_MSG, 116);
    full.write_frame(frame.data());
    o.feed(bytesOf(frame));
    // One feed gives exactly one version event, built from major, minor, build and text1.
    QCOMPARE(o.probe.events(), QStringList{"version 2.7.11 Q9 Firmware"});
    QCOMPARE(o.probe.version().value16, uint16_t(0x1234));

    // After the cut, value16 reads 0 rather than the 0x1234 of the earlier frame, so fields past
    // the end are zeroed, not left over.
    frame.set_length(50); // ends six characters into text 2
    o.feed(bytesOf(frame));
    const tcVersionRecord cut = o.probe.version();
    QCOMPARE(cut.build, 11);
    QCOMPARE(QByteArray(cut.text2), QByteArray("DSP Bo"));
    QCOMPARE(QByteArray(cut.text3), QByteArray());
    QCOMPARE(cut.value16, uint16_t(0));
}

void tst_apIface::globalsFromTheProcessor()
{
    Offline o;
    // The count byte claims 200 items while four are present; only the four whole items are read.
    o.feed(valueList(GLOBALS_MSG, 0, {{0x8000, 0xCAFEF00Du}, {0x9999, 1}, {0x8002, 1}, {0x8021, 0}},
                     200));
    QCOMPARE(o.probe.globals->int_value(0x8000), 0xCAFEF00Du);
    QCOMPARE(o.probe.globals->bool_value(0x8002), uint8_t(1));
    QCOMPARE(o.probe.globals->bool_value(0x8021), uint8_t(0));
    QCOMPARE(o.probe.globalsFromProcessor(), 3); // every change with origin 3; 0x9999 skipped

    // A global of the panel not yet sent stays, as a channel's value does (settingsForAChannel).
    o.probe.globals->set_int(0x8000, 0x0BADCAFEu, tcOrigin::Panel);
    // A dirty mark makes the next report skip 0x8000, while 0x8002 in the same frame is still
    // applied.
    o.probe.globalsDirty.mark(0x8000);
    o.feed(valueList(GLOBALS_MSG, 0, {{0x8000, 0xCAFEF00Du}, {0x8002, 0}}));
    QCOMPARE(o.probe.globals->int_value(0x8000), 0x0BADCAFEu);
    QCOMPARE(o.probe.globals->bool_value(0x8002), uint8_t(0));
    QVERIFY(o.probe.globalsDirty.is_marked(0x8000));
    // Once unmarked, the same reported value is applied again.
    o.probe.globalsDirty.unmark(0x8000);
    o.feed(valueList(GLOBALS_MSG, 0, {{0x8000, 0xCAFEF00Du}}));
    QCOMPARE(o.probe.globals->int_value(0x8000), 0xCAFEF00Du);
}

void tst_apIface::settingsForAChannel()
{
    Offline o;
    SETTINGS *channel2 = o.probe.live->settings(2);
    // The unknown id 0xBEEF is not counted, so two processor changes are recorded for three items.
    o.feed(valueList(SETTINGS_MSG, 2, {{0x0100, floatBits(30.0f)}, {0x0103, 1}, {0xBEEF, 5}}));
    QCOMPARE(channel2->value(0x0100), 30.0f);
    QCOMPARE(channel2->bool_value(0x0103), uint8_t(1));
    QCOMPARE(o.probe.processorChanges(2), 2);

    // A count byte that claims more items than the frame holds: only the whole items count.
    QByteArray claimsMore = valueList(SETTINGS_MSG, 2, {{0x0101, 1}}, 150);
    o.feed(claimsMore + hex("0201")); // two stray bytes after it are hunted over
    QCOMPARE(channel2->bool_value(0x0101), uint8_t(1));
    QCOMPARE(o.probe.processorChanges(2), 3);

    // A value of the panel not yet sent stays: the report is older than it (the echo of the
    // value before, say); the rest of the frame is taken. Once sent, reports apply again.
    channel2->set_value(0x0100, 40.0f, tcOrigin::Panel);
    o.probe.settingsDirty.mark(2, 0x0100);
    o.feed(valueList(SETTINGS_MSG, 2, {{0x0100, floatBits(30.0f)}, {0x0103, 0}}));
    QCOMPARE(channel2->value(0x0100), 40.0f);
    QCOMPARE(channel2->bool_value(0x0103), uint8_t(0));
    QVERIFY(o.probe.settingsDirty.is_marked(2, 0x0100));
    o.probe.settingsDirty.unmark(2, 0x0100);
    o.feed(valueList(SETTINGS_MSG, 2, {{0x0100, floatBits(30.0f)}}));
    QCOMPARE(channel2->value(0x0100), 30.0f);
}

// The nearest row of a NaN is the lowest one: Output Gain "OFF" on a live microphone.
void tst_apIface::valuesThatAreNotANumberAreDroppedAndLoggedOnce()
{
    Offline o;
    SETTINGS *channel0 = o.probe.live->settings(0);
    // The position before the bad values, to show they do not move it.
    const uint32_t gain = channel0->pos(0x0180);
    const uint32_t nan = 0x7FC00000u;
    const uint32_t infinity = 0x7F800000u;
    o.feed(valueList(SETTINGS_MSG, 0, {{0x0180, nan}, {0x0100, floatBits(30.0f)}}));
    QCOMPARE(channel0->pos(0x0180), gain);
    QCOMPARE(channel0->value(0x0100), 30.0f); // the other items of the frame are taken
    // Neither infinity nor a NaN in 0x1603 is applied: the change count stays at 1, from 0x0100 in
    // the first frame.
    o.feed(valueList(SETTINGS_MSG, 0, {{0x0180, infinity}, {0x1603, nan}}));
    QCOMPARE(channel0->pos(0x0180), gain);
    QCOMPARE(o.probe.processorChanges(0), 1);
    // The lock keeps the log from changing while it is read.
    std::lock_guard<std::mutex> hold(g_logLock);
    // Exactly one "not a number" line is logged over both frames, and it names 0180.
    QCOMPARE(g_log.filter(QStringLiteral("not a number")).size(), 1);
    QVERIFY(g_log.filter(QStringLiteral("not a number")).first().contains(QStringLiteral("0180")));
}

void tst_apIface::settingsForAChannelWithoutLiveSettingsAreDropped()
{
    Offline o;
    // Channels 200 and 8 are both past the last live channel, so nothing is counted on channels 0
    // to 7.
    o.feed(valueList(SETTINGS_MSG, 200, {{0x0103, 1}}));
    o.feed(valueList(SETTINGS_MSG, 8, {{0x0103, 1}}));
    for (uint16_t c = 0; c < 8; ++c) {
        QCOMPARE(o.probe.processorChanges(c), 0);
    }
}

void tst_apIface::firstChannelInfoOffersFactoryPresetsOnce()
{
    Offline o;
    QVERIFY(o.iface.first_info_pending());
    // An entry that does not fit leaves the offer pending, so a later complete frame can still
    // trigger it.
    o.feed(settingsInfo(1, "Bright", 120)); // too short to hold its entry: dropped
    QVERIFY(o.iface.first_info_pending());
    o.feed(settingsInfo(1, "Bright"));
    o.feed(settingsInfo(3, "Warm"));
    // "install" comes before the first info event and appears only once, though two channel infos
    // arrived.
    QCOMPARE(o.probe.events(), (QStringList{"install", "info 1 Bright", "info 3 Warm"}));
    QVERIFY(!o.iface.first_info_pending());
    PSET_SUMMARY stored;
    o.probe.live->copy_summary(1, stored);
    QCOMPARE(QByteArray(stored.name_text().c_str()), QByteArray("Bright"));
}

void tst_apIface::summariesBeforeChannelInfoPreventTheOffer()
{
    Offline o;
    // A preset summary arriving first ends the pending offer, so the later channel info brings no
    // "install".
    o.feed(summaries({{0, "Voice"}}));
    o.feed(settingsInfo(0, "Voice"));
    QCOMPARE(o.probe.events(), (QStringList{"summary", "info 0 Voice"}));
}

void tst_apIface::presetValuesGoToTheWaitingGrabberOnly()
{
    Offline o;
    const SETTINGS &buffer = o.probe.grabber.buffer();
    const float before = buffer.value(0x0100);

    // Idle: nothing is taken, not even for the idle marker slot.
    o.feed(presetPart(255, 1, 1, {{0x0100, floatBits(50.0f)}}));
    QCOMPARE(buffer.value(0x0100), before);
    QVERIFY(!o.probe.grabber.done());

    o.probe.grabber.begin_wait(8);
    // Waiting for slot 8, a part for slot 7 changes nothing.
    o.feed(presetPart(7, 1, 1, {{0x0100, floatBits(50.0f)}}));
    QCOMPARE(buffer.value(0x0100), before);
    QVERIFY(!o.probe.grabber.done());

    // The first of two parts is applied at once, but the grabber is done only after the last part.
    o.feed(presetPart(8, 1, 2, {{0x0100, floatBits(40.0f)}, {0x7777, 3}}));
    QCOMPARE(buffer.value(0x0100), 40.0f);
    QVERIFY(!o.probe.grabber.done());
    o.feed(presetPart(8, 2, 2, {{0x1600, 1}}));
    QCOMPARE(buffer.bool_value(0x1600), uint8_t(1));
    QVERIFY(o.probe.grabber.done());
}

void tst_apIface::presetSummariesFillTheTableAndEndThePush()
{
    Offline o;
    // The pusher waits for slot 3 as push_preset leaves it between sending and the answer.
    QVERIFY(o.probe.pusher.begin_wait(3));
    QVERIFY(!o.probe.pusher.done());

    // One summary frame gives one "summary" event, finishes the waiting pusher and ends the
    // pending first-info offer.
    o.feed(summaries({{3, "Three"}, {90, "Ninety"}}));
    QCOMPARE(o.probe.count_event("summary"), 1);
    QCOMPARE(QByteArray(o.probe.presets.entry(3).name_text().c_str()), QByteArray("Three"));
    QCOMPARE(o.probe.presets.entry(3).crc_plain, 0x1003u);
    QVERIFY(o.probe.pusher.done());
    QVERIFY(!o.iface.first_info_pending());

    // The count byte claims five entries, two are there.
    o.feed(summaries({{10, "Ten"}, {11, "Eleven"}}, 5));
    // A frame that overstates its count still gives one event, and both entries it holds are
    // stored.
    QCOMPARE(o.probe.count_event("summary"), 2);
    QVERIFY(o.probe.presets.used(10));
    QVERIFY(o.probe.presets.used(11));
    QCOMPARE(QByteArray(o.probe.presets.entry(11).name_text().c_str()), QByteArray("Eleven"));
}

void tst_apIface::renameDeleteAndLockChangeTheTable()
{
    Offline o;
    // Two frames, slots 70 to 74 and 75 to 79.
    for (int first = 70; first < 80; first += 5) { // at most 7 entries fit into one frame
        QList<QPair<int, QByteArray>> five;
        for (int slot = first; slot < first + 5; ++slot) {
            five.append({slot, "P" + QByteArray::number(slot)});
        }
        o.feed(summaries(five));
    }
    QVERIFY(o.probe.presets.used(77));

    tcFrame rename(PSET_RENAME_MSG, 48);
    rename.put_u8(6, 71);
    rename.put_bytes(7, "A name of forty characters, no NUL byte!", 40);
    // Each change is told like a summary message, so that the library shows it; a message
    // that changes nothing is not.
    o.feed(bytesOf(rename));
    // A 40-byte name with no terminator on the wire is stored with its full length and last
    // character.
    QCOMPARE(o.probe.presets.entry(71).name_length(), size_t(40));
    QCOMPARE(o.probe.presets.entry(71).name[39], '!');
    QCOMPARE(o.probe.count_event("summary"), 3);
    // The same rename again changes nothing and records no event.
    o.feed(bytesOf(rename));
    QCOMPARE(o.probe.count_event("summary"), 3);

    o.feed(hex("a5a50a000420 4e00 0500")); // delete from 78, five slots: stops after 79
    QVERIFY(o.probe.presets.used(77));
    QVERIFY(!o.probe.presets.used(78));
    QVERIFY(!o.probe.presets.used(79));
    // The delete empties 78 and 79, keeps 77 and records one event.
    QCOMPARE(o.probe.count_event("summary"), 4);

    o.feed(hex("a5a508000520 4802")); // lock slot 72 with state 2
    QCOMPARE(o.probe.presets.lock_state(72), uint8_t(2));
    QCOMPARE(o.probe.count_event("summary"), 5);
    o.feed(hex("a5a508000520 4802")); // the same lock again
    o.feed(hex("a5a508000520 5a01")); // slot 90: ignored
    o.feed(hex("a5a507000520 48"));   // too short: ignored
    QCOMPARE(o.probe.presets.lock_state(72), uint8_t(2));
    QCOMPARE(o.probe.count_event("summary"), 5);
}

void tst_apIface::parameterMapVersionGoesToChannelZero()
{
    Offline o;
    o.feed(hex("a5a50a000050 0000 0201"));
    PSET_SUMMARY summary;
    o.probe.live->copy_summary(0, summary);
    // Only channel 0 takes the map version; channel 1 keeps SgmapUnknown.
    QCOMPARE(summary.sgmap_version, uint16_t(0x0102));
    o.probe.live->copy_summary(1, summary);
    QCOMPARE(summary.sgmap_version, PSET_SUMMARY::SgmapUnknown);
    QCOMPARE(o.probe.events(), QStringList{"sgmap 0102"});
}

void tst_apIface::meterBlocksAndMacAddress()
{
    Offline o;
    o.feed(meterFrame("88Q9METERMSG_", 3));
    QCOMPARE(o.probe.meters.count(), 1);
    // The stored block is read back at the index where meterFrame wrote 200.
    QCOMPARE(uint8_t(o.probe.meters.last()[61]), uint8_t(200));
    o.feed(meterFrame("88Q9METERMSG_", 2));     // wrong type
    o.feed(meterFrame("88Q9METERMSG-", 3));     // wrong tag
    o.feed(meterFrame("88Q9METERMSG_", 3, 90)); // too short to hold a block
    // The wrong type, the wrong tag and the short frame are all refused, so the count stays 1.
    QCOMPARE(o.probe.meters.count(), 1);

    o.feed(hex("a5a50c000060 0251390000ff"));
    o.feed(hex("a5a50b000060 02513900ff")); // too short
    // Only the first frame gives a MAC event; the shorter one gives none.
    QCOMPARE(o.probe.events(), QStringList{"mac 02:51:39:00:00:FF"});
}

void tst_apIface::logLines_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QStringList>("lines");
    // Each row feeds one frame and expects exactly the lines logged, in order; empty lists show
    // messages that log nothing.
    QTest::newRow("settings") << valueList(SETTINGS_MSG, 0, {})
                              << QStringList{"RX MSGID: 4000  settings"};
    QTest::newRow("settings info")
        << settingsInfo(0, "x") << QStringList{"RX MSGID: 4001  settings info"};
    QTest::newRow("pset") << presetPart(1, 1, 1, {}) << QStringList{"RX MSGID: 2001  pset"};
    QTest::newRow("pset sum") << summaries({}) << QStringList{"RX MSGID: 2002  pset sum"};
    QTest::newRow("pset rename") << hex("a5a530000320") + QByteArray(42, '\0')
                                 << QStringList{"RX MSGID: 2003  pset rename"};
    QTest::newRow("pset delete") << hex("a5a50a000420 0000 0000")
                                 << QStringList{"RX MSGID: 2004  pset delete"};
    QTest::newRow("sgmap") << hex("a5a50a000050 0000 0201")
                           << QStringList{"RX  SGMAP_VERSION_MSG  0102"};
    QTest::newRow("unknown") << hex("a5a506007777") << QStringList{"RX UNKNOWN MSGID: 7777"};
    // A frame too short for a full message id is still logged as unknown.
    QTest::newRow("five-byte frame") << hex("a5a5050077") << QStringList{"RX UNKNOWN MSGID: 0077"};
    QTest::newRow("null message") << hex("a5a506000000") << QStringList{};
    QTest::newRow("ping") << hex("a5a506001500") << QStringList{};
}

void tst_apIface::logLines()
{
    QFETCH(QByteArray, frame);
    QFETCH(QStringList, lines);
    Offline o;
    o.feed(frame);
    std::lock_guard<std::mutex> hold(g_logLock);
    QCOMPARE(g_log, lines);
}

namespace {
QStringList g_messages;
// Records the category, the numeric message type and the text, so both routing and level can be
// compared.
void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    g_messages
        << QStringLiteral("%1 %2 %3").arg(QLatin1String(context.category)).arg(int(type)).arg(text);
}
} // namespace

void tst_apIface::frameLinesAreDebugOutputOffByDefault()
{
    // The program's own sink, as installed at start-up.
    tcSetLogSink(&tcDebugOutputSink);
    g_messages.clear();
    // The previous handler is kept so it can be put back afterwards.
    const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    Offline o;
    o.feed(valueList(SETTINGS_MSG, 0, {}));
    o.feed(hex("a5a506007777"));
    // Snapshot taken while the category is at its default, before the rule is set.
    const QStringList quiet = g_messages;
    // Switched on the way a user does it (QT_LOGGING_RULES takes the same rule).
    QLoggingCategory::setFilterRules(QStringLiteral("q9.link.frames.debug=true"));
    o.feed(valueList(SETTINGS_MSG, 0, {}));
    const QStringList traced = g_messages;
    // Rules, handler and sink are restored before any comparison, because a failing QCOMPARE
    // returns early and would otherwise leave them changed for later tests.
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
    tcSetLogSink(&captureLog);
    QCOMPARE(quiet, QStringList());
    QCOMPARE(
        traced,
        QStringList{
            QStringLiteral("q9.link.frames %1 RX MSGID: 4000  settings").arg(int(QtDebugMsg))});
}

// ---------------------------------------------------------------------------------------------

QList<QByteArray> tst_apIface::sent(tcRawPeer &peer, int count)
{
    // Waits up to 5 seconds for at least count frames. On timeout an empty list comes back, so the
    // caller's size check fails. frames() re-parses everything on each poll.
    if (!QTest::qWaitFor([&peer, count] { return peer.frames().size() >= count; }, 5000)) {
        return {};
    }
    return peer.frames();
}

// Names the data rows of sendOperationsBuildTheirFrames and selects the call in its switch.
enum SendOp {
    Login,
    VersionRequest,
    MeterRequest,
    Ping,
    RequestPreset,
    Rename,
    RenameLong,
    Delete,
    Lock,
    Recall,
    StoreSummary,
    ChannelInfo
};

void tst_apIface::sendOperationsBuildTheirFrames_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("login") << int(Login) << hex("a5a50c001400 0000 78563412");
    QTest::newRow("version request") << int(VersionRequest) << hex("a5a506000100");
    // 0x1FF is passed; the row name says only its low 8 bits go out.
    QTest::newRow("meter request, low 8 bits") << int(MeterRequest) << hex("a5a508000111 ff00");
    QTest::newRow("ping") << int(Ping) << hex("a5a506001500");
    QTest::newRow("preset request") << int(RequestPreset) << hex("a5a508000020 0500");
    QTest::newRow("rename") << int(Rename)
                            << hex("a5a530000320 03") + QByteArray("Voice") + QByteArray(35, '\0') +
                                   hex("00");
    QTest::newRow("rename cuts at 40")
        << int(RenameLong)
        << hex("a5a530000320 04") + QByteArray("0123456789012345678901234567890123456789") +
               hex("00");
    QTest::newRow("delete") << int(Delete) << hex("a5a50a000420 4e00 0100");
    QTest::newRow("lock") << int(Lock) << hex("a5a508000520 0402");
    QTest::newRow("recall") << int(Recall) << hex("a5a50c000720 1200 0900 0100");
    QTest::newRow("store summary") << int(StoreSummary) << QByteArray();
    QTest::newRow("channel info") << int(ChannelInfo) << QByteArray();
}

void tst_apIface::sendOperationsBuildTheirFrames()
{
    QFETCH(int, op);
    QFETCH(QByteArray, expected);
    tcRawPeer peer;
    tcLinkProbe probe;
    // With autoLogin off, no login frame follows the connect, so the peer sees only the frame
    // under test.
    probe.autoLogin = false;
    tcApIface *iface = probe.open(peer.port());
    // The connection is made on the worker, so the test polls until it reports connected.
    QTRY_VERIFY(iface->is_connected());
    PSET_SUMMARY summary;
    summary.set_name("Stored");
    summary.crc_plain = 0xAABBCCDD;
    int result = -1;
    switch (SendOp(op)) {
    case Login:
        result = iface->send_login(0x12345678);
        break;
    case VersionRequest:
        result = iface->send_version_request();
        break;
    case MeterRequest:
        result = iface->send_meter_request(0x1FF);
        break;
    case Ping:
        result = iface->ping();
        break;
    case RequestPreset:
        result = iface->request_preset(5);
        break;
    case Rename:
        result = iface->rename_preset(3, "Voice");
        break;
    case RenameLong:
        result = iface->rename_preset(4, "0123456789012345678901234567890123456789overflow");
        break;
    case Delete:
        result = iface->delete_presets(78, 1);
        break;
    case Lock:
        result = iface->set_preset_lock(4, 2);
        break;
    case Recall:
        result = iface->recall_preset(1, 9, 0x12);
        break;
    case StoreSummary:
        // Slot 80 is refused with -1 and nothing is sent; the check for one frame below confirms
        // it.
        QCOMPARE(iface->store_preset_summary(80, summary), -1); // refused: nothing sent
        result = iface->store_preset_summary(12, summary);
        break;
    case ChannelInfo:
        result = iface->send_channel_info(2, summary);
        break;
    }
    QCOMPARE(result, 0);
    const QList<QByteArray> frames = sent(peer, 1);
    QCOMPARE(frames.size(), 1);
    // Rows with an empty expected value are the two summary carriers, checked field by field
    // below.
    if (!expected.isEmpty()) {
        QCOMPARE(frames[0].toHex(), expected.toHex());
        return;
    }
    // The two summary carriers: 168 bytes with one entry, the slot byte as the message wants.
    const QByteArray &f = frames[0];
    QCOMPARE(f.size(), 168);
    PSET_SUMMARY back;
    // summary_read_wire returns the slot byte it reads along with the entry.
    const uint8_t slot =
        summary_read_wire(reinterpret_cast<const uint8_t *>(f.constData()) + 8, back);
    QCOMPARE(back.crc_plain, 0xAABBCCDDu);
    QCOMPARE(QByteArray(back.name_text().c_str()), QByteArray("Stored"));
    if (op == StoreSummary) {
        QCOMPARE(f.mid(4, 4).toHex(), hex("02200001").toHex());
        QCOMPARE(slot, uint8_t(12));
    } else {
        QCOMPARE(f.mid(4, 4).toHex(), hex("01400200").toHex());
        QCOMPARE(slot, uint8_t(0));
    }
}

void tst_apIface::channelValuesTakeTheMarkedSettings()
{
    tcRawPeer peer;
    tcLinkProbe probe;
    probe.autoLogin = false;
    tcApIface *iface = probe.open(peer.port());
    QTRY_VERIFY(iface->is_connected());

    const tcParamCatalogue &catalogue = tcParamCatalogue::settings();
    // Marked in reverse, yet the frame is checked in catalogue order below.
    for (int i = catalogue.count() - 1; i >= 0; --i) { // marking order does not matter
        probe.settingsDirty.mark(1, catalogue.at(i).id);
    }
    QCOMPARE(iface->send_channel_values(1), 0);
    probe.settingsDirty.mark(1, 0x1604);
    QCOMPARE(iface->send_channel_values(1), 0);
    // After the two sends nothing is marked, the call still returns 0, and only two frames reach
    // the peer.
    QCOMPARE(iface->send_channel_values(1), 0); // nothing marked: nothing sent
    probe.settingsDirty.mark(3, 0x0100);
    // Channel 4 has no dirty record, and neither has -1, so both give -1.
    QCOMPARE(iface->send_channel_values(4), -1); // no dirty record for channel 4
    QCOMPARE(iface->send_channel_values(-1), -1);

    const QList<QByteArray> frames = sent(peer, 2);
    QCOMPARE(frames.size(), 2);
    // 304 bytes is 8 header bytes plus 37 items of 8, all in one frame.
    QCOMPARE(frames[0].size(), 304);
    QCOMPARE(frames[0].mid(4, 4).toHex(), QByteArray("00400125"));
    const auto *b = reinterpret_cast<const uint8_t *>(frames[0].constData());
    for (int i = 0; i < 37; ++i) {
        QCOMPARE(PARAM_VALUE::read_wire(b + 8 + 8 * i).id, catalogue.at(i).id);
    }
    // The first item carries the live value of 0x0100 on channel 1.
    QCOMPARE(PARAM_VALUE::read_wire(b + 8).value,
             floatBits(probe.live->settings(1)->value(0x0100)));
    // 16 bytes is the header plus one item, the one mark added after the first send.
    QCOMPARE(frames[1].size(), 16);
    QCOMPARE(
        PARAM_VALUE::read_wire(reinterpret_cast<const uint8_t *>(frames[1].constData()) + 8).id,
        uint16_t(0x1604));
    // A send clears only its own channel's marks; channel 3 keeps its mark.
    QVERIFY(!probe.settingsDirty.is_marked(1, 0x0100));
    QVERIFY(probe.settingsDirty.is_marked(3, 0x0100));
}

void tst_apIface::channelValuesKeepTheirMarksWhileTheLinkIsDown()
{
    Offline o;
    o.probe.settingsDirty.mark(0, 0x0100);
    o.probe.settingsDirty.mark(0, 0x0180);
    // A failed send keeps the marks, so the values can go out once the link is up.
    QCOMPARE(o.iface.send_channel_values(0), -1);
    QVERIFY(o.probe.settingsDirty.is_marked(0, 0x0100));
    QVERIFY(o.probe.settingsDirty.is_marked(0, 0x0180));
    o.probe.globalsDirty.mark(0x8001);
    QCOMPARE(o.iface.send_global_values(o.probe.globalsDirty), -1);
    QVERIFY(o.probe.globalsDirty.is_marked(0x8001));
}

void tst_apIface::globalValuesTakeTheMarkedGlobals()
{
    tcRawPeer peer;
    tcLinkProbe probe;
    probe.autoLogin = false;
    tcApIface *iface = probe.open(peer.port());
    QTRY_VERIFY(iface->is_connected());
    // Silent is neither Panel nor Processor, so the probe neither sends nor counts this change;
    // only the explicit send below goes out.
    probe.globals->set_int(0x8000, 0x01020304, tcOrigin::Silent);
    probe.globalsDirty.mark(0x8031);
    probe.globalsDirty.mark(0x8000);
    QCOMPARE(iface->send_global_values(probe.globalsDirty), 0);
    const QList<QByteArray> frames = sent(peer, 1);
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames[0].toHex(),
             hex("a5a518000130 0002 00800000 04030201 31800000 01000000").toHex());
}

void tst_apIface::framesLongerThan1200BytesAreNotSent()
{
    tcRawPeer peer;
    tcLinkProbe probe;
    probe.autoLogin = false;
    tcApIface *iface = probe.open(peer.port());
    QTRY_VERIFY(iface->is_connected());
    QByteArray big(1201, '\x11');
    big[4] = 0x15;
    big[5] = 0;
    // 1201 bytes are refused and 1200 accepted, so 1200 is the largest frame sent.
    QCOMPARE(iface->send_frame(reinterpret_cast<uint8_t *>(big.data()), 1201), -1);
    QCOMPARE(iface->send_frame(reinterpret_cast<uint8_t *>(big.data()), 1200), 0);
    const QList<QByteArray> frames = sent(peer, 1);
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames[0].size(), 1200);
    QTRY_COMPARE(peer.received().size(), 1200); // the refused frame left nothing behind
}

void tst_apIface::meterBlocksAreAcknowledged()
{
    tcRawPeer peer;
    tcLinkProbe probe;
    probe.autoLogin = false;
    tcApIface *iface = probe.open(peer.port());
    // The peer must have accepted the connection first, or its write returns false and nothing is
    // sent.
    QTRY_VERIFY(peer.has_connection());
    QTRY_VERIFY(iface->is_connected());
    peer.write(meterFrame("88Q9METERMSG_", 3) + meterFrame("bad tag", 3));
    QTRY_COMPARE(peer.frames().size(), 2); // a block the store ignores is acknowledged too
    QCOMPARE(peer.frames()[1].toHex(), QByteArray("a5a506000311"));
    // Only the block with the right tag is stored.
    QCOMPARE(probe.meters.count(), 1);
}

void tst_apIface::aFrameCutByALostConnectionIsDropped()
{
    tcRawPeer peer;
    tcLinkProbe probe;
    probe.autoLogin = false;
    tcApIface *iface = probe.open(peer.port());
    QTRY_VERIFY(peer.has_connection());
    QTRY_VERIFY(iface->is_connected());
    const QByteArray values = valueList(SETTINGS_MSG, 0, {{0x0103, 1}, {0x0102, 1}});
    // 13 bytes are the 8 header bytes and 5 of the first item: a frame cut in the middle.
    peer.write(values.left(13));
    peer.drop();
    // A second Connected means a reconnect. The reset in on_state between the two connections
    // discards the 13 bytes.
    QTRY_COMPARE(probe.count_code(tcQTcpCode::Connected), 2);
    QTRY_VERIFY(peer.has_connection());
    peer.write(values);
    // Both items of the whole frame are counted, so the cut bytes were not joined to the full
    // frame.
    QTRY_COMPARE(probe.processorChanges(0), 2);
    QCOMPARE(probe.live->settings(0)->bool_value(0x0103), uint8_t(1));
}

void tst_apIface::closingWhileAPeerStreamsAndNeverReadsEndsSoon()
{
    NeverReadingStreamer peer;
    tcLinkProbe probe;
    probe.autoLogin = false;
    tcApIface *iface = probe.open(peer.port());
    QTRY_VERIFY(iface->is_connected());
    // Wait until both directions are full: the worker is then inside an acknowledgement's send.
    long last = -1;
    // Evaluated again on each try. It passes once the written count stays the same across a 300 ms
    // wait and at least one meter block has arrived, that is, once both directions have stalled.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const long now = peer.written();
            const bool still = now > 0 && now == last;
            last = now;
            QTest::qWait(300);
            return still && probe.meters.count() > 0;
        }(),
        15000);
    QElapsedTimer timer;
    timer.start();
    probe.close_iface();
    // Closing has to end within 5 seconds although the worker is blocked in a send; the elapsed
    // time is shown on failure.
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
}

QTEST_GUILESS_MAIN(tst_apIface)
#include "tst_apIface.moc"

// The fetch and store waits on real threads against a raw loopback peer: what ends a wait, what
// a failed wait leaves behind, and that waiting sleeps instead of spinning.
#include "tcApIface.h"
#include "tcLinkProbe.h"
#include "tcMsgIds.h"
#include "tcParamValue.h"
#include "tcRawPeer.h"
#include "tcSummaryWire.h"

#include <QTimer>
#include <QtTest>

#include <sys/resource.h>

#include <cstring>
#include <functional>

namespace {
QByteArray bytesOf(tcFrame &frame)
{
    frame.seal();
    return QByteArray(reinterpret_cast<const char *>(frame.data()), frame.length());
}

uint32_t floatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

QByteArray presetPart(uint8_t slot, uint8_t part, uint8_t parts, const QList<PARAM_VALUE> &items)
{
    tcFrame frame(PSET_MSG, 12 + 8 * int(items.size()));
    frame.put_u8(8, slot);
    frame.put_u8(9, part);
    frame.put_u8(10, parts);
    frame.put_u8(11, uint8_t(items.size()));
    for (int i = 0; i < items.size(); ++i) {
        items[i].write_wire(frame.data() + 12 + 8 * i);
    }
    return bytesOf(frame);
}

QByteArray summaryFrame(const QList<QPair<int, QByteArray>> &entries)
{
    tcFrame frame(PSET_SUM_MSG, 8 + tcSummaryWire::Size * int(entries.size()));
    frame.put_u8(7, uint8_t(entries.size()));
    for (int i = 0; i < entries.size(); ++i) {
        PSET_SUMMARY s;
        s.set_name(entries[i].second.constData());
        summary_write_wire(s, uint8_t(entries[i].first), frame.data() + 8 + 160 * i);
    }
    return bytesOf(frame);
}

double threadCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A probe connected to a raw peer that answers nothing by itself.
struct Linked
{
    tcRawPeer peer;
    tcLinkProbe probe;
    tcIfaceSource source = [this] { return probe.iface(); };

    bool open()
    {
        probe.requestMeters = false;
        probe.autoLogin = false; // the peer answers nothing, and tests look at what it got
        probe.open(peer.port());
        return QTest::qWaitFor([this] { return peer.has_connection() && probe.iface() &&
                                               probe.iface()->is_connected(); },
                               5000);
    }

    // Runs fn after ms milliseconds, inside the wait that is running then; a timer still
    // pending when this test's objects go is dropped with them.
    void later(int ms, std::function<void()> fn) { QTimer::singleShot(ms, &probe, fn); }
};
} // namespace

class tst_presetWait : public QObject
{
    Q_OBJECT

private slots:
    void aWholePresetEndsTheGrab_data();
    void aWholePresetEndsTheGrab();
    void partsForAnotherSlotDoNotEndTheGrab();
    void aFailedGrabKeepsNothing_data();
    void aFailedGrabKeepsNothing();
    void aLateAnswerDoesNotReachTheNextGrab();
    void theInterfaceDeletedDuringAWait();
    void pushEndsWithTheAnsweringSummary();
    void aPushWithoutAnswerFails_data();
    void aPushWithoutAnswerFails();
    void slotsOutOfRangeAndNoLinkFailAtOnce();
    void waitingDoesNotSpin();
};

void tst_presetWait::aWholePresetEndsTheGrab_data()
{
    QTest::addColumn<int>("parts");
    QTest::newRow("one part") << 1;
    QTest::newRow("two parts: done only after the second") << 2;
}

void tst_presetWait::aWholePresetEndsTheGrab()
{
    QFETCH(int, parts);
    Linked l;
    QVERIFY(l.open());
    bool doneAfterFirst = true;
    l.later(50, [&] {
        l.peer.write(presetPart(8, 1, uint8_t(parts), {{0x0100, floatBits(40.0f)}}));
        l.later(50, [&] {
            doneAfterFirst = l.probe.grabber.done();
            if (parts == 2) {
                l.peer.write(presetPart(8, 2, 2, {{0x0101, 1}}));
            }
        });
    });
    SETTINGS destination;
    QCOMPARE(l.probe.grabber.grab_preset(l.source, 8, &destination, 5000), 0);
    QCOMPARE(l.probe.grabber.last_end(), tcWaitEnd::Answered);
    QCOMPARE(destination.value(0x0100), 40.0f);
    if (parts == 2) {
        QVERIFY(!doneAfterFirst);
        QCOMPARE(destination.bool_value(0x0101), uint8_t(1));
    }
    QCOMPARE(l.probe.grabber.slot(), tcPresetGrabber::Idle);
    // The request went out as PSET_REQ_MSG for slot 8.
    bool requested = false;
    for (const QByteArray &frame : l.peer.frames()) {
        requested = requested || (uint8_t(frame[4]) == 0x00 && uint8_t(frame[5]) == 0x20 &&
                                  uint8_t(frame[6]) == 8);
    }
    QVERIFY(requested);
}

void tst_presetWait::partsForAnotherSlotDoNotEndTheGrab()
{
    Linked l;
    QVERIFY(l.open());
    l.later(30, [&] { l.peer.write(presetPart(7, 1, 1, {{0x0100, floatBits(50.0f)}})); });
    SETTINGS destination;
    QCOMPARE(l.probe.grabber.grab_preset(l.source, 8, &destination, 400), -1);
    QCOMPARE(l.probe.grabber.last_end(), tcWaitEnd::TimedOut);
    QCOMPARE(destination.value(0x0100), SETTINGS().value(0x0100));
}

void tst_presetWait::aFailedGrabKeepsNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("expected");
    QTest::newRow("peer drops the link") << "drop" << int(tcWaitEnd::LinkLost);
    QTest::newRow("peer never answers") << "stall" << int(tcWaitEnd::TimedOut);
    QTest::newRow("user cancels") << "cancel" << int(tcWaitEnd::Cancelled);
    QTest::newRow("main window's disconnect handling") << "abort" << int(tcWaitEnd::LinkLost);
}

void tst_presetWait::aFailedGrabKeepsNothing()
{
    QFETCH(QString, how);
    QFETCH(int, expected);
    Linked l;
    QVERIFY(l.open());
    // A first grab fills the buffer with a preset.
    l.later(20, [&] { l.peer.write(presetPart(3, 1, 1, {{0x0100, floatBits(30.0f)}})); });
    SETTINGS first;
    QCOMPARE(l.probe.grabber.grab_preset(l.source, 3, &first, 5000), 0);
    QCOMPARE(first.value(0x0100), 30.0f);

    // The second one gets half of nothing: one part of two, then the failure.
    l.later(20, [&] {
        l.peer.write(presetPart(4, 1, 2, {{0x0100, floatBits(20.0f)}}));
        l.later(60, [&] {
            if (how == "drop") {
                l.peer.drop(true);
            } else if (how == "cancel") {
                l.probe.grabber.abort(tcWaitEnd::Cancelled);
            } else if (how == "abort") {
                l.probe.grabber.abort(tcWaitEnd::LinkLost);
            }
        });
    });
    SETTINGS second;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(l.probe.grabber.grab_preset(l.source, 4, &second, 800), -1);
    QCOMPARE(int(l.probe.grabber.last_end()), expected);
    QVERIFY(clock.elapsed() < 4000);
    // Nothing of the failed grab and nothing of the one before reached the destination.
    QCOMPARE(second.value(0x0100), SETTINGS().value(0x0100));
    QVERIFY(!l.probe.grabber.done());
    QCOMPARE(l.probe.grabber.slot(), tcPresetGrabber::Idle);
}

void tst_presetWait::aLateAnswerDoesNotReachTheNextGrab()
{
    Linked l;
    QVERIFY(l.open());
    SETTINGS destination;
    QCOMPARE(l.probe.grabber.grab_preset(l.source, 5, &destination, 200), -1);
    // The answer for slot 5 comes after its wait gave up, while a wait for slot 6 runs.
    l.later(20, [&] {
        l.peer.write(presetPart(5, 1, 1, {{0x0100, floatBits(10.0f)}}));
        l.later(40, [&] {
            l.peer.write(presetPart(6, 1, 1, {{0x0101, 1}}));
        });
    });
    QCOMPARE(l.probe.grabber.grab_preset(l.source, 6, &destination, 5000), 0);
    QCOMPARE(destination.value(0x0100), SETTINGS().value(0x0100));
    QCOMPARE(destination.bool_value(0x0101), uint8_t(1));
}

void tst_presetWait::theInterfaceDeletedDuringAWait()
{
    // Going off line deletes the interface while the wait runs; the wait must not use it
    // afterwards (the sanitized build checks that no freed memory is read).
    Linked l;
    QVERIFY(l.open());
    l.later(50, [&] { l.probe.close_iface(); });
    SETTINGS destination;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(l.probe.grabber.grab_preset(l.source, 2, &destination, 5000), -1);
    QCOMPARE(l.probe.grabber.last_end(), tcWaitEnd::LinkLost);
    QVERIFY(clock.elapsed() < 2000);

    // Another interface in its place is not the one that was asked.
    QVERIFY(l.open());
    l.later(50, [&] {
        l.probe.close_iface();
        l.probe.open(l.peer.port());
    });
    QCOMPARE(l.probe.grabber.grab_preset(l.source, 2, &destination, 5000), -1);
    QCOMPARE(l.probe.grabber.last_end(), tcWaitEnd::LinkLost);
}

void tst_presetWait::pushEndsWithTheAnsweringSummary()
{
    Linked l;
    QVERIFY(l.open());
    // A summary for another slot does not end it; the one for slot 12 does.
    l.later(30, [&] {
        l.peer.write(summaryFrame({{11, "Eleven"}}));
        l.later(30, [&] { l.peer.write(summaryFrame({{12, "Twelve"}})); });
    });
    SETTINGS values;
    PSET_SUMMARY summary;
    summary.set_name("Twelve");
    QCOMPARE(l.probe.pusher.push_preset(l.source, 12, values, summary, 5000), 0);
    QVERIFY(l.probe.pusher.done());
    QCOMPARE(QByteArray(l.probe.presets.entry(12).name_text().c_str()), QByteArray("Twelve"));
    // The values went out as one PSET_MSG part of 37 items, then the summary.
    const QList<QByteArray> frames = l.peer.frames();
    int part = -1;
    int sum = -1;
    for (int i = 0; i < frames.size(); ++i) {
        const uint16_t id = uint16_t(uint8_t(frames[i][4]) | uint8_t(frames[i][5]) << 8);
        if (id == PSET_MSG) {
            part = i;
            QCOMPARE(frames[i].size(), 12 + 8 * 37);
        } else if (id == PSET_SUM_MSG) {
            sum = i;
        }
    }
    QVERIFY(part >= 0 && sum > part);
}

void tst_presetWait::aPushWithoutAnswerFails_data()
{
    QTest::addColumn<bool>("drop");
    QTest::newRow("no answer") << false;
    QTest::newRow("link dropped") << true;
}

void tst_presetWait::aPushWithoutAnswerFails()
{
    QFETCH(bool, drop);
    Linked l;
    QVERIFY(l.open());
    if (drop) {
        l.later(50, [&] { l.peer.drop(true); });
    }
    SETTINGS values;
    QCOMPARE(l.probe.pusher.push_preset(l.source, 12, values, PSET_SUMMARY(), 500), -1);
    QCOMPARE(l.probe.pusher.last_end(), drop ? tcWaitEnd::LinkLost : tcWaitEnd::TimedOut);
    QVERIFY(!l.probe.pusher.done());
}

void tst_presetWait::slotsOutOfRangeAndNoLinkFailAtOnce()
{
    Linked l;
    QVERIFY(l.open());
    l.peer.clear_received();
    SETTINGS values;
    QCOMPARE(l.probe.grabber.grab_preset(l.source, 255, &values, 5000), -1);
    QCOMPARE(l.probe.grabber.grab_preset(l.source, 80, &values, 5000), -1);
    QCOMPARE(l.probe.pusher.push_preset(l.source, 80, values, PSET_SUMMARY(), 5000), -1);
    // The marker is the first and only frame to arrive.
    QVERIFY(l.probe.send_marker());
    QTRY_COMPARE(l.peer.frames().size(), 1);
    QCOMPARE(uint16_t(uint8_t(l.peer.frames()[0][4]) | uint8_t(l.peer.frames()[0][5]) << 8),
             uint16_t(METER_REQ_MSG));
    const tcIfaceSource none = [] { return static_cast<tcApIface *>(nullptr); };
    QCOMPARE(l.probe.grabber.grab_preset(none, 3, &values, 5000), -1);
    QCOMPARE(l.probe.pusher.push_preset(none, 3, values, PSET_SUMMARY(), 5000), -1);
}

void tst_presetWait::waitingDoesNotSpin()
{
    Linked l;
    QVERIFY(l.open());
    SETTINGS values;
    const double before = threadCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(l.probe.grabber.grab_preset(l.source, 9, &values, 1000), -1);
    const double cpu = threadCpuSeconds() - before;
    QVERIFY(clock.elapsed() >= 1000);
    // A polling loop would use the whole second; sleeping until woken uses almost nothing.
    QVERIFY2(cpu < 0.1, qPrintable(QStringLiteral("waiting thread used %1 s").arg(cpu)));
}

QTEST_MAIN(tst_presetWait)
#include "tst_presetWait.moc"

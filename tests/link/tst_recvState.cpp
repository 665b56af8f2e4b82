#include "tcCmndRecvState.h"

#include <QtTest>

namespace {
class Collector : public tcIddApGui::tcCmndRecvState
{
public:
    QList<QByteArray> frames;
    std::function<void()> onDispatch;

    void feedAll(const QByteArray &bytes, int block)
    {
        for (qsizetype at = 0; at < bytes.size(); at += block) {
            const qsizetype n = std::min<qsizetype>(block, bytes.size() - at);
            feed(reinterpret_cast<const uint8_t *>(bytes.constData() + at), int(n));
        }
    }

protected:
    void dispatch(const uint8_t *frame, int length) override
    {
        frames.append(QByteArray(reinterpret_cast<const char *>(frame), length));
        if (onDispatch) {
            onDispatch();
        }
    }
};

// A frame of the given total length, identifier and body filled with a running pattern.
QByteArray frame(int length, uint16_t id, char fill = 0)
{
    QByteArray f(length, '\0');
    f[0] = char(0xA5);
    f[1] = char(0xA5);
    f[2] = char(length & 0xFF);
    f[3] = char(length >> 8);
    if (length > 4) {
        f[4] = char(id & 0xFF);
    }
    if (length > 5) {
        f[5] = char(id >> 8);
    }
    for (int i = 6; i < length; ++i) {
        f[i] = char(fill + i);
    }
    return f;
}
} // namespace

class tst_recvState : public QObject
{
    Q_OBJECT

private slots:
    void cutsTheStream_data();
    void cutsTheStream();
    void resetDropsAFrameInProgress();
    void resetRequestedDuringDispatchTakesEffectAtOnce();
    void resetFromAnotherThreadIsCarriedOutByTheFeeder();
};

void tst_recvState::cutsTheStream_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("block");
    QTest::addColumn<QList<QByteArray>>("expected");

    const QByteArray a = frame(16, 0x4000, 1);
    const QByteArray b = frame(8, 0x0014, 2);
    const QByteArray big = frame(1200, 0x2002, 3);
    const QByteArray five = frame(5, 0x0015);

    QTest::newRow("one frame, one block") << a << 4096 << QList<QByteArray>{a};
    QTest::newRow("one byte per block") << a + b << 1 << QList<QByteArray>{a, b};
    QTest::newRow("three bytes per block") << a + b + a << 3 << QList<QByteArray>{a, b, a};
    QTest::newRow("two frames in one block") << a + b << 4096 << QList<QByteArray>{a, b};
    QTest::newRow("garbage between frames")
        << QByteArray("\x01\x02\xA5\x00\x33", 5) + a + QByteArray("\xFF\xA5\x10", 3) + b << 7
        << QList<QByteArray>{a, b};
    QTest::newRow("sync pair found after a lone sync byte")
        << QByteArray("\xA5\x00", 2) + a << 4096 << QList<QByteArray>{a};
    QTest::newRow("length 4 dropped, hunt resumes")
        << QByteArray("\xA5\xA5\x04\x00", 4) + a << 4096 << QList<QByteArray>{a};
    QTest::newRow("length 1201 dropped")
        << QByteArray("\xA5\xA5\xB1\x04", 4) + b << 2 << QList<QByteArray>{b};
    QTest::newRow("length 1200 accepted") << big + b << 100 << QList<QByteArray>{big, b};
    QTest::newRow("five-byte frame") << five + b << 4096 << QList<QByteArray>{five, b};
    QTest::newRow("stream ends inside a frame") << b + a.left(10) << 4096 << QList<QByteArray>{b};
    // A dropped header's bytes are searched again: a sync pair right after it is found.
    QTest::newRow("sync pair inside a dropped header")
        << QByteArray("\xA5\xA5\xFF\xFF", 4) + b << 1 << QList<QByteArray>{b};
}

void tst_recvState::cutsTheStream()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, block);
    QFETCH(QList<QByteArray>, expected);
    Collector c;
    c.feedAll(stream, block);
    QCOMPARE(c.frames, expected);
}

void tst_recvState::resetDropsAFrameInProgress()
{
    const QByteArray a = frame(40, 0x4000, 5);
    Collector c;
    c.feedAll(a.left(20), 4096);
    QCOMPARE(c.state(), int(Collector::Body));
    QCOMPARE(c.count(), 20);
    c.reset(); // the connection was lost mid-frame
    QCOMPARE(c.state(), int(Collector::Hunt));
    QCOMPARE(c.length(), 0);
    c.feedAll(a, 4096);
    QCOMPARE(c.frames, QList<QByteArray>{a});
}

void tst_recvState::resetRequestedDuringDispatchTakesEffectAtOnce()
{
    // A meter acknowledgement that fails inside a handler reports a disconnect, and the main
    // window resets the state machine from inside that dispatch. The reset must be carried out
    // before the next byte, not left pending: a frame that starts later in the same block and
    // ends in the next block must still arrive.
    const QByteArray a = frame(8, 0x1102);
    const QByteArray b = frame(12, 0x0014);
    Collector c;
    c.onDispatch = [&c] {
        c.onDispatch = nullptr;
        c.reset();
    };
    c.feedAll(a + b.left(5), 4096);
    c.feedAll(b.mid(5), 4096);
    QCOMPARE(c.frames, (QList<QByteArray>{a, b}));
}

void tst_recvState::resetFromAnotherThreadIsCarriedOutByTheFeeder()
{
    const QByteArray a = frame(30, 0x3001, 9);
    Collector c;
    c.feedAll(a.left(12), 4096);
    std::thread other([&c] { c.reset(); });
    other.join();
    c.feedAll(a.mid(12) + a, 4096); // the tail of the lost frame is hunted over, then a arrives
    QCOMPARE(c.frames, QList<QByteArray>{a});
}

QTEST_GUILESS_MAIN(tst_recvState)
#include "tst_recvState.moc"

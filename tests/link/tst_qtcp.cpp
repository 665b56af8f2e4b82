#include "tcCmndRecvState.h"
#include "tcQTcpClient.h"
#include "tcRawPeer.h"

#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <mutex>
#include <thread>

namespace {
using Clock = std::chrono::steady_clock;

// Records what a client reports, from whichever thread reports it.
struct Recorder
{
    // Standard containers, copied deeply on reading: Qt's shared containers would be shared
    // between the reporting thread and the reading one.
    mutable std::mutex lock;
    std::vector<int> codes;
    std::vector<Clock::time_point> times;
    std::string data;

    static void onData(void *context, const uint8_t *bytes, int count)
    {
        auto *self = static_cast<Recorder *>(context);
        std::lock_guard<std::mutex> hold(self->lock);
        self->data.append(reinterpret_cast<const char *>(bytes), count);
    }
    static void onState(void *context, int code)
    {
        auto *self = static_cast<Recorder *>(context);
        std::lock_guard<std::mutex> hold(self->lock);
        self->codes.push_back(code);
        self->times.push_back(Clock::now());
    }
    tcQTcpCallbacks callbacks() { return {this, &onData, &onState}; }
    QList<int> codeList() const
    {
        std::lock_guard<std::mutex> hold(lock);
        return QList<int>(codes.begin(), codes.end());
    }
    int count(int code) const { return int(codeList().count(code)); }
    QByteArray bytes() const
    {
        std::lock_guard<std::mutex> hold(lock);
        return QByteArray(data.data(), qsizetype(data.size()));
    }
    double secondsBetween(int first, int second) const
    {
        std::lock_guard<std::mutex> hold(lock);
        return std::chrono::duration<double>(times[size_t(second)] - times[size_t(first)]).count();
    }
};

// A loopback port where nothing listens: bound once by the system's choice, then released.
uint16_t closedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

// A listener whose accept queue is full: further connection requests get no answer at all, so a
// connect attempt to it can only end by its time-out, even on the loopback interface.
struct SilentListener
{
    int listener = -1;
    int filler = -1;
    uint16_t port = 0;

    SilentListener()
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(listener, 0);
        socklen_t size = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &size);
        port = ntohs(address.sin_port);
        filler = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(filler, reinterpret_cast<sockaddr *>(&address), sizeof address);
    }
    ~SilentListener()
    {
        ::close(filler);
        ::close(listener);
    }
};

QByteArray patternFrame(int sender, int sequence)
{
    const int length = 100 + (sequence * 37 + sender * 101) % 1100;
    QByteArray f(length, '\0');
    f[0] = char(0xA5);
    f[1] = char(0xA5);
    f[2] = char(length & 0xFF);
    f[3] = char(length >> 8);
    f[4] = char(sender);
    f[5] = 0;
    f[6] = char(sequence & 0xFF);
    f[7] = char(sequence >> 8);
    for (int i = 8; i < length; ++i) {
        f[i] = char(sender * 31 + sequence + i);
    }
    return f;
}
} // namespace

class tst_qtcp : public QObject
{
    Q_OBJECT

private slots:
    void onlyLoopbackAddressesAreConnectedTo_data();
    void onlyLoopbackAddressesAreConnectedTo();
    void unreachableAddressIsRetried_data();
    void unreachableAddressIsRetried();
    void connectTimesOutAfterFiveSecondsAndDestructionEndsTheWait();
    void receivesAndReconnectsAfterThePeerCloses();
    void closeFromTheUserThreadReconnects();
    void sendWhileNotConnectedSendsNothing();
    void sendOnAConnectionThePeerResetDoesNotKillTheProgram();
    void framesFromTwoThreadsNeverInterleave();
    void destructionWhileConnectedEndsWithCodeThree();
};

void tst_qtcp::onlyLoopbackAddressesAreConnectedTo_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<quint32>("host"); // the address connected to, host byte order; 0: none
    QTest::newRow("127.0.0.1") << QByteArray("127.0.0.1") << 0x7F000001u;
    QTest::newRow("127.255.255.254") << QByteArray("127.255.255.254") << 0x7FFFFFFEu;
    // One reading of an address everywhere: no short forms, and a leading zero is decimal
    // (never octal), as the device rule reads it.
    QTest::newRow("short form 127.1") << QByteArray("127.1") << 0u;
    QTest::newRow("leading zeros stay decimal") << QByteArray("127.000.000.010") << 0x7F00000Au;
    QTest::newRow("private network") << QByteArray("10.0.0.7") << 0u;
    QTest::newRow("home network") << QByteArray("192.168.1.20") << 0u;
    QTest::newRow("just above") << QByteArray("128.0.0.1") << 0u;
    QTest::newRow("any address") << QByteArray("0.0.0.0") << 0u;
    QTest::newRow("written in hex") << QByteArray("0x0a000007") << 0u;
}

void tst_qtcp::onlyLoopbackAddressesAreConnectedTo()
{
    QFETCH(QByteArray, address);
    QFETCH(quint32, host);
    Recorder r;
    tcQTcpClient client(address.constData(), closedPort(), r.callbacks(), tcLinkStart::Deferred);
    QCOMPARE(client.address_valid(), host != 0);
    if (host != 0) {
        QCOMPARE(ntohl(client.address()), host);
    }
}

void tst_qtcp::unreachableAddressIsRetried_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::newRow("refused port") << QByteArray("127.0.0.1");
    QTest::newRow("no address at all") << QByteArray("not-an-address");
    QTest::newRow("outside the loopback network") << QByteArray("10.0.0.7");
}

void tst_qtcp::unreachableAddressIsRetried()
{
    QFETCH(QByteArray, address);
    Recorder r;
    {
        tcQTcpClient client(address.constData(), closedPort(), r.callbacks());
        QTRY_VERIFY(r.count(tcQTcpCode::Disconnected) >= 3);
        QVERIFY(!client.is_connected());
    }
    const QList<int> codes = r.codeList();
    QCOMPARE(codes.last(), tcQTcpCode::Destroyed);
    // Every attempt reports connecting, then its failure; nothing else comes before the end.
    for (int i = 0; i + 1 < codes.size(); ++i) {
        QCOMPARE(codes[i], i % 2 == 0 ? tcQTcpCode::Connecting : tcQTcpCode::Disconnected);
    }
}

void tst_qtcp::connectTimesOutAfterFiveSecondsAndDestructionEndsTheWait()
{
    SilentListener silent;
    Recorder r;
    auto client = std::make_unique<tcQTcpClient>("127.0.0.1", silent.port, r.callbacks());
    QTRY_COMPARE_WITH_TIMEOUT(r.count(tcQTcpCode::Disconnected), 1, 9000);
    QTRY_COMPARE(r.count(tcQTcpCode::Connecting), 2); // the next attempt follows at once
    QCOMPARE(r.codeList().mid(0, 3), (QList<int>{tcQTcpCode::Connecting, tcQTcpCode::Disconnected,
                                                 tcQTcpCode::Connecting}));
    const double waited = r.secondsBetween(0, 1);
    QVERIFY2(waited > 4.5 && waited < 7.0, qPrintable(QString::number(waited)));
    QVERIFY(r.secondsBetween(1, 2) < 0.5);

    // Destroying the client while its second attempt waits does not sit out the wait.
    const auto start = Clock::now();
    client.reset();
    QVERIFY(std::chrono::duration<double>(Clock::now() - start).count() < 1.0);
    QCOMPARE(r.codeList().last(), tcQTcpCode::Destroyed);
    QCOMPARE(r.count(tcQTcpCode::Connected), 0);
}

void tst_qtcp::receivesAndReconnectsAfterThePeerCloses()
{
    tcRawPeer peer;
    Recorder r;
    tcQTcpClient client("127.0.0.1", peer.port(), r.callbacks());
    QTRY_VERIFY(client.is_connected());
    QTRY_VERIFY(peer.has_connection());
    QCOMPARE(r.codeList(), (QList<int>{tcQTcpCode::Connecting, tcQTcpCode::Connected}));

    QVERIFY(peer.write(QByteArray("hello processor")));
    QTRY_COMPARE(r.bytes(), QByteArray("hello processor"));

    peer.drop();
    QTRY_COMPARE(r.count(tcQTcpCode::Connected), 2); // the worker reconnected by itself
    const QList<int> codes = r.codeList();
    QCOMPARE(codes.mid(2, 3),
             (QList<int>{tcQTcpCode::Disconnected, tcQTcpCode::Connecting, tcQTcpCode::Connected}));
    QVERIFY(r.secondsBetween(2, 3) < 0.5);
    // The client is connected once the handshake is done; the peer takes the connection from
    // its queue when its own thread gets there.
    QTRY_COMPARE(peer.accepted(), 2);
}

void tst_qtcp::closeFromTheUserThreadReconnects()
{
    tcRawPeer peer;
    Recorder r;
    tcQTcpClient client("127.0.0.1", peer.port(), r.callbacks());
    QTRY_VERIFY(client.is_connected());
    client.close();
    QVERIFY(!client.is_connected());
    QCOMPARE(r.codeList().last(), tcQTcpCode::Disconnected);
    QTRY_COMPARE(r.count(tcQTcpCode::Connected), 2);
    QTRY_COMPARE(peer.accepted(), 2);
    const uint8_t bytes[] = {1, 2, 3};
    QCOMPARE(client.send(bytes, 3), 3);
    QTRY_COMPARE(peer.received(), QByteArray("\x01\x02\x03", 3));
}

void tst_qtcp::sendWhileNotConnectedSendsNothing()
{
    tcRawPeer peer;
    Recorder r;
    tcQTcpClient client("127.0.0.1", peer.port(), r.callbacks(), tcLinkStart::Deferred);
    const uint8_t bytes[] = {0xA5, 0xA5, 6, 0, 0x15, 0};
    QCOMPARE(client.send(bytes, 6), -1);
    QCOMPARE(peer.accepted(), 0);
    QVERIFY(r.codeList().isEmpty());
}

void tst_qtcp::sendOnAConnectionThePeerResetDoesNotKillTheProgram()
{
    std::signal(SIGPIPE, SIG_DFL); // a write to a broken connection would end this process
    tcRawPeer peer;
    Recorder r;
    tcQTcpClient client("127.0.0.1", peer.port(), r.callbacks());
    QTRY_VERIFY(peer.has_connection());
    QTRY_VERIFY(client.is_connected());
    peer.drop(true);
    const QByteArray frame = patternFrame(1, 1);
    const auto *bytes = reinterpret_cast<const uint8_t *>(frame.constData());
    // Whether the reset is seen first by a send or by the worker's receive, the connection ends
    // with code 0 and the program lives on.
    QTRY_VERIFY(client.send(bytes, int(frame.size())) == -1 ||
                r.count(tcQTcpCode::Disconnected) >= 1);
    QTRY_VERIFY(r.count(tcQTcpCode::Disconnected) >= 1);
    QTRY_COMPARE(r.count(tcQTcpCode::Connected), 2);
}

void tst_qtcp::framesFromTwoThreadsNeverInterleave()
{
    tcRawPeer peer;
    peer.set_slow_reads(700); // keeps the socket buffers full, so sends must wait for room
    Recorder r;
    tcQTcpClient client("127.0.0.1", peer.port(), r.callbacks());
    QTRY_VERIFY(client.is_connected());

    constexpr int PerSender = 1500;
    auto sendAll = [&client](int sender) {
        for (int sequence = 0; sequence < PerSender; ++sequence) {
            const QByteArray f = patternFrame(sender, sequence);
            if (client.send(reinterpret_cast<const uint8_t *>(f.constData()), int(f.size())) !=
                f.size()) {
                return;
            }
        }
    };
    qint64 total = 0;
    for (int s = 1; s <= 2; ++s) {
        for (int q = 0; q < PerSender; ++q) {
            total += patternFrame(s, q).size();
        }
    }
    std::thread worker(sendAll, 2);
    sendAll(1);
    worker.join();
    QTRY_COMPARE_WITH_TIMEOUT(peer.received().size(), total, 30000);

    // Every frame arrives whole, each sender's frames in order, none repeated or skipped.
    const QList<QByteArray> frames = peer.frames();
    QCOMPARE(frames.size(), 2 * PerSender);
    int next[3] = {0, 0, 0};
    for (const QByteArray &f : frames) {
        const int sender = f[4];
        QVERIFY(sender == 1 || sender == 2);
        const int sequence = uint8_t(f[6]) | (uint8_t(f[7]) << 8);
        QCOMPARE(sequence, next[sender]);
        QCOMPARE(f, patternFrame(sender, sequence));
        ++next[sender];
    }
    QCOMPARE(r.count(tcQTcpCode::Disconnected), 0);
}

void tst_qtcp::destructionWhileConnectedEndsWithCodeThree()
{
    tcRawPeer peer;
    Recorder r;
    auto client = std::make_unique<tcQTcpClient>("127.0.0.1", peer.port(), r.callbacks());
    QTRY_VERIFY(client->is_connected());
    const auto start = Clock::now();
    client.reset();
    QVERIFY(std::chrono::duration<double>(Clock::now() - start).count() < 1.0);
    QCOMPARE(r.codeList(),
             (QList<int>{tcQTcpCode::Connecting, tcQTcpCode::Connected, tcQTcpCode::Destroyed}));
    QTRY_VERIFY(!peer.has_connection()); // the peer sees the connection end
}

QTEST_GUILESS_MAIN(tst_qtcp)
#include "tst_qtcp.moc"

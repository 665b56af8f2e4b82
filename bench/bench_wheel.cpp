// Latency of one wheel notch on a knob of the default skin, from the wheel event to the value
// frame arriving at the other end of the socket, against a plain Qt widget that sends a frame of
// the same size from its wheelEvent, in the same run.
//
// The panel is the whole main window, on line with q9sim through a relay in this process that
// forwards both ways and notes when each value list frame from the panel arrives; the plain
// widget sends to the same relay on a connection of its own. Arrival is the kernel's receive
// time stamp of the bytes, so when the relay's thread gets to read them does not count. Both get
// the notch the same way: a wheel event sent to their window, which finds the widget under the
// pointer as the window system's events do. Notches alternate up and down, so every one changes the
// value, and the two sides alternate which goes first. Between notches the event loop runs for a
// while, so the panel's repaint of the knob and whatever else follows a move is done before the
// next one.
//
// Printed: per round the median of each side, then the median of the rounds with their range,
// and the median of the rounds' ratios with their range (goal 1.1).
//
// Usage: bench_wheel [rounds] [notches per round]   (9 and 40 by default)

#include "ZR5Widget.h"
#include "tcBenchLoop.h"
#include "tcBenchPanel.h"
#include "tcBenchSim.h"
#include "tcBenchSockets.h"
#include "tcFrame.h"
#include "tcGuiObject.h"
#include "tcMsgIds.h"
#include "tcValueFrames.h"
#include "tcZR5Bench.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QWindow>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

namespace {

// The clock of the kernel's receive time stamps.
int64_t nowNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Reads from a socket with the kernel's time of arrival of the bytes (SO_TIMESTAMPNS): the
// moment the frame reached the socket, whenever this thread comes to read it.
ssize_t readStamped(int fd, uint8_t *buffer, size_t size, int64_t &arrivedNs)
{
    iovec part = {buffer, size};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t n = ::recvmsg(fd, &message, 0);
    arrivedNs = nowNs();
    for (cmsghdr *c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
            timespec stamp{};
            std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
            arrivedNs = int64_t(stamp.tv_sec) * 1000000000 + stamp.tv_nsec;
        }
    }
    return n;
}

int acceptStamped(int listenFd)
{
    const int fd = ::accept(listenFd, nullptr, nullptr);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    return fd;
}

// Splits a byte stream into frames and notes the arrival of each value list frame.
class FrameClock
{
public:
    void feed(const uint8_t *bytes, int count, int64_t at)
    {
        m_pending.insert(m_pending.end(), bytes, bytes + count);
        size_t start = 0;
        while (m_pending.size() - start >= size_t(tcFrameLayout::HeaderLength)) {
            const uint8_t *frame = m_pending.data() + start;
            const int length = frame[2] | (frame[3] << 8);
            if (frame[0] != tcFrameLayout::Sync || frame[1] != tcFrameLayout::Sync ||
                length < tcFrameLayout::MinLength) {
                ++start; // not in step with the frames: look for the next sync
                continue;
            }
            if (m_pending.size() - start < size_t(length)) {
                break;
            }
            const uint16_t id = uint16_t(frame[4] | (frame[5] << 8));
            if (id == SETTINGS_MSG || id == GLOBALS_MSG) {
                arrivedNs.store(at);
                frames.fetch_add(1);
            }
            start += size_t(length);
        }
        m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(start));
    }

    std::atomic<int> frames{0};
    std::atomic<int64_t> arrivedNs{0};

private:
    std::vector<uint8_t> m_pending;
};

// The other end of both sockets: the panel's connection relayed to q9sim, the plain widget's
// read and dropped; value list frames from each timed on arrival.
class Peer
{
public:
    bool start(uint16_t simPort)
    {
        m_simPort = simPort;
        m_panelListen = listenOnLoopback(panelPort);
        m_plainListen = listenOnLoopback(plainPort);
        if (m_panelListen < 0 || m_plainListen < 0 || ::pipe(m_stop) != 0) {
            return false;
        }
        m_thread = std::thread([this] { run(); });
        return true;
    }
    ~Peer()
    {
        if (m_thread.joinable()) {
            const char stop = 1;
            (void)!::write(m_stop[1], &stop, 1);
            m_thread.join();
        }
        for (int fd :
             {m_panelListen, m_plainListen, m_panel, m_sim, m_plain, m_stop[0], m_stop[1]}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }

    uint16_t panelPort = 0;
    uint16_t plainPort = 0;
    FrameClock panel;
    FrameClock plain;

private:
    void closePanel()
    {
        for (int *fd : {&m_panel, &m_sim}) {
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
        }
    }

    void run()
    {
        uint8_t buffer[65536];
        int64_t at = 0;
        for (;;) {
            pollfd fds[6] = {{m_stop[0], POLLIN, 0},     {m_panelListen, POLLIN, 0},
                             {m_plainListen, POLLIN, 0}, {m_panel, POLLIN, 0},
                             {m_sim, POLLIN, 0},         {m_plain, POLLIN, 0}};
            if (::poll(fds, 6, -1) < 0) {
                continue;
            }
            if (fds[0].revents) {
                return;
            }
            if (fds[1].revents & POLLIN) {
                closePanel();
                m_panel = acceptStamped(m_panelListen);
                m_sim = connectToLoopback(m_simPort);
                if (m_sim < 0) {
                    closePanel();
                }
            }
            if (fds[2].revents & POLLIN) {
                if (m_plain >= 0) {
                    ::close(m_plain);
                }
                m_plain = acceptStamped(m_plainListen);
            }
            if (fds[3].revents && m_panel >= 0) {
                const ssize_t n = readStamped(m_panel, buffer, sizeof buffer, at);
                if (n <= 0 || ::send(m_sim, buffer, size_t(n), MSG_NOSIGNAL) != n) {
                    closePanel();
                } else {
                    panel.feed(buffer, int(n), at);
                }
            }
            if (fds[4].revents && m_sim >= 0) {
                const ssize_t n = ::read(m_sim, buffer, sizeof buffer);
                if (n <= 0 || ::send(m_panel, buffer, size_t(n), MSG_NOSIGNAL) != n) {
                    closePanel();
                }
            }
            if (fds[5].revents && m_plain >= 0) {
                const ssize_t n = readStamped(m_plain, buffer, sizeof buffer, at);
                if (n <= 0) {
                    ::close(m_plain);
                    m_plain = -1;
                } else {
                    plain.feed(buffer, int(n), at);
                }
            }
        }
    }

    uint16_t m_simPort = 0;
    int m_panelListen = -1;
    int m_plainListen = -1;
    int m_panel = -1;
    int m_sim = -1;
    int m_plain = -1;
    int m_stop[2] = {-1, -1};
    std::thread m_thread;
};

// The baseline: a widget that sends a one-item value list frame from its wheelEvent.
class PlainWidget : public QWidget
{
public:
    explicit PlainWidget(int fd) : m_fd(fd) {}

protected:
    void wheelEvent(QWheelEvent *event) override
    {
        m_value += event->angleDelta().y() > 0 ? 1 : -1;
        tcFrame frame(SETTINGS_MSG, tcValueList::ItemsOffset + 8);
        frame.put_u8(tcValueList::CountOffset, 1);
        frame.put_u16(tcValueList::ItemsOffset, 0x0100);
        frame.put_u32(tcValueList::ItemsOffset + 4, uint32_t(m_value));
        frame.seal();
        (void)!::send(m_fd, frame.data(), size_t(frame.length()), MSG_NOSIGNAL);
    }

private:
    int m_fd;
    int m_value = 0;
};

// Sends one notch at a point of the widget's window and waits for its frame: the latency in
// microseconds, or a negative value when no frame came within a second.
double notch(QWidget &widget, QPoint at, int direction, const FrameClock &clock)
{
    QWindow *window = widget.windowHandle();
    const int before = clock.frames.load();
    const int64_t start = nowNs();
    QWheelEvent event(QPointF(at), QPointF(widget.mapToGlobal(at)), QPoint(),
                      QPoint(0, 120 * direction), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QCoreApplication::sendEvent(window, &event);
    while (clock.frames.load() == before) {
        if (nowNs() - start > 1000000000) {
            return -1.0;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return double(clock.arrivedNs.load() - start) / 1000.0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const int notches = argc > 2 ? std::max(2, std::atoi(argv[2])) : 40;

    QTemporaryDir dir;
    const QString work = dir.filePath(QStringLiteral("work"));
    QDir().mkpath(work + QStringLiteral("/gp_skins"));
    if (!QFile::copy(QStringLiteral(Q9_DEFAULT_SKIN_PACK),
                     work + QStringLiteral("/gp_skins/default.skin"))) {
        std::fprintf(stderr, "bench_wheel: no default skin pack at %s\n", Q9_DEFAULT_SKIN_PACK);
        return 1;
    }
    QProcess sim;
    if (!startSimulator(sim, "bench_wheel")) {
        return 1;
    }
    Peer peer;
    if (!peer.start(uint16_t(qEnvironmentVariableIntValue("Q9_PROCESSOR_PORT")))) {
        std::fprintf(stderr, "bench_wheel: no relay\n");
        return 1;
    }
    qputenv("Q9_PROCESSOR_PORT", QByteArray::number(peer.panelPort));

    auto window = startPanel(work, dir.filePath(QStringLiteral("data")), dir.path());
    tcZR5Bench *bench = window->skinBench();
    tcGuiObject *knob = bench ? bench->findObject(std::string_view("INP_GAIN")) : nullptr;
    if (window->connectionState() != int(tcConnectionState::OnLine) || !knob ||
        window->skinIsBuiltIn()) {
        std::fprintf(stderr, "bench_wheel: the panel with the default skin did not go on line\n");
        return 1;
    }
    const QPoint knobAt(knob->x() + knob->width() / 2, knob->y() + knob->height() / 2);

    const int plainFd = connectToLoopback(peer.plainPort);
    if (plainFd < 0) {
        std::fprintf(stderr, "bench_wheel: the plain widget cannot connect\n");
        return 1;
    }
    PlainWidget plain(plainFd);
    plain.resize(200, 200);
    plain.show();
    const QPoint plainAt(100, 100);
    waitMs(2000); // the processor's whole state in, the first paints done

    std::printf("wheel notch to value frame on the socket: %d rounds of %d notches each side\n",
                rounds, notches);
    std::printf("%-6s %12s %12s %8s\n", "round", "panel us", "plain us", "ratio");
    std::vector<double> panelMedians;
    std::vector<double> plainMedians;
    std::vector<double> ratios;
    int direction = 1;
    for (int round = 0; round < rounds; ++round) {
        std::vector<double> panelTimes;
        std::vector<double> plainTimes;
        for (int i = 0; i < notches; ++i) {
            direction = -direction;
            for (int turn = 0; turn < 2; ++turn) {
                const bool panelTurn = (i + turn) % 2 == 0;
                const double us = panelTurn ? notch(*window, knobAt, direction, peer.panel)
                                            : notch(plain, plainAt, direction, peer.plain);
                if (us < 0) {
                    std::fprintf(stderr, "bench_wheel: no frame from the %s\n",
                                 panelTurn ? "panel" : "plain widget");
                    return 1;
                }
                (panelTurn ? panelTimes : plainTimes).push_back(us);
                waitMs(15);
            }
        }
        panelMedians.push_back(median(panelTimes));
        plainMedians.push_back(median(plainTimes));
        ratios.push_back(panelMedians.back() / plainMedians.back());
        std::printf("%-6d %12.1f %12.1f %8.2f\n", round + 1, panelMedians.back(),
                    plainMedians.back(), ratios.back());
    }
    const auto range = [](const std::vector<double> &values) {
        return std::make_pair(*std::min_element(values.begin(), values.end()),
                              *std::max_element(values.begin(), values.end()));
    };
    std::printf("panel knob   %8.1f us (rounds %.1f to %.1f)\n", median(panelMedians),
                range(panelMedians).first, range(panelMedians).second);
    std::printf("plain widget %8.1f us (rounds %.1f to %.1f)\n", median(plainMedians),
                range(plainMedians).first, range(plainMedians).second);
    std::printf("ratio        %8.2f    (rounds %.2f to %.2f; goal 1.10)\n", median(ratios),
                range(ratios).first, range(ratios).second);

    window->close();
    window.reset();
    ::close(plainFd);
    sim.kill();
    sim.waitForFinished();
    return 0;
}

// Fetching all 80 presets from the simulated processor (q9sim run as its own process, so its
// work is not counted) through the panel's own fetch with its progress window, against a bare
// client that fetches the same 80 on a socket of its own (log in, then for each slot the request
// and a blocking read up to the preset's last part), in the same run. The two alternate in pairs,
// the one that goes first changing from pair to pair.
//
// Printed per pair: wall time of each, the panel's CPU time (all its threads) and its share of
// the wall time, the bare client's CPU time; then the medians with their ranges, and the median
// of the pairs' wall ratios (goal 5) and of the panel's CPU/wall (goal 0.2), the bare client's
// CPU/wall and the CPU time per preset of each.
//
// Usage: bench_presetFetch [pairs]   (7 by default; q9sim is taken from the build folder)

#include "tcApIface.h"
#include "tcCrc32.h"
#include "tcFrame.h"
#include "tcGlobals.h"
#include "tcLiveSettings.h"
#include "tcMsgIds.h"
#include "tcPresetGrabber.h"
#include "tcPresetList.h"
#include "tcPresetPusher.h"
#include "tcPresetTable.h"
#include "tcPresetTransfer.h"
#include "tcValueFrames.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QWidget>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

namespace {
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The bare client: one socket, blocking reads, nothing but the frames.
class BareClient
{
public:
    ~BareClient()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }

    // Connects and logs in with the empty password; the processor's whole state that follows
    // the login is read and dropped until the line has been quiet for a while.
    bool open(uint16_t port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        if (m_fd < 0 || ::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address)) {
            return false;
        }
        tcFrame login(LOGIN_MSG, 12);
        login.put_u32(8, crc_final(crc_block(crc_init(), "", 0)));
        if (!sendFrame(login)) {
            return false;
        }
        for (;;) {
            pollfd ready = {m_fd, POLLIN, 0};
            if (::poll(&ready, 1, 300) <= 0) {
                break;
            }
            uint8_t buffer[65536];
            if (::read(m_fd, buffer, sizeof buffer) <= 0) {
                return false;
            }
        }
        m_pending.clear();
        return true;
    }

    // Fetches every slot in turn: true when each preset's last part arrived.
    bool fetchAll()
    {
        for (int slot = 0; slot < tcPresetTable::SlotCount; ++slot) {
            tcFrame request(PSET_REQ_MSG, 8);
            request.put_u8(6, uint8_t(slot));
            if (!sendFrame(request) || !readPreset(slot)) {
                return false;
            }
        }
        return true;
    }

private:
    bool sendFrame(tcFrame &frame)
    {
        frame.seal();
        return ::send(m_fd, frame.data(), size_t(frame.length()), MSG_NOSIGNAL) == frame.length();
    }

    bool readPreset(int slot)
    {
        for (;;) {
            while (m_pending.size() >= size_t(tcFrameLayout::HeaderLength)) {
                const int length = m_pending[2] | (m_pending[3] << 8);
                if (length < tcFrameLayout::MinLength) {
                    return false;
                }
                if (m_pending.size() < size_t(length)) {
                    break;
                }
                const tcFrameView frame(m_pending.data(), length);
                const bool last =
                    frame.id() == PSET_MSG && frame.u8(tcPresetParts::SlotOffset) == slot &&
                    frame.u8(tcPresetParts::PartOffset) == frame.u8(tcPresetParts::PartsOffset);
                m_pending.erase(m_pending.begin(), m_pending.begin() + length);
                if (last) {
                    return true;
                }
            }
            uint8_t buffer[16384];
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0) {
                return false;
            }
            m_pending.insert(m_pending.end(), buffer, buffer + n);
        }
    }

    int m_fd = -1;
    std::vector<uint8_t> m_pending;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::atomic<int> g_connected{0};

void onState(void *, int code)
{
    if (code == tcQTcpCode::Connected) {
        g_connected.store(1);
    } else if (code == tcQTcpCode::Disconnected) {
        g_connected.store(0);
    }
}

std::atomic<tcApIface *> g_iface{nullptr};

void onData(void *, const uint8_t *bytes, int count)
{
    if (tcApIface *iface = g_iface.load()) {
        iface->feed(bytes, count);
    }
}
} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;

    QProcess sim;
    sim.start(QStringLiteral(Q9SIM_PATH),
              {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--full")});
    if (!sim.waitForReadyRead(10000)) {
        std::fprintf(stderr, "bench_presetFetch: q9sim did not start\n");
        return 1;
    }
    const QString banner = QString::fromLocal8Bit(sim.readAllStandardOutput());
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral(":(\\d+) ")).match(banner);
    if (!match.hasMatch()) {
        std::fprintf(stderr, "bench_presetFetch: no port in '%s'\n", qPrintable(banner));
        return 1;
    }
    const uint16_t port = uint16_t(match.captured(1).toUInt());

    tcPresetTable table;
    tcPresetGrabber grabber;
    tcPresetPusher pusher;
    tcLiveSettings live;
    GLOBALS globals;
    tcApIfaceModel model;
    model.live = &live;
    model.globals = &globals;
    model.presets = &table;
    model.grabber = &grabber;
    model.pusher = &pusher;
    tcQTcpCallbacks callbacks;
    callbacks.data = &onData;
    callbacks.state = &onState;
    auto iface =
        std::make_unique<tcApIface>("127.0.0.1", port, callbacks, model, tcLinkStart::Deferred);
    g_iface.store(iface.get());
    iface->start();
    if (!waitFor([] { return g_connected.load() != 0; }, 10000)) {
        std::fprintf(stderr, "bench_presetFetch: no connection\n");
        return 1;
    }
    iface->send_login(crc_final(crc_block(crc_init(), "", 0)));
    if (!waitFor([&table] { return table.used(79); }, 10000)) {
        std::fprintf(stderr, "bench_presetFetch: the preset summaries did not arrive\n");
        return 1;
    }

    tcPresetContext context;
    context.table = &table;
    context.grabber = &grabber;
    context.pusher = &pusher;
    context.live = &live;
    context.globals = &globals;
    context.iface = [] { return g_iface.load(); };
    context.connected = [] { return g_connected.load() != 0; };
    tcPresetTransfer transfer(context);
    QWidget window;
    window.resize(400, 300);
    window.show();

    BareClient bare;
    if (!bare.open(port)) {
        std::fprintf(stderr, "bench_presetFetch: the bare client did not log in\n");
        return 1;
    }

    QList<int> all;
    for (int slot = 0; slot < tcPresetTable::SlotCount; ++slot) {
        all.append(slot);
    }
    struct Run
    {
        double wallMs = 0;
        double cpuMs = 0;
    };
    const auto panelFetch = [&] {
        tcPresetList list;
        const double cpu0 = processCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        const int result = transfer.pset_fetch_list(&window, all, list);
        const Run run{double(clock.nsecsElapsed()) / 1e6, (processCpuSeconds() - cpu0) * 1e3};
        return result == 0 && list.count() == 80 ? run : Run{-1, -1};
    };
    const auto bareFetch = [&] {
        const double cpu0 = threadCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        const bool fetched = bare.fetchAll();
        const Run run{double(clock.nsecsElapsed()) / 1e6, (threadCpuSeconds() - cpu0) * 1e3};
        return fetched ? run : Run{-1, -1};
    };

    std::printf("fetch of 80 presets from q9sim: the panel (progress window shown) against a bare "
                "client, %d pairs\n",
                pairs);
    std::printf("%-5s %12s %12s %10s %12s %12s %8s\n", "pair", "panel ms", "panel cpu ms",
                "cpu/wall", "bare ms", "bare cpu ms", "ratio");
    std::vector<double> panelWall, panelCpu, share, bareWall, bareCpu, ratios;
    for (int pair = 0; pair < pairs; ++pair) {
        Run panel;
        Run plain;
        if (pair % 2 == 0) {
            panel = panelFetch();
            plain = bareFetch();
        } else {
            plain = bareFetch();
            panel = panelFetch();
        }
        if (panel.wallMs < 0 || plain.wallMs < 0) {
            std::fprintf(stderr, "bench_presetFetch: the %s fetch failed\n",
                         panel.wallMs < 0 ? "panel's" : "bare client's");
            return 1;
        }
        panelWall.push_back(panel.wallMs);
        panelCpu.push_back(panel.cpuMs);
        share.push_back(panel.cpuMs / panel.wallMs);
        bareWall.push_back(plain.wallMs);
        bareCpu.push_back(plain.cpuMs);
        ratios.push_back(panel.wallMs / plain.wallMs);
        std::printf("%-5d %12.1f %12.1f %10.2f %12.1f %12.1f %8.1f\n", pair + 1, panel.wallMs,
                    panel.cpuMs, share.back(), plain.wallMs, plain.cpuMs, ratios.back());
    }
    const auto low = [](const std::vector<double> &v) {
        return *std::min_element(v.begin(), v.end());
    };
    const auto high = [](const std::vector<double> &v) {
        return *std::max_element(v.begin(), v.end());
    };
    std::printf("panel        %8.1f ms wall (%.1f to %.1f), %.1f ms CPU (%.1f to %.1f)\n",
                median(panelWall), low(panelWall), high(panelWall), median(panelCpu), low(panelCpu),
                high(panelCpu));
    std::printf("bare client  %8.1f ms wall (%.1f to %.1f), %.1f ms CPU (%.1f to %.1f)\n",
                median(bareWall), low(bareWall), high(bareWall), median(bareCpu), low(bareCpu),
                high(bareCpu));
    std::printf("wall ratio   %8.1f    (pairs %.1f to %.1f; goal 5)\n", median(ratios), low(ratios),
                high(ratios));
    std::printf("panel CPU/wall %6.2f    (pairs %.2f to %.2f; goal 0.2)\n", median(share),
                low(share), high(share));
    // What a client that does nothing but send and read costs on this loopback: a floor for
    // the panel's share, since both wait on the same round trips.
    std::vector<double> bareShare;
    for (size_t i = 0; i < bareWall.size(); ++i) {
        bareShare.push_back(bareCpu[i] / bareWall[i]);
    }
    std::printf("bare CPU/wall  %6.2f    (pairs %.2f to %.2f)\n", median(bareShare),
                low(bareShare), high(bareShare));
    std::printf("CPU per preset: panel %.1f us, bare client %.1f us\n",
                median(panelCpu) * 1e3 / tcPresetTable::SlotCount,
                median(bareCpu) * 1e3 / tcPresetTable::SlotCount);

    g_iface.store(nullptr);
    iface.reset();
    sim.kill();
    sim.waitForFinished(5000);
    return 0;
}

// Timings of the processor link, each against a baseline measured in the same run:
//   receive:  a long stream of SETTINGS_MSG frames fed through the receive state machine and the
//             dispatch into real containers (values per second), against a plain decode loop over
//             the same bytes that only sums the items;
//   latency:  from a panel edit (origin 2) on the user-interface thread to the frame arriving at
//             a loopback peer, against the loopback round trip of a small frame.

#include "tcApIface.h"
#include "tcBenchSockets.h"
#include "tcCmndRecvState.h"
#include "tcLiveSettings.h"
#include "tcLiveSettingsDirty.h"
#include "tcMsgIds.h"
#include "tcParamValue.h"
#include "tcValueFrames.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Written with each plain-decode sum so that the baseline loop's result is used and the loop
// cannot be dropped as dead code.
volatile uint64_t g_sink = 0;

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// ---------------------------------------------------------------------------------------------
// Receive throughput

std::vector<uint8_t> settingsStream(int frames)
{
    // Builds one byte stream of `frames` SETTINGS_MSG value lists, each carrying every entry of
    // the settings catalogue. Source `a` keeps its defaults, and `b` has four values changed.
    const tcParamCatalogue &catalogue = tcParamCatalogue::settings();
    SETTINGS a;
    SETTINGS b;
    b.set_value(0x0100, 50.0f, 0);
    b.set_bool(0x1600, 1, 0);
    b.set_value(0x1603, -20.0f, 0);
    b.set_value(0x1286, 6.0f, 0);
    std::vector<uint8_t> stream;
    for (int f = 0; f < frames; ++f) {
        // The channel is f % 4, and the source flips every four frames. Frames 0–3 take channels
        // 0–3 from `a`, frames 4–7 take channels 0–3 from `b`, and so on, so each channel's values
        // alternate between the two on every one of its frames.
        const SETTINGS &source = (f / 4) % 2 ? b : a; // every channel changes every fourth frame
        // Each frame the writer emits is sealed, then its bytes are appended to the stream.
        tcValueListWriter writer(SETTINGS_MSG, uint8_t(f % 4), [&stream](tcFrame &frame) {
            frame.seal();
            stream.insert(stream.end(), frame.data(), frame.data() + frame.length());
            return 0;
        });
        for (int i = 0; i < catalogue.count(); ++i) {
            writer.add(param_value_of(source, catalogue.at(i).id));
        }
        writer.finish();
    }
    return stream;
}

// The main window's handling of a value from the processor: mark it towards the screen.
void markForScreen(void *user, uint16_t id, uint16_t channel, uint8_t origin)
{
    // Only values with processor origin are marked, so edits of any other origin leave the
    // screen's dirty set alone.
    if (origin == tcOrigin::Processor) {
        static_cast<tcLiveSettingsDirty *>(user)->mark(channel, id);
    }
}

// The baseline decoder. It scans for two 0xA5 sync bytes, reads a little-endian length from bytes
// 2–3 and an item count from byte 7, then reads 8-byte items from offset 8. For example, length
// bytes 0x28 0x01 give 0x0128 = 296. Without a sync pair it moves on one byte at a time.
uint64_t plainDecode(const std::vector<uint8_t> &stream)
{
    uint64_t sum = 0;
    size_t at = 0;
    while (at + 8 <= stream.size()) {
        if (stream[at] != 0xA5 || stream[at + 1] != 0xA5) {
            ++at;
            continue;
        }
        const size_t length = stream[at + 2] | (stream[at + 3] << 8);
        const int count = stream[at + 7];
        for (int i = 0; i < count; ++i) {
            const PARAM_VALUE item = PARAM_VALUE::read_wire(&stream[at + 8 + 8 * size_t(i)]);
            sum += item.id + item.value;
        }
        at += length;
    }
    return sum;
}

void benchReceive()
{
    constexpr int Frames = 20000;
    const std::vector<uint8_t> stream = settingsStream(Frames);
    const double values = double(Frames) * 37;

    tcLiveSettingsDirty screenDirty;
    tcLiveSettings live(&markForScreen, &screenDirty);
    tcApIfaceModel model;
    model.live = &live;
    // Port 1 and a deferred start: this interface is used here only through feed(), never over a
    // socket.
    tcApIface iface("127.0.0.1", 1, tcQTcpCallbacks{}, model, tcLinkStart::Deferred);

    double bestLink = 1e9;
    double bestPlain = 1e9;
    // Five runs, keeping the best time of each. The link and the plain loop take turns within
    // every run, so both see the same cache and load.
    for (int run = 0; run < 5; ++run) {
        auto start = Clock::now();
        // The stream is fed in 8192-byte chunks, with the remainder last. Frames therefore
        // straddle chunk boundaries, and the receive state machine has to join them.
        for (size_t at = 0; at < stream.size(); at += 8192) {
            iface.feed(stream.data() + at, int(std::min<size_t>(8192, stream.size() - at)));
        }
        bestLink = std::min(bestLink, seconds(start, Clock::now()));
        start = Clock::now();
        g_sink = g_sink + plainDecode(stream);
        bestPlain = std::min(bestPlain, seconds(start, Clock::now()));
    }
    std::printf("receive: %d SETTINGS_MSG frames (%.1f MB, %.0f values)\n", Frames,
                double(stream.size()) / 1e6, values);
    std::printf("  feed + dispatch into live settings: %8.0f values/s (%.1f ms)\n",
                values / bestLink, bestLink * 1e3);
    std::printf("  plain decode loop (baseline):       %8.0f values/s (%.1f ms)\n",
                values / bestPlain, bestPlain * 1e3);
    // Above 1 means the link costs more per value than the bare decode.
    std::printf("  ratio link/plain: %.1f\n", bestLink / bestPlain);
}

// ---------------------------------------------------------------------------------------------
// Control-to-wire latency

int connectLoopback(uint16_t port)
{
    const int fd = connectToLoopback(port);
    const int on = 1;
    // TCP_NODELAY turns off Nagle's algorithm, so a small frame is sent at once instead of waiting
    // to be merged.
    if (fd >= 0) {
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    return fd;
}

// Notes when each SETTINGS_MSG frame arrives.
class ArrivalClock : public tcIddApGui::tcCmndRecvState
{
public:
    // Both fields are atomic because the peer thread writes them while the main thread polls them.
    std::atomic<int> frames{0};
    std::atomic<int64_t> lastArrival{0};

protected:
    void dispatch(const uint8_t *, int) override
    {
        // Steady-clock ticks are stored as an integer; the main loop turns them back into a time
        // point.
        lastArrival.store(Clock::now().time_since_epoch().count());
        frames.fetch_add(1);
    }
};

struct Panel
{
    tcLiveSettingsDirty processorDirty;
    tcApIface *iface = nullptr;
};

// Only panel edits are handled. The channel is marked dirty, and send_channel_values is queued on
// the application object. The send therefore runs only when the main thread processes events,
// which is the hop the latency figure includes.
void markAndSend(void *user, uint16_t id, uint16_t channel, uint8_t origin)
{
    auto *panel = static_cast<Panel *>(user);
    if (origin != tcOrigin::Panel) {
        return;
    }
    panel->processorDirty.mark(channel, id);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [panel, channel] { panel->iface->send_channel_values(channel); }, Qt::QueuedConnection);
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

void benchLatency()
{
    constexpr int Samples = 2000;

    // Baseline: loopback round trip of a 16-byte frame through an echoing thread.
    uint16_t echoPort = 0;
    const int echoListen = listenOnLoopback(echoPort);
    if (echoListen < 0) {
        std::fprintf(stderr, "latency: no loopback socket\n");
        return;
    }
    // Accepts one connection and echoes whole 16-byte blocks until recv returns 0 or fails.
    // Closing echoClient ends it, so the close must come before join().
    std::thread echo([echoListen] {
        const int fd = ::accept(echoListen, nullptr, nullptr);
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        char buffer[16];
        for (;;) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_WAITALL);
            if (n <= 0 || ::send(fd, buffer, size_t(n), 0) != n) {
                break;
            }
        }
        ::close(fd);
    });
    const int echoClient = connectLoopback(echoPort);
    std::vector<double> roundTrips;
    // Only the two sync bytes and a length of 16 are set; the rest of the frame is zero.
    char frame[16] = {char(0xA5), char(0xA5), 16, 0};
    for (int i = 0; i < Samples; ++i) {
        const auto start = Clock::now();
        ::send(echoClient, frame, sizeof frame, 0);
        ::recv(echoClient, frame, sizeof frame, MSG_WAITALL);
        roundTrips.push_back(seconds(start, Clock::now()) * 1e6);
    }
    ::close(echoClient);
    echo.join();
    ::close(echoListen);

    // The link: an edit with origin 2, the queued send on this thread, the frame at the peer.
    uint16_t peerPort = 0;
    const int peerListen = listenOnLoopback(peerPort);
    if (peerListen < 0) {
        std::fprintf(stderr, "latency: no loopback socket\n");
        return;
    }
    ArrivalClock arrivals;
    std::atomic<bool> stop{false};
    // Feeds whatever arrives into the arrival clock. recv blocks, so the stop flag alone cannot
    // end the thread: iface.close() has to end the connection before join() returns.
    std::thread peer([peerListen, &arrivals, &stop] {
        const int fd = ::accept(peerListen, nullptr, nullptr);
        uint8_t buffer[8192];
        while (!stop.load()) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                break;
            }
            arrivals.feed(buffer, int(n));
        }
        ::close(fd);
    });

    Panel panel;
    tcLiveSettings live(&markAndSend, &panel);
    tcApIfaceModel model;
    model.live = &live;
    model.settingsDirty = &panel.processorDirty;
    tcApIface iface("127.0.0.1", peerPort, tcQTcpCallbacks{}, model);
    panel.iface = &iface;
    // Polls until the link reports connected, so no timed edit includes connection set-up.
    while (!iface.is_connected()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    SETTINGS *settings = live.settings(0);
    std::vector<double> latencies;
    for (int i = 0; i < Samples; ++i) {
        // The frame count before the edit; the wait below ends at the first frame after it.
        const int before = arrivals.frames.load();
        const auto start = Clock::now();
        // Alternating 40 and 41 makes each edit differ from the previous value.
        settings->set_value(0x0100, i % 2 ? 40.0f : 41.0f, tcOrigin::Panel);
        while (arrivals.frames.load() == before) {
            // Events must be processed here, or the queued send from markAndSend would never run
            // and the count would never change.
            QCoreApplication::processEvents();
        }
        // Rebuilds the arrival time from the stored ticks. Both clocks are steady_clock, so the
        // difference is a real interval.
        const Clock::time_point arrived{Clock::duration(arrivals.lastArrival.load())};
        latencies.push_back(seconds(start, arrived) * 1e6);
    }
    stop.store(true);
    iface.close();
    peer.join();
    ::close(peerListen);

    // The medians of both figures use the same percentile rule, so their ratio compares like with
    // like.
    const double rtt = percentile(roundTrips, 0.5);
    const double median = percentile(latencies, 0.5);
    std::printf("latency: %d samples\n", Samples);
    std::printf("  edit to frame at the peer: median %6.1f us, 99%% %6.1f us\n", median,
                percentile(latencies, 0.99));
    std::printf("  loopback round trip:       median %6.1f us, 99%% %6.1f us\n", rtt,
                percentile(roundTrips, 0.99));
    std::printf("  ratio edit-to-wire/round trip: %.2f\n", median / rtt);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The receive figures come first, while no socket or peer thread is running.
    benchReceive();
    benchLatency();
    return 0;
}

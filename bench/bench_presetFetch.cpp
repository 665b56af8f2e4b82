// Fetching all 80 presets from the simulated processor (q9sim run as its own process, so its
// work is not counted) through the panel's own fetch with its progress window: wall time and
// the panel's CPU time (all its threads) in the same run, and their ratio, the share of one core
// the panel used while it waited for the answers.
//
// Usage: bench_presetFetch [runs]   (q9sim is taken from the build folder)

#include "tcApIface.h"
#include "tcCrc32.h"
#include "tcGlobals.h"
#include "tcLiveSettings.h"
#include "tcPresetGrabber.h"
#include "tcPresetList.h"
#include "tcPresetPusher.h"
#include "tcPresetTable.h"
#include "tcPresetTransfer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QWidget>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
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
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    QProcess sim;
    sim.start(QStringLiteral(Q9SIM_PATH), {QStringLiteral("--port"), QStringLiteral("0"),
                                           QStringLiteral("--full")});
    if (!sim.waitForReadyRead(10000)) {
        std::fprintf(stderr, "bench_presetFetch: q9sim did not start\n");
        return 1;
    }
    const QString banner = QString::fromLocal8Bit(sim.readAllStandardOutput());
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral(":(\\d+) ")).match(banner);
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
    auto iface = std::make_unique<tcApIface>("127.0.0.1", port, callbacks, model,
                                             tcLinkStart::Deferred);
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

    QList<int> all;
    for (int slot = 0; slot < tcPresetTable::SlotCount; ++slot) {
        all.append(slot);
    }
    std::printf("fetch of 80 presets from q9sim (progress window shown), %d runs\n", runs);
    std::printf("%-5s %10s %10s %10s %8s\n", "run", "wall ms", "cpu ms", "cpu/wall", "fetched");
    int status = 0;
    for (int run = 1; run <= runs; ++run) {
        tcPresetList list;
        const double cpu0 = processCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        const int result = transfer.pset_fetch_list(&window, all, list);
        const double wall = double(clock.nsecsElapsed()) / 1e9;
        const double cpu = processCpuSeconds() - cpu0;
        std::printf("%-5d %10.1f %10.1f %9.1f%% %8d\n", run, wall * 1e3, cpu * 1e3,
                    100.0 * cpu / wall, list.count());
        if (result != 0 || list.count() != 80) {
            status = 1;
        }
    }
    g_iface.store(nullptr);
    iface.reset();
    sim.kill();
    sim.waitForFinished(5000);
    return status;
}

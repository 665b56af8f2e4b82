// The cost of the change log under load: the main window with the test panel skin, on line
// with a simulated processor whose own controls change 1,000 values a second (q9sim --turns),
// measured in rounds with the change log on and off, alternating, in the same run. Printed:
// the panel's CPU time per second in each mode and their ratio, and the event-loop latency
// (how long a repaint or any other event waits) at the median, the 99th percentile and worst.
//
// Usage: bench_history [seconds per round] [rounds]   (5 and 6 by default)
// The simulator runs as a child process, so its time is not counted.

#include "ZR5Widget.h"
#include "tcBenchLoop.h"
#include "tcBenchPanel.h"
#include "tcBenchSim.h"
#include "tcPanelHistory.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

double percentile(std::vector<double> values, double p)
{
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

double median(std::vector<double> values)
{
    return percentile(std::move(values), 0.5);
}

struct Round
{
    double cpuMsPerS = 0.0;
    std::vector<double> latencyMs;
};

// One round: CPU time per second of wall time, and the delay of a 20 ms probe timer.
Round measure(int seconds)
{
    Round round;
    QElapsedTimer wall;
    QElapsedTimer probeClock;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(20);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        round.latencyMs.push_back(std::max(0.0, double(probeClock.nsecsElapsed()) / 1e6 - 20.0));
        probeClock.restart();
    });
    const double cpuStart = selfCpuSeconds();
    wall.start();
    probeClock.start();
    probe.start();
    waitMs(seconds * 1000);
    probe.stop();
    round.cpuMsPerS = (selfCpuSeconds() - cpuStart) * 1000.0 / (double(wall.elapsed()) / 1000.0);
    return round;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 6;
    constexpr int TurnsPerSecond = 1000;

    QTemporaryDir dir;
    const QString work = dir.filePath(QStringLiteral("work"));
    const QString data = dir.filePath(QStringLiteral("data"));
    if (!writePanelSkin(work, data, "bench_history")) {
        return 1;
    }

    QProcess sim;
    if (!startSimulator(sim, "bench_history",
                        {QStringLiteral("--turns"), QString::number(TurnsPerSecond)})) {
        return 1;
    }

    auto window = startPanel(work, data, dir.path());
    if (window->connectionState() != int(tcApWidget::OnLine) || !window->panelHistory()) {
        std::fprintf(stderr, "bench_history: the panel did not go on line\n");
        return 1;
    }
    waitMs(2000);

    std::vector<Round> on;
    std::vector<Round> off;
    for (int r = 0; r < 2 * rounds; ++r) {
        const bool logging = r % 2 == 0;
        window->panelHistory()->setLogging(logging);
        waitMs(500); // batches of the other mode are written meanwhile
        (logging ? on : off).push_back(measure(seconds));
    }
    const bool stillOnLine = window->connectionState() == int(tcApWidget::OnLine);
    const int64_t logged =
        window->panelHistory()->log() ? window->panelHistory()->log()->lastSeq() : 0;

    auto cpu = [](const std::vector<Round> &rs) {
        std::vector<double> v;
        for (const Round &r : rs) {
            v.push_back(r.cpuMsPerS);
        }
        return v;
    };
    auto latencies = [](const std::vector<Round> &rs) {
        std::vector<double> v;
        for (const Round &r : rs) {
            v.insert(v.end(), r.latencyMs.begin(), r.latencyMs.end());
        }
        return v;
    };
    const double cpuOn = median(cpu(on));
    const double cpuOff = median(cpu(off));
    std::printf("panel on line, the processor changing %d values a second, %d rounds of %d s "
                "per mode, alternating:\n",
                TurnsPerSecond, rounds, seconds);
    std::printf("  CPU, change log off  %7.1f ms per s (median of the rounds)\n", cpuOff);
    std::printf("  CPU, change log on   %7.1f ms per s  -> %.2fx of off\n", cpuOn,
                cpuOff > 0 ? cpuOn / cpuOff : 0.0);
    for (const auto &[name, rs] : {std::pair{"off", &off}, std::pair{"on ", &on}}) {
        const std::vector<double> l = latencies(*rs);
        std::printf("  event-loop latency, log %s: median %.2f ms, 99th percentile %.2f ms, "
                    "worst %.2f ms (%zu samples)\n",
                    name, percentile(l, 0.5), percentile(l, 0.99),
                    l.empty() ? 0.0 : *std::max_element(l.begin(), l.end()), l.size());
    }
    std::printf("  history records written this run: %lld%s\n", static_cast<long long>(logged),
                stillOnLine ? "" : "  (went off line!)");

    window->close();
    window.reset();
    sim.kill();
    sim.waitForFinished();
    return stillOnLine ? 0 : 1;
}

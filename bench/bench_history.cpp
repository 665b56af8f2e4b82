// The cost of the change log under load: the main window with the test panel skin, on line
// with a simulated processor whose own controls change 1,000 values a second (q9sim --turns),
// measured in rounds with the change log on and off in the same run. Rounds come in pairs, one
// of each, the one that goes first changing from pair to pair; the CPU figure is the median of
// the pairs' ratios of processor time (user and system time of the process, every thread: the
// log's writer too), with the spread of the middle half of the pairs beside it.
//
// Printed besides: the value-to-repaint latency, from the moment a value of the channel on show
// arrives from the processor (the change router's report, on the link's thread) to the end of
// the window's next paint, which shows it; and the event-loop latency (how long any event
// waits), each at the median, the 99th percentile and worst.
//
// Usage: bench_history [seconds per round] [pairs]   (5 and 6 by default)
// The simulator runs as a child process, so its time is not counted.

#include "ZR5Widget.h"
#include "tcBenchLoop.h"
#include "tcBenchPanel.h"
#include "tcBenchSim.h"
#include "tcChangeRouter.h"
#include "tcControlGroupMain.h"
#include "tcPanelHistory.h"
#include "tcParamContainer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <QPaintEvent>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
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

// Times each value of the channel on show from its arrival to the end of the paint after it.
class RepaintClock : public QObject
{
public:
    using Clock = std::chrono::steady_clock;

    // Link thread (or any).
    void valueArrived()
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        if (m_on) {
            m_pending.push_back(Clock::now());
        }
    }
    void start()
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_on = true;
        m_pending.clear();
        m_latencyMs.clear();
    }
    std::vector<double> stop()
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_on = false;
        return std::move(m_latencyMs);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint) {
            return false;
        }
        // The paint is done here, so that its end is known: what arrived before it began is
        // on the screen when it ends.
        const Clock::time_point began = Clock::now();
        watched->event(event);
        const Clock::time_point ended = Clock::now();
        const std::lock_guard<std::mutex> hold(m_lock);
        auto shown = m_pending.begin();
        for (; shown != m_pending.end() && *shown <= began; ++shown) {
            m_latencyMs.push_back(
                std::chrono::duration<double, std::milli>(ended - *shown).count());
        }
        m_pending.erase(m_pending.begin(), shown);
        return true;
    }

private:
    std::mutex m_lock;
    bool m_on = false;
    std::vector<Clock::time_point> m_pending;
    std::vector<double> m_latencyMs;
};

struct Round
{
    double cpuMsPerS = 0.0;
    std::vector<double> latencyMs;
    std::vector<double> repaintMs;
};

// One round: CPU time per second of wall time, the delay of a 20 ms probe timer, and the
// value-to-repaint latencies.
Round measure(int seconds, RepaintClock &repaints)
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
    repaints.start();
    waitMs(seconds * 1000);
    round.repaintMs = repaints.stop();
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
    if (window->connectionState() != int(tcApWidget::OnLine) || !window->panelHistory() ||
        !window->mainGroup()) {
        std::fprintf(stderr, "bench_history: the panel did not go on line\n");
        return 1;
    }
    RepaintClock repaints;
    const int shown = window->mainGroup()->viewed_channel();
    QObject::connect(
        window->changeRouter(), &tcChangeRouter::sig_setting_changed, &repaints,
        [&repaints, shown](int, int channel, int origin) {
            if (channel == shown && origin == tcOrigin::Processor) {
                repaints.valueArrived();
            }
        },
        Qt::DirectConnection);
    window->installEventFilter(&repaints);
    waitMs(2000);

    std::vector<Round> on;
    std::vector<Round> off;
    for (int pair = 0; pair < rounds; ++pair) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool logging = (pair + turn) % 2 == 0;
            window->panelHistory()->setLogging(logging);
            waitMs(500); // batches of the other mode are written meanwhile
            (logging ? on : off).push_back(measure(seconds, repaints));
        }
    }
    window->removeEventFilter(&repaints);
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
    // One list of a round's figures for all the rounds of a mode.
    auto joined = [](const std::vector<Round> &rs, std::vector<double> Round::*list) {
        std::vector<double> v;
        for (const Round &r : rs) {
            v.insert(v.end(), (r.*list).begin(), (r.*list).end());
        }
        return v;
    };
    std::vector<double> ratios;
    for (size_t i = 0; i < on.size() && i < off.size(); ++i) {
        ratios.push_back(off[i].cpuMsPerS > 0 ? on[i].cpuMsPerS / off[i].cpuMsPerS : 0.0);
    }
    std::printf("panel on line, the processor changing %d values a second, %d pairs of %d s "
                "rounds:\n",
                TurnsPerSecond, rounds, seconds);
    std::printf("  CPU, change log off  %7.1f ms per s (median of the rounds)\n", median(cpu(off)));
    std::printf("  CPU, change log on   %7.1f ms per s\n", median(cpu(on)));
    std::printf("  ratio on / off %.2f (median of the pairs; middle half %.2f to %.2f; "
                "limit 1.20)\n",
                median(ratios), percentile(ratios, 0.25), percentile(ratios, 0.75));
    const struct
    {
        const char *what;
        std::vector<double> Round::*list;
        const char *unit;
    } spreads[] = {{"value-to-repaint latency", &Round::repaintMs, "values"},
                   {"event-loop latency", &Round::latencyMs, "samples"}};
    for (const auto &spread : spreads) {
        for (const auto &[name, rs] : {std::pair{"off", &off}, std::pair{"on ", &on}}) {
            const std::vector<double> v = joined(*rs, spread.list);
            std::printf("  %s, log %s: median %.2f ms, 99th percentile %.2f ms, worst %.2f ms "
                        "(%zu %s)\n",
                        spread.what, name, percentile(v, 0.5), percentile(v, 0.99),
                        v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()), v.size(),
                        spread.unit);
        }
    }
    std::printf("  history records written this run: %lld%s\n", static_cast<long long>(logged),
                stillOnLine ? "" : "  (went off line!)");

    window->close();
    window.reset();
    sim.kill();
    sim.waitForFinished();
    return stillOnLine ? 0 : 1;
}

// What the DYNAMICS panel costs on line: the main window with the default skin, connected to a
// simulated processor that streams meter blocks ten times a second, measured with the panel
// (the curve with its moving operating point and the scrolling gain-reduction history) and with
// the same skin without it, in the same run. Rounds come in pairs, one of each, with the one
// that goes first changing from pair to pair, so that a burst of load on the machine falls on
// both sides alike; the figure is the median of the pairs' ratios of processor time (user and
// system time of the process, not wall time, which load on the machine stretches), with the
// spread of the middle half of the pairs beside it.
//
// Printed: the panel's CPU time in each case (ms per s) and their ratio (limit 1.5), and the
// pixels repainted per meter block as a share of the window's (limit 5 %), from the areas of
// the window's paint events. Pixels the history moves on the screen (the backing store's
// scroll) are copied, not repainted.
//
// Usage: bench_dynamics [seconds per round] [pairs]   (8 and 8 by default)
// The simulator runs as a child process, so its time is not counted.

#include "ZR5Widget.h"
#include "tcBenchLoop.h"
#include "tcBenchPanel.h"
#include "tcBenchSim.h"
#include "tcControlGroupMain.h"
#include "tcGuiDynGraph.h"
#include "tcGuiGrHistory.h"
#include "tcIniStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPaintEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Adds up the pixels of every paint event of the window.
class PaintCounter : public QObject
{
public:
    qint64 pixels = 0;
    int events = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++events;
            for (const QRect &area : static_cast<QPaintEvent *>(event)->region()) {
                pixels += qint64(area.width()) * area.height();
            }
        }
        return false;
    }
};

// The default skin's folder copied under a name, without the dynamics panel when asked.
bool stageSkin(const QString &from, const QString &to, bool withDynamics)
{
    QDir().mkpath(to);
    for (const QString &name : QDir(from).entryList(QDir::Files)) {
        if (!QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name)) {
            return false;
        }
    }
    if (withDynamics) {
        return true;
    }
    QFile file(to + QStringLiteral("/skin.xml"));
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    QByteArray text = file.readAll();
    file.close();
    // Every line that belongs to the panel: its frame, title and key, the graph, the history.
    QByteArray kept;
    int removed = 0;
    for (const QByteArray &line : text.split('\n')) {
        if (line.contains("_DYNAMICS") || line.contains("id=\"DYN_GRAPH\"") ||
            line.contains("id=\"GR_HISTORY\"") || line.contains("ref=\"GR_HISTORY\"")) {
            ++removed;
            continue;
        }
        kept += line + '\n';
    }
    if (removed < 5 || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    return file.write(kept) == kept.size();
}

struct Round
{
    double cpuMsPerSecond = 0.0;
    double pixelsPerBlock = 0.0;
    double blocks = 0.0;
    int windowPixels = 0;
    bool onLine = false;
    bool moving = false;
};

Round measure(const QString &work, const QString &data, const QString &documents, int seconds)
{
    Round round;
    auto window = startPanel(work, data, documents);
    if (window->connectionState() != int(tcConnectionState::OnLine) || !window->mainGroup()) {
        return round;
    }
    // Settle: values in, the first blocks shown, the history scrolling.
    waitMs(3000);
    PaintCounter counter;
    window->installEventFilter(&counter);
    const tcGuiGrHistory *history = window->mainGroup()->history();
    const tcGuiDynGraph *graph = window->mainGroup()->dyn_graph();
    const int scrollsBefore = history ? history->scrollCount() : 0;
    const double cpuStart = selfCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    waitMs(seconds * 1000);
    const double elapsed = double(wall.elapsed()) / 1000.0;
    round.cpuMsPerSecond = (selfCpuSeconds() - cpuStart) * 1000.0 / elapsed;
    // The processor sends ten blocks a second and the panel shows the newest at every tick of
    // its 101 ms meter timer.
    round.blocks = elapsed * 1000.0 / 101.0;
    round.pixelsPerBlock = double(counter.pixels) / round.blocks;
    round.windowPixels = window->width() * window->height();
    round.onLine = window->connectionState() == int(tcConnectionState::OnLine);
    round.moving = (!history || history->scrollCount() > scrollsBefore) &&
                   (!graph || graph->pointState() != tcGuiDynGraph::PointState::None);
    window->removeEventFilter(&counter);
    window->close();
    return round;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(2, atoi(argv[1])) : 8;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 8;

    QTemporaryDir dir;
    const QString stage = QStringLiteral(Q9_BINARY_DIR "/skins/default");
    const QString work = dir.filePath(QStringLiteral("work"));
    if (!stageSkin(stage, work + QStringLiteral("/gp_skins/dynamics"), true) ||
        !stageSkin(stage, work + QStringLiteral("/gp_skins/plain"), false)) {
        std::fprintf(stderr, "bench_dynamics: cannot stage the default skin from %s\n",
                     qPrintable(stage));
        return 1;
    }
    const auto dataFor = [&dir](const char *skin) {
        const QString data = dir.filePath(QStringLiteral("data-") + QLatin1String(skin));
        QDir().mkpath(data);
        tcIniStore store(data + QStringLiteral("/q9.ini"), tcIniStore::XmlMode);
        store.setText("SKIN", "name", skin);
        store.setInt("SKIN", "file", 0);
        store.flush();
        return data;
    };
    const QString withData = dataFor("dynamics");
    const QString plainData = dataFor("plain");

    QProcess sim;
    if (!startSimulator(sim, "bench_dynamics")) {
        return 1;
    }

    std::vector<Round> with;
    std::vector<Round> plain;
    for (int r = 0; r < rounds; ++r) {
        // Which goes first changes from round to round.
        for (int turn = 0; turn < 2; ++turn) {
            const bool dynamics = (r + turn) % 2 == 0;
            const Round result =
                measure(work, dynamics ? withData : plainData, dir.path(), seconds);
            if (!result.onLine) {
                std::fprintf(stderr, "bench_dynamics: the panel did not stay on line\n");
                return 1;
            }
            (dynamics ? with : plain).push_back(result);
        }
    }
    sim.kill();
    sim.waitForFinished();

    // The value below which a share q of the values lie, between neighbours where it falls
    // between two.
    const auto quantile = [](std::vector<double> values, double q) {
        std::sort(values.begin(), values.end());
        const double at = q * double(values.size() - 1);
        const size_t low = size_t(at);
        const size_t high = std::min(low + 1, values.size() - 1);
        return values[low] + (values[high] - values[low]) * (at - double(low));
    };
    const auto median = [&quantile](std::vector<double> values) {
        return quantile(std::move(values), 0.5);
    };
    std::vector<double> ratios;
    std::vector<double> withCpu;
    std::vector<double> plainCpu;
    std::vector<double> withPixels;
    std::vector<double> plainPixels;
    bool moving = true;
    for (size_t i = 0; i < with.size(); ++i) {
        ratios.push_back(with[i].cpuMsPerSecond / plain[i].cpuMsPerSecond);
        withCpu.push_back(with[i].cpuMsPerSecond);
        plainCpu.push_back(plain[i].cpuMsPerSecond);
        withPixels.push_back(with[i].pixelsPerBlock);
        plainPixels.push_back(plain[i].pixelsPerBlock);
        moving = moving && with[i].moving;
    }
    const double ratio = median(ratios);
    const double share = median(withPixels) * 100.0 / with.front().windowPixels;
    std::printf("dynamics panel on line, meters at 10 Hz, idle user: %d pairs of %d s rounds, "
                "medians\n",
                rounds, seconds);
    std::printf("  default skin with the DYNAMICS panel    %7.2f ms CPU per s\n", median(withCpu));
    std::printf("  the same skin without it (baseline)     %7.2f ms CPU per s\n", median(plainCpu));
    std::printf("  ratio %.2f (middle half of the pairs %.2f to %.2f, all %.2f to %.2f; limit "
                "1.50)\n",
                ratio, quantile(ratios, 0.25), quantile(ratios, 0.75),
                *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
    std::printf("  repainted per meter block: %.0f pixels with the panel, %.0f without, of %d "
                "(%.2f %% with it; limit 5 %%)\n",
                median(withPixels), median(plainPixels), with.front().windowPixels, share);
    if (!moving) {
        std::printf("  the history did not scroll or the operating point was not shown\n");
    }
    const bool pass = moving && ratio <= 1.5 && share < 5.0;
    std::printf("%s\n", pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}

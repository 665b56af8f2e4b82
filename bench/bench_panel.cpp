// CPU time of the front panel on line: the main window with the test panel skin, connected to a
// simulated processor that streams meter blocks every 100 ms, with nobody touching it. Printed
// beside the idle CPU time of an empty Qt window measured over the same interval, in per cent
// of one core.
//
// Usage: bench_panel [seconds]   (60 by default)
// The simulator and the empty window run as child processes, so their time is not counted.

#include "ZR5Widget.h"
#include "tcBenchLoop.h"
#include "tcBenchPanel.h"
#include "tcBenchSim.h"
#include "tcControlGroupMain.h"
#include "tcIniStore.h"
#include "tcPanelSkinArt.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <cstdio>
#include <memory>

namespace {

double processCpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return -1.0;
    }
    const QByteArray text = stat.readAll();
    // Fields after the command name (which may hold blanks) are counted from its closing ')'.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) {
        return -1.0;
    }
    const double ticks = double(fields[11].toLongLong() + fields[12].toLongLong());
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// CPU seconds of each thread of this process, by thread name.
QMap<QString, double> threadCpuSeconds()
{
    QMap<QString, double> threads;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QByteArray text = stat.readAll();
        const QString name = QString::fromLocal8Bit(
            text.mid(text.indexOf('(') + 1, text.lastIndexOf(')') - text.indexOf('(') - 1));
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() >= 13) {
            threads[name] += double(fields[11].toLongLong() + fields[12].toLongLong()) /
                             double(sysconf(_SC_CLK_TCK));
        }
    }
    return threads;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--empty-window") {
        QWidget empty;
        empty.resize(960, 560);
        empty.show();
        return app.exec();
    }
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 60;

    QTemporaryDir dir;
    const QString work = dir.filePath(QStringLiteral("work"));
    const QString data = dir.filePath(QStringLiteral("data"));
    if (!writePanelSkin(work, data, "bench_panel")) {
        return 1;
    }

    QProcess sim;
    if (!startSimulator(sim, "bench_panel")) {
        return 1;
    }

    QProcess empty;
    empty.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--empty-window")});
    empty.waitForStarted();

    auto window = startPanel(work, data, dir.path());
    if (window->connectionState() != int(tcApWidget::OnLine) || !window->mainGroup()) {
        std::fprintf(stderr, "bench_panel: the panel did not go on line\n");
        return 1;
    }
    waitMs(3000);

    const QMap<QString, double> threadsStart = threadCpuSeconds();
    const double panelStart = selfCpuSeconds();
    const double emptyStart = processCpuSeconds(empty.processId());
    QElapsedTimer wall;
    wall.start();
    waitMs(seconds * 1000);
    const double elapsed = double(wall.elapsed()) / 1000.0;
    const double panel = selfCpuSeconds() - panelStart;
    const double idle = processCpuSeconds(empty.processId()) - emptyStart;
    const bool stillOnLine = window->connectionState() == int(tcApWidget::OnLine);
    const QMap<QString, double> threadsEnd = threadCpuSeconds();

    std::printf("panel on line, meters at 10 Hz, idle user, %.1f s of wall time:\n", elapsed);
    std::printf("  panel        %7.1f ms CPU per s = %5.2f %% of one core%s\n",
                panel * 1000.0 / elapsed, panel * 100.0 / elapsed,
                stillOnLine ? "" : "  (went off line!)");
    std::printf("  empty window %7.1f ms CPU per s = %5.2f %% of one core\n",
                idle * 1000.0 / elapsed, idle * 100.0 / elapsed);
    std::printf("  panel threads:");
    for (auto it = threadsEnd.begin(); it != threadsEnd.end(); ++it) {
        const double used = it.value() - threadsStart.value(it.key());
        if (used > 0.0) {
            std::printf(" %s %.2f %%", qPrintable(it.key()), used * 100.0 / elapsed);
        }
    }
    std::printf("\n");

    window->close();
    window.reset();
    empty.kill();
    empty.waitForFinished();
    sim.kill();
    sim.waitForFinished();
    return stillOnLine ? 0 : 1;
}

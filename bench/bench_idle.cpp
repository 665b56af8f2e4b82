// What the real program costs to start and to keep running, each figure beside an empty Qt
// window (bench_idle_empty, frameless, of the default skin's size) measured in the same run:
//
//   start-up           from starting the process to its first painted frame ("first frame" on
//                      standard error with Q9_REPORT_FIRST_FRAME set), the default skin pack,
//                      on line with q9sim; under the current platform (xcb with DISPLAY set)
//                      and offscreen. A warm start: one start of each is made first and not
//                      counted. The program's first start in a new data folder (its skin pack
//                      unpacked and its pictures decoded afresh) is timed in each pair as well
//                      and shown apart, against the same empty-window starts;
//   memory             peak resident memory (VmHWM) 10 s after the start;
//   on line, meters    from 10 s after the start, CPU time and wake-ups per second while the
//                      default skin's meters move with the simulated signals;
//
// in interleaved pairs (the program, then the empty window, the order swapped every pair),
// reported as medians with their ranges. Then, once each, the program idle off line and on line
// with the built-in skin (nothing on it moves).
//
// CPU time is the sum of the threads' /proc/<pid>/task/*/schedstat; wake-ups are the voluntary
// context switches of all the process's threads (a thread that sleeps and is woken), from
// /proc/<pid>/task/*/status; involuntary switches are shown apart, as they depend on the machine's
// load rather than on the program.
//
// Usage: bench_idle [pairs [seconds]]   (7 pairs, 5 s of idle measurement per run by default)

#include "tcBenchLoop.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

struct Sample
{
    double cpuSeconds = 0.0;
    qint64 voluntary = 0;
    qint64 involuntary = 0;
    // Voluntary switches by thread name (threads of one name summed), to show where the
    // wake-ups come from.
    std::map<QString, qint64> byThread;
    bool valid = false;
};

Sample sample(qint64 pid)
{
    Sample s;
    // CPU time from each thread's schedstat (nanoseconds on a processor): the clock ticks of
    // /proc/<pid>/stat count in 10 ms steps, too coarse for a few milliseconds a second.
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    const QStringList names = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (names.isEmpty()) {
        return s;
    }
    for (const QString &task : names) {
        QFile schedstat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (schedstat.open(QIODevice::ReadOnly)) {
            s.cpuSeconds += double(schedstat.readAll().split(' ').value(0).toLongLong()) / 1e9;
        }
        QFile status(tasks.filePath(task + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly)) {
            continue;
        }
        QString name;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Name:")) {
                name = QString::fromLocal8Bit(line.mid(5).trimmed());
            } else if (line.startsWith("voluntary_ctxt_switches:")) {
                const qint64 n = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
                s.voluntary += n;
                s.byThread[name] += n;
            } else if (line.startsWith("nonvoluntary_ctxt_switches:")) {
                s.involuntary += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
            }
        }
    }
    s.valid = true;
    return s;
}

void stop(QProcess &process)
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
}

struct Figures
{
    double cpuMsPerSecond = 0.0;
    double wakeupsPerSecond = 0.0;
    double involuntaryPerSecond = 0.0;
    std::map<QString, double> wakeupsByThread;
};

Figures figures(const Sample &start, const Sample &end, double seconds)
{
    Figures f;
    f.cpuMsPerSecond = (end.cpuSeconds - start.cpuSeconds) * 1000.0 / seconds;
    f.wakeupsPerSecond = double(end.voluntary - start.voluntary) / seconds;
    f.involuntaryPerSecond = double(end.involuntary - start.involuntary) / seconds;
    for (const auto &[name, count] : end.byThread) {
        const auto before = start.byThread.find(name);
        f.wakeupsByThread[name] =
            double(count - (before != start.byThread.end() ? before->second : 0)) / seconds;
    }
    return f;
}

// Peak and current resident memory in MB, from /proc/<pid>/status.
struct Memory
{
    double peakMb = 0.0;
    double residentMb = 0.0;
};

Memory memory(qint64 pid)
{
    Memory m;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return m;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        const double mb =
            line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
        if (line.startsWith("VmHWM:")) {
            m.peakMb = mb;
        } else if (line.startsWith("VmRSS:")) {
            m.residentMb = mb;
        }
    }
    return m;
}

// The default skin's window; the empty window is made the same size.
constexpr int SkinWidth = 1320;
constexpr int SkinHeight = 768;
constexpr int MemoryAtMs = 10000;

struct Program
{
    QString path;
    QStringList arguments;
    QProcessEnvironment environment;
    QString workingDirectory;
    // Removed before each start when set: every start is then the first in its data folder.
    QString freshData;
};

struct Run
{
    double firstFrameMs = -1.0;
    Memory memory;
    Figures idle;
    bool running = false;
};

// Starts the program, times its first frame, and when asked reads its memory 10 s after the
// start and measures it idle for the given seconds.
Run runOnce(const Program &program, bool measureIdle, int idleSeconds)
{
    Run run;
    QProcess process;
    QProcessEnvironment environment = program.environment;
    environment.insert(QStringLiteral("Q9_REPORT_FIRST_FRAME"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(program.workingDirectory);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setReadChannel(QProcess::StandardError);
    if (!program.freshData.isEmpty()) {
        QDir(program.freshData).removeRecursively();
    }
    QElapsedTimer clock;
    clock.start();
    process.start(program.path, program.arguments);
    QByteArray errors;
    while (!errors.contains("first frame") && clock.elapsed() < 30000 &&
           process.state() != QProcess::NotRunning) {
        if (process.waitForReadyRead(1000)) {
            errors += process.readAllStandardError();
        }
    }
    if (errors.contains("first frame")) {
        run.firstFrameMs = double(clock.nsecsElapsed()) / 1e6;
    }
    if (measureIdle && run.firstFrameMs >= 0) {
        const qint64 rest = MemoryAtMs - clock.elapsed();
        if (rest > 0) {
            waitMs(int(rest));
        }
        process.readAllStandardError();
        run.memory = memory(process.processId());
        const Sample start = sample(process.processId());
        QElapsedTimer wall;
        wall.start();
        waitMs(idleSeconds * 1000);
        const Sample end = sample(process.processId());
        run.idle = figures(start, end, double(wall.elapsed()) / 1000.0);
        run.running = start.valid && end.valid && process.state() == QProcess::Running;
    } else {
        run.running = process.state() == QProcess::Running;
    }
    stop(process);
    return run;
}

struct Range
{
    double median = 0.0;
    double low = 0.0;
    double high = 0.0;
};

Range rangeOf(std::vector<double> values)
{
    Range r;
    if (values.empty()) {
        return r;
    }
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    r.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
    r.low = values.front();
    r.high = values.back();
    return r;
}

void printRow(const char *title, const char *unit, const std::vector<double> &mine,
              const std::vector<double> &base)
{
    const Range a = rangeOf(mine);
    const Range b = rangeOf(base);
    // An empty window that does nothing has no ratio to give.
    const QByteArray ratio =
        b.median > 0 ? QByteArray::number(a.median / b.median, 'f', 2) : QByteArray("-");
    std::printf("%-34s %8.1f %-5s [%7.1f..%7.1f] | %8.1f [%7.1f..%7.1f] | ratio %5s\n", title,
                a.median, unit, a.low, a.high, b.median, b.low, b.high, ratio.constData());
    std::fflush(stdout);
}

// A q9sim on a free loopback port; its port, or 0.
int startSim(QProcess &sim)
{
    sim.start(QStringLiteral(Q9SIM_PATH),
              {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--verbose")});
    if (!sim.waitForReadyRead(10000)) {
        return 0;
    }
    const QRegularExpressionMatch port =
        QRegularExpression(QStringLiteral(":(\\d+) "))
            .match(QString::fromLocal8Bit(sim.readAllStandardOutput()));
    return port.hasMatch() ? port.captured(1).toInt() : 0;
}

// The program copied into a work folder of its own (it takes its skins from the folder it lies
// in), with the default skin pack or none, private home and data folders, and on line with the
// simulator at port when port is not 0.
Program makeProgram(const QTemporaryDir &dir, bool skinPack, int port)
{
    const QString work = dir.filePath(QStringLiteral("work"));
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString runtime = dir.filePath(QStringLiteral("run"));
    QDir().mkpath(work + QStringLiteral("/gp_skins"));
    QDir().mkpath(home);
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (skinPack) {
        QFile::copy(QStringLiteral(Q9_DEFAULT_SKIN_PACK),
                    work + QStringLiteral("/gp_skins/default.skin"));
    }
    Program program;
    program.path = work + QStringLiteral("/q9");
    if (!QFile::exists(program.path) &&
        !QFile::copy(QStringLiteral(Q9_PROGRAM_PATH), program.path)) {
        std::fprintf(stderr, "bench_idle: cannot copy q9 into %s\n", qPrintable(work));
        std::exit(1);
    }
    program.workingDirectory = work;
    program.environment = QProcessEnvironment::systemEnvironment();
    program.environment.insert(QStringLiteral("HOME"), home);
    program.environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    program.arguments = QStringList{QStringLiteral("-data"), dir.filePath(QStringLiteral("data"))};
    if (port != 0) {
        program.environment.insert(QStringLiteral("Q9_PROCESSOR_PORT"), QString::number(port));
        program.arguments << QStringLiteral("-devname") << QStringLiteral("Sim")
                          << QStringLiteral("-devip") << QStringLiteral("127.0.0.1");
    }
    return program;
}

Program emptyWindow(const QProcessEnvironment &environment)
{
    Program program;
    program.path = QStringLiteral(Q9_EMPTY_WINDOW_PATH);
    program.arguments = QStringList{QString::number(SkinWidth), QString::number(SkinHeight)};
    program.environment = environment;
    return program;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int pairs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    const int seconds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    if (!QFile::exists(QStringLiteral(Q9_DEFAULT_SKIN_PACK))) {
        std::fprintf(stderr, "bench_idle: no default skin pack built\n");
        return 1;
    }
    QProcess sim;
    const int port = startSim(sim);
    if (port == 0) {
        std::fprintf(stderr, "bench_idle: q9sim did not start\n");
        return 1;
    }
    QTemporaryDir dir;
    Program q9 = makeProgram(dir, true, port);
    const QString platform = qEnvironmentVariable(
        "QT_QPA_PLATFORM",
        qEnvironmentVariableIsSet("DISPLAY") ? QStringLiteral("xcb") : QStringLiteral("offscreen"));
    bool allGood = true;

    std::printf("%d interleaved pairs, %d s of idle measurement per run; medians [ranges]\n", pairs,
                seconds);
    std::printf("%-34s %-25s | %-27s |\n", "figure", "q9", "empty window");

    struct Platform
    {
        QString name;
        bool idle;
    };
    std::vector<Platform> platforms{{platform, true}};
    if (platform != QStringLiteral("offscreen")) {
        platforms.push_back({QStringLiteral("offscreen"), false});
    }
    for (const Platform &on : platforms) {
        Program mine = q9;
        mine.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), on.name);
        QProcessEnvironment baseEnvironment = QProcessEnvironment::systemEnvironment();
        baseEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), on.name);
        const Program base = emptyWindow(baseEnvironment);
        Program fresh = mine;
        fresh.arguments[1] = dir.filePath(QStringLiteral("fresh-data"));
        fresh.freshData = fresh.arguments[1];
        // Warm-up, not counted: the program's first start in its data folder, and the empty
        // window's first start (its libraries into the page cache).
        runOnce(mine, false, 0);
        runOnce(base, false, 0);
        std::vector<double> startMine, startBase, startFresh, peakMine, peakBase, cpuMine, cpuBase,
            wakeMine, wakeBase, involMine, involBase;
        std::map<QString, std::vector<double>> threadsMine, threadsBase;
        for (int pair = 0; pair < pairs; ++pair) {
            Run a, b;
            if (pair % 2 == 0) {
                a = runOnce(mine, on.idle, seconds);
                b = runOnce(base, on.idle, seconds);
            } else {
                b = runOnce(base, on.idle, seconds);
                a = runOnce(mine, on.idle, seconds);
            }
            if (a.firstFrameMs < 0 || b.firstFrameMs < 0 || !a.running || !b.running) {
                std::fprintf(stderr,
                             "bench_idle: a run on %s failed (q9 %.1f ms%s, empty %.1f ms%s)\n",
                             qPrintable(on.name), a.firstFrameMs, a.running ? "" : ", ended",
                             b.firstFrameMs, b.running ? "" : ", ended");
                allGood = false;
                continue;
            }
            startMine.push_back(a.firstFrameMs);
            startBase.push_back(b.firstFrameMs);
            const Run f = runOnce(fresh, false, 0);
            if (f.firstFrameMs < 0) {
                std::fprintf(stderr, "bench_idle: a first start on %s failed\n",
                             qPrintable(on.name));
                allGood = false;
            } else {
                startFresh.push_back(f.firstFrameMs);
            }
            if (on.idle) {
                peakMine.push_back(a.memory.peakMb);
                peakBase.push_back(b.memory.peakMb);
                cpuMine.push_back(a.idle.cpuMsPerSecond);
                cpuBase.push_back(b.idle.cpuMsPerSecond);
                wakeMine.push_back(a.idle.wakeupsPerSecond);
                wakeBase.push_back(b.idle.wakeupsPerSecond);
                involMine.push_back(a.idle.involuntaryPerSecond);
                involBase.push_back(b.idle.involuntaryPerSecond);
                for (const auto &[name, rate] : a.idle.wakeupsByThread) {
                    threadsMine[name].push_back(rate);
                }
                for (const auto &[name, rate] : b.idle.wakeupsByThread) {
                    threadsBase[name].push_back(rate);
                }
            }
        }
        const QByteArray title = QStringLiteral("start-up, %1").arg(on.name).toLocal8Bit();
        printRow(title.constData(), "ms", startMine, startBase);
        const QByteArray freshTitle =
            QStringLiteral("start-up, %1, first in its data").arg(on.name).toLocal8Bit();
        printRow(freshTitle.constData(), "ms", startFresh, startBase);
        if (on.idle) {
            printRow("peak memory 10 s after start", "MB", peakMine, peakBase);
            printRow("on line, meters: CPU", "ms/s", cpuMine, cpuBase);
            printRow("on line, meters: wake-ups", "/s", wakeMine, wakeBase);
            printRow("on line, meters: involuntary", "/s", involMine, involBase);
            // Where the wake-ups come from: each thread name of either program (q9's main
            // thread is "q9", the empty window's "bench_idle_empt").
            for (const auto &[name, rates] : threadsMine) {
                const QByteArray title = ("  wake-ups of thread " + name).toLocal8Bit();
                const auto base = threadsBase.find(name);
                printRow(title.constData(), "/s", rates,
                         base != threadsBase.end() ? base->second : std::vector<double>{});
            }
            for (const auto &[name, rates] : threadsBase) {
                if (!threadsMine.count(name)) {
                    const QByteArray title = ("  wake-ups of thread " + name).toLocal8Bit();
                    printRow(title.constData(), "/s", {}, rates);
                }
            }
        }
    }

    // Once each: the program idle without moving meters.
    struct Case
    {
        const char *title;
        bool onLine;
    };
    const Case cases[] = {{"idle off line, built-in skin", false},
                          {"idle on line, built-in skin", true}};
    std::printf("\n%-34s %9s %9s %7s\n", "once", "CPU ms/s", "wake-ups", "invol.");
    for (const Case &c : cases) {
        QTemporaryDir caseDir;
        Program program = makeProgram(caseDir, false, c.onLine ? port : 0);
        const Run run = runOnce(program, true, seconds);
        if (!run.running) {
            allGood = false;
        }
        std::printf("%-34s %9.2f %9.1f %7.1f%s\n", c.title, run.idle.cpuMsPerSecond,
                    run.idle.wakeupsPerSecond, run.idle.involuntaryPerSecond,
                    run.running ? "" : "  (q9 ended!)");
    }
    if (!sim.readAllStandardError().contains("METER_ACK_MSG")) {
        std::fprintf(stderr, "bench_idle: no meter block was acknowledged\n");
        allGood = false;
    }
    stop(sim);
    return allGood ? 0 : 1;
}

// What the real program costs while nobody touches it: CPU time and wake-ups per second of the
// q9 program, measured beside an empty Qt window (bench_idle_empty) over the same interval.
//
//   off line           no device, no connection
//   on line            connected to an idle q9sim, the built-in skin (nothing on it moves)
//   on line, skin      connected to an idle q9sim, the default skin pack (its meters move with
//                      the simulated signals)
//
// Every program runs as a child process on the current Qt platform (xcb with DISPLAY set,
// otherwise whatever QT_QPA_PLATFORM says). CPU time is utime + stime of /proc/<pid>/stat;
// wake-ups are the voluntary context switches of all the process's threads (a thread that
// sleeps and is woken), from /proc/<pid>/task/*/status; involuntary switches are shown apart,
// as they depend on the machine's load rather than on the program.
//
// Usage: bench_idle [seconds]   (20 by default, per case)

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

#include <unistd.h>

#include <cstdio>
#include <memory>

namespace {

struct Sample
{
    double cpuSeconds = 0.0;
    qint64 voluntary = 0;
    qint64 involuntary = 0;
    bool valid = false;
};

Sample sample(qint64 pid)
{
    Sample s;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return s;
    }
    const QByteArray text = stat.readAll();
    // Fields after the command name (which may hold blanks) are counted from its closing ')'.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) {
        return s;
    }
    s.cpuSeconds = double(fields[11].toLongLong() + fields[12].toLongLong()) /
                   double(sysconf(_SC_CLK_TCK));
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly)) {
            continue;
        }
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:")) {
                s.voluntary += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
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
    double cpuMsPerSecond;
    double wakeupsPerSecond;
    double involuntaryPerSecond;
};

Figures figures(const Sample &start, const Sample &end, double seconds)
{
    return {(end.cpuSeconds - start.cpuSeconds) * 1000.0 / seconds,
            double(end.voluntary - start.voluntary) / seconds,
            double(end.involuntary - start.involuntary) / seconds};
}

struct Case
{
    const char *title;
    bool onLine;
    bool skinPack;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(2, atoi(argv[1])) : 20;

    QProcess empty;
    empty.setStandardOutputFile(QProcess::nullDevice());
    empty.setStandardErrorFile(QProcess::nullDevice());
    empty.start(QStringLiteral(Q9_EMPTY_WINDOW_PATH), {});
    if (!empty.waitForStarted()) {
        std::fprintf(stderr, "bench_idle: the empty window did not start\n");
        return 1;
    }

    const Case cases[] = {{"off line", false, false},
                          {"on line, q9sim idle, built-in skin", true, false},
                          {"on line, q9sim idle, default skin", true, true}};
    std::printf("%d s per case; CPU in ms per s, wake-ups (voluntary switches) and involuntary "
                "switches per s, all threads\n\n",
                seconds);
    std::printf("%-38s %9s %9s %7s | %9s %9s %7s\n", "case", "q9 CPU", "wake-ups", "invol.",
                "empty CPU", "wake-ups", "invol.");
    bool allGood = true;
    for (const Case &c : cases) {
        if (c.skinPack && !QFile::exists(QStringLiteral(Q9_DEFAULT_SKIN_PACK))) {
            std::printf("%-38s (no default skin pack built)\n", c.title);
            continue;
        }
        QTemporaryDir dir;
        const QString work = dir.filePath(QStringLiteral("work"));
        const QString home = dir.filePath(QStringLiteral("home"));
        const QString run = dir.filePath(QStringLiteral("run"));
        QDir().mkpath(work + QStringLiteral("/gp_skins"));
        QDir().mkpath(home);
        QDir().mkpath(run);
        QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (c.skinPack) {
            QFile::copy(QStringLiteral(Q9_DEFAULT_SKIN_PACK), work + QStringLiteral("/gp_skins/default.skin"));
        }
        // The program takes its skins from the folder it lies in, so a copy of it runs from the
        // work folder, whose "gp_skins" decides the case's skin.
        const QString program = work + QStringLiteral("/q9");
        if (!QFile::copy(QStringLiteral(Q9_PROGRAM_PATH), program)) {
            std::fprintf(stderr, "bench_idle: cannot copy q9 into %s\n", qPrintable(work));
            return 1;
        }

        QProcess sim;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (c.onLine) {
            sim.start(QStringLiteral(Q9SIM_PATH),
                      {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--verbose")});
            if (!sim.waitForReadyRead(10000)) {
                std::fprintf(stderr, "bench_idle: q9sim did not start\n");
                return 1;
            }
            const QRegularExpressionMatch port = QRegularExpression(QStringLiteral(":(\\d+) "))
                                                     .match(QString::fromLocal8Bit(sim.readAllStandardOutput()));
            if (!port.hasMatch()) {
                std::fprintf(stderr, "bench_idle: q9sim gave no port\n");
                return 1;
            }
            environment.insert(QStringLiteral("Q9_PROCESSOR_PORT"), port.captured(1));
        }
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);

        QProcess q9;
        q9.setProcessEnvironment(environment);
        q9.setWorkingDirectory(work);
        q9.setStandardOutputFile(QProcess::nullDevice());
        q9.setStandardErrorFile(QProcess::nullDevice());
        QStringList arguments{QStringLiteral("-data"), dir.filePath(QStringLiteral("data"))};
        if (c.onLine) {
            arguments << QStringLiteral("-devname") << QStringLiteral("Sim") << QStringLiteral("-devip")
                      << QStringLiteral("127.0.0.1");
        }
        q9.start(program, arguments);
        if (!q9.waitForStarted()) {
            std::fprintf(stderr, "bench_idle: q9 did not start\n");
            return 1;
        }

        // Settle: started, and on line with meters flowing where it goes on line.
        QByteArray simLog;
        QElapsedTimer clock;
        clock.start();
        do {
            waitMs(200);
            if (c.onLine) {
                simLog += sim.readAllStandardError();
            }
        } while (c.onLine && !simLog.contains("METER_ACK_MSG") && clock.elapsed() < 15000);
        waitMs(3000);
        if (c.onLine) {
            sim.readAllStandardError(); // what came before the measurement
        }
        simLog.clear();

        const Sample q9Start = sample(q9.processId());
        const Sample emptyStart = sample(empty.processId());
        QElapsedTimer wall;
        wall.start();
        waitMs(seconds * 1000);
        const Sample q9End = sample(q9.processId());
        const Sample emptyEnd = sample(empty.processId());
        const double elapsed = double(wall.elapsed()) / 1000.0;
        if (c.onLine) {
            simLog += sim.readAllStandardError();
        }

        const Figures mine = figures(q9Start, q9End, elapsed);
        const Figures base = figures(emptyStart, emptyEnd, elapsed);
        QString note;
        if (!q9Start.valid || !q9End.valid || q9.state() != QProcess::Running) {
            note = QStringLiteral("  (q9 ended!)");
            allGood = false;
        } else if (c.onLine) {
            const qsizetype acks = simLog.count("METER_ACK_MSG");
            const qsizetype connects = simLog.count("connected from");
            note = QStringLiteral("  (%1 meter blocks acknowledged, %2 reconnections)")
                       .arg(acks)
                       .arg(connects);
            if (acks == 0) {
                allGood = false;
            }
        }
        std::printf("%-38s %9.2f %9.1f %7.1f | %9.2f %9.1f %7.1f%s\n", c.title, mine.cpuMsPerSecond,
                    mine.wakeupsPerSecond, mine.involuntaryPerSecond, base.cpuMsPerSecond,
                    base.wakeupsPerSecond, base.involuntaryPerSecond, qPrintable(note));
        std::fflush(stdout);
        stop(q9);
        stop(sim);
    }
    stop(empty);
    return allGood ? 0 : 1;
}

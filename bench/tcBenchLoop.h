#pragma once

// Pieces of the benchmarks that run the program's event loop: the process's own processor time,
// and waiting as the program does.

#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

// User and system time of this process so far, in seconds.
inline double selfCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop for a while, as the program does, without waking up on its own.
inline void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

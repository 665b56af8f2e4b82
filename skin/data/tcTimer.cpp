/*
 * Deadline timers on a 32-bit millisecond tick that wraps around. The tick is read through a
 * function pointer held atomically, so tests can swap it while timers run. Each timer gets a
 * serial number under a lock.
 */
#include "tcTimer.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>

namespace {
std::mutex g_serialLock;
int g_timerSerial = 0;

uint32_t steadyTick()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::atomic<tcTimer::TickSource> g_tickSource{&steadyTick};
} // namespace

tcTimer::tcTimer()
{
    std::lock_guard<std::mutex> guard(g_serialLock);
    m_serial = ++g_timerSerial;
}

uint32_t tcTimer::tick()
{
    return g_tickSource.load()();
}

void tcTimer::setTickSource(TickSource source)
{
    // A null source restores the steady clock.
    g_tickSource.store(source ? source : &steadyTick);
}

void tcTimer::start(uint32_t ms)
{
    // Capping at MaxSpan keeps the remaining time of every pending deadline at or below MaxSpan,
    // which check relies on.
    if (ms > MaxSpan) {
        ms = MaxSpan;
    }
    m_deadline = tick() + ms;
    m_running = true;
}

bool tcTimer::check(uint32_t &remaining) const
{
    if (!m_running) {
        remaining = 0;
        return false;
    }
    const uint32_t now = tick();
    // Example: deadline 1000 and now 1005 give remaining 4294967291, which is above MaxSpan, so
    // the timer has expired. With now at 990, remaining is 10 and it has not.
    remaining = m_deadline - now;
    // A passed deadline wraps the unsigned difference far beyond the longest span.
    return now == m_deadline || remaining > MaxSpan;
}

std::string tcTimer::serialText() const
{
    char text[32];
    std::snprintf(text, sizeof text, "Timer-%d", m_serial);
    return text;
}

std::string tcTimer::stateText() const
{
    char text[64];
    std::snprintf(text, sizeof text, "enabled: %d value: %d", int(m_running), int(m_deadline));
    return text;
}

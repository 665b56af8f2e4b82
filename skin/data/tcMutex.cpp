/*
 * Recursive lock that gives each instance a serial number and records which thread holds it. lock
 * and try_lock count nested holds in m_depth and store the caller's id, and unlock clears the
 * owner only when the count returns to zero. The serial counter has its own lock, so instances
 * built at the same time still get different numbers.
 */
#include "tcMutex.h"

#include <cstdio>
#include <functional>
#include <thread>

namespace {
std::mutex g_serialLock;
int g_mutexSerial = 0;
} // namespace

tcMutex::tcMutex()
{
    std::lock_guard<std::mutex> guard(g_serialLock);
    m_serial = ++g_mutexSerial;
}

uint64_t tcMutex::currentThreadId()
{
    const uint64_t id = std::hash<std::thread::id>{}(std::this_thread::get_id());
    // std::hash may yield 0, which owner() uses to mean free, so 0 becomes 1.
    return id == 0 ? 1 : id;
}

void tcMutex::lock()
{
    m_mutex.lock();
    ++m_depth;
    m_owner.store(currentThreadId());
}

bool tcMutex::try_lock()
{
    if (!m_mutex.try_lock()) {
        return false;
    }
    ++m_depth;
    m_owner.store(currentThreadId());
    return true;
}

void tcMutex::unlock()
{
    // The owner is cleared only when the outermost hold is released.
    if (--m_depth == 0) {
        m_owner.store(0);
    }
    m_mutex.unlock();
}

std::string tcMutex::serialText() const
{
    char text[32];
    std::snprintf(text, sizeof text, "%d", m_serial);
    return text;
}

std::string tcMutex::ownerText() const
{
    char text[48];
    std::snprintf(text, sizeof text, "owner: %d", int(m_owner.load()));
    return text;
}

#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

// Recursive lock that remembers which thread holds it (for debug texts).
class tcMutex
{
public:
    tcMutex();
    tcMutex(const tcMutex &) = delete;
    tcMutex &operator=(const tcMutex &) = delete;

    void lock();
    void unlock();
    bool try_lock();

    int serial() const { return m_serial; }
    // Identifier of the owning thread, 0 when free.
    uint64_t owner() const { return m_owner.load(); }

    std::string serialText() const;
    std::string ownerText() const;

    static uint64_t currentThreadId();

private:
    std::recursive_mutex m_mutex;
    std::atomic<uint64_t> m_owner{0};
    int m_depth = 0;
    int m_serial;
};

// Scoped holder, usable with std::lock_guard-like syntax.
class tcMutexLocker
{
public:
    explicit tcMutexLocker(tcMutex &mutex) : m_mutex(mutex) { m_mutex.lock(); }
    ~tcMutexLocker() { m_mutex.unlock(); }
    tcMutexLocker(const tcMutexLocker &) = delete;
    tcMutexLocker &operator=(const tcMutexLocker &) = delete;

private:
    tcMutex &m_mutex;
};

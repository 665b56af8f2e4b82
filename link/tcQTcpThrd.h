#pragma once

#include <atomic>
#include <thread>

class tcQTcp;

// The socket's worker thread: runs its tcQTcp's loop (connect, reconnect, receive) and nothing
// else. A plain thread, so that starting and joining it order memory in standard terms.
class tcQTcpThrd
{
public:
    enum class Priority { Low, Highest };

    explicit tcQTcpThrd(tcQTcp *owner);
    tcQTcpThrd(const tcQTcpThrd &) = delete;
    tcQTcpThrd &operator=(const tcQTcpThrd &) = delete;
    // Joins the thread if it still runs; the owner normally has waited already.
    ~tcQTcpThrd();

    // Starts the loop at the highest priority; once.
    void start();
    // Returns when the loop has ended (at once if it never started).
    void wait();
    bool started() const { return m_started; }
    bool running() const { return m_running.load(); }
    // True on the worker thread itself.
    bool is_current() const { return m_id.load() == std::this_thread::get_id(); }

    // Called on the worker thread: its scheduling priority, changed only when it differs from
    // the last one set. Under the usual time-sharing policy a POSIX thread has a single
    // priority, so this does nothing there; that is as far as the platform allows.
    void set_priority(Priority priority);

private:
    void run();

    tcQTcp *m_owner;
    std::thread m_thread;
    std::atomic<std::thread::id> m_id{};
    std::atomic<bool> m_running{false};
    bool m_started = false;
    bool m_prioritySet = false;
    Priority m_priority = Priority::Highest;
};

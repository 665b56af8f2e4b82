/*
 * Runs the owner's connect-and-receive loop on a std::thread. start() launches run() once; run()
 * records the thread's id for is_current(), names the thread, raises its priority and hands
 * control to tcQTcp::run_loop until that returns. wait() joins unless it is called from the worker
 * itself, and the destructor waits the same way.
 */
#include "tcQTcpThrd.h"

#include "tcQTcp.h"

#include <pthread.h>
#include <sched.h>

tcQTcpThrd::tcQTcpThrd(tcQTcp *owner) : m_owner(owner) {}

tcQTcpThrd::~tcQTcpThrd()
{
    wait();
    // Run on the worker itself, wait() could not join, so the thread is detached instead and its
    // std::thread no longer needs joining.
    if (m_thread.joinable()) {
        m_thread.detach(); // destroyed from its own loop: nothing left to join
    }
}

void tcQTcpThrd::start()
{
    if (m_started) {
        return;
    }
    m_started = true;
    m_running.store(true);
    m_thread = std::thread([this] { run(); });
}

void tcQTcpThrd::wait()
{
    // A thread cannot join itself, so on the worker this returns at once.
    if (m_thread.joinable() && !is_current()) {
        m_thread.join();
    }
}

void tcQTcpThrd::set_priority(Priority priority)
{
    if (m_prioritySet && priority == m_priority) {
        return;
    }
    m_prioritySet = true;
    m_priority = priority;
    int policy = SCHED_OTHER;
    sched_param param{};
    if (pthread_getschedparam(pthread_self(), &policy, &param) != 0) {
        return;
    }
    // Either end of the range the current policy allows, keeping that policy; if the parameters
    // cannot be read, nothing changes but the requested priority is still remembered.
    param.sched_priority = priority == Priority::Highest ? sched_get_priority_max(policy)
                                                         : sched_get_priority_min(policy);
    pthread_setschedparam(pthread_self(), policy, &param);
}

void tcQTcpThrd::run()
{
    m_id.store(std::this_thread::get_id());
    // Named, so that a profile or the process's task list tells it from the window's thread.
    pthread_setname_np(pthread_self(), "q9 link");
    set_priority(Priority::Highest);
    m_owner->run_loop(this);
    m_running.store(false);
}

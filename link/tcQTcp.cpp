/*
 * Runs a connection's worker loop and owns the socket's lifetime. The worker receives while a
 * socket is live; while idle, it pauses and then calls the derived connect(). A close from another
 * thread shuts the socket down, queues the descriptor in m_retired and wakes the worker through a
 * self-pipe, and the worker closes the descriptor under m_sendLock. The pause before reconnecting
 * grows after connections that end quickly. stop_worker sets the stop flag, wakes and joins the
 * worker, then closes the socket and reports Destroyed.
 */
#include "tcQTcp.h"

#include "tcQTcpThrd.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Non-blocking ends let wake never block on a full pipe and let drain_wake's read loop end once
// the pipe is empty; close-on-exec keeps the ends out of child processes.
void make_nonblocking_cloexec(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
}
} // namespace

tcQTcp::tcQTcp(uint16_t port, const tcQTcpCallbacks &callbacks)
    : m_port(port), m_callbacks(callbacks)
{
    // The wake-up pipe lets a stop request or a handed-over descriptor end the worker's waits
    // at once instead of after their time-outs.
    if (::pipe(m_wake) == 0) {
        make_nonblocking_cloexec(m_wake[0]);
        make_nonblocking_cloexec(m_wake[1]);
    } else {
        // Without the pipe, waits run to their time-outs and pause falls back to sleeping.
        m_wake[0] = m_wake[1] = -1;
    }
    // The thread object is created here but not started; start_worker starts it once the derived
    // object is complete.
    m_worker = std::make_unique<tcQTcpThrd>(this);
}

tcQTcp::~tcQTcp()
{
    stop_worker();
    for (int fd : m_wake) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

void tcQTcp::start_worker()
{
    // After a stop request the worker is never started again.
    if (m_worker && !m_stop.load()) {
        m_worker->start();
    }
}

void tcQTcp::stop_worker()
{
    if (m_stopped) {
        return;
    }
    // m_stopped makes a second call, from a base destructor after a derived one, return at once.
    m_stopped = true;
    m_stop.store(true);
    // This wakes a worker waiting in poll on the pipe before the join.
    wake();
    {
        // A worker blocked in a send to a processor that stopped reading wakes at once when its
        // socket is shut down; the descriptor itself is closed only after the join.
        tcMutexLocker hold(m_lock);
        const int fd = m_socket.load();
        if (fd >= 0) {
            ::shutdown(fd, SHUT_RDWR);
        }
    }
    if (m_worker) {
        m_worker->wait();
    }
    {
        tcMutexLocker hold(m_lock);
        // The connection is dropped here without a Disconnected report; Destroyed is the only
        // report on this path.
        m_connected.store(false);
        const int fd = m_socket.exchange(-1);
        if (fd >= 0) {
            ::shutdown(fd, SHUT_RDWR);
            close_descriptor(fd);
        }
    }
    // Descriptors queued for the worker but not yet closed are closed here, because the worker has
    // ended.
    close_retired();
    report(tcQTcpCode::Destroyed);
    m_worker.reset();
}

bool tcQTcp::on_worker_thread() const
{
    return m_worker && m_worker->is_current();
}

void tcQTcp::report(int code)
{
    if (m_callbacks.state) {
        m_callbacks.state(m_callbacks.context, code);
    }
}

void tcQTcp::close()
{
    close_socket(-1);
}

void tcQTcp::close_socket(int fd)
{
    tcMutexLocker hold(m_lock);
    const int current = m_socket.load();
    // With -1, whatever socket is current is closed. A stale fd leaves the current socket alone: a
    // receive that failed on descriptor 7 after a reconnect made 9 current closes nothing.
    if (fd >= 0 && current != fd) {
        return; // that connection is gone already; a newer one must not be touched
    }
    m_connected.store(false);
    if (current < 0) {
        return;
    }
    // Shutting down wakes a sender blocked on this socket and makes its send fail, so the send
    // lock that closing needs is released soon.
    ::shutdown(current, SHUT_RDWR);
    m_socket.store(-1);
    // The descriptor is closed directly only on the worker thread or when no worker runs. Any
    // other thread queues it and wakes the worker, so the number is not freed while the worker may
    // still poll it.
    if (on_worker_thread() || !m_worker || !m_worker->running()) {
        close_descriptor(current);
    } else {
        m_retired.push_back(current);
        wake();
    }
    report(tcQTcpCode::Disconnected);
}

void tcQTcp::abandon_attempt(int fd)
{
    tcMutexLocker hold(m_lock);
    ::shutdown(fd, SHUT_RDWR);
    // connect stored the attempt's descriptor in m_socket; it is cleared only if it is still
    // there.
    if (m_socket.load() == fd) {
        m_socket.store(-1);
    }
    close_descriptor(fd);
    report(tcQTcpCode::Disconnected);
}

void tcQTcp::close_descriptor(int fd)
{
    // Taking the send lock makes a sender still writing on this descriptor finish before the
    // number is released.
    std::lock_guard<std::mutex> sending(m_sendLock);
    ::close(fd);
}

void tcQTcp::close_retired()
{
    std::vector<int> retired;
    {
        tcMutexLocker hold(m_lock);
        // The queue is swapped out under the lock and closed outside it, because closing takes the
        // send lock, which a sender may hold for a while.
        retired.swap(m_retired);
    }
    for (int fd : retired) {
        close_descriptor(fd);
    }
}

void tcQTcp::wake()
{
    if (m_wake[1] >= 0) {
        const uint8_t byte = 1;
        // A failed write, as on a full pipe, can be ignored: a pipe with bytes in it already wakes
        // the reader.
        [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &byte, 1);
    }
}

void tcQTcp::drain_wake()
{
    uint8_t bytes[64];
    // Reading until the pipe is empty keeps one wake from causing several early returns.
    while (m_wake[0] >= 0 && ::read(m_wake[0], bytes, sizeof bytes) > 0) {
    }
}

int tcQTcp::wait_ready(int fd, short events, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (m_stop.load()) {
            return -1;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd fds[2] = {{fd, events, 0}, {m_wake[0], POLLIN, 0}};
        // The time left is recomputed on each turn, so a retry after EINTR does not restart the
        // full time-out; once the deadline has passed, poll gets 0 and returns at once.
        const int n = ::poll(fds, m_wake[0] >= 0 ? 2 : 1, int(std::max<int64_t>(0, left.count())));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (n == 0) {
            return 0;
        }
        // The pipe is checked before the socket, so a wake wins even when the socket is ready as
        // well.
        if (fds[1].revents & POLLIN) {
            drain_wake();
            return m_stop.load() ? -1 : 2;
        }
        // POLLNVAL means fd is not an open descriptor.
        if (fds[0].revents & POLLNVAL) {
            return -1;
        }
        // Any other event, including an error or a hang-up, counts as ready; the caller's recv or
        // getsockopt then finds out what happened.
        return 1;
    }
}

void tcQTcp::run_loop(tcQTcpThrd *thread)
{
    while (!m_stop.load()) {
        // Each turn first closes the descriptors that other threads have queued.
        close_retired();
        if (m_connected.load()) {
            receive_once(thread);
        } else {
            idle_once(thread);
        }
    }
    thread->set_priority(tcQTcpThrd::Priority::Highest);
}

void tcQTcp::receive_once(tcQTcpThrd *thread)
{
    thread->set_priority(tcQTcpThrd::Priority::Highest);
    const int fd = m_socket.load();
    if (fd < 0) {
        m_connected.store(false);
        return;
    }
    if (wait_ready(fd, POLLIN, ReceiveWaitMs) != 1) {
        return;
    }
    // A close from another thread may have run during the poll, so nothing is read once this
    // descriptor is no longer current.
    if (!m_connected.load() || m_socket.load() != fd) {
        return;
    }
    const ssize_t n = ::recv(fd, m_receiveBuffer, sizeof m_receiveBuffer, 0);
    if (n > 0) {
        if (m_callbacks.data) {
            m_callbacks.data(m_callbacks.context, m_receiveBuffer, int(n));
        }
        return;
    }
    // Transient errors leave the socket open; a return of 0 (the peer closed) or any other error
    // falls through to the close.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        return;
    }
    close_socket(fd); // the processor closed the connection, or it broke
}

void tcQTcp::note_connection_end()
{
    // Idle turns with no connection since the last one return here and keep the pause that the
    // last connect attempt set.
    if (!m_hadConnection) {
        return;
    }
    m_hadConnection = false;
    const auto lived = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - m_connectedAt)
                           .count();
    if (lived >= LastingConnectionMs) {
        m_shortLived = 0;
        m_idleWaitMs = ReconnectPauseMs;
        return;
    }
    // With a 250 ms base, the short connections in a row give pauses of 250, 500, 1000 and 2000
    // ms, then 4000 capped at 3000. The count stops at 16, so the shift stays small.
    m_shortLived = std::min(m_shortLived + 1, 16);
    const int64_t backoff = int64_t(ShortLivedBackoffMs) << (m_shortLived - 1);
    m_idleWaitMs = int(std::min<int64_t>(backoff, MaxReconnectPauseMs));
}

void tcQTcp::pause(int ms)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (m_stop.load()) {
            return;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return;
        }
        if (m_wake[0] < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(left));
            return;
        }
        pollfd wakeFd = {m_wake[0], POLLIN, 0};
        // A wake during the pause closes the queued descriptors, and the pause then continues
        // until its deadline or a stop.
        if (::poll(&wakeFd, 1, int(left)) > 0) {
            drain_wake();
            close_retired();
        }
    }
}

void tcQTcp::idle_once(tcQTcpThrd *thread)
{
    thread->set_priority(tcQTcpThrd::Priority::Low);
    note_connection_end();
    pause(m_idleWaitMs);
    if (m_stop.load()) {
        thread->set_priority(tcQTcpThrd::Priority::Highest);
        return;
    }
    const auto started = std::chrono::steady_clock::now();
    const bool connected = connect();
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - started)
                           .count();
    // A failed attempt that took 40 ms gives a 210 ms pause; one that used the whole 5 s connect
    // wait gives 1 ms. After a success, note_connection_end picks the next pause, unless the
    // socket was closed before the check below.
    m_idleWaitMs = connected ? 1 : std::max(1, FailedAttemptSpanMs - int(spent));
    if (connected) {
        // Under the lock, so that a close from another thread cannot slip in between and leave
        // the owner believing in a connection that is already gone.
        tcMutexLocker hold(m_lock);
        // Another thread may already have closed the fresh socket; then Connected is not reported
        // and the next turn stays idle.
        if (m_socket.load() >= 0) {
            m_connected.store(true);
            m_hadConnection = true;
            m_connectedAt = std::chrono::steady_clock::now();
            report(tcQTcpCode::Connected);
        }
    }
}

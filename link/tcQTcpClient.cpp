/*
 * Connects as a TCP client to one processor address and sends frames on the connection that the
 * base class keeps up. The constructor checks the address once. connect() runs on the worker
 * thread under m_lock: it opens a non-blocking socket, publishes it in m_socket and waits for the
 * connect to finish. send() may run on another thread; it writes a whole frame under m_sendLock
 * and closes the connection through close_socket when the frame cannot be completed.
 */
#include "tcQTcpClient.h"

#include "tcProcessorAddress.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

tcQTcpClient::tcQTcpClient(const char *address, uint16_t port, const tcQTcpCallbacks &callbacks,
                           tcLinkStart start)
    : tcQTcp(port, callbacks), m_addressText(address ? address : "")
{
    // The same reading of the text as everywhere else, and only an address this build may
    // reach (a build with the loopback guard: 127.0.0.0/8), whatever a device file or a dialog
    // gives.
    uint32_t host = 0;
    // An address that cannot be parsed, or is not reachable in this build, is kept as text but
    // marks the client invalid; each connect attempt then reports Connecting and Disconnected
    // without opening a socket.
    m_addressValid = tcProcessorAddress::parse(m_addressText.c_str(), host) &&
                     tcProcessorAddress::reachable(host);
    m_address.s_addr = htonl(m_addressValid ? host : 0);
    // Any other start value leaves the worker unstarted here.
    if (start == tcLinkStart::Now) {
        start_worker();
    }
}

tcQTcpClient::~tcQTcpClient()
{
    // The worker is stopped before this class's members are destroyed, because the worker calls
    // connect() on them.
    stop_worker();
}

void tcQTcpClient::set_options(int fd)
{
    const int on = 1;
    // Both kernel buffers are asked for BufferSize, the size of the base class's receive buffer.
    const int size = BufferSize;
    const linger noLinger = {1, 0}; // closing resets the connection at once
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
#ifdef SO_NOSIGPIPE
    ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
}

bool tcQTcpClient::connect()
{
    tcMutexLocker hold(m_lock);
    if (m_connected.load()) {
        // close_socket takes m_lock again while it is held here, as abandon_attempt does below;
        // close reports Disconnected for the old connection.
        close();
    }
    report(tcQTcpCode::Connecting);
    if (!m_addressValid) {
        report(tcQTcpCode::Disconnected);
        return false;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        std::fprintf(stderr, "socket call failed: %s\n", std::strerror(errno));
        return false;
    }
    set_options(fd);
    // The socket is published before the connect completes, so close_socket or stop_worker on
    // another thread can shut down a socket that is still connecting.
    m_socket.store(fd);

    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(port());
    remote.sin_addr = m_address;
    // A non-blocking connect can succeed at once; then no wait is needed.
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&remote), sizeof remote) == 0) {
        return true;
    }
    // These codes mean the connect continues in the background; any other code fails the attempt
    // now.
    if (errno != EINPROGRESS && errno != EWOULDBLOCK && errno != EAGAIN && errno != EINTR) {
        abandon_attempt(fd);
        return false;
    }

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ConnectWaitMs);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        const int ready = wait_ready(fd, POLLOUT, int(std::max<int64_t>(0, left)));
        if (ready == 2) {
            continue; // woken for something other than a stop: keep waiting
        }
        if (ready != 1) {
            abandon_attempt(fd); // time-out, error or stop request
            return false;
        }
        break;
    }
    int error = 0;
    socklen_t size = sizeof error;
    // A writable socket only means the attempt has finished; SO_ERROR tells whether it succeeded.
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
        abandon_attempt(fd); // refused or unreachable
        return false;
    }
    // m_connected is set by the base class's idle loop, not here.
    return true;
}

int tcQTcpClient::send(const uint8_t *bytes, int count)
{
    // The connection is checked here and again under the send lock, because a close may come in
    // between.
    if (!m_connected.load()) {
        return -1;
    }
    if (count <= 0) {
        return 0;
    }
    using Clock = std::chrono::steady_clock;
    int fd = -1;
    int sent = 0;
    bool failed = false;
    {
        // The lock is held for the whole frame, so frames from two threads never interleave and
        // the descriptor cannot be closed in the middle of a frame.
        std::lock_guard<std::mutex> sending(m_sendLock);
        fd = m_socket.load();
        if (fd < 0 || !m_connected.load()) {
            return -1;
        }
        const auto deadline = Clock::now() + std::chrono::milliseconds(SendLimitMs);
        while (sent < count) {
            const ssize_t n =
                ::send(fd, bytes + sent, size_t(count - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent += int(n);
                continue;
            }
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // Waiting for room instead of spinning; same limits as a busy retry.
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                        .count();
                if (left <= 0 || stop_requested()) {
                    break;
                }
                // In short slices, so that a stop request ends the wait soon.
                pollfd out = {fd, POLLOUT, 0};
                ::poll(&out, 1, int(std::min<int64_t>(left, StopCheckMs)));
                continue;
            }
            // Any other error, or a return of 0, counts as a broken connection.
            failed = true;
            break;
        }
    }
    if (failed) {
        // close_socket runs only after the send lock is released, because closing a descriptor
        // takes that lock itself.
        close_socket(fd);
        return -1;
    }
    // A frame cut short by the time limit or a stop leaves the stream in the middle of a frame, so
    // the connection is closed, but the partial count is still returned: 100 of 300 bytes sent
    // returns 100.
    if (sent < count) {
        close_socket(fd);
    }
    return sent;
}

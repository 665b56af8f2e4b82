#include "tcRawPeer.h"

#include "tcCmndRecvState.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {
class FrameCutter : public tcIddApGui::tcCmndRecvState
{
public:
    QList<QByteArray> frames;

protected:
    void dispatch(const uint8_t *frame, int length) override
    {
        // Copies each frame the receive state machine passes to dispatch.
        frames.append(QByteArray(reinterpret_cast<const char *>(frame), length));
    }
};
} // namespace

tcRawPeer::tcRawPeer(int backlog)
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Zero-initialised, so sin_port is 0 and bind lets the system choose a free port, which
    // getsockname then reports.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listen, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::listen(m_listen, backlog);
    socklen_t size = sizeof address;
    ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&address), &size);
    m_port = ntohs(address.sin_port);
    // Started last, once m_listen and m_port are set, because run() uses them at once.
    m_thread = std::thread([this] { run(); });
}

tcRawPeer::~tcRawPeer()
{
    // The reader is stopped and joined before drop(), so no recv can race with the final close.
    m_stop.store(true);
    m_thread.join();
    drop();
    if (m_listen >= 0) {
        ::close(m_listen);
    }
}

QByteArray tcRawPeer::received() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return QByteArray(m_received.data(), qsizetype(m_received.size()));
}

QList<QByteArray> tcRawPeer::frames() const
{
    // A fresh cutter on each call re-parses everything received so far, so frames() always starts
    // from the first byte.
    FrameCutter cutter;
    const QByteArray bytes = received();
    cutter.feed(reinterpret_cast<const uint8_t *>(bytes.constData()), int(bytes.size()));
    return cutter.frames;
}

void tcRawPeer::clear_received()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_received.clear();
}

bool tcRawPeer::write(const QByteArray &bytes)
{
    std::lock_guard<std::mutex> hold(m_lock);
    const int fd = m_client.load();
    if (fd < 0) {
        return false;
    }
    qsizetype done = 0;
    // send may write fewer bytes than asked, so it loops; MSG_NOSIGNAL turns a closed peer into an
    // error instead of SIGPIPE.
    while (done < bytes.size()) {
        const ssize_t n =
            ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        done += n;
    }
    return true;
}

void tcRawPeer::drop(bool abort)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // exchange clears the descriptor in the same step it is read, so a second drop or the reader
    // then sees -1 and does nothing.
    const int fd = m_client.exchange(-1);
    if (fd < 0) {
        return;
    }
    if (abort) {
        // A linger of {1, 0} makes close send a reset instead of an orderly shutdown.
        const linger reset = {1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    ::close(fd);
}

void tcRawPeer::run()
{
    char buffer[16384];
    while (!m_stop.load()) {
        const int client = m_client.load();
        if (client < 0) {
            pollfd listenFd = {m_listen, POLLIN, 0};
            // The 10 ms timeouts keep m_stop checked often, so the destructor's join returns soon.
            if (::poll(&listenFd, 1, 10) > 0 && (listenFd.revents & POLLIN)) {
                const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) {
                    m_client.store(fd);
                    m_accepted.fetch_add(1);
                }
            }
            continue;
        }
        pollfd clientFd = {client, POLLIN, 0};
        if (::poll(&clientFd, 1, 10) <= 0) {
            continue;
        }
        std::unique_lock<std::mutex> hold(m_lock);
        // drop() may have closed and cleared the descriptor while poll was waiting; the lock makes
        // this check and the recv atomic with respect to drop.
        if (m_client.load() != client) {
            continue;
        }
        const int chunk = m_slowChunk.load();
        const ssize_t n =
            ::recv(client, buffer, chunk > 0 ? size_t(chunk) : sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            m_received.append(buffer, size_t(n));
        } else if (n == 0) {
            // End of stream: the descriptor is cleared so the next pass goes back to accepting.
            // Read errors (n < 0) are ignored.
            m_client.store(-1);
            ::close(client);
        }
        // The lock is released before the pause, so write and drop are not held up by slow reads.
        hold.unlock();
        if (chunk > 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }
}

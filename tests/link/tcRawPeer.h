#pragma once

#include <QByteArray>
#include <QList>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

// A plain loopback TCP peer for link tests, on a thread of its own so that it keeps reading while
// the test's thread blocks: listens on 127.0.0.1 at a port the system chooses, accepts one
// connection at a time, collects what arrives and writes or drops on request.
class tcRawPeer
{
public:
    explicit tcRawPeer(int backlog = 4);
    ~tcRawPeer();
    tcRawPeer(const tcRawPeer &) = delete;
    tcRawPeer &operator=(const tcRawPeer &) = delete;

    uint16_t port() const { return m_port; }
    int accepted() const { return m_accepted.load(); }
    bool has_connection() const { return m_client.load() >= 0; }

    // Everything received on every connection so far, and the frames cut from it.
    QByteArray received() const;
    QList<QByteArray> frames() const;
    void clear_received();

    // Writes to the current connection; false when there is none or the write failed.
    bool write(const QByteArray &bytes);
    // Closes the current connection (with a reset when abort is set).
    void drop(bool abort = false);
    // Reads at most this many bytes per call and pauses briefly after each (0: read freely).
    void set_slow_reads(int chunk) { m_slowChunk.store(chunk); }

private:
    void run();

    int m_listen = -1;
    uint16_t m_port = 0;
    std::atomic<int> m_client{-1};
    std::atomic<int> m_accepted{0};
    std::atomic<int> m_slowChunk{0};
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_lock;
    std::string m_received; // not a shared Qt container: two threads use it
    std::thread m_thread;
};

#pragma once

#include "tcMutex.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class tcQTcpThrd;

// Codes handed to the state callback.
namespace tcQTcpCode {
inline constexpr int Disconnected = 0; // a socket was closed
inline constexpr int Connected = 1;    // the worker established a connection
inline constexpr int Connecting = 2;   // a connect attempt starts
inline constexpr int Destroyed = 3;    // the worker has ended; the last report of an object
} // namespace tcQTcpCode

// Received bytes, on the worker thread.
using tcQTcpDataCallback = void (*)(void *context, const uint8_t *bytes, int count);
// A connection state change, on the thread that caused it (see tcQTcpCode).
using tcQTcpStateCallback = void (*)(void *context, int code);

// What the owner hands in: its context and the two callbacks (each may be none). The callbacks
// run on the worker thread, codes 0 and 3 also on the thread that closes or destroys, and the
// state callback runs while the connection lock is held: it must only store and post, and must
// never send, close or destroy.
struct tcQTcpCallbacks
{
    void *context = nullptr;
    tcQTcpDataCallback data = nullptr;
    tcQTcpStateCallback state = nullptr;
};

// One non-blocking TCP socket and the worker thread that keeps it connected and reads from it.
//
// Socket lifetime: only the worker (or the destructor, after the worker has ended) closes a
// socket descriptor, and only while holding the send lock. Other threads shut a broken
// connection down and hand its descriptor to the worker. So no thread ever reads, polls or
// writes a descriptor number that has been closed and perhaps reused for another file.
class tcQTcp
{
public:
    static constexpr int BufferSize = 8192;
    static constexpr int ConnectWaitMs = 5000;
    static constexpr int ReceiveWaitMs = 5000;
    // A connect attempt that fails sooner than this (a refused connection) is followed by a
    // pause that makes up the difference, so a refusing processor is asked a few times a second
    // instead of a thousand.
    static constexpr int FailedAttemptSpanMs = 250;
    // Reconnection after a connection ended: a short pause after one that lasted; after
    // connections that the processor keeps cutting short, a pause that doubles each time up to
    // a few seconds, so a processor that accepts and hangs up at once is not flooded.
    static constexpr int ReconnectPauseMs = 100;
    static constexpr int ShortLivedBackoffMs = 250;
    static constexpr int MaxReconnectPauseMs = 3000;
    static constexpr int LastingConnectionMs = 5000;
    static constexpr int SendLimitMs = 20000;
    // How often a send waiting for room looks for a stop request.
    static constexpr int StopCheckMs = 100;

    tcQTcp(uint16_t port, const tcQTcpCallbacks &callbacks);
    tcQTcp(const tcQTcp &) = delete;
    tcQTcp &operator=(const tcQTcp &) = delete;
    virtual ~tcQTcp();

    // Worker thread only: one connect attempt; true when connected.
    virtual bool connect() = 0;

    // Closes the connection if there is one (code 0); the worker then reconnects by itself.
    void close();

    bool is_connected() const { return m_connected.load(); }
    uint16_t port() const { return m_port; }

    // The worker loop, run by tcQTcpThrd.
    void run_loop(tcQTcpThrd *thread);

protected:
    // Starts the worker at the highest priority, once. The most derived constructor calls it
    // when the object is complete, because the worker calls connect() at once.
    void start_worker();
    // Stops the worker, closes the socket without a report and reports code 3. Runs once; later
    // calls do nothing. Every destructor of a class whose code the worker reaches calls it
    // first, so the worker never runs into a part that is already destroyed.
    void stop_worker();

    void report(int code);
    // Closes the connection on descriptor fd (any descriptor when fd is -1) unless it has
    // already been replaced; reports code 0 when a socket was closed. Takes the connection lock.
    void close_socket(int fd);
    // Called by connect() on the worker thread: closes the descriptor of a failed attempt.
    void abandon_attempt(int fd);
    // Waits until fd is ready for the given events or the wake-up pipe fires: 1 ready, 0 time
    // out, 2 woken for something other than a stop (a descriptor handed over), -1 error or stop
    // request.
    int wait_ready(int fd, short events, int timeoutMs);

    bool on_worker_thread() const;
    bool stop_requested() const { return m_stop.load(); }

    tcMutex m_lock;        // around connect attempts and every close
    std::mutex m_sendLock; // around each whole outgoing frame, and around closing a descriptor
    std::atomic<int> m_socket{-1};
    std::atomic<bool> m_connected{false};

private:
    void receive_once(tcQTcpThrd *thread);
    void idle_once(tcQTcpThrd *thread);
    void close_retired();
    void wake();
    void drain_wake();
    void close_descriptor(int fd);
    // The pause before the next connect attempt, after a connection that has just ended.
    void note_connection_end();
    // Waits ms milliseconds unless a stop is requested; handed-over descriptors are closed.
    void pause(int ms);

    std::atomic<bool> m_stop{false};
    bool m_stopped = false;
    uint16_t m_port;
    tcQTcpCallbacks m_callbacks;
    int m_wake[2] = {-1, -1};
    int m_idleWaitMs = 1;
    bool m_hadConnection = false; // worker only
    int m_shortLived = 0;         // worker only: connections cut short in a row
    std::chrono::steady_clock::time_point m_connectedAt;
    std::vector<int> m_retired; // under m_lock
    std::unique_ptr<tcQTcpThrd> m_worker;
    uint8_t m_receiveBuffer[BufferSize];
};

#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class tcApIface;

// How a wait for one answer of the processor ended.
enum class tcWaitEnd {
    None,      // no wait has ended yet
    Answered,  // the awaited answer arrived
    LinkLost,  // no interface, another interface, or the connection dropped
    TimedOut,  // no answer within the time limit
    Cancelled, // the user ended the wait
    Abandoned, // the object that waited was destroyed meanwhile
};

// Text for messages and logs: "none", "answered", "link lost", "timed out", "cancelled", "abandoned".
const char *wait_end_text(tcWaitEnd end);

// The processor interface as it is now. A wait asks again after every event it lets through,
// because going off line, choosing another processor or closing the window deletes the
// interface while the wait runs; a pointer kept across that would dangle.
using tcIfaceSource = std::function<tcApIface *()>;

// One wait on the user-interface thread for an answer that the link's worker thread delivers.
// The waiting thread runs an event loop that sleeps until something wakes it: the answer
// (answer(), from the worker), an abort (disconnect handling, the Cancel button), the time
// limit, or a periodic look at the current interface. Nothing polls a flag in a busy loop.
//
// Any thread may call answer() and abort(); run() belongs to the user-interface thread.
class tcLinkWait
{
public:
    static constexpr int DefaultTimeoutMs = 10000;
    // How often a wait looks whether its interface is still the current one and connected.
    static constexpr int LinkCheckMs = 200;

    tcLinkWait();
    tcLinkWait(const tcLinkWait &) = delete;
    tcLinkWait &operator=(const tcLinkWait &) = delete;
    // Ends a wait in progress as Abandoned.
    ~tcLinkWait();

    // Starts a wait: from now on answer() counts. False when a wait is already armed (a wait
    // cannot be entered twice, for example from an event handled inside it).
    bool arm();
    // Ends an armed wait with its answer; false when none was armed (a late or stray answer).
    bool answer();
    // Ends an armed wait with the given reason; nothing when none is armed.
    void abort(tcWaitEnd why);
    // Gives up an armed wait that will not run (its request could not be sent): it ends with
    // the given reason and answer() counts no more.
    void disarm(tcWaitEnd why);

    bool armed() const;
    // How the last wait ended (None before the first and while one is armed).
    tcWaitEnd last_end() const;

    // Waits until the armed wait ends. The interface must stay the current one (the same
    // serial number) on the same connection (the same connection count) and stay connected;
    // otherwise the wait ends as LinkLost, because an answer to a request sent on another
    // connection never comes. Returns at once when the wait has already ended. On Abandoned the
    // caller's object is gone: the caller must return without touching it.
    tcWaitEnd run(const tcIfaceSource &source, uint64_t serial, uint64_t connection,
                  int timeoutMs = DefaultTimeoutMs);

    // Waits running on the user-interface thread now. The main window defers its teardown
    // while there are any, because the callers of a wait use the shared objects when it ends.
    static int active();

    struct State;

private:
    std::shared_ptr<State> m_state;
};

#pragma once

#include "tcLinkWait.h"
#include "tcSettings.h"

#include <atomic>
#include <cstdint>
#include <mutex>

// The one-preset fetch: the slot being fetched, the wait for its last part and the buffer the
// fetched values land in. The worker thread fills the buffer and ends the wait; the
// user-interface thread waits and reads the buffer afterwards. The slot check and the filling
// of one part happen under the grabber's lock, so a part that arrives while a wait begins or
// ends is either wholly taken or wholly ignored.
class tcPresetGrabber
{
public:
    static constexpr uint8_t Idle = 255;

    tcPresetGrabber();
    tcPresetGrabber(const tcPresetGrabber &) = delete;
    tcPresetGrabber &operator=(const tcPresetGrabber &) = delete;
    ~tcPresetGrabber();

    uint8_t slot() const { return m_slot.load(); }
    // True when the last wait ended with its answer (the last part of its slot).
    bool done() const { return !m_wait.armed() && m_wait.last_end() == tcWaitEnd::Answered; }
    // Ends a wait in progress as a failure: the main window does this with LinkLost when the
    // processor is lost, the progress window's Cancel button with Cancelled.
    void abort(tcWaitEnd why) { m_wait.abort(why); }
    tcWaitEnd last_end() const { return m_wait.last_end(); }

    // The two ends of a wait as grab_preset runs them. begin_wait resets the buffer to the
    // defaults, so nothing of an earlier preset can pass for part of this one, and from then on
    // parts for the slot are taken; end_wait makes the grabber idle again.
    bool begin_wait(uint8_t slot);
    void end_wait();

    // After a successful grab: the fetched preset. Read it only while no grab runs.
    const SETTINGS &buffer() const { return m_buffer; }

    // One part of a PSET_MSG (worker thread): ignored unless a grab waits for this slot;
    // otherwise the count items at items (8 bytes each) go into the buffer with origin 0
    // (identifiers not in the catalogue skipped), and the last part ends the wait.
    void take_part(uint8_t slot, uint8_t part, uint8_t parts, const uint8_t *items, int count);

    // Fetches a slot from the current interface: requests it and waits for its last part, the
    // loss of the link, the time limit or an abort. 0 when the whole preset arrived (it is then
    // copied into the destination, if any); -1 otherwise: a slot of 80 or more, no connected
    // interface, a grab already running, or a wait that ended without its answer (last_end()
    // tells why). After -1 the destination is untouched.
    int grab_preset(const tcIfaceSource &source, uint8_t slot, tcSettings *destination,
                    int timeoutMs = tcLinkWait::DefaultTimeoutMs);

private:
    std::mutex m_lock; // around taking a part and around beginning and ending a wait
    std::atomic<uint8_t> m_slot{Idle};
    SETTINGS m_buffer;
    tcLinkWait m_wait;
};

#pragma once

#include "tcFrame.h"

#include <atomic>
#include <cstdint>

namespace tcIddApGui {

// Cuts the received byte stream into frames: hunts for the sync pair, checks the length
// (5 to 1200), collects the rest and hands each complete frame to dispatch, in stream order and
// before feed returns. Garbage between frames and impossible lengths are skipped silently.
class tcCmndRecvState
{
public:
    enum State : int { Hunt = 0, FirstSync = 1, SyncSeen = 2, LengthLow = 3, Body = 4 };

    tcCmndRecvState() = default;
    tcCmndRecvState(const tcCmndRecvState &) = delete;
    tcCmndRecvState &operator=(const tcCmndRecvState &) = delete;
    virtual ~tcCmndRecvState();

    // Worker thread only (the thread that receives).
    void feed(const uint8_t *bytes, int count);

    // Back to the hunt, dropping a frame in progress. Connection reports arrive on either thread,
    // so a reset is only requested here and carried out by the feeding thread before it looks
    // at its next byte; the thread that feeds therefore always owns the state.
    void reset();

    // For tests and diagnostics, on the feeding thread.
    int state() const { return m_resetPending.load() ? Hunt : m_state; }
    int length() const { return m_resetPending.load() ? 0 : m_length; }
    int count() const { return m_resetPending.load() ? 0 : m_count; }

protected:
    // One complete frame, header included; length is 5 to 1200.
    virtual void dispatch(const uint8_t *frame, int length) = 0;

private:
    void apply_reset();

    std::atomic<bool> m_resetPending{false};
    int m_state = Hunt;
    uint16_t m_length = 0;
    int m_count = 0;
    uint8_t m_frame[tcFrameLayout::MaxLength] = {};
};

} // namespace tcIddApGui

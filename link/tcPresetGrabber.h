#pragma once

#include "tcLinkWait.h"
#include "tcSettings.h"

#include <atomic>
#include <cstdint>

class tcApIface;

// The one-preset fetch: the slot being fetched, a done flag and the buffer the fetched values
// land in. The worker thread fills the buffer (a self-locking container) and sets the flag; the
// user-interface thread waits for the flag and reads the buffer afterwards.
class tcPresetGrabber
{
public:
    static constexpr uint8_t Idle = 255;

    tcPresetGrabber();
    tcPresetGrabber(const tcPresetGrabber &) = delete;
    tcPresetGrabber &operator=(const tcPresetGrabber &) = delete;

    uint8_t slot() const { return m_slot.load(); }
    bool done() const { return m_done.load() != 0; }
    // Ends a wait in progress (the main window does this when the processor is lost).
    void set_done() { m_done.store(1); }
    // The two ends of a wait, as grab_preset runs them: from begin_wait on, parts for the slot
    // are taken; end_wait makes the grabber idle again.
    void begin_wait(uint8_t slot);
    void end_wait() { m_slot.store(Idle); }
    // After a grab: the last fetched preset (defaults before the first).
    SETTINGS &buffer() { return m_buffer; }
    const SETTINGS &buffer() const { return m_buffer; }

    // One part of a PSET_MSG (worker thread): ignored unless a grab waits for this slot;
    // otherwise the count items at items (8 bytes each) go into the buffer with origin 0
    // (identifiers not in the catalogue skipped), and the last part sets done.
    void take_part(uint8_t slot, uint8_t part, uint8_t parts, const uint8_t *items, int count);

    // Fetches a slot: -1 for a slot of 80 or more (no processor answers for those, so the wait
    // would never end); otherwise requests the slot when the link is connected, runs idle
    // rounds until done is set or the link drops, and copies the buffer into the destination
    // (if any). 0 then, even when the link dropped: the buffer keeps what it held.
    int grab_preset(tcApIface *iface, uint8_t slot, tcSettings *destination,
                    const tcIdleRound &idle = {});

private:
    std::atomic<uint8_t> m_done{0};
    std::atomic<uint8_t> m_slot{Idle};
    SETTINGS m_buffer;
};

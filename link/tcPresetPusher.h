#pragma once

#include "tcLinkWait.h"
#include "tcPsetSummary.h"

#include <atomic>
#include <cstdint>

class tcSettings;

// The one-preset store: the slot being stored and the wait for the processor's answering
// summary, which the worker thread delivers while the user-interface thread waits.
class tcPresetPusher
{
public:
    static constexpr uint8_t NoSlot = 255;

    uint8_t slot() const { return m_slot.load(); }
    // True when the last wait ended with the answering summary.
    bool done() const { return !m_wait.armed() && m_wait.last_end() == tcWaitEnd::Answered; }
    void abort(tcWaitEnd why) { m_wait.abort(why); }
    tcWaitEnd last_end() const { return m_wait.last_end(); }
    // True when the last store's values and summary went out: a store that then ended without
    // its answer may still have been made by the processor.
    bool last_sent() const { return m_sent; }

    // Arms the wait for a slot's summary; false while another wait is armed.
    bool begin_wait(uint8_t slot);

    // A summary for this slot arrived (worker thread): ends the wait when it is the awaited one.
    void summary_arrived(uint8_t slot);

    // Stores a preset through the current interface: sends the values and the summary and waits
    // for the answering summary. 0 when it came; -1 for a slot of 80 or more (the summary for it
    // is never sent), no connected interface, a store already running, a send that failed, or a
    // wait that ended without the answer (last_end() tells why).
    int push_preset(const tcIfaceSource &source, uint8_t slot, const tcSettings &settings,
                    const PSET_SUMMARY &summary, int timeoutMs = tcLinkWait::DefaultTimeoutMs);

private:
    std::atomic<uint8_t> m_slot{NoSlot};
    bool m_sent = false; // user-interface thread only
    tcLinkWait m_wait;
};

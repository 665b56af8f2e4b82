#pragma once

#include "tcLinkWait.h"
#include "tcPsetSummary.h"

#include <atomic>
#include <cstdint>

class tcApIface;
class tcSettings;

// The one-preset store: the slot being stored and a done flag that the processor's answering
// summary sets (worker thread) while the user-interface thread waits for it.
class tcPresetPusher
{
public:
    static constexpr uint8_t NoSlot = 255;

    uint8_t slot() const { return m_slot.load(); }
    bool done() const { return m_done.load() != 0; }
    void set_done() { m_done.store(1); }

    // A summary for this slot arrived (worker thread): done when it is the awaited one.
    void summary_arrived(uint8_t slot);

    // Stores a preset: -1 for a slot of 80 or more (the summary for it is never sent, so no
    // answer could end the wait); otherwise, when connected, sends the values and the summary,
    // runs idle rounds until the answering summary arrives or the link drops, and answers 0.
    int push_preset(tcApIface *iface, uint8_t slot, const tcSettings &settings,
                    const PSET_SUMMARY &summary, const tcIdleRound &idle = {});

private:
    std::atomic<uint8_t> m_done{0};
    std::atomic<uint8_t> m_slot{NoSlot};
};

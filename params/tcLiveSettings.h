#pragma once

#include "tcMutex.h"
#include "tcPsetSummary.h"
#include "tcSettings.h"

#include <atomic>
#include <cstdint>
#include <memory>

// Receives every real change of a live setting: identifier, channel and origin.
using tcLiveChangeCallback = void (*)(void *user, uint16_t id, uint16_t channel, uint8_t origin);

// What each channel of the processor is running now: a settings container and the summary of
// the preset it came from, plus the channel the front panel shows. The processor link's worker
// thread stores summaries while the user-interface thread reads them, so the summaries have a
// lock of their own (never held while calling out) and the viewed channel is atomic.
class tcLiveSettings
{
public:
    static constexpr uint16_t DefaultSlotCount = 8;

    explicit tcLiveSettings(tcLiveChangeCallback callback = nullptr, void *user = nullptr,
                            uint16_t slotCount = DefaultSlotCount);
    tcLiveSettings(const tcLiveSettings &) = delete;
    tcLiveSettings &operator=(const tcLiveSettings &) = delete;
    ~tcLiveSettings();

    uint16_t viewed_channel() const { return m_viewed.load(); }
    // Ignored for a channel that has no slot.
    void set_viewed_channel(uint16_t channel);
    uint16_t channel_count() const { return m_slotCount; }
    // The channel's container; none for a channel that has no slot.
    SETTINGS *settings(uint16_t channel) const;

    // -1 for a channel without a slot or a summary equal to the stored one; otherwise stores
    // the summary (record copy) with its lock state cleared and answers 0.
    int set_summary(uint16_t channel, const PSET_SUMMARY &summary);
    // -1 for a channel without a slot; otherwise copies the stored summary out (record copy).
    int copy_summary(uint16_t channel, PSET_SUMMARY &out) const;
    // -1 for a channel without a slot; otherwise sets the stored summary's map version in one
    // hold of the lock, so a summary stored meanwhile by another thread is not overwritten with
    // an older copy.
    int set_sgmap_version(uint16_t channel, uint16_t version);

private:
    struct Slot
    {
        PSET_SUMMARY summary;
        std::unique_ptr<SETTINGS> settings;
    };

    static void forward(void *user, uint16_t id, uint16_t channel, uint8_t origin);

    tcLiveChangeCallback m_callback;
    void *m_user;
    uint16_t m_slotCount;
    std::atomic<uint16_t> m_viewed{0};
    mutable tcMutex m_summaryLock;
    std::unique_ptr<Slot[]> m_slots;
};

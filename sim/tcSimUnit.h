#pragma once

#include "tcGlobals.h"
#include "tcParamValue.h"
#include "tcPsetSummary.h"
#include "tcSettings.h"
#include "tcVersionRecord.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// What the simulated processor holds: 8 channels of settings with the summary of the preset each
// came from, the 17 globals, 80 preset slots, its version texts, MAC address and parameter-map
// version. It is the processor's own state, with no sockets; one thread owns it.
class tcSimUnit
{
public:
    static constexpr int ChannelCount = 8;
    static constexpr int SlotCount = 80;
    static constexpr uint16_t SgmapVersion = 0x0103;

    // With presets, the first channels hold the first ready presets; empty leaves every slot
    // unused; full (without empty) fills the other slots with unlocked numbered copies of the
    // ready presets. passwordNumber becomes the global RemotePw.
    tcSimUnit(bool empty, uint32_t passwordNumber, bool full = false);
    tcSimUnit(const tcSimUnit &) = delete;
    tcSimUnit &operator=(const tcSimUnit &) = delete;
    ~tcSimUnit();

    static bool valid_channel(int channel) { return channel >= 0 && channel < ChannelCount; }
    static bool valid_slot(int slot) { return slot >= 0 && slot < SlotCount; }

    SETTINGS &channel(int channel) { return *m_channels[size_t(channel)]; }
    const SETTINGS &channel(int channel) const { return *m_channels[size_t(channel)]; }
    const PSET_SUMMARY &channel_summary(int channel) const
    {
        return m_channelSummaries[size_t(channel)];
    }
    GLOBALS &globals() { return m_globals; }
    const GLOBALS &globals() const { return m_globals; }
    uint32_t password_number() const;

    const PSET_SUMMARY &preset_summary(int slot) const { return m_slots[size_t(slot)].summary; }
    // An empty slot reads as default settings.
    const SETTINGS &preset_settings(int slot) const;
    int used_presets() const;

    const tcVersionRecord &version() const { return m_version; }
    const uint8_t *mac_address() const { return m_mac.data(); }

    // Stores the items the channel knows and answers them as stored (clamped, on a table row);
    // unknown identifiers are left out. An unknown channel stores nothing.
    std::vector<PARAM_VALUE> apply_settings(int channel, const std::vector<PARAM_VALUE> &items);
    std::vector<PARAM_VALUE> apply_globals(const std::vector<PARAM_VALUE> &items);
    void set_channel_summary(int channel, const PSET_SUMMARY &summary);

    // A preset store: the values (none keeps the slot's values), the summary marked used and
    // unlocked. -1 for a slot out of range or a locked one.
    int store_preset(int slot, const tcSettings *values, const PSET_SUMMARY &summary);
    // The name of a slot, used or not. -1 for a slot out of range.
    int rename_preset(int slot, const char *name, size_t length);
    // Clears the unlocked used slots from first on (stopping after 79); answers those cleared.
    std::vector<int> delete_presets(int first, int count);
    // Lock states 0, 1 and 2 of a used slot; -1 otherwise.
    int lock_preset(int slot, uint8_t lock);
    // Copies a used slot into a channel through the filter flags (only 0x02 and 0x10 count) and
    // makes the slot's summary the channel's. -1 for an unknown channel or an unused slot.
    int recall_preset(int channel, int slot, uint16_t flags);

private:
    // A slot's container is made when something is stored in it; until then the slot shares
    // the defaults.
    struct Slot
    {
        PSET_SUMMARY summary;
        std::unique_ptr<SETTINGS> settings;
    };

    SETTINGS &slot_settings(int slot);

    void load_ready_presets(bool full);
    void init_channel_summaries(bool fromPresets);

    std::array<std::unique_ptr<SETTINGS>, ChannelCount> m_channels;
    std::array<PSET_SUMMARY, ChannelCount> m_channelSummaries;
    GLOBALS m_globals;
    std::array<Slot, SlotCount> m_slots;
    SETTINGS m_defaults;
    tcVersionRecord m_version;
    std::array<uint8_t, 6> m_mac = {0x02, 0x51, 0x39, 0x00, 0x00, 0x01};
};

#pragma once

#include "tcPsetSummary.h"

#include <cstddef>
#include <cstdint>
#include <mutex>

class tcSettings;

// The program's copy of the summaries of the processor's 80 preset slots. The link's worker
// thread writes it while the user-interface thread reads it, so every operation takes the
// table's lock (never held while calling out). Slots of 80 or more are ignored everywhere.
class tcPresetTable
{
public:
    static constexpr int SlotCount = 80;

    tcPresetTable();
    tcPresetTable(const tcPresetTable &) = delete;
    tcPresetTable &operator=(const tcPresetTable &) = delete;

    static bool valid_slot(int slot) { return slot >= 0 && slot < SlotCount; }

    // A copy of the entry; an empty (all zero) record for a slot out of range.
    PSET_SUMMARY entry(int slot) const;
    bool used(int slot) const;
    uint8_t lock_state(int slot) const;

    // Every field of the record, as a summary message carries it.
    void store_entry(int slot, const PSET_SUMMARY &record);
    // At most 40 bytes, up to the first NUL. These three return whether an entry changed.
    bool rename(int slot, const char *name, size_t length);
    // Clears count entries from first on, stopping after slot 79.
    bool clear_range(int first, int count);
    bool set_lock(int slot, uint8_t lock);
    // All 80 entries empty (disconnect).
    void clear_all();

    // A save from this program: the entry cleared, the summary's record copy, used set, and the
    // checksums and counts of the settings.
    void store(int slot, const tcSettings &settings, const PSET_SUMMARY &summary);

private:
    mutable std::mutex m_lock;
    PSET_SUMMARY m_entries[SlotCount];
};

/*
 * Keeps one PSET_SUMMARY per slot in a fixed array of 80, guarded by m_lock. Each accessor checks
 * valid_slot and copies a whole record in or out under the lock, so a reader never sees half a
 * record. The mutators that return a flag compare the entry before and after the change, so a call
 * that leaves the entry as it was returns false.
 */
#include "tcPresetTable.h"

#include "tcSettings.h"

#include <algorithm>

tcPresetTable::tcPresetTable()
{
    // The table starts with every entry cleared, the same state clear_all leaves after a
    // disconnect.
    clear_all();
}

PSET_SUMMARY tcPresetTable::entry(int slot) const
{
    PSET_SUMMARY copy;
    // The record is cleared before the range check, so an out-of-range slot yields the empty
    // record.
    copy.clear();
    if (valid_slot(slot)) {
        std::lock_guard<std::mutex> hold(m_lock);
        copy = m_entries[slot];
    }
    return copy;
}

bool tcPresetTable::used(int slot) const
{
    if (!valid_slot(slot)) {
        return false;
    }
    std::lock_guard<std::mutex> hold(m_lock);
    return m_entries[slot].used != 0;
}

uint8_t tcPresetTable::lock_state(int slot) const
{
    if (!valid_slot(slot)) {
        return 0;
    }
    std::lock_guard<std::mutex> hold(m_lock);
    return m_entries[slot].lock;
}

void tcPresetTable::store_entry(int slot, const PSET_SUMMARY &record)
{
    if (valid_slot(slot)) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_entries[slot] = record;
    }
}

bool tcPresetTable::rename(int slot, const char *name, size_t length)
{
    if (!valid_slot(slot)) {
        return false;
    }
    std::lock_guard<std::mutex> hold(m_lock);
    const PSET_SUMMARY before = m_entries[slot];
    m_entries[slot].set_name(name, length);
    // Giving a slot the name it already has returns false, because the record compares equal to
    // its earlier copy.
    return !(m_entries[slot] == before);
}

bool tcPresetTable::clear_range(int first, int count)
{
    if (first < 0 || count <= 0) {
        return false;
    }
    std::lock_guard<std::mutex> hold(m_lock);
    // Capping count at SlotCount bounds the sum. First 78 with count 10 clears slots 78 and 79,
    // since end is 80. First 90 also gives an end of 80, so the loop never runs and the result is
    // false.
    const int end = std::min(SlotCount, first + std::min(count, SlotCount));
    bool changed = false;
    for (int slot = first; slot < end; ++slot) {
        const PSET_SUMMARY before = m_entries[slot];
        m_entries[slot].clear();
        // Once changed is true, the comparison is skipped, but every slot in the range is still
        // cleared on the line above.
        changed = changed || !(m_entries[slot] == before);
    }
    return changed;
}

bool tcPresetTable::set_lock(int slot, uint8_t lock)
{
    if (!valid_slot(slot)) {
        return false;
    }
    std::lock_guard<std::mutex> hold(m_lock);
    const bool changed = m_entries[slot].lock != lock;
    m_entries[slot].lock = lock;
    return changed;
}

void tcPresetTable::clear_all()
{
    std::lock_guard<std::mutex> hold(m_lock);
    for (PSET_SUMMARY &entry : m_entries) {
        entry.clear();
    }
}

void tcPresetTable::store(int slot, const tcSettings &settings, const PSET_SUMMARY &summary)
{
    if (!valid_slot(slot)) {
        return;
    }
    PSET_SUMMARY record;
    record.clear();
    // The summary's record fields go onto a cleared record, and used is then set to 1 whatever the
    // summary held.
    record.copy_from(summary);
    record.used = 1;
    record.set_checksums(settings); // outside the table lock: it takes the settings lock
    // The lock covers only the final assignment, so readers see either the old entry or the
    // finished one.
    std::lock_guard<std::mutex> hold(m_lock);
    m_entries[slot] = record;
}

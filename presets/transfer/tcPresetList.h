#pragma once

#include "tcPsetSummary.h"
#include "tcSettings.h"

#include <memory>
#include <vector>

// The preset transfer list: an ordered list of (summary, settings) pairs, used as the library's
// clipboard and as the payload of a drag. Every entry owns copies of what it was given.
class tcPresetList
{
public:
    struct Entry
    {
        PSET_SUMMARY summary;
        SETTINGS settings; // no change handler
    };

    tcPresetList() = default;
    tcPresetList(const tcPresetList &) = delete;
    tcPresetList &operator=(const tcPresetList &) = delete;

    void clear() { m_entries.clear(); }
    // A new entry: a constructed summary overwritten by the record copy of the given one (so
    // reserved3, reserved4 and the blocks stay zero), and settings copied with filter flags 0.
    void append(const PSET_SUMMARY &summary, const tcSettings &settings);
    // Takes an entry filled by the caller (a preset fetched straight into it, which spares
    // building and copying a second set of settings per preset); none is ignored.
    void append(std::unique_ptr<Entry> entry);
    int count() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    // 0-based.
    const Entry &at(int index) const { return *m_entries[size_t(index)]; }

private:
    std::vector<std::unique_ptr<Entry>> m_entries;
};

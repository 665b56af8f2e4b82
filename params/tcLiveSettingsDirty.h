#pragma once

#include "tcMutex.h"
#include "tcParamCatalogue.h"

#include <cstdint>
#include <memory>

// Which settings of which channel still have to be sent (or shown). One record per channel,
// each with its own lock, taken for each single operation only. A consumer clears a flag before
// it reads the value, so a change landing meanwhile marks the flag again and is not lost.
class tcLiveSettingsDirty
{
public:
    static constexpr uint32_t DefaultRecordCount = 4;
    static constexpr int FlagCount = 37;

    explicit tcLiveSettingsDirty(uint32_t recordCount = DefaultRecordCount);
    tcLiveSettingsDirty(const tcLiveSettingsDirty &) = delete;
    tcLiveSettingsDirty &operator=(const tcLiveSettingsDirty &) = delete;
    ~tcLiveSettingsDirty();

    uint32_t record_count() const { return m_recordCount; }

    // A channel without a record or an identifier without a flag is ignored (answers 0).
    void mark(uint16_t channel, uint16_t id);
    void unmark(uint16_t channel, uint16_t id);
    int is_marked(uint16_t channel, uint16_t id) const;
    // Clears the flag and answers whether it was set, in one hold of the lock.
    int take_mark(uint16_t channel, uint16_t id);
    // All flags of a channel in one hold of the lock, as bits by catalogue index (bit i stands
    // for tcParamCatalogue::settings().at(i)); take_marks also clears them. A send or a repaint
    // takes its channel's marks at once instead of asking for each identifier.
    uint64_t marks(uint16_t channel) const;
    uint64_t take_marks(uint16_t channel);

private:
    struct Record
    {
        mutable tcMutex lock;
        uint8_t flags[FlagCount] = {};
    };

    Record *record(uint16_t channel, uint16_t id, int *index) const;

    uint32_t m_recordCount;
    std::unique_ptr<Record[]> m_records;
};

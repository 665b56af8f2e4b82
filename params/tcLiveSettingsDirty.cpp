/*
 * Keeps dirty flags for settings, one record per channel. record() checks the channel and turns
 * the identifier into its catalogue index. Each single-flag operation then holds only that
 * record's lock while it touches the flag. marks and take_marks pack all of a channel's flags into
 * one word, with bit i for catalogue index i.
 */
#include "tcLiveSettingsDirty.h"

static_assert(tcLiveSettingsDirty::FlagCount == 37, "one flag per settings identifier");
// The packing shifts a uint64_t by the flag index, so every index must stay below 64.
static_assert(tcLiveSettingsDirty::FlagCount <= 64, "the flags of a channel fit one word");

tcLiveSettingsDirty::tcLiveSettingsDirty(uint32_t recordCount)
    : m_recordCount(recordCount), m_records(std::make_unique<Record[]>(recordCount))
{}

tcLiveSettingsDirty::~tcLiveSettingsDirty() = default;

tcLiveSettingsDirty::Record *tcLiveSettingsDirty::record(uint16_t channel, uint16_t id,
                                                         int *index) const
{
    if (channel >= m_recordCount) {
        return nullptr;
    }
    *index = tcParamCatalogue::settings().index_of(id);
    return *index < 0 ? nullptr : &m_records[channel];
}

void tcLiveSettingsDirty::mark(uint16_t channel, uint16_t id)
{
    int index = 0;
    if (Record *r = record(channel, id, &index)) {
        tcMutexLocker hold(r->lock);
        r->flags[index] = 1;
    }
}

void tcLiveSettingsDirty::unmark(uint16_t channel, uint16_t id)
{
    int index = 0;
    if (Record *r = record(channel, id, &index)) {
        tcMutexLocker hold(r->lock);
        r->flags[index] = 0;
    }
}

int tcLiveSettingsDirty::is_marked(uint16_t channel, uint16_t id) const
{
    int index = 0;
    if (const Record *r = record(channel, id, &index)) {
        tcMutexLocker hold(r->lock);
        return r->flags[index];
    }
    return 0;
}

int tcLiveSettingsDirty::take_mark(uint16_t channel, uint16_t id)
{
    int index = 0;
    if (Record *r = record(channel, id, &index)) {
        tcMutexLocker hold(r->lock);
        const int was = r->flags[index];
        r->flags[index] = 0;
        return was;
    }
    return 0;
}

uint64_t tcLiveSettingsDirty::marks(uint16_t channel) const
{
    if (channel >= m_recordCount) {
        return 0;
    }
    const Record &r = m_records[channel];
    tcMutexLocker hold(r.lock);
    uint64_t bits = 0;
    for (int i = 0; i < FlagCount; ++i) {
        // Example: flags set at indices 0 and 4 give 0b10001, which is 17.
        bits |= uint64_t(r.flags[i] != 0) << i;
    }
    return bits;
}

uint64_t tcLiveSettingsDirty::take_marks(uint16_t channel)
{
    if (channel >= m_recordCount) {
        return 0;
    }
    Record &r = m_records[channel];
    tcMutexLocker hold(r.lock);
    uint64_t bits = 0;
    for (int i = 0; i < FlagCount; ++i) {
        // Reading and clearing under one hold means a mark made after the take shows up in the
        // next take and is never lost between the read and the clear.
        bits |= uint64_t(r.flags[i] != 0) << i;
        r.flags[i] = 0;
    }
    return bits;
}

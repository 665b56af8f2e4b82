#pragma once

#include "tcMapEntry.h"
#include "tcValueTables.h"

#include <cstdint>

// One parameter as the processor defines it. Float limits are the nominal numbers; an entry
// snaps them to the nearest rows of its table. Globals leave the three flags at 0.
struct tcParamDescriptor
{
    uint16_t id;
    uint8_t kind;
    const char *name;
    uint8_t bool_default;
    uint32_t int_default;
    uint32_t int_min;
    uint32_t int_max;
    float float_default;
    float float_min;
    float float_max;
    tcValueTableId table;
    uint8_t follow_in;  // taken from a preset only while the channel's input follow switch is on
    uint8_t follow_out; // likewise for the output follow switch
    uint8_t secret;     // own checksum group, left out of reports
};

// Filter flags of copy_settings and reset_defaults.
namespace tcParamFilter {
inline constexpr uint32_t Refuse = 0x01;
inline constexpr uint32_t SkipFollowOut = 0x02;
inline constexpr uint32_t SkipFollowIn = 0x10;
} // namespace tcParamFilter

// End of an identifier walk.
inline constexpr uint16_t ParamIdNone = 0xFFFF;

// Identifiers of parameters other code refers to by meaning.
namespace tcParamId {
inline constexpr uint16_t InputGain = 0x0100;
inline constexpr uint16_t PhantomPower = 0x0103;
inline constexpr uint16_t OutputGain = 0x0180;
inline constexpr uint16_t Lookahead = 0x1601;
inline constexpr uint16_t LowLatency = 0x1602;
inline constexpr uint16_t RemotePw = 0x8000;
inline constexpr uint16_t PhantomPowerA = 0x8001;
inline constexpr uint16_t PPwrFollowA = 0x8011;
inline constexpr uint16_t InpGainFollowA = 0x8021;
inline constexpr uint16_t OutGainFollowA = 0x8031;
} // namespace tcParamId

// A fixed table of descriptors in catalogue order, with constant-time lookup by identifier.
// The order is the order of containers, checksums, value lists, preset files and reports.
class tcParamCatalogue
{
public:
    static const tcParamCatalogue &settings();
    static const tcParamCatalogue &globals();

    constexpr tcParamCatalogue(const tcParamDescriptor *rows, int count, const uint8_t *index)
        : m_rows(rows), m_count(count), m_index(index)
    {}

    int count() const { return m_count; }
    const tcParamDescriptor &at(int index) const { return m_rows[index]; }
    // Place in catalogue order counted from 0, or -1 when the identifier is not listed.
    int index_of(uint16_t id) const
    {
        const int slot = m_index[id];
        return slot == NotListed ? -1 : slot;
    }
    const tcParamDescriptor *descriptor(uint16_t id) const
    {
        const int index = index_of(id);
        return index < 0 ? nullptr : &m_rows[index];
    }

    uint16_t first_id() const { return m_count ? m_rows[0].id : ParamIdNone; }
    // Next identifier in table order; ParamIdNone after the last or for an unlisted one.
    uint16_t next_id(uint16_t id) const;
    uint8_t kind(uint16_t id) const;
    uint8_t follow_in(uint16_t id) const;
    uint8_t follow_out(uint16_t id) const;
    uint8_t secret(uint16_t id) const;
    // False when a filter flag excludes the parameter.
    bool passes_filter(uint16_t id, uint32_t flags) const;

    static constexpr uint8_t NotListed = 0xFF;

private:
    const tcParamDescriptor *m_rows;
    int m_count;
    const uint8_t *m_index; // 65536 slots: place of each identifier, NotListed when absent
};

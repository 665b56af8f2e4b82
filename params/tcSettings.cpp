/*
 * Holds the parameter values of one channel or one preset over the shared settings catalogue, and
 * computes the checksums a preset is compared by. Each catalogue row falls into a plain, follow or
 * secret group, and the checksums feed each group's positions in catalogue order. follow_matches
 * searches the positions of the follow parameters that a switch leaves to the channel. Every walk
 * over the entries holds the family lock for its whole length, and copy_settings holds the one
 * settings lock across a full copy, so setters and change handlers run inside it.
 */
#include "tcSettings.h"

#include "tcCrc32.h"

#include <vector>

namespace {

enum class Group { Plain, Follow, Secret };

// Secret takes precedence over the follow flags, so a secret row with follow_in set counts only as
// secret.
Group groupOf(const tcParamDescriptor &row)
{
    if (row.secret) {
        return Group::Secret;
    }
    return (row.follow_in || row.follow_out) ? Group::Follow : Group::Plain;
}

} // namespace

// Every settings container gets the same catalogue and the same lock, so entries of two containers
// line up by index and one hold guards them all.
tcSettings::tcSettings(tcSettingsChangeHandler handler, void *user, uint16_t channel)
    : tcParamContainer(tcParamCatalogue::settings(), settings_lock()), m_handler(handler),
      m_user(user), m_channel(channel)
{}

tcSettings::~tcSettings() = default;

tcMutex &tcSettings::settings_lock()
{
    // Constructed on first use and never destroyed, so containers living in static storage
    // can still lock while the program shuts down.
    static tcMutex *lock = new tcMutex;
    return *lock;
}

// Forwards a change to the handler with this container's channel added. With no handler, the
// change goes unreported.
void tcSettings::changed(uint16_t id, uint8_t origin)
{
    if (m_handler) {
        m_handler(m_user, id, m_channel, origin);
    }
}

// Every catalogue row is counted in its group even when this container has no entry for it. Such a
// row is fed as position 0, so a container without entries still gives full counts.
tcSettingsChecksums tcSettings::checksums() const
{
    uint32_t crc[3] = {crc_init(), crc_init(), crc_init()};
    uint16_t count[3] = {0, 0, 0};
    const tcParamCatalogue &table = catalogue();
    tcMutexLocker hold(family_lock());
    for (int i = 0; i < table.count(); ++i) {
        const int group = int(groupOf(table.at(i)));
        const MAP_TYPE *e = entry_at(i);
        crc[group] = crc_u32(crc[group], e ? e->pos() : 0);
        ++count[group];
    }
    tcSettingsChecksums sums;
    sums.crc_plain = crc_final(crc[int(Group::Plain)]);
    sums.crc_follow = crc_final(crc[int(Group::Follow)]);
    sums.crc_secret = crc_final(crc[int(Group::Secret)]);
    sums.count_plain = count[int(Group::Plain)];
    sums.count_follow = count[int(Group::Follow)];
    sums.count_secret = count[int(Group::Secret)];
    return sums;
}

bool tcSettings::follow_matches(uint32_t presetCrcFollow, bool inputFollows,
                                bool outputFollows) const
{
    // One follow parameter: its live position, its range, and whether a switch that is on fixes it
    // at the live position.
    struct Member
    {
        uint32_t pos;
        uint32_t min;
        uint32_t max;
        bool inForce;
    };
    std::vector<Member> members;
    bool anyInForce = false;
    uint64_t combinations = 1;
    {
        const tcParamCatalogue &table = catalogue();
        tcMutexLocker hold(family_lock());
        for (int i = 0; i < table.count(); ++i) {
            const tcParamDescriptor &row = table.at(i);
            if (groupOf(row) != Group::Follow) {
                continue;
            }
            const MAP_TYPE *e = entry_at(i);
            Member m{e ? e->pos() : 0, e ? e->min_pos() : 0, e ? e->max_pos() : 0,
                     (row.follow_in && inputFollows) || (row.follow_out && outputFollows)};
            anyInForce = anyInForce || m.inForce;
            if (!m.inForce) {
                // Each free member multiplies the search size by its number of positions: ranges
                // 0..3 and 0..9 give 4 × 10 = 40 combinations.
                combinations *= uint64_t(m.max - m.min) + 1;
            }
            members.push_back(m);
        }
    }
    // Also true when the follow group is empty.
    if (!anyInForce) {
        return true;
    }
    // The preset's own positions of the free parameters are not known, only the checksum over
    // all of them: it matches when some positions of the free parameters, with the live ones of
    // the others, give it. A group too large to try counts whole.
    constexpr uint64_t MaxCombinations = 1u << 16;
    // With every member fixed, the loop below tests the live positions once and then returns
    // false, which is the plain comparison.
    if (combinations > MaxCombinations) {
        for (Member &m : members) {
            m.inForce = true;
        }
    }
    // Free members start at their minimum, which is the first combination.
    for (Member &m : members) {
        if (!m.inForce) {
            m.pos = m.min;
        }
    }
    for (;;) {
        uint32_t crc = crc_init();
        for (const Member &m : members) {
            crc = crc_u32(crc, m.pos);
        }
        if (crc_final(crc) == presetCrcFollow) {
            return true;
        }
        // The next combination of the free positions, as an odometer.
        bool carried = true;
        // The first free member turns fastest: ranges 0..1 and 0..2 give (0,0), (1,0), (0,1),
        // (1,1), (0,2), (1,2). When the last free member wraps, or no member is free, carried
        // stays true and the search ends.
        for (Member &m : members) {
            if (m.inForce || !carried) {
                continue;
            }
            carried = m.pos == m.max;
            m.pos = carried ? m.min : m.pos + 1;
        }
        if (carried) {
            return false;
        }
    }
}

// Each single getter runs the full three-group pass. When count is given, it receives that group's
// size.
uint32_t tcSettings::crc_plain(uint16_t *count) const
{
    const tcSettingsChecksums sums = checksums();
    if (count) {
        *count = sums.count_plain;
    }
    return sums.crc_plain;
}

uint32_t tcSettings::crc_follow(uint16_t *count) const
{
    const tcSettingsChecksums sums = checksums();
    if (count) {
        *count = sums.count_follow;
    }
    return sums.crc_follow;
}

uint32_t tcSettings::crc_secret(uint16_t *count) const
{
    const tcSettingsChecksums sums = checksums();
    if (count) {
        *count = sums.count_secret;
    }
    return sums.crc_secret;
}

// Rows this container has no entry for are skipped. The filter is asked by parameter id with the
// caller's flags.
void tcSettings::reset_defaults(uint32_t flags)
{
    const tcParamCatalogue &table = catalogue();
    tcMutexLocker hold(family_lock());
    for (int i = 0; i < table.count(); ++i) {
        MAP_TYPE *e = entry_at(i);
        if (e && table.passes_filter(table.at(i).id, flags)) {
            e->reset();
        }
    }
}

// Entries are paired by catalogue index, and a pair with either side missing is skipped.
void tcSettings::assign(const tcSettings &source)
{
    if (&source == this) {
        return;
    }
    const tcParamCatalogue &table = catalogue();
    tcMutexLocker hold(family_lock());
    for (int i = 0; i < table.count(); ++i) {
        MAP_TYPE *to = entry_at(i);
        const MAP_TYPE *from = source.entry_at(i);
        if (to && from) {
            to->set_pos(from->pos());
        }
    }
}

// ---------------------------------------------------------------------------------------------

SETTINGS::SETTINGS(tcSettingsChangeHandler handler, void *user, uint16_t channel)
    : tcSettings(handler, user, channel)
{
    // Entries are built here, after the base part is fully constructed.
    build_entries();
}

SETTINGS::~SETTINGS() = default;

tcString SETTINGS::value_text(uint16_t id, uint32_t pos) const
{
    // Only Output Gain gets special text: any position at or below its minimum reads OffText.
    // Every other id and position goes to the base text.
    if (id == tcParamId::OutputGain) {
        tcMutexLocker hold(family_lock());
        if (const MAP_FLOAT *e = float_entry(id)) {
            if (pos <= e->min_pos()) {
                return OffText;
            }
        }
    }
    return tcSettings::value_text(id, pos);
}

// ---------------------------------------------------------------------------------------------

int copy_settings(tcSettings *destination, const tcSettings *source, uint32_t flags)
{
    // A missing container or a set Refuse bit rejects the whole copy before anything is locked or
    // changed.
    if (!destination || !source || (flags & tcParamFilter::Refuse)) {
        return -1;
    }
    const tcParamCatalogue &table = tcParamCatalogue::settings();
    // One hold for the whole copy, so no other thread sees half a preset.
    tcMutexLocker hold(tcSettings::settings_lock());
    for (int i = 0; i < table.count(); ++i) {
        const tcParamDescriptor &row = table.at(i);
        if (!table.passes_filter(row.id, flags)) {
            continue;
        }
        // Each kind is read and written through its own typed getter and setter. Rows of any other
        // kind are passed over.
        switch (row.kind) {
        case tcParamKind::Float:
            destination->set_value(row.id, source->value(row.id), tcOrigin::PresetCopy);
            break;
        case tcParamKind::Int:
            destination->set_int(row.id, source->int_value(row.id), tcOrigin::PresetCopy);
            break;
        case tcParamKind::Bool:
            destination->set_bool(row.id, source->bool_value(row.id), tcOrigin::PresetCopy);
            break;
        default:
            break;
        }
    }
    return 0;
}

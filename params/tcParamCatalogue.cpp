/*
 * Defines the settings and globals descriptor tables and builds, at compile time, a 65536-slot
 * index for each that maps an identifier to its row. The static accessors hand out catalogues over
 * these tables. Per-field queries go through descriptor() and answer neutral values (kind Unknown,
 * flags 0) for unlisted identifiers. next_id walks the rows in table order.
 */
#include "tcParamCatalogue.h"

#include <array>

namespace {

using T = tcValueTableId;
constexpr uint8_t F = tcParamKind::Float;
constexpr uint8_t B = tcParamKind::Bool;
constexpr uint8_t I = tcParamKind::Int;

// Aggregate initialisation is positional, so the field order here must match tcParamDescriptor;
// the int fields and secret stay 0.
constexpr tcParamDescriptor floatRow(uint16_t id, const char *name, float def, float min, float max,
                                     T table, uint8_t followIn = 0, uint8_t followOut = 0)
{
    return {id, F, name, 0, 0, 0, 0, def, min, max, table, followIn, followOut, 0};
}

constexpr tcParamDescriptor boolRow(uint16_t id, const char *name, uint8_t def)
{
    return {id, B, name, def, 0, 0, 0, 0.0f, 0.0f, 0.0f, T::None, 0, 0, 0};
}

// A row's position is its catalogue index, and so its dirty-flag bit. Rows are not in numeric
// order (0x0203 comes before 0x0201), so next_id does not walk in numeric order. Names such as
// "In" and "Threshold" repeat, so only identifiers are unique. Only Input Gain follows in and only
// Output Gain follows out.
constexpr tcParamDescriptor kSettings[] = {
    floatRow(0x0100, "Input Gain", 20.0f, -10.0f, 70.0f, T::InputGain, 1, 0),
    boolRow(0x0101, "Phase Rotator", 0),
    boolRow(0x0102, "Phase Invert", 0),
    boolRow(0x0103, "Phantom Power", 0),
    floatRow(0x0180, "Output Gain", 0.0f, -80.0f, 18.0f, T::Level, 0, 1),
    boolRow(0x0181, "Limiter", 0),
    boolRow(0x0203, "Highpass In", 0),
    boolRow(0x0204, "Lowpass In", 0),
    floatRow(0x0201, "Higpass", 80.0f, 20.0f, 1000.0f, T::Frequency),
    floatRow(0x0202, "Lowpass", 4000.0f, 1000.0f, 20000.0f, T::Frequency),
    boolRow(0x1400, "In", 0),
    floatRow(0x1401, "Depth", 0.0f, -30.0f, 0.0f, T::Level),
    floatRow(0x1402, "Threshold", 0.0f, -60.0f, 0.0f, T::Threshold),
    floatRow(0x1403, "Close", 300.0f, 50.0f, 3000.0f, T::Time),
    boolRow(0x1500, "In", 0),
    floatRow(0x1501, "Frequency", 4000.0f, 20.0f, 20000.0f, T::Frequency),
    floatRow(0x1502, "Threshold", -40.0f, -60.0f, -10.0f, T::Threshold),
    floatRow(0x1503, "Release", 100.0f, 50.0f, 500.0f, T::Time),
    boolRow(0x1600, "In", 0),
    boolRow(0x1601, "Lookahead Limiter", 0),
    boolRow(0x1602, "Low Latency", 1),
    floatRow(0x1603, "Threshold", -40.0f, -50.0f, -10.0f, T::Threshold),
    floatRow(0x1604, "Ratio", 2.0f, 1.0f, 20.0f, T::Ratio),
    floatRow(0x1605, "Attack", 2.0f, 2.0f, 500.0f, T::Time),
    floatRow(0x1606, "Release", 150.0f, 33.0f, 1000.0f, T::Time),
    boolRow(0x1280, "EQ Enable", 0),
    boolRow(0x1281, "EQ Pre Compressor", 1),
    floatRow(0x1282, "Para EQ 1 Freq", 800.0f, 20.0f, 20000.0f, T::Frequency),
    floatRow(0x1283, "Para EQ 2 Freq", 2800.0f, 20.0f, 20000.0f, T::Frequency),
    floatRow(0x1284, "Para EQ 1 BW", 0.5f, 0.2f, 3.0f, T::Bandwidth),
    floatRow(0x1285, "Para EQ 2 BW", 0.67f, 0.2f, 3.0f, T::Bandwidth),
    floatRow(0x1286, "Para EQ 1 Lift", -4.0f, -14.0f, 14.0f, T::Level),
    floatRow(0x1287, "Para EQ 2 Lift", 3.0f, -14.0f, 14.0f, T::Level),
    floatRow(0x1288, "Shelf EQ 3 Freq", 50.0f, 20.0f, 200.0f, T::Frequency),
    floatRow(0x1289, "Shelf EQ 4 Freq", 8000.0f, 2000.0f, 20000.0f, T::Frequency),
    floatRow(0x128A, "Shelf EQ 3 Lift", 6.0f, -14.0f, 14.0f, T::Level),
    floatRow(0x128B, "Shelf EQ 4 Lift", 8.0f, -14.0f, 14.0f, T::Level),
};

// RemotePw is the only Int row and spans the full unsigned 32-bit range with default 0. It is
// written as a braced aggregate because there is no helper for Int rows.
constexpr tcParamDescriptor kGlobals[] = {
    {0x8000, I, "RemotePw", 0, 0, 0, 0xFFFFFFFFu, 0.0f, 0.0f, 0.0f, T::None, 0, 0, 0},
    boolRow(0x8001, "PhantomPowerA", 0),
    boolRow(0x8002, "PhantomPowerB", 0),
    boolRow(0x8003, "PhantomPowerC", 0),
    boolRow(0x8004, "PhantomPowerD", 0),
    boolRow(0x8011, "InpA_PPwrFollowPset", 0),
    boolRow(0x8012, "InpB_PPwrFollowPset", 0),
    boolRow(0x8013, "InpC_PPwrFollowPset", 0),
    boolRow(0x8014, "InpD_PPwrFollowPset", 0),
    boolRow(0x8021, "InpA_GainFollowPset", 1),
    boolRow(0x8022, "InpB_GainFollowPset", 1),
    boolRow(0x8023, "InpC_GainFollowPset", 1),
    boolRow(0x8024, "InpD_GainFollowPset", 1),
    boolRow(0x8031, "OutA_GainFollowPset", 1),
    boolRow(0x8032, "OutB_GainFollowPset", 1),
    boolRow(0x8033, "OutC_GainFollowPset", 1),
    boolRow(0x8034, "OutD_GainFollowPset", 1),
};

constexpr int kSettingsCount = int(sizeof kSettings / sizeof kSettings[0]);
constexpr int kGlobalsCount = int(sizeof kGlobals / sizeof kGlobals[0]);
// These counts must match the flag counts of the dirty classes (37 and 17); adding a row without
// updating them stops the build.
static_assert(kSettingsCount == 37 && kGlobalsCount == 17);

// Identifier → place, built by the compiler so that lookups cost one load and the tables are
// ready before any static constructor runs.
template <int N>
constexpr std::array<uint8_t, 65536> buildIndex(const tcParamDescriptor (&rows)[N])
{
    // Every slot starts as NotListed (0xFF), so a table can have at most 255 rows; row 255 would
    // read as unlisted.
    std::array<uint8_t, 65536> index{};
    for (auto &slot : index) {
        slot = tcParamCatalogue::NotListed;
    }
    for (int i = 0; i < N; ++i) {
        // A duplicate identifier would leave the later row's place in the index.
        index[rows[i].id] = uint8_t(i);
    }
    return index;
}

constexpr std::array<uint8_t, 65536> kSettingsIndex = buildIndex(kSettings);
constexpr std::array<uint8_t, 65536> kGlobalsIndex = buildIndex(kGlobals);

// The catalogues point into namespace-scope constexpr arrays and are constant-initialised, so
// settings() and globals() work even from static constructors.
constexpr tcParamCatalogue kSettingsCatalogue(kSettings, kSettingsCount, kSettingsIndex.data());
constexpr tcParamCatalogue kGlobalsCatalogue(kGlobals, kGlobalsCount, kGlobalsIndex.data());

} // namespace

const tcParamCatalogue &tcParamCatalogue::settings()
{
    return kSettingsCatalogue;
}

const tcParamCatalogue &tcParamCatalogue::globals()
{
    return kGlobalsCatalogue;
}

uint16_t tcParamCatalogue::next_id(uint16_t id) const
{
    const int index = index_of(id);
    // ParamIdNone itself is not listed, so a walk past the end stays at ParamIdNone. Example:
    // first_id gives 0x0100, and after 0x128B comes ParamIdNone.
    if (index < 0 || index + 1 >= m_count) {
        return ParamIdNone;
    }
    return m_rows[index + 1].id;
}

uint8_t tcParamCatalogue::kind(uint16_t id) const
{
    const tcParamDescriptor *row = descriptor(id);
    return row ? row->kind : tcParamKind::Unknown;
}

uint8_t tcParamCatalogue::follow_in(uint16_t id) const
{
    const tcParamDescriptor *row = descriptor(id);
    return row ? row->follow_in : 0;
}

uint8_t tcParamCatalogue::follow_out(uint16_t id) const
{
    const tcParamDescriptor *row = descriptor(id);
    return row ? row->follow_out : 0;
}

uint8_t tcParamCatalogue::secret(uint16_t id) const
{
    const tcParamDescriptor *row = descriptor(id);
    return row ? row->secret : 0;
}

bool tcParamCatalogue::passes_filter(uint16_t id, uint32_t flags) const
{
    // The flags are checked independently and Refuse is not consulted here. Example: flags 0x12
    // exclude both Input Gain and Output Gain. Globals and unlisted identifiers have follow flags
    // of 0, so they always pass.
    if ((flags & tcParamFilter::SkipFollowOut) && follow_out(id)) {
        return false;
    }
    if ((flags & tcParamFilter::SkipFollowIn) && follow_in(id)) {
        return false;
    }
    return true;
}

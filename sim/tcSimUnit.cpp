/*
 * Holds the simulated unit's state: one settings container per channel, the globals with the login
 * password number, the preset slots, and a summary per channel. Each slot has a summary and
 * settings that are made on demand. The constructor fills the version record and loads the
 * built-in presets unless told to start empty. It then sets the channel summaries, which recall
 * those presets when they were loaded. Changes arrive through methods that return 0 or -1, or the
 * list of items or slots they actually changed.
 */
#include "tcSimUnit.h"

#include "tcParamCatalogue.h"

#include <QByteArray>

#include <algorithm>

namespace {
// A few presets the unit ships with, as a broadcast studio might set them up.
struct ReadyPreset
{
    const char *name;
    float inputGain;
    float outputGain;
    bool highpass;
    float highpassFreq;
    bool expander;
    float expanderThreshold;
    bool deesser;
    float deesserThreshold;
    bool compressor;
    bool limiter;
    float compThreshold;
    float ratio;
    bool eq;
    float lift1;
    float lift2;
    float shelfLow;
    float shelfHigh;
    uint8_t lock;
};

// Eight presets, used in order. Only the last two are locked, with lock values 1 and 2.
constexpr ReadyPreset kReady[] = {
    {"Announcer Warm", 46.0f, 0.0f, true, 80.0f, true, -50.0f, true, -30.0f, true, true, -24.0f,
     3.0f, true, -3.0f, 2.0f, 4.0f, 2.0f, 0},
    {"Announcer Bright", 44.0f, 0.0f, true, 100.0f, true, -48.0f, true, -28.0f, true, true, -22.0f,
     2.5f, true, -2.0f, 4.0f, 1.0f, 6.0f, 0},
    {"Podcast Voice", 40.0f, -2.0f, true, 80.0f, true, -55.0f, true, -32.0f, true, true, -28.0f,
     4.0f, true, -4.0f, 3.0f, 3.0f, 3.0f, 0},
    {"Newsreader", 42.0f, 0.0f, true, 120.0f, false, -60.0f, true, -30.0f, true, true, -20.0f, 2.0f,
     false, 0.0f, 0.0f, 0.0f, 0.0f, 0},
    {"Sports Commentary", 36.0f, 2.0f, true, 150.0f, true, -40.0f, false, -40.0f, true, true,
     -18.0f, 6.0f, true, -6.0f, 5.0f, -2.0f, 4.0f, 0},
    {"Singer Live", 34.0f, 0.0f, false, 80.0f, false, -60.0f, true, -26.0f, true, false, -30.0f,
     3.0f, true, -2.0f, 2.0f, 2.0f, 3.0f, 0},
    {"Interview Room", 44.0f, 0.0f, true, 80.0f, true, -45.0f, true, -30.0f, true, true, -26.0f,
     3.0f, true, -3.0f, 2.0f, 2.0f, 2.0f, 1},
    {"Flat", 20.0f, 0.0f, false, 80.0f, false, 0.0f, false, -40.0f, false, false, -40.0f, 2.0f,
     false, -4.0f, 3.0f, 6.0f, 8.0f, 2},
};

void apply_ready(SETTINGS &s, const ReadyPreset &p)
{
    constexpr uint8_t origin = 0;
    s.set_value(0x0100, p.inputGain, origin);
    s.set_value(0x0180, p.outputGain, origin);
    s.set_bool(0x0203, p.highpass, origin);
    s.set_value(0x0201, p.highpassFreq, origin);
    s.set_bool(0x1400, p.expander, origin);
    s.set_value(0x1402, p.expanderThreshold, origin);
    // The expander's 0x1401 value is the same -12 in every built-in preset.
    s.set_value(0x1401, -12.0f, origin);
    s.set_bool(0x1500, p.deesser, origin);
    s.set_value(0x1502, p.deesserThreshold, origin);
    s.set_bool(0x1600, p.compressor, origin);
    s.set_bool(0x1601, p.limiter, origin);
    s.set_value(0x1603, p.compThreshold, origin);
    s.set_value(0x1604, p.ratio, origin);
    s.set_bool(0x1280, p.eq, origin);
    s.set_value(0x1286, p.lift1, origin);
    s.set_value(0x1287, p.lift2, origin);
    s.set_value(0x128A, p.shelfLow, origin);
    s.set_value(0x128B, p.shelfHigh, origin);
}

std::vector<PARAM_VALUE> apply_items(tcParamContainer &container,
                                     const std::vector<PARAM_VALUE> &items)
{
    std::vector<PARAM_VALUE> stored;
    for (const PARAM_VALUE &item : items) {
        // Items are applied with origin 3. Only accepted items are returned, each with the value
        // read back from the container rather than the one requested.
        if (param_value_apply(container, item, 3) == 0) {
            stored.push_back(param_value_of(container, item.id));
        }
    }
    return stored;
}
} // namespace

tcSimUnit::tcSimUnit(bool empty, uint32_t passwordNumber, bool full)
{
    for (auto &channel : m_channels) {
        channel = std::make_unique<SETTINGS>();
    }
    for (Slot &slot : m_slots) {
        slot.summary.clear();
    }
    // Kept in the globals, so password_number() reads it back from there.
    m_globals.set_int(tcParamId::RemotePw, passwordNumber, 0);

    m_version.major = 1;
    m_version.minor = 4;
    m_version.build = 2;
    tcVersionRecord::set_text(m_version.text1, "Q9 Processor Simulator");
    tcVersionRecord::set_text(m_version.text2, "DSP 2.1.0 (simulated)");
    tcVersionRecord::set_text(m_version.text3, "q9sim");
    m_version.value32 = 0x00090001;
    m_version.value8a = 4;
    m_version.value8b = 1;
    m_version.value16 = SgmapVersion;

    if (!empty) {
        load_ready_presets(full);
    }
    init_channel_summaries(!empty);
}

tcSimUnit::~tcSimUnit() = default;

void tcSimUnit::load_ready_presets(bool full)
{
    const int readyCount = int(sizeof kReady / sizeof kReady[0]);
    // With full set, every slot is filled and the built-in presets repeat. With eight of them,
    // slot 8 takes the first preset again, named after it with 9 appended, and unlocked.
    const int count = full ? SlotCount : readyCount;
    for (int slot = 0; slot < count; ++slot) {
        const ReadyPreset &ready = kReady[slot % readyCount];
        Slot &s = m_slots[size_t(slot)];
        apply_ready(slot_settings(slot), ready);
        s.summary = PSET_SUMMARY();
        if (slot < readyCount) {
            s.summary.set_name(ready.name);
            s.summary.lock = ready.lock;
        } else {
            const QByteArray name = QByteArray(ready.name) + ' ' + QByteArray::number(slot + 1);
            s.summary.set_name(name.constData());
            s.summary.lock = 0;
        }
        s.summary.used = 1;
        s.summary.sgmap_version = SgmapVersion;
        s.summary.reserved3 = uint32_t(slot);
        for (int i = 0; i < PSET_SUMMARY::BlockSize; ++i) {
            // The byte wraps for high slots: slot 20 with i 0 gives 320, stored as 64.
            s.summary.block_a[i] = uint8_t(slot * 16 + i); // opaque bytes, carried unchanged
        }
        // The checksums are taken over the settings just applied.
        s.summary.set_checksums(*s.settings);
    }
}

void tcSimUnit::init_channel_summaries(bool fromPresets)
{
    const int ready = int(sizeof kReady / sizeof kReady[0]);
    for (int c = 0; c < ChannelCount; ++c) {
        // Recalling with flags 0 copies the preset's settings and its unlocked summary into the
        // channel, so the presets must be loaded first.
        if (fromPresets) {
            // Channels A to D hold the first presets, the rest the last (flat) one.
            recall_preset(c, c < 4 ? c : ready - 1, 0);
            continue;
        }
        PSET_SUMMARY summary;
        summary.set_name("Default");
        summary.sgmap_version = SgmapVersion;
        // Without presets, each channel is described as Default, with checksums over its current
        // settings.
        summary.set_checksums(channel(c));
        m_channelSummaries[size_t(c)] = summary;
    }
}

const SETTINGS &tcSimUnit::preset_settings(int slot) const
{
    // A slot never stored, or since deleted, has no settings and reads as m_defaults. The slot
    // number is not checked here.
    const SETTINGS *settings = m_slots[size_t(slot)].settings.get();
    return settings ? *settings : m_defaults;
}

SETTINGS &tcSimUnit::slot_settings(int slot)
{
    std::unique_ptr<SETTINGS> &settings = m_slots[size_t(slot)].settings;
    // Settings are allocated on the first write.
    if (!settings) {
        settings = std::make_unique<SETTINGS>();
    }
    return *settings;
}

uint32_t tcSimUnit::password_number() const
{
    return m_globals.int_value(tcParamId::RemotePw);
}

int tcSimUnit::used_presets() const
{
    return int(std::count_if(m_slots.begin(), m_slots.end(),
                             [](const Slot &s) { return s.summary.used != 0; }));
}

std::vector<PARAM_VALUE> tcSimUnit::apply_settings(int c, const std::vector<PARAM_VALUE> &items)
{
    if (!valid_channel(c)) {
        return {};
    }
    return apply_items(channel(c), items);
}

std::vector<PARAM_VALUE> tcSimUnit::apply_globals(const std::vector<PARAM_VALUE> &items)
{
    return apply_items(m_globals, items);
}

void tcSimUnit::set_channel_summary(int c, const PSET_SUMMARY &summary)
{
    if (valid_channel(c)) {
        m_channelSummaries[size_t(c)] = summary;
    }
}

int tcSimUnit::store_preset(int slot, const tcSettings *values, const PSET_SUMMARY &summary)
{
    if (!valid_slot(slot)) {
        return -1;
    }
    Slot &s = m_slots[size_t(slot)];
    // Only a slot that is both used and locked refuses. The stored summary is always marked used
    // and unlocked.
    if (s.summary.used && s.summary.lock != 0) {
        return -1;
    }
    // Without values, the slot keeps the settings it had.
    if (values) {
        slot_settings(slot).assign(*values);
    }
    s.summary = summary;
    s.summary.used = 1;
    s.summary.lock = 0;
    return 0;
}

int tcSimUnit::rename_preset(int slot, const char *name, size_t length)
{
    if (!valid_slot(slot)) {
        return -1;
    }
    // Renaming checks neither use nor lock.
    m_slots[size_t(slot)].summary.set_name(name, length);
    return 0;
}

std::vector<int> tcSimUnit::delete_presets(int first, int count)
{
    std::vector<int> cleared;
    // The range is clamped to the slots: first -2 with count 5 covers slots 0 to 2. Locked and
    // unused slots stay as they are and are left out of the result.
    for (int slot = std::max(first, 0); slot < SlotCount && slot < first + count; ++slot) {
        Slot &s = m_slots[size_t(slot)];
        if (s.summary.used && s.summary.lock == 0) {
            s.summary.clear();
            s.settings.reset();
            cleared.push_back(slot);
        }
    }
    return cleared;
}

int tcSimUnit::lock_preset(int slot, uint8_t lock)
{
    // Lock values above 2 are refused, and so is any unused slot.
    if (!valid_slot(slot) || lock > 2 || !m_slots[size_t(slot)].summary.used) {
        return -1;
    }
    m_slots[size_t(slot)].summary.lock = lock;
    return 0;
}

int tcSimUnit::recall_preset(int c, int slot, uint16_t flags)
{
    if (!valid_channel(c) || !valid_slot(slot) || !m_slots[size_t(slot)].summary.used) {
        return -1;
    }
    const Slot &s = m_slots[size_t(slot)];
    // Only the two follow-skip bits of flags reach the copy.
    const uint32_t filter = flags & (tcParamFilter::SkipFollowOut | tcParamFilter::SkipFollowIn);
    copy_settings(&channel(c), &preset_settings(slot), filter);
    m_channelSummaries[size_t(c)] = s.summary;
    // The channel takes the preset's summary, but never its lock.
    m_channelSummaries[size_t(c)].lock = 0;
    return 0;
}

/*
 * Keeps one settings container and one preset summary per channel. The constructor names every
 * summary "Unknown" and gives each container the static forward as its change callback, with this
 * object as context; forward passes each change on to the user callback. Summary reads and writes
 * hold one lock. The channel is checked against the slot count before that lock is taken.
 */
#include "tcLiveSettings.h"

tcLiveSettings::tcLiveSettings(tcLiveChangeCallback callback, void *user, uint16_t slotCount)
    : m_callback(callback), m_user(user), m_slotCount(slotCount),
      m_slots(std::make_unique<Slot[]>(slotCount))
{
    for (uint16_t c = 0; c < m_slotCount; ++c) {
        m_slots[c].summary.set_name("Unknown");
        // The slot's channel number c goes to the container together with forward, so each
        // container is tied to its own channel.
        m_slots[c].settings = std::make_unique<SETTINGS>(&tcLiveSettings::forward, this, c);
    }
}

tcLiveSettings::~tcLiveSettings() = default;

void tcLiveSettings::forward(void *user, uint16_t id, uint16_t channel, uint8_t origin)
{
    const auto *self = static_cast<const tcLiveSettings *>(user);
    // With no callback given, changes are dropped here.
    if (self->m_callback) {
        self->m_callback(self->m_user, id, channel, origin);
    }
}

void tcLiveSettings::set_viewed_channel(uint16_t channel)
{
    if (channel < m_slotCount) {
        m_viewed.store(channel);
    }
}

SETTINGS *tcLiveSettings::settings(uint16_t channel) const
{
    return channel < m_slotCount ? m_slots[channel].settings.get() : nullptr;
}

int tcLiveSettings::set_summary(uint16_t channel, const PSET_SUMMARY &summary)
{
    if (channel >= m_slotCount) {
        return -1;
    }
    tcMutexLocker hold(m_summaryLock);
    PSET_SUMMARY &stored = m_slots[channel].summary;
    // An equal summary leaves the stored one, and its lock state, untouched and answers -1, so the
    // caller can tell that nothing changed.
    if (stored.equals(summary)) {
        return -1;
    }
    stored.copy_from(summary);
    // The stored copy's lock is cleared whatever the incoming summary carried.
    stored.lock = 0;
    return 0;
}

int tcLiveSettings::set_sgmap_version(uint16_t channel, uint16_t version)
{
    if (channel >= m_slotCount) {
        return -1;
    }
    tcMutexLocker hold(m_summaryLock);
    m_slots[channel].summary.sgmap_version = version;
    return 0;
}

int tcLiveSettings::copy_summary(uint16_t channel, PSET_SUMMARY &out) const
{
    if (channel >= m_slotCount) {
        return -1;
    }
    tcMutexLocker hold(m_summaryLock);
    out.copy_from(m_slots[channel].summary);
    return 0;
}

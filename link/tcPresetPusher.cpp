/*
 * Stores one preset on the processor. push_preset sends the values and the summary, then blocks in
 * the wait. On the worker thread, summary_arrived answers the wait when the slot of an incoming
 * summary matches m_slot. The atomic slot and the wait are the only state the two threads share.
 */
#include "tcPresetPusher.h"

#include "tcApIface.h"
#include "tcLogMessage.h"
#include "tcPresetTable.h"

bool tcPresetPusher::begin_wait(uint8_t slot)
{
    if (!m_wait.arm()) {
        return false;
    }
    m_slot.store(slot);
    return true;
}

void tcPresetPusher::summary_arrived(uint8_t slot)
{
    if (m_slot.load() == slot) {
        m_wait.answer();
    }
}

int tcPresetPusher::push_preset(const tcIfaceSource &source, uint8_t slot,
                                const tcSettings &settings, const PSET_SUMMARY &summary,
                                int timeoutMs)
{
    // This is reset first, so every early return reports that nothing was sent.
    m_sent = false;
    if (!tcPresetTable::valid_slot(slot)) {
        return -1;
    }
    tcApIface *iface = source ? source() : nullptr;
    if (!iface || !iface->is_connected() || !begin_wait(slot)) {
        return -1;
    }
    const uint64_t serial = iface->serial();
    const uint64_t connection = iface->connection_count();
    if (iface->store_preset_values(slot, settings) != 0 ||
        iface->store_preset_summary(slot, summary) != 0) {
        // If either send fails, the wait is disarmed as LinkLost and m_sent stays false.
        m_wait.disarm(tcWaitEnd::LinkLost);
        return -1;
    }
    m_sent = true;
    iface = nullptr; // the wait below lets events through that may delete it
    const tcWaitEnd end = m_wait.run(source, serial, connection, timeoutMs);
    if (end != tcWaitEnd::Answered) {
        // Abandoned returns -1 without a log line.
        if (end != tcWaitEnd::Abandoned) {
            tcLogMessage(LogLink, LogError, "tcPresetPusher::push_preset %d %s", slot,
                         wait_end_text(end));
        }
        return -1;
    }
    return 0;
}

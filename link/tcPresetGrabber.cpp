/*
 * Fetches one preset slot from the processor. grab_preset on the user-interface thread arms the
 * wait with begin_wait, which resets the buffer and records the slot, sends the request and blocks
 * in the wait. On the worker thread, take_part applies each part's items to the buffer and answers
 * the wait on the last part. Both sides hold m_lock while they touch the slot or the buffer, and
 * end_wait sets the slot back to Idle so that later parts are dropped.
 */
#include "tcPresetGrabber.h"

#include "tcApIface.h"
#include "tcLogMessage.h"
#include "tcParamValue.h"
#include "tcPresetTable.h"

tcPresetGrabber::tcPresetGrabber() = default;

tcPresetGrabber::~tcPresetGrabber() = default;

bool tcPresetGrabber::begin_wait(uint8_t slot)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // arm fails while a wait is already armed, so a second grab returns false before the running
    // grab's buffer is reset.
    if (!m_wait.arm()) {
        return false;
    }
    m_buffer.reset_defaults(0);
    m_slot.store(slot);
    return true;
}

void tcPresetGrabber::end_wait()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_slot.store(Idle);
}

void tcPresetGrabber::take_part(uint8_t slot, uint8_t part, uint8_t parts, const uint8_t *items,
                                int count)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // A part is taken only while a grab is pending for exactly this slot, so parts for other
    // slots, and parts that come after end_wait, change nothing.
    if (m_slot.load() == Idle || m_slot.load() != slot || !m_wait.armed()) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        // Item i starts at items + i * WireSize; with 8-byte items and a count of 3, the items
        // start at offsets 0, 8 and 16.
        param_value_apply(m_buffer, PARAM_VALUE::read_wire(items + i * PARAM_VALUE::WireSize),
                          tcOrigin::PresetBuffer);
    }
    // Only the part whose number equals parts answers the wait; earlier parts only fill the
    // buffer.
    if (part == parts) {
        m_wait.answer();
    }
}

int tcPresetGrabber::grab_preset(const tcIfaceSource &source, uint8_t slot,
                                 tcSettings *destination, int timeoutMs)
{
    if (!tcPresetTable::valid_slot(slot)) {
        return -1;
    }
    tcLogMessage(LogLink, LogInfo, "tcPresetGrabber::grab_preset %d", slot);
    tcApIface *iface = source ? source() : nullptr;
    if (!iface || !iface->is_connected()) {
        return -1;
    }
    if (!begin_wait(slot)) {
        return -1;
    }
    const uint64_t serial = iface->serial();
    const uint64_t connection = iface->connection_count();
    if (iface->request_preset(slot) != 0) {
        // If the request fails, the grabber goes Idle and the wait is disarmed with LinkLost, so
        // last_end() tells why and a later grab can arm the wait again.
        end_wait();
        m_wait.disarm(tcWaitEnd::LinkLost);
        return -1;
    }
    iface = nullptr; // the wait below lets events through that may delete it
    const tcWaitEnd end = m_wait.run(source, serial, connection, timeoutMs);
    if (end == tcWaitEnd::Abandoned) {
        return -1; // this grabber is gone
    }
    // The grabber goes Idle before the outcome is checked, so late parts for this slot are ignored
    // whichever way the wait ended.
    end_wait();
    if (end != tcWaitEnd::Answered) {
        tcLogMessage(LogLink, LogError, "tcPresetGrabber::grab_preset %d %s", slot,
                     wait_end_text(end));
        return -1;
    }
    if (destination) {
        // The copy is made under the same lock take_part uses, so the buffer is never read while a
        // part is being applied.
        std::lock_guard<std::mutex> hold(m_lock);
        destination->assign(m_buffer);
    }
    return 0;
}

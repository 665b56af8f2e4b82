#include "tcPresetGrabber.h"

#include "tcApIface.h"
#include "tcLogMessage.h"
#include "tcParamValue.h"
#include "tcPresetTable.h"

tcPresetGrabber::tcPresetGrabber() = default;

void tcPresetGrabber::begin_wait(uint8_t slot)
{
    m_done.store(0);
    m_slot.store(slot);
}

void tcPresetGrabber::take_part(uint8_t slot, uint8_t part, uint8_t parts, const uint8_t *items,
                                int count)
{
    if (m_slot.load() == Idle || m_slot.load() != slot) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        param_value_apply(m_buffer, PARAM_VALUE::read_wire(items + i * PARAM_VALUE::WireSize),
                          tcOrigin::PresetBuffer);
    }
    if (part == parts) {
        m_done.store(1);
    }
}

int tcPresetGrabber::grab_preset(tcApIface *iface, uint8_t slot, tcSettings *destination,
                                 const tcIdleRound &idle)
{
    if (!tcPresetTable::valid_slot(slot)) {
        return -1;
    }
    tcDebugMessage("tcPresetGrabber::grab_preset %d", slot);
    begin_wait(slot);
    if (iface && iface->is_connected()) {
        iface->request_preset(slot);
        while (!done() && iface->is_connected()) {
            idle ? idle() : link_idle_round();
        }
    }
    end_wait();
    if (destination) {
        destination->assign(m_buffer);
    }
    return 0;
}

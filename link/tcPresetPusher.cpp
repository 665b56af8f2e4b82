#include "tcPresetPusher.h"

#include "tcApIface.h"
#include "tcPresetTable.h"

void tcPresetPusher::summary_arrived(uint8_t slot)
{
    if (m_slot.load() == slot) {
        m_done.store(1);
    }
}

int tcPresetPusher::push_preset(tcApIface *iface, uint8_t slot, const tcSettings &settings,
                                const PSET_SUMMARY &summary, const tcIdleRound &idle)
{
    if (!tcPresetTable::valid_slot(slot)) {
        return -1;
    }
    m_done.store(0);
    m_slot.store(slot);
    if (iface && iface->is_connected()) {
        iface->store_preset_values(slot, settings);
        iface->store_preset_summary(slot, summary);
        while (!done() && iface->is_connected()) {
            idle ? idle() : link_idle_round();
        }
    }
    return 0;
}

/*
 * Builds the parameter value frames the link sends. tcValueListWriter fills one reusable frame
 * item by item and hands it to the sink whenever it holds MaxItems. write_preset_parts cuts a
 * whole settings catalogue into numbered PSET_MSG parts. Both keep sending after a sink failure
 * and report it only as a -1 result.
 */
#include "tcValueFrames.h"

#include "tcMsgIds.h"
#include "tcSettings.h"

#include <algorithm>
#include <utility>

using tcFrameLayout::MaxItems;

tcValueListWriter::tcValueListWriter(uint16_t id, uint8_t channel, tcFrameSink sink)
    : m_frame(id, tcValueList::ItemsOffset), m_channel(channel), m_sink(std::move(sink))
{}

void tcValueListWriter::add(const PARAM_VALUE &item)
{
    item.write_wire(m_frame.data() + tcValueList::ItemsOffset + m_count * PARAM_VALUE::WireSize);
    ++m_count;
    ++m_total;
    // Flushing at exactly MaxItems keeps the next item's offset inside the frame; the counter
    // restarts at 0 and the same frame is refilled.
    if (m_count == MaxItems) {
        flush();
    }
}

int tcValueListWriter::flush()
{
    m_frame.put_u8(tcValueList::ChannelOffset, m_channel);
    m_frame.put_u8(tcValueList::CountOffset, uint8_t(m_count));
    m_frame.set_length(tcValueList::ItemsOffset + m_count * int(PARAM_VALUE::WireSize));
    // A missing sink counts as a failure, and once set, the -1 stays for the rest of the writer's
    // life.
    if (!m_sink || m_sink(m_frame) != 0) {
        m_result = -1;
    }
    m_count = 0;
    return m_result;
}

int tcValueListWriter::finish()
{
    // An exact multiple of MaxItems was already sent by add(), so no empty frame follows; with no
    // items at all, nothing is sent and 0 is answered.
    if (m_count > 0) {
        flush();
    }
    return m_result;
}

int write_preset_parts(uint8_t slot, const tcSettings &settings, const tcFrameSink &sink)
{
    const tcParamCatalogue &catalogue = settings.catalogue();
    const int total = catalogue.count();
    // Example: 250 parameters give 3 parts of 100, 100 and 50 items, numbered 1 to 3; an empty
    // catalogue still gives one part with 0 items.
    const int parts = std::max(1, (total + MaxItems - 1) / MaxItems);
    int result = 0;
    for (int part = 0; part < parts; ++part) {
        const int first = part * MaxItems;
        const int count = std::min(MaxItems, total - first);
        tcFrame frame(PSET_MSG, tcPresetParts::ItemsOffset + count * int(PARAM_VALUE::WireSize));
        frame.put_u8(tcPresetParts::SlotOffset, slot);
        frame.put_u8(tcPresetParts::PartOffset, uint8_t(part + 1));
        frame.put_u8(tcPresetParts::PartsOffset, uint8_t(parts));
        frame.put_u8(tcPresetParts::CountOffset, uint8_t(count));
        for (int i = 0; i < count; ++i) {
            param_value_of(settings, catalogue.at(first + i).id)
                .write_wire(frame.data() + tcPresetParts::ItemsOffset + i * PARAM_VALUE::WireSize);
        }
        if (!sink || sink(frame) != 0) {
            result = -1;
        }
    }
    return result;
}

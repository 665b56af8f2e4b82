#pragma once

#include "tcFrame.h"
#include "tcParamValue.h"

#include <cstdint>
#include <functional>

class tcSettings;

// Receives each finished frame; 0 when it was sent, -1 otherwise.
using tcFrameSink = std::function<int(tcFrame &frame)>;

// Layout of the value list frames GLOBALS_MSG and SETTINGS_MSG.
namespace tcValueList {
inline constexpr int ChannelOffset = 6;
inline constexpr int CountOffset = 7;
inline constexpr int ItemsOffset = 8;
} // namespace tcValueList

// Layout of PSET_MSG.
namespace tcPresetParts {
inline constexpr int SlotOffset = 8;
inline constexpr int PartOffset = 9;
inline constexpr int PartsOffset = 10;
inline constexpr int CountOffset = 11;
inline constexpr int ItemsOffset = 12;
} // namespace tcPresetParts

// Collects parameter value items into value list frames of at most 100 items each (808 bytes),
// handing every full frame to the sink at once and the rest at finish().
class tcValueListWriter
{
public:
    tcValueListWriter(uint16_t id, uint8_t channel, tcFrameSink sink);

    void add(const PARAM_VALUE &item);
    // Sends the items still held, if any. 0 when every frame went out, -1 otherwise.
    int finish();
    int items_added() const { return m_total; }

private:
    int flush();

    tcFrame m_frame;
    uint8_t m_channel;
    tcFrameSink m_sink;
    int m_count = 0;
    int m_total = 0;
    int m_result = 0;
};

// Every parameter of the settings catalogue, in its order, as PSET_MSG parts for a slot: every
// part carries 100 items except the last, which carries the rest. 0 when every part went out.
int write_preset_parts(uint8_t slot, const tcSettings &settings, const tcFrameSink &sink);

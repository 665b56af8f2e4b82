#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class tcLiveSettings;
class tcParamContainer;
class tcPendingEdits;

// One parameter that two sides (the panel and the processor, a snapshot and the unit) hold at
// different values. Values are wire bits (PARAM_VALUE).
struct tcDifference
{
    static constexpr int Globals = -1;
    int channel = Globals; // 0 to 3, or Globals
    uint16_t id = 0;
    uint32_t left = 0;  // the panel's (or the snapshot's) value
    uint32_t right = 0; // the processor's value
};

namespace tcDifferenceText {
// "Mic 1" to "Mic 4"; the globals of one channel (phantom power, follow switches) under that
// channel's name, the others under "Unit".
QString channel(int channel, uint16_t id);
// The parameter as a user knows it: "Expander Threshold", "Phantom Power".
QString parameter(uint16_t id);
// The value as the panel shows it: "+12.0 dB", "In".
QString value(uint16_t id, uint32_t wire);
// "Mic 1, Input Gain: +12.0 dB here, 0.0 dB on the processor" style line of one difference.
QString line(const tcDifference &difference, const QString &leftName, const QString &rightName);
} // namespace tcDifferenceText

// The pending edits whose value differs from what the live state (the processor's values, once
// it has sent them) holds now.
std::vector<tcDifference> tcPendingDifferences(const tcPendingEdits &pending,
                                               const tcLiveSettings &live,
                                               const tcParamContainer &globals);

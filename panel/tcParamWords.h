#pragma once

#include <QString>

#include <cstdint>

class tcParamContainer;
class tcString;

// A parameter and its values in the front panel's words: the control's name ("Compressor
// threshold"), the value as its display shows it with the unit ("-24.0 dB"), and the channel
// a processor-wide parameter belongs to (phantom power and the follow switches are globals
// with one identifier per channel).
namespace tcParamWords {
// The input gain display shows the parameter plus this offset (0.0 dB to 80.0 dB).
constexpr int InputGainOffset = 10;
// The input gain display's text for a shown value ("56.0 dB").
QString inputGainText(double shown);
// A display's text as it is read: without the padding of the fixed-width displays
// ("- 6.0 dB" reads "-6.0 dB").
QString spokenText(const tcString &text);
QString name(const tcParamContainer &container, uint16_t id, bool global);
QString valueText(const tcParamContainer &container, uint16_t id, bool global, uint32_t pos);
// 0 to 3 for a per-channel global, -1 for any other global.
int globalChannel(uint16_t id);
// Never shown, logged or kept in a history: the login password number.
bool isSecret(uint16_t id, bool global);
// Parameters whose change the user confirms (the 48 V switch).
bool isPhantomPower(uint16_t id, bool global);
// The question asked before phantom power is switched, by the switch and by undo.
QString phantomPowerTitle();
QString phantomPowerQuestion(bool on);
} // namespace tcParamWords

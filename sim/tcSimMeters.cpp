#include "tcSimMeters.h"

#include "tcSettings.h"
#include "tcSimUnit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr char kTag[16] = "88Q9METERMSG_\0\0";
constexpr int TypeOffset = 16;
constexpr int InputLevelOffset = 61;
constexpr int InputPeakOffset = 65;
constexpr int OutputLevelOffset = 69;
constexpr int OutputPeakOffset = 73;
constexpr int ExpanderOffset = 77;
constexpr int DeesserOffset = 81;
constexpr int CompressorOffset = 85;
constexpr int StatusOffset = 93;
constexpr uint8_t LimiterBit = 8;

constexpr double Silence = -120.0;
constexpr double LimiterCeiling = -1.0;
constexpr int PeakHoldTicks = 10;
constexpr double PeakFallPerTick = 1.5;
} // namespace

tcSimMeters::tcSimMeters(uint32_t seed) : m_random(seed) {}

uint8_t tcSimMeters::level_byte(double db)
{
    return uint8_t(std::clamp(std::lround(255.0 + 4.0 * db), 0L, 255L));
}

uint8_t tcSimMeters::reduction_byte(double db)
{
    return uint8_t(std::clamp(std::lround(255.0 - 4.0 * db), 0L, 255L));
}

tcSimMeters::Levels tcSimMeters::process(const tcSettings &s, double source, double sibilance)
{
    Levels out;
    double level = source + s.value(0x0100);
    if (s.bool_value(0x0203)) {
        level -= 0.5 + s.value(0x0201) / 1000.0; // the high-pass takes some body away
    }
    if (s.bool_value(0x0204)) {
        level -= 0.5;
    }
    if (s.bool_value(0x1280)) {
        level += (s.value(0x1286) + s.value(0x1287) + s.value(0x128A) + s.value(0x128B)) / 8.0;
    }
    out.input = std::min(level, 0.0); // the converter clips

    double processed = out.input;
    if (s.bool_value(0x1400) && processed < s.value(0x1402)) {
        const double depth = std::max(0.0, -double(s.value(0x1401))); // -30 .. 0 dB
        out.expander = std::min(depth, double(s.value(0x1402)) - processed);
        processed -= out.expander;
    }
    const double sibilant = out.input - 8.0 + sibilance;
    if (s.bool_value(0x1500) && sibilant > s.value(0x1502)) {
        out.deesser = std::min(12.0, (sibilant - s.value(0x1502)) * 0.6);
        processed -= out.deesser;
    }
    if (s.bool_value(0x1600) && processed > s.value(0x1603)) {
        const double ratio = std::max(1.0, double(s.value(0x1604)));
        out.compressor = (processed - s.value(0x1603)) * (1.0 - 1.0 / ratio);
        processed -= out.compressor;
    }
    const uint32_t outputPos = s.pos(0x0180);
    if (outputPos == s.min_pos(0x0180)) {
        out.output = Silence; // output switched off
        return out;
    }
    processed += s.value(0x0180);
    // The output limiter (setting 0x0181 "Limiter") acts, and reports so in the status bit, only
    // while it is switched in and the output would pass its ceiling.
    if (s.bool_value(0x0181) && processed > LimiterCeiling) {
        out.limiting = true;
        processed = LimiterCeiling;
    }
    out.output = std::min(processed, 0.0);
    return out;
}

void tcSimMeters::advance(Talker &t)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    if (t.ticksLeft <= 0) {
        // A syllable of 100 to 400 ms, or now and then a pause of up to a second.
        if (unit(m_random) < 0.18) {
            t.target = -90.0;
            t.ticksLeft = 2 + int(unit(m_random) * 8);
        } else {
            t.target = -62.0 + unit(m_random) * 18.0;
            t.ticksLeft = 1 + int(unit(m_random) * 4);
        }
    }
    --t.ticksLeft;
    t.envelope += (t.target - t.envelope) * 0.6;
}

void tcSimMeters::hold_peak(double level, double &peak, int &hold)
{
    if (level >= peak) {
        peak = level;
        hold = PeakHoldTicks;
    } else if (hold > 0) {
        --hold;
    } else {
        peak = std::max(level, peak - PeakFallPerTick);
    }
}

void tcSimMeters::next_block(const tcSimUnit &unit, uint8_t *block)
{
    std::memset(block, 0, BlockSize);
    std::memcpy(block, kTag, sizeof kTag);
    block[TypeOffset] = 3;
    std::uniform_real_distribution<double> sibilance(0.0, 10.0);
    for (int c = 0; c < Channels; ++c) {
        Talker &t = m_talkers[size_t(c)];
        advance(t);
        const Levels levels = process(unit.channel(c), t.envelope, sibilance(m_random));
        hold_peak(levels.input, t.inputPeak, t.inputHold);
        hold_peak(levels.output, t.outputPeak, t.outputHold);
        block[InputLevelOffset + c] = level_byte(levels.input);
        block[InputPeakOffset + c] = level_byte(t.inputPeak);
        block[OutputLevelOffset + c] = level_byte(levels.output);
        block[OutputPeakOffset + c] = level_byte(t.outputPeak);
        block[ExpanderOffset + c] = reduction_byte(levels.expander);
        block[DeesserOffset + c] = reduction_byte(levels.deesser);
        block[CompressorOffset + c] = reduction_byte(levels.compressor);
        block[StatusOffset + c] = levels.limiting ? LimiterBit : 0;
    }
}

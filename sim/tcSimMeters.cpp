#include "tcSimMeters.h"

#include "tcDynamicsCurve.h"
#include "tcMeterBlock.h"
#include "tcSettings.h"
#include "tcSimUnit.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double Silence = -120.0;
constexpr double LimiterCeiling = -1.0;
constexpr int PeakHoldTicks = 10;
constexpr double PeakFallPerTick = 1.5;
// The expander opens and the de-esser catches a sibilant within a few milliseconds; their other
// direction is the close and release time of the settings.
constexpr double FastMs = 2.0;
// Sibilants lie this far below the programme's level, before the random part of each block.
constexpr double SibilantBelow = 8.0;
constexpr double DeesserSlope = 0.6;
constexpr double DeesserMost = 12.0;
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

tcSimMeters::Levels tcSimMeters::process(const tcSettings &s, double source, double sibilance,
                                         Gains *gains, double stepMs)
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

    // The stages in signal order, each on what the one before left: the expander, the de-esser
    // and the compressor. The de-esser takes its reduction off the sibilant band only, which
    // holds too little of the programme's energy to move the wide-band level.
    const tcDynamicsCurve curve = tcDynamicsCurve::of(s);
    const auto follow = [gains, stepMs](double &reached, double target, double attack,
                                        double release) {
        if (!gains) {
            return target;
        }
        reached = tcDynamicsFollow(reached, target, attack, release, stepMs);
        return reached;
    };
    Gains unused;
    Gains &g = gains ? *gains : unused;
    double processed = out.input;
    out.expander = follow(g.expander, curve.expander_reduction(processed),
                          s.value(tcDynamicsCurve::ExpanderClose), FastMs);
    processed -= out.expander;
    const double sibilant = processed - SibilantBelow + sibilance;
    const double deessing =
        curve.deesserIn && sibilant > curve.deesserThreshold
            ? std::min(DeesserMost, (sibilant - curve.deesserThreshold) * DeesserSlope)
            : 0.0;
    out.deesser = follow(g.deesser, deessing, FastMs, s.value(tcDynamicsCurve::DeesserRelease));
    out.compressor = follow(g.compressor, curve.compressor_reduction(processed),
                            s.value(tcDynamicsCurve::CompressorAttack),
                            s.value(tcDynamicsCurve::CompressorRelease));
    processed -= out.compressor;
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
            // Room noise: with a speaker's gain it lies just below an expander's threshold.
            t.target = -100.0;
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
    tcMeterBlock::start(block);
    std::uniform_real_distribution<double> sibilance(0.0, 10.0);
    namespace mb = tcMeterBlock;
    for (int c = 0; c < Channels; ++c) {
        Talker &t = m_talkers[size_t(c)];
        advance(t);
        const Levels levels =
            process(unit.channel(c), t.envelope, sibilance(m_random), &t.gains, TickMs);
        hold_peak(levels.input, t.inputPeak, t.inputHold);
        hold_peak(levels.output, t.outputPeak, t.outputHold);
        block[mb::InputLevelOffset + c] = level_byte(levels.input);
        block[mb::InputPeakOffset + c] = level_byte(t.inputPeak);
        block[mb::OutputLevelOffset + c] = level_byte(levels.output);
        block[mb::OutputPeakOffset + c] = level_byte(t.outputPeak);
        block[mb::ExpanderOffset + c] = reduction_byte(levels.expander);
        block[mb::DeesserOffset + c] = reduction_byte(levels.deesser);
        block[mb::CompressorOffset + c] = reduction_byte(levels.compressor);
        block[mb::StatusOffset + c] = levels.limiting ? mb::LimiterBit : 0;
    }
}

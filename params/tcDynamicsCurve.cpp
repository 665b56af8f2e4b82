/*
 * Reads a channel's expander, de-esser and compressor settings into a curve and evaluates its
 * static gain. output applies the expander's reduction to the input, then the compressor's
 * reduction to the already expanded level. tcDynamicsFollow moves a reduction toward its target
 * one meter step at a time.
 */
#include "tcDynamicsCurve.h"

#include "tcParamContainer.h"

#include <algorithm>
#include <cmath>

tcDynamicsCurve tcDynamicsCurve::of(const tcParamContainer &s)
{
    tcDynamicsCurve curve;
    curve.expanderIn = s.bool_value(ExpanderIn) != 0;
    curve.expanderThreshold = s.value(ExpanderThreshold);
    curve.expanderDepth = s.value(ExpanderDepth);
    curve.deesserIn = s.bool_value(DeesserIn) != 0;
    curve.deesserThreshold = s.value(DeesserThreshold);
    curve.deesserFrequency = s.value(DeesserFrequency);
    curve.compressorIn = s.bool_value(CompressorIn) != 0;
    curve.compressorThreshold = s.value(CompressorThreshold);
    curve.compressorRatio = s.value(CompressorRatio);
    return curve;
}

bool tcDynamicsCurve::shapes_curve(uint16_t id)
{
    switch (id) {
    case ExpanderIn:
    case ExpanderDepth:
    case ExpanderThreshold:
    case DeesserIn:
    case DeesserFrequency:
    case DeesserThreshold:
    case CompressorIn:
    case CompressorThreshold:
    case CompressorRatio:
        return true;
    default:
        return false;
    }
}

double tcDynamicsCurve::expander_reduction(double level) const
{
    // Written as !(level < threshold), so a NaN level also gives no reduction.
    if (!expanderIn || !(level < expanderThreshold)) {
        return 0.0;
    }
    const double range = std::max(0.0, -expanderDepth);
    // Example: threshold -50, depth -20, level -60 gives min(20, 10 x 1) = 10 dB; at level -80 the
    // reduction is capped at 20 dB.
    return std::min(range, (expanderThreshold - level) * (ExpanderSlope - 1.0));
}

double tcDynamicsCurve::compressor_reduction(double level) const
{
    if (!compressorIn || !(level > compressorThreshold)) {
        return 0.0;
    }
    // A ratio below 1 would expand upwards; the processor's table starts at 1.
    const double ratio = std::max(1.0, compressorRatio);
    // Example: threshold -40, ratio 4, level -20 gives 20 x 0.75 = 15 dB of reduction, an output
    // of -35.
    return (level - compressorThreshold) * (1.0 - 1.0 / ratio);
}

double tcDynamicsCurve::output(double input) const
{
    const double expanded = input - expander_reduction(input);
    return expanded - compressor_reduction(expanded);
}

double tcDynamicsFollow(double current, double target, double attackMs, double releaseMs,
                        double stepMs)
{
    const double time = target > current ? attackMs : releaseMs;
    // A zero, negative or NaN time or step jumps straight to the target.
    if (!(time > 0.0) || !(stepMs > 0.0)) {
        return target;
    }
    // Example: a 10 ms step at a 10 ms attack covers 1 - e^-1, about 63% of the gap.
    return current + (target - current) * (1.0 - std::exp(-stepMs / time));
}

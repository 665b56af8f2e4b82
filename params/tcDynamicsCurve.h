#pragma once

#include <cstdint>

class tcParamContainer;

// The static input-to-output characteristic of a channel's dynamics: what level leaves the
// expander and the compressor for a steady level going in, from the channel's settings. Attack,
// release, close and look-ahead times shape how fast the gain follows the level, not this curve.
// The de-esser works on a band of sibilants only, so it leaves the wide-band curve alone; its
// threshold is shown as a marker. Levels in dBFS, reductions in dB (positive). Pure functions.
struct tcDynamicsCurve
{
    // Setting identifiers of the three stages.
    static constexpr uint16_t ExpanderIn = 0x1400;
    static constexpr uint16_t ExpanderDepth = 0x1401;
    static constexpr uint16_t ExpanderThreshold = 0x1402;
    static constexpr uint16_t ExpanderClose = 0x1403;
    static constexpr uint16_t DeesserIn = 0x1500;
    static constexpr uint16_t DeesserFrequency = 0x1501;
    static constexpr uint16_t DeesserThreshold = 0x1502;
    static constexpr uint16_t DeesserRelease = 0x1503;
    static constexpr uint16_t CompressorIn = 0x1600;
    static constexpr uint16_t CompressorThreshold = 0x1603;
    static constexpr uint16_t CompressorRatio = 0x1604;
    static constexpr uint16_t CompressorAttack = 0x1605;
    static constexpr uint16_t CompressorRelease = 0x1606;

    // Below its threshold the expander takes one more decibel off for each decibel the level
    // falls (a 1:2 downward expander) until the reduction reaches the depth.
    static constexpr double ExpanderSlope = 2.0;

    bool expanderIn = false;
    double expanderThreshold = 0.0; // dBFS
    double expanderDepth = 0.0;     // -30 .. 0 dB: the most it takes off, as a negative gain
    bool deesserIn = false;
    double deesserThreshold = -40.0; // dBFS, in the de-esser's band
    double deesserFrequency = 4000.0;
    bool compressorIn = false;
    double compressorThreshold = -40.0; // dBFS
    double compressorRatio = 2.0;       // 1 .. 20

    // The stages as the settings of one channel (or preset) hold them.
    static tcDynamicsCurve of(const tcParamContainer &settings);
    // Whether a setting's change moves the curve or a marker.
    static bool shapes_curve(uint16_t id);

    // Reduction of the expander for a level going in: none at or above the threshold, else
    // (threshold - level) x (slope - 1), at most -depth.
    double expander_reduction(double level) const;
    // Reduction of the compressor for the level reaching it: none at or below the threshold,
    // else (level - threshold) x (1 - 1 / ratio).
    double compressor_reduction(double level) const;
    // The level after the expander and then the compressor.
    double output(double input) const;
    // Whether any wide-band stage is in.
    bool shapes() const { return expanderIn || compressorIn; }
};

// The time behaviour of a stage's gain: a reduction follows its target within one step of the
// meter stream, at the attack time while it grows and the release time while it falls back.
// One step's share of the way, 1 - e^(-step / time); a time of 0 follows at once.
double tcDynamicsFollow(double current, double target, double attackMs, double releaseMs,
                        double stepMs);

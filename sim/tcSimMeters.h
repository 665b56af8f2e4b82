#pragma once

#include "tcMeterBlock.h"

#include <array>
#include <cstdint>
#include <random>

class tcSettings;
class tcSimUnit;

// The simulated signals behind the meter blocks: a talker in front of each of the four
// microphones (syllables, pauses, sibilants), put through a simple model of the channel's
// processing so that the levels follow the gains, filters, equaliser and dynamics settings.
class tcSimMeters
{
public:
    static constexpr int BlockSize = tcMeterBlock::Size;
    static constexpr int Channels = tcMeterBlock::Channels;
    static constexpr int TickMs = 100;

    // Levels of one channel in dB (full scale 0) and gain reductions in dB (positive).
    struct Levels
    {
        double input = -120.0;
        double output = -120.0;
        double expander = 0.0;
        double deesser = 0.0;
        double compressor = 0.0;
        bool limiting = false;
    };

    // The reductions each stage has reached: they follow their targets at the stage's times.
    struct Gains
    {
        double expander = 0.0;
        double deesser = 0.0;
        double compressor = 0.0;
    };

    explicit tcSimMeters(uint32_t seed);

    // One channel's processing of a source level (dB at 0 dB input gain) with a sibilant level
    // above it (dB). Without gains, each stage reduces by its steady-state amount (the static
    // curve); with them, each reduction moves from where it was towards that amount as the
    // stage's attack and release (or close) times allow in one step of stepMs, and the gains are
    // updated. Pure: depends only on its arguments.
    static Levels process(const tcSettings &settings, double source, double sibilance,
                          Gains *gains = nullptr, double stepMs = TickMs);

    // Meter byte laws: 255 is full scale and each step down is 0.25 dB; for gain reduction 255
    // means none.
    static uint8_t level_byte(double db);
    static uint8_t reduction_byte(double db);

    // Advances the talkers by one tick and writes the block for the unit's current settings.
    void next_block(const tcSimUnit &unit, uint8_t *block);

private:
    struct Talker
    {
        double envelope = -100.0;
        double target = -100.0;
        int ticksLeft = 0;
        double inputPeak = -120.0;
        double outputPeak = -120.0;
        int inputHold = 0;
        int outputHold = 0;
        Gains gains;
    };

    void advance(Talker &talker);
    static void hold_peak(double level, double &peak, int &hold);

    std::mt19937 m_random;
    std::array<Talker, Channels> m_talkers;
};

#pragma once

#include <array>
#include <vector>

// The equaliser section's response as the front panel draws it: the frequency grid of the plot
// columns, the response of each band in dB, and the six band curves with their sum. Pure
// functions of the band values, so that the curves can be checked without a graph.
namespace tcEqResponse {

// One frequency per plot column from 20 Hz to about 20 kHz in equal ratios.
std::vector<double> frequency_grid(int columns);

// The linear factor of a lift in dB.
double lift_factor(float lift);

// Response in dB at frequency f (Hz) of each band kind.
double parametric_db(double f, float centre, float octaves, float lift);
double low_shelf_db(double f, float centre, float lift);
double high_shelf_db(double f, float centre, float lift);
double highpass_db(double f, float corner);
double lowpass_db(double f, float corner);

} // namespace tcEqResponse

// Band indices in the order of the band menu.
namespace tcEqBand {
inline constexpr int Peq1 = 0;
inline constexpr int Peq2 = 1;
inline constexpr int LowShelf = 2;
inline constexpr int HighShelf = 3;
inline constexpr int Highpass = 4;
inline constexpr int Lowpass = 5;
inline constexpr int Count = 6;
} // namespace tcEqBand

// The values of the six bands and the switches that decide what enters the sum.
struct tcEqBands
{
    float peqFrequency[2] = {1000.0f, 1000.0f};
    float peqBandwidth[2] = {1.0f, 1.0f};
    float peqLift[2] = {0.0f, 0.0f};
    float shelfFrequency[2] = {100.0f, 10000.0f};
    float shelfLift[2] = {0.0f, 0.0f};
    bool highpassIn = false;
    float highpassFrequency = 20.0f;
    bool lowpassIn = false;
    float lowpassFrequency = 20000.0f;
    bool equaliserIn = false;
};

// The curves in dB over a frequency grid: one per band, and the sum of the bands that are
// switched in (the four equaliser bands with the equaliser, each filter with its own switch).
// The filter curves are computed whether or not they are switched in, since they are drawn.
struct tcEqCurvesDb
{
    std::array<std::vector<double>, tcEqBand::Count> band;
    std::vector<double> sum;

    void compute(const tcEqBands &bands, const std::vector<double> &grid);
};

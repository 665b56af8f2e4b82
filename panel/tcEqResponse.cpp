/*
 * Computes the equaliser's frequency response in dB on a logarithmic frequency grid.
 * frequency_grid builds the grid, the free functions each give one band's or filter's response at
 * one frequency, and tcEqCurvesDb::compute evaluates all six of them for every grid point, summing
 * only the stages that are switched in.
 */
#include "tcEqResponse.h"

#include <cmath>

namespace {

// Single-precision constants, as the processor's own display computes with them.
constexpr float LnThousand = 6.9077554f;
constexpr float LnTen = 2.3025851f;
constexpr double FilterDamping = 3.836073575902432e-05;

// 20 log10 |1 + (A - 1) / (1 + jx)|
double bell_db(double a, double x)
{
    const double d = 1.0 + x * x;
    const double re = 1.0 + (a - 1.0) / d;
    const double im = -(a - 1.0) * x / d;
    return 20.0 * std::log10(std::sqrt(re * re + im * im));
}

double filter_db(double d)
{
    const double d2 = d * d;
    return 20.0 * std::log10(1.0 / std::sqrt(d2 * d2 + FilterDamping * d2 + 1.0));
}

} // namespace

namespace tcEqResponse {

std::vector<double> frequency_grid(int columns)
{
    std::vector<double> grid(size_t(columns > 0 ? columns : 0));
    if (grid.empty()) {
        return grid;
    }
    // The step is the columns-1 root of about 1000, so the grid runs from 20 to about 20000; with
    // one column it holds only 20.
    const float step = columns > 1 ? float(std::exp(float(LnThousand / float(columns - 1)))) : 1.0f;
    double f = 20.0;
    for (double &column : grid) {
        column = f;
        f *= double(step);
    }
    return grid;
}

double lift_factor(float lift)
{
    // Turns dB into an amplitude factor: lift 6 gives about 1.995.
    return std::exp(double(lift) * double(LnTen) / 20.0);
}

double parametric_db(double f, float centre, float octaves, float lift)
{
    if (centre <= 0.0f || octaves <= 0.0f || f <= 0.0) {
        return 0.0;
    }
    const double a = lift_factor(lift);
    // Bandwidth in octaves becomes q = 1/octaves; for a cut q is multiplied by a, which is below 1
    // then.
    double q = 1.0 / double(octaves);
    if (lift < 0.0f) {
        q *= a;
    }
    const double h = f / double(centre);
    // At f equal to the centre, h = 1 and the argument is 0, so the result is exactly the lift.
    return bell_db(a, q * (h - 1.0 / h));
}

double low_shelf_db(double f, float centre, float lift)
{
    if (centre <= 0.0f) {
        return 0.0;
    }
    const double a = lift_factor(lift);
    // For a cut the corner is divided by a, which is below 1, moving it up.
    const double corner = lift >= 0.0f ? 2.75 * double(centre) : 2.75 * double(centre) / a;
    // At f near 0 the result is the full lift; far above the corner it falls to 0 dB.
    return bell_db(a, f / corner);
}

double high_shelf_db(double f, float centre, float lift)
{
    if (centre <= 0.0f) {
        return 0.0;
    }
    const double a = lift_factor(lift);
    const double corner = lift >= 0.0f ? 0.364 * double(centre) : 0.364 * double(centre) * a;
    const double x = f / corner;
    // jx / (1 + jx) = (x^2 + jx) / (1 + x^2), the magnitude of 1 + jx kept in single precision.
    const double s = double(float(std::sqrt(1.0 + x * x)));
    const double re = 1.0 + (a - 1.0) * x * x / (s * s);
    const double im = (a - 1.0) * x / (s * s);
    return 20.0 * std::log10(std::sqrt(re * re + im * im));
}

double highpass_db(double f, float corner)
{
    if (f <= 0.0) {
        return 0.0;
    }
    // A corner of 0 gives 0 dB at every frequency; low frequencies give large d and strong
    // attenuation.
    return filter_db(0.7937 * double(corner) / f);
}

double lowpass_db(double f, float corner)
{
    if (corner <= 0.0f) {
        return 0.0;
    }
    // d grows with f, so attenuation rises above the corner; the fourth power in filter_db gives
    // the steep slope.
    return filter_db(f / (1.256 * double(corner)));
}

} // namespace tcEqResponse

void tcEqCurvesDb::compute(const tcEqBands &b, const std::vector<double> &grid)
{
    const size_t n = grid.size();
    sum.assign(n, 0.0);
    // Every band curve is always computed, so the per-band curves are filled even for stages that
    // are out.
    for (auto &curve : band) {
        curve.resize(n);
    }
    for (size_t i = 0; i < n; ++i) {
        const double f = grid[i];
        band[tcEqBand::Peq1][i] =
            tcEqResponse::parametric_db(f, b.peqFrequency[0], b.peqBandwidth[0], b.peqLift[0]);
        band[tcEqBand::Peq2][i] =
            tcEqResponse::parametric_db(f, b.peqFrequency[1], b.peqBandwidth[1], b.peqLift[1]);
        band[tcEqBand::LowShelf][i] =
            tcEqResponse::low_shelf_db(f, b.shelfFrequency[0], b.shelfLift[0]);
        band[tcEqBand::HighShelf][i] =
            tcEqResponse::high_shelf_db(f, b.shelfFrequency[1], b.shelfLift[1]);
        band[tcEqBand::Highpass][i] = tcEqResponse::highpass_db(f, b.highpassFrequency);
        band[tcEqBand::Lowpass][i] = tcEqResponse::lowpass_db(f, b.lowpassFrequency);
        double total = 0.0;
        // Only stages switched in add to the sum; with all out, the sum stays flat at 0 dB.
        if (b.equaliserIn) {
            total += band[tcEqBand::Peq1][i] + band[tcEqBand::Peq2][i] +
                     band[tcEqBand::LowShelf][i] + band[tcEqBand::HighShelf][i];
        }
        if (b.highpassIn) {
            total += band[tcEqBand::Highpass][i];
        }
        if (b.lowpassIn) {
            total += band[tcEqBand::Lowpass][i];
        }
        sum[i] = total;
    }
}

/*
 * Checks the equaliser's response maths. frequency_grid must give log-spaced columns from 20 Hz to
 * about 20 kHz. Each band formula must give its known dB value at chosen frequencies, driven row
 * by row through a data table. tcEqCurvesDb::compute must fill every band's curve but add only the
 * bands that are switched in to `sum`. bandResponses picks the function under test from an integer
 * band code in each row.
 */
#include "tcEqResponse.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <complex>

// The equaliser curves: the band formulas at the points where their values are known, and the
// sum of what is switched in over the plot's frequency grid.
class tst_EqResponse : public QObject
{
    Q_OBJECT

private slots:
    void gridRunsTwentyHertzToTwentyKilohertz();
    void bandResponses_data();
    void bandResponses();
    void sumTakesOnlyWhatIsSwitchedIn();
    void parametricPeakAtItsCentreOnTheGrid();
};

void tst_EqResponse::gridRunsTwentyHertzToTwentyKilohertz()
{
    // The first column is exactly 20 Hz. The last only has to land within 20 Hz of 20 kHz, so
    // rounding in the spacing is allowed.
    const std::vector<double> grid = tcEqResponse::frequency_grid(500);
    QCOMPARE(int(grid.size()), 500);
    QCOMPARE(grid.front(), 20.0);
    QVERIFY(std::abs(grid.back() - 20000.0) < 20.0);
    // Equal ratios from column to column.
    QVERIFY(std::abs(grid[1] / grid[0] - grid[400] / grid[399]) < 1e-12);
    // Asking for no columns gives an empty grid rather than a single 20 Hz point.
    QVERIFY(tcEqResponse::frequency_grid(0).empty());
}

void tst_EqResponse::bandResponses_data()
{
    // Band codes are read by the switch in bandResponses: 0 parametric, 2 low shelf, 3 high shelf,
    // 4 high-pass, 5 low-pass. Rows for the two filters pass 0 for octaves and lift because those
    // functions do not take them.
    QTest::addColumn<int>("band");
    QTest::addColumn<double>("frequency");
    QTest::addColumn<float>("centre");
    QTest::addColumn<float>("octaves");
    QTest::addColumn<float>("lift");
    QTest::addColumn<double>("expected");
    QTest::addColumn<double>("tolerance");

    // 20 log10 |1 + 0.995 / (1 +- 1.5j)|, computed independently of the code under test.
    const double a = std::pow(10.0, 6.0 / 20.0);
    // The same value is expected one octave above and one below the centre, so the boost must be
    // symmetric on a log axis. The fixed 2.83 dB row pins the number too, so an error in this hand
    // formula cannot pass unnoticed.
    const double side = 20.0 * std::log10(std::abs(1.0 + (a - 1.0) / std::complex<double>(1.0, 1.5)));
    QTest::newRow("peak +6 dB at 1 kHz") << 0 << 1000.0 << 1000.0f << 1.0f << 6.0f << 6.0 << 0.01;
    QTest::newRow("one octave up") << 0 << 2000.0 << 1000.0f << 1.0f << 6.0f << side << 0.01;
    QTest::newRow("one octave down") << 0 << 500.0 << 1000.0f << 1.0f << 6.0f << side << 0.01;
    QTest::newRow("side is about 2.83 dB") << 0 << 2000.0 << 1000.0f << 1.0f << 6.0f << 2.83 << 0.01;
    QTest::newRow("dip -6 dB at 1 kHz") << 0 << 1000.0 << 1000.0f << 1.0f << -6.0f << -6.0 << 0.01;
    // With a cut, Q becomes Q x A = 0.501: at one octave the dip is wider than the peak.
    const double cutA = std::pow(10.0, -6.0 / 20.0);
    // For the cut, the imaginary part is scaled by cutA, which is about 0.501, not by the full
    // 1.5.
    const double cutSide = 20.0 * std::log10(std::abs(
        1.0 + (cutA - 1.0) / std::complex<double>(1.0, cutA * 1.5)));
    QTest::newRow("dip one octave up") << 0 << 2000.0 << 1000.0f << 1.0f << -6.0f << cutSide << 0.01;
    // With zero lift the band must be flat to 1e-9, not merely close to 0 dB.
    QTest::newRow("flat band") << 0 << 3000.0 << 1000.0f << 1.0f << 0.0f << 0.0 << 1e-9;
    // 63.496 is 80 divided by the cube root of 2, and 31.748 is half of that. The -3.01 dB point
    // therefore sits below the nominal 80 Hz.
    QTest::newRow("high-pass at its corner") << 4 << 63.496 << 80.0f << 0.0f << 0.0f << -3.01 << 0.01;
    QTest::newRow("high-pass far above") << 4 << 10000.0 << 80.0f << 0.0f << 0.0f << 0.0 << 0.01;
    QTest::newRow("high-pass one octave below") << 4 << 31.748 << 80.0f << 0.0f << 0.0f << -12.30 << 0.02;
    QTest::newRow("low-pass at its corner") << 5 << 5024.0 << 4000.0f << 0.0f << 0.0f << -3.01 << 0.01;
    // Each shelf reaches its full lift far on its own side and returns to 0 dB far on the other.
    // Cut rows get a looser tolerance.
    QTest::newRow("low shelf far below") << 2 << 1.0 << 100.0f << 0.0f << 6.0f << 6.0 << 0.01;
    QTest::newRow("low shelf far above") << 2 << 20000.0 << 100.0f << 0.0f << 6.0f << 0.0 << 0.05;
    QTest::newRow("low shelf cut far below") << 2 << 1.0 << 100.0f << 0.0f << -6.0f << -6.0 << 0.02;
    QTest::newRow("high shelf far above") << 3 << 1e6 << 8000.0f << 0.0f << 8.0f << 8.0 << 0.01;
    QTest::newRow("high shelf far below") << 3 << 20.0 << 8000.0f << 0.0f << 8.0f << 0.0 << 0.01;
    QTest::newRow("high shelf cut far above") << 3 << 1e6 << 8000.0f << 0.0f << -8.0f << -8.0 << 0.02;
}

void tst_EqResponse::bandResponses()
{
    QFETCH(int, band);
    QFETCH(double, frequency);
    QFETCH(float, centre);
    QFETCH(float, octaves);
    QFETCH(float, lift);
    QFETCH(double, expected);
    QFETCH(double, tolerance);
    // A band code with no case leaves got at 0.
    double got = 0.0;
    switch (band) {
    case 0:
        got = tcEqResponse::parametric_db(frequency, centre, octaves, lift);
        break;
    case 2:
        got = tcEqResponse::low_shelf_db(frequency, centre, lift);
        break;
    case 3:
        got = tcEqResponse::high_shelf_db(frequency, centre, lift);
        break;
    case 4:
        got = tcEqResponse::highpass_db(frequency, centre);
        break;
    case 5:
        got = tcEqResponse::lowpass_db(frequency, centre);
        break;
    }
    // The failure message prints both values, so a miss shows by how much.
    QVERIFY2(std::abs(got - expected) <= tolerance,
             qPrintable(QStringLiteral("got %1, expected %2").arg(got).arg(expected)));
}

void tst_EqResponse::sumTakesOnlyWhatIsSwitchedIn()
{
    const std::vector<double> grid = tcEqResponse::frequency_grid(500);
    // No switch-in flag is set, so every band is out even though lifts and filter frequencies are
    // given.
    tcEqBands bands;
    bands.peqLift[0] = 6.0f;
    bands.peqLift[1] = -4.0f;
    bands.shelfLift[0] = 3.0f;
    bands.shelfLift[1] = 5.0f;
    bands.highpassFrequency = 80.0f;
    bands.lowpassFrequency = 4000.0f;
    tcEqCurvesDb curves;

    // Everything out: the sum is 0 dB everywhere, yet the filter curves are there to be drawn.
    curves.compute(bands, grid);
    for (double v : curves.sum) {
        QCOMPARE(v, 0.0);
    }
    // Curves are computed even for bands that are out. At 20 Hz the 80 Hz high-pass is already
    // below -10 dB, and so is the 4 kHz low-pass at the last column.
    QVERIFY(curves.band[tcEqBand::Highpass][0] < -10.0);
    QVERIFY(curves.band[tcEqBand::Lowpass][499] < -10.0);

    // The high-pass in alone: the sum is its curve.
    bands.highpassIn = true;
    curves.compute(bands, grid);
    for (size_t i = 0; i < grid.size(); ++i) {
        // Exact comparison: with one band in, the sum must equal that curve bit for bit.
        QCOMPARE(curves.sum[i], curves.band[tcEqBand::Highpass][i]);
    }

    // The equaliser in too: the four bands join the sum; the low-pass still stays out.
    bands.equaliserIn = true;
    curves.compute(bands, grid);
    // Every 37th column, about 14 checks. The 1e-12 tolerance allows for a different order of
    // addition.
    for (size_t i = 0; i < grid.size(); i += 37) {
        double expected = curves.band[tcEqBand::Highpass][i];
        // Peq1 through HighShelf are contiguous indices. Lowpass is left out because it is still
        // switched out.
        for (int b = tcEqBand::Peq1; b <= tcEqBand::HighShelf; ++b) {
            expected += curves.band[size_t(b)][i];
        }
        QVERIFY(std::abs(curves.sum[i] - expected) < 1e-12);
    }
}

void tst_EqResponse::parametricPeakAtItsCentreOnTheGrid()
{
    const std::vector<double> grid = tcEqResponse::frequency_grid(500);
    tcEqBands bands;
    bands.peqFrequency[0] = 1000.0f;
    bands.peqBandwidth[0] = 1.0f;
    bands.peqLift[0] = 6.0f;
    tcEqCurvesDb curves;
    curves.compute(bands, grid);
    const auto &curve = curves.band[tcEqBand::Peq1];
    // max_element returns the first column on a tie.
    const size_t top = size_t(std::max_element(curve.begin(), curve.end()) - curve.begin());
    // Columns are about 1.4 % apart, which is 1000 to the power 1/499. The nearest column to 1 kHz
    // is therefore within 1 %, and its value within 0.01 dB of the 6 dB peak.
    QVERIFY(std::abs(grid[top] - 1000.0) / 1000.0 < 0.01);
    QVERIFY(std::abs(curve[top] - 6.0) < 0.01);
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(tst_EqResponse)
#include "tst_eqResponse.moc"

// The static dynamics curve: the README's formulas for a table of settings, the curve read from
// a channel's settings, and the time behaviour of a stage's gain.

#include "tcDynamicsCurve.h"
#include "tcSettings.h"

#include <QtTest>

#include <cmath>

// Tests tcDynamicsCurve's static curve (expander, then compressor), building it from a channel's
// settings, and tcDynamicsFollow's one-step gain change toward a target.
class tst_DynamicsCurve : public QObject
{
    Q_OBJECT

private slots:
    void output_data();
    void output();
    void fromSettings();
    void follow_data();
    void follow();
};

void tst_DynamicsCurve::output_data()
{
    // All thresholds, the depth, the input and the expected output are in dB; the two bools switch
    // the stages in.
    QTest::addColumn<bool>("expanderIn");
    QTest::addColumn<double>("expanderThreshold");
    QTest::addColumn<double>("depth");
    QTest::addColumn<bool>("compressorIn");
    QTest::addColumn<double>("compressorThreshold");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<double>("input");
    QTest::addColumn<double>("expected");

    // Nothing in: the 1:1 line.
    QTest::newRow("none") << false << -40.0 << -20.0 << false << -20.0 << 4.0 << -30.0 << -30.0;
    // Compressor: threshold + (input - threshold) / ratio above the threshold.
    QTest::newRow("comp below") << false << 0.0 << 0.0 << true << -20.0 << 4.0 << -30.0 << -30.0;
    QTest::newRow("comp at") << false << 0.0 << 0.0 << true << -20.0 << 4.0 << -20.0 << -20.0;
    // Threshold -20, ratio 4, input 0: -20 + (0 + 20) / 4 = -15.
    QTest::newRow("comp 4:1") << false << 0.0 << 0.0 << true << -20.0 << 4.0 << 0.0 << -15.0;
    QTest::newRow("comp 2:1") << false << 0.0 << 0.0 << true << -40.0 << 2.0 << -10.0 << -25.0;
    // Threshold -30, ratio 20, input -10: -30 + 20 / 20 = -29.
    QTest::newRow("comp 20:1") << false << 0.0 << 0.0 << true << -30.0 << 20.0 << -10.0 << -29.0;
    // A ratio of 1 leaves the level unchanged even above the threshold.
    QTest::newRow("comp 1:1") << false << 0.0 << 0.0 << true << -30.0 << 1.0 << -10.0 << -10.0;
    // Expander: one decibel more off for each below the threshold, at most the depth.
    QTest::newRow("exp above") << true << -50.0 << -12.0 << false << -20.0 << 4.0 << -40.0 << -40.0;
    // 5 dB below the -50 threshold takes 5 dB more off: -55 gives -60.
    QTest::newRow("exp 5 below") << true << -50.0 << -12.0 << false << -20.0 << 4.0 << -55.0
                                 << -60.0;
    // -62 is 12 dB below the threshold, exactly the -12 depth: -74.
    QTest::newRow("exp at depth") << true << -50.0 << -12.0 << false << -20.0 << 4.0 << -62.0
                                  << -74.0;
    // Past the depth the reduction stays at 12 dB: -70 gives -82, not -90.
    QTest::newRow("exp past depth") << true << -50.0 << -12.0 << false << -20.0 << 4.0 << -70.0
                                    << -82.0;
    // A depth of 0 turns the expander into the 1:1 line.
    QTest::newRow("exp depth 0") << true << -50.0 << 0.0 << false << -20.0 << 4.0 << -70.0
                                 << -70.0;
    // With depth -30, 10 dB below a -20 threshold is still within the depth, so all 10 dB come
    // off: -40.
    QTest::newRow("exp depth -30") << true << -20.0 << -30.0 << false << -20.0 << 4.0 << -30.0
                                   << -40.0;
    // Both: the compressor works on what the expander leaves.
    QTest::newRow("both, loud") << true << -50.0 << -12.0 << true << -24.0 << 3.0 << -6.0
                                << -18.0;
    // -56 is 6 dB below -50, so the expander gives -62, which is under the compressor's threshold
    // and stays.
    QTest::newRow("both, quiet") << true << -50.0 << -12.0 << true << -24.0 << 3.0 << -56.0
                                 << -62.0;
    // -30 lies between the two thresholds, so neither stage acts.
    QTest::newRow("both, between") << true << -50.0 << -12.0 << true << -24.0 << 3.0 << -30.0
                                   << -30.0;
    // Overlapping thresholds: at -28 the expander takes 2 dB off, and the -30 it leaves is 5 dB
    // above the compressor's threshold, which takes 5 x (1 - 1/2) = 2.5 dB more.
    QTest::newRow("overlap") << true << -26.0 << -10.0 << true << -35.0 << 2.0 << -28.0 << -32.5;
}

void tst_DynamicsCurve::output()
{
    QFETCH(bool, expanderIn);
    QFETCH(double, expanderThreshold);
    QFETCH(double, depth);
    QFETCH(bool, compressorIn);
    QFETCH(double, compressorThreshold);
    QFETCH(double, ratio);
    QFETCH(double, input);
    QFETCH(double, expected);
    tcDynamicsCurve curve;
    curve.expanderIn = expanderIn;
    curve.expanderThreshold = expanderThreshold;
    curve.expanderDepth = depth;
    curve.compressorIn = compressorIn;
    curve.compressorThreshold = compressorThreshold;
    curve.compressorRatio = ratio;
    // The de-esser never moves the wide-band curve.
    curve.deesserIn = true;
    curve.deesserThreshold = -60.0;
    // Compared with a tolerance, since the ratios give non-exact doubles; the message prints both
    // values on failure.
    QVERIFY2(std::fabs(curve.output(input) - expected) < 1e-9,
             qPrintable(QStringLiteral("%1 instead of %2").arg(curve.output(input)).arg(expected)));
    // Rebuilds the output from the two reductions, expander on the input and compressor on what it
    // leaves, checking output keeps that order.
    const double expanded = input - curve.expander_reduction(input);
    QCOMPARE(expanded - curve.compressor_reduction(expanded), curve.output(input));
}

void tst_DynamicsCurve::fromSettings()
{
    SETTINGS s;
    s.set_bool(tcDynamicsCurve::ExpanderIn, 1, 0);
    s.set_value(tcDynamicsCurve::ExpanderThreshold, -45.0f, 0);
    s.set_value(tcDynamicsCurve::ExpanderDepth, -18.0f, 0);
    s.set_bool(tcDynamicsCurve::DeesserIn, 1, 0);
    s.set_value(tcDynamicsCurve::DeesserThreshold, -30.0f, 0);
    s.set_bool(tcDynamicsCurve::CompressorIn, 1, 0);
    s.set_value(tcDynamicsCurve::CompressorThreshold, -24.0f, 0);
    s.set_value(tcDynamicsCurve::CompressorRatio, 4.0f, 0);
    // of reads each stage's switch and values from the settings; they are compared as doubles
    // because the settings hold floats.
    const tcDynamicsCurve curve = tcDynamicsCurve::of(s);
    QVERIFY(curve.expanderIn && curve.deesserIn && curve.compressorIn);
    QCOMPARE(curve.expanderThreshold, double(s.value(tcDynamicsCurve::ExpanderThreshold)));
    QCOMPARE(curve.expanderDepth, double(s.value(tcDynamicsCurve::ExpanderDepth)));
    QCOMPARE(curve.deesserThreshold, double(s.value(tcDynamicsCurve::DeesserThreshold)));
    QCOMPARE(curve.compressorThreshold, double(s.value(tcDynamicsCurve::CompressorThreshold)));
    QCOMPARE(curve.compressorRatio, double(s.value(tcDynamicsCurve::CompressorRatio)));
    // A channel at its defaults has every stage out: the 1:1 line.
    const tcDynamicsCurve plain = tcDynamicsCurve::of(SETTINGS());
    // shapes is false when no stage is in, and output then returns the input unchanged.
    QVERIFY(!plain.shapes());
    QCOMPARE(plain.output(-12.5), -12.5);
    // shapes_curve picks the ids that move the static curve: the ratio does, the attack time does
    // not, nor does an id outside the dynamics set.
    QVERIFY(tcDynamicsCurve::shapes_curve(tcDynamicsCurve::CompressorRatio));
    QVERIFY(!tcDynamicsCurve::shapes_curve(tcDynamicsCurve::CompressorAttack));
    QVERIFY(!tcDynamicsCurve::shapes_curve(0x0100));
}

void tst_DynamicsCurve::follow_data()
{
    QTest::addColumn<double>("current");
    QTest::addColumn<double>("target");
    QTest::addColumn<double>("attack");
    QTest::addColumn<double>("release");
    QTest::addColumn<double>("expected");

    // The step argument 100 equals the time constant used in each row, so one step covers 1 - e^-1
    // (about 63%) of the distance.
    const double share = 1.0 - std::exp(-1.0); // one time constant in one step
    // Rising toward the target uses the attack constant (100), not the release (1000): 0 moves to
    // about 6.32.
    QTest::newRow("attack") << 0.0 << 10.0 << 100.0 << 1000.0 << 10.0 * share;
    // Falling uses the release constant (100); the attack of 1 would nearly reach 0 instead.
    QTest::newRow("release") << 10.0 << 0.0 << 1.0 << 100.0 << 10.0 - 10.0 * share;
    // An attack of 0 reaches the target in one step.
    QTest::newRow("at once") << 0.0 << 6.0 << 0.0 << 100.0 << 6.0;
    // With current equal to target nothing moves, whatever the constants.
    QTest::newRow("steady") << 4.0 << 4.0 << 100.0 << 100.0 << 4.0;
}

void tst_DynamicsCurve::follow()
{
    QFETCH(double, current);
    QFETCH(double, target);
    QFETCH(double, attack);
    QFETCH(double, release);
    QFETCH(double, expected);
    QVERIFY(std::fabs(tcDynamicsFollow(current, target, attack, release, 100.0) - expected) <
            1e-9);
}

QTEST_APPLESS_MAIN(tst_DynamicsCurve)
#include "tst_dynamicsCurve.moc"

// The dynamics on the front panel: the curve follows the viewed channel's settings at once, a
// meter block puts the operating point and feeds the history, silence and a lost link hold or
// take the point, and dragging a threshold point turns its knob.

#include "tcAccessSource.h"
#include "tcControlGroupMain.h"
#include "tcDynamicsCurve.h"
#include "tcDynamicsDragger.h"
#include "tcGuiDynGraph.h"
#include "tcGuiGrHistory.h"
#include "tcGuiKnob.h"
#include "tcPanelRig.h"
#include "tcSettings.h"

#include <QtTest>

#include <cmath>
#include <cstring>

namespace {

// The response graph's place holds the dynamics graph and the history in the test panel.
void withDynamics(QByteArray &skin)
{
    const int from = skin.indexOf("<ap_graph id=\"GRAPH\"");
    const int to = skin.indexOf("</ap_graph>") + int(std::strlen("</ap_graph>"));
    skin.replace(from, to - from,
                 "<dyngraph id=\"DYN_GRAPH\"><position x=\"16\" y=\"316\"/></dyngraph>"
                 "<grhistory id=\"GR_HISTORY\" seconds=\"20\"><position x=\"200\" y=\"316\" "
                 "w=\"364\" h=\"180\"/></grhistory>");
}

// A meter block with one channel's bytes set.
QByteArray block(int channel, uint8_t input, uint8_t expander, uint8_t deesser, uint8_t compressor,
                 uint8_t output)
{
    QByteArray b(98, '\0');
    std::memcpy(b.data(), "88Q9METERMSG_", 13);
    b[16] = 3;
    for (int c = 0; c < 4; ++c) {
        b[77 + c] = char(255);
        b[81 + c] = char(255);
        b[85 + c] = char(255);
    }
    b[61 + channel] = char(input);
    b[77 + channel] = char(expander);
    b[81 + channel] = char(deesser);
    b[85 + channel] = char(compressor);
    b[69 + channel] = char(output);
    return b;
}

} // namespace

class tst_DynamicsPanel : public QObject
{
    Q_OBJECT

private slots:
    void curveFollowsTheSettings();
    void knobMoveRedrawsTheCurveAtOnce();
    void meterBlockMovesThePoint_data();
    void meterBlockMovesThePoint();
    void silenceAndLinkHoldOrTakeThePoint();
    void historyFollowsTheChannel();
    void draggingThresholdTurnsTheKnob_data();
    void draggingThresholdTurnsTheKnob();
    void historySpanIsKept();
    void screenReaderWords();
};

void tst_DynamicsPanel::curveFollowsTheSettings()
{
    tcPanelRig rig;
    QVERIFY(rig.load(withDynamics));
    tcDynamicsDragger *dragger = rig.group->dyn_dragger();
    QVERIFY(dragger);
    tcGuiDynGraph *graph = rig.group->dyn_graph();
    // Every stage out: the 1:1 line and the neutral curve, no handles.
    QCOMPARE(graph->curves().size(), size_t(2));
    QVERIFY(!dragger->handleOf(tcDynamicsDragger::Compressor));
    // The processor reports the compressor in at -30 FS: the curve bends there.
    SETTINGS &s = rig.viewed();
    s.set_value(tcDynamicsCurve::CompressorThreshold, -30.0f, tcOrigin::Processor);
    s.set_value(tcDynamicsCurve::CompressorRatio, 4.0f, tcOrigin::Processor);
    s.set_bool(tcDynamicsCurve::CompressorIn, 1, tcOrigin::Processor);
    rig.settle();
    QVERIFY(dragger->curve().compressorIn);
    const std::optional<QPointF> handle = dragger->handleOf(tcDynamicsDragger::Compressor);
    QVERIFY(handle);
    const QPointF knee = graph->plotPoint(-30.0, -30.0);
    QVERIFY(std::hypot(handle->x() - knee.x(), handle->y() - knee.y()) < 1e-6);
    // The curve's last point: 0 dBFS in, -30 + 30 / 4 out.
    const QPointF end = graph->curves().back().points.back();
    const QPointF expected = graph->plotPoint(0.0, -22.5);
    QVERIFY(std::hypot(end.x() - expected.x(), end.y() - expected.y()) < 1e-6);
    QCOMPARE(graph->curves().back().colour, int(tcDynamicsDragger::CompressorColour));
    // The de-esser shows as a dashed marker at its threshold.
    s.set_bool(tcDynamicsCurve::DeesserIn, 1, tcOrigin::Processor);
    rig.settle();
    bool marker = false;
    for (const tcGuiDynGraph::Curve &curve : graph->curves()) {
        marker |= curve.colour == tcDynamicsDragger::DeesserColour && curve.style == Qt::DashLine;
    }
    QVERIFY(marker);
    // Another channel viewed: its own curve.
    rig.group->view_channel(2);
    rig.settle();
    QVERIFY(!dragger->curve().compressorIn);
}

void tst_DynamicsPanel::knobMoveRedrawsTheCurveAtOnce()
{
    tcPanelRig rig;
    QVERIFY(rig.load(withDynamics));
    rig.viewed().set_bool(tcDynamicsCurve::CompressorIn, 1, tcOrigin::Processor);
    rig.settle();
    tcGuiDynGraph *graph = rig.group->dyn_graph();
    tcDynamicsDragger *dragger = rig.group->dyn_dragger();
    const QPointF before = *dragger->handleOf(tcDynamicsDragger::Compressor);
    rig.host->repaint();
    const int redraws = graph->imageRedrawCount();
    rig.wheel("COMP_THR", 1);
    // The curve moved with the knob, not at a meter tick (the rig has no meter stream): the
    // very next paint shows it.
    QVERIFY(dragger->handleOf(tcDynamicsDragger::Compressor)->x() > before.x());
    QVERIFY(graph->isDirty());
    rig.host->repaint();
    QCOMPARE(graph->imageRedrawCount(), redraws + 1);
    QVERIFY(!graph->isDirty());
}

void tst_DynamicsPanel::meterBlockMovesThePoint_data()
{
    QTest::addColumn<int>("input");
    QTest::addColumn<int>("expander");
    QTest::addColumn<int>("deesser");
    QTest::addColumn<int>("compressor");
    QTest::addColumn<double>("in");
    QTest::addColumn<double>("out");

    // Level bytes are 0.25 dB below full scale a step; reductions the same below none.
    QTest::newRow("unity") << 175 << 255 << 255 << 255 << -20.0 << -20.0;
    QTest::newRow("compressed 6 dB") << 215 << 255 << 255 << 231 << -10.0 << -16.0;
    QTest::newRow("expanded 10 dB") << 55 << 215 << 255 << 255 << -50.0 << -60.0;
    // The de-esser works on its band: the wide-band point ignores it.
    QTest::newRow("de-essed") << 195 << 255 << 215 << 247 << -15.0 << -17.0;
}

void tst_DynamicsPanel::meterBlockMovesThePoint()
{
    QFETCH(int, input);
    QFETCH(int, expander);
    QFETCH(int, deesser);
    QFETCH(int, compressor);
    QFETCH(double, in);
    QFETCH(double, out);
    tcPanelRig rig;
    QVERIFY(rig.load(withDynamics));
    rig.bench->setConnectionState(tcConnectionState::OnLine);
    rig.group->view_channel(1);
    rig.settle();
    const QByteArray b = block(1, uint8_t(input), uint8_t(expander), uint8_t(deesser),
                               uint8_t(compressor), 200);
    rig.bench->showMeters(reinterpret_cast<const uint8_t *>(b.constData()));
    tcGuiDynGraph *graph = rig.group->dyn_graph();
    QCOMPARE(graph->pointState(), tcGuiDynGraph::PointState::Live);
    QCOMPARE(graph->operatingPoint(), QPointF(in, out));
    // On the screen: the dot's centre pixel, in the graph's plot.
    const QPointF at = graph->plotPoint(in, out);
    const QPoint pixel(graph->x() + graph->plotLeft() + int(std::floor(at.x())),
                       graph->y() + graph->plotTop() + int(std::floor(at.y())));
    QCOMPARE(graph->pointRect().center(), pixel);
    const QImage shot = rig.host->grab().toImage();
    QCOMPARE(shot.pixel(pixel), graph->graphColour(tcGuiDynGraph::Point));
    // The history took the viewed channel's block.
    tcGuiGrHistory *history = rig.group->history();
    QCOMPARE(history->shownBlocks(), 1);
    const tcGuiGrHistory::Sample *kept = history->sampleAt(0);
    QCOMPARE(kept->reduction[tcGuiGrHistory::Compressor], float((255 - compressor) / 4.0));
    QCOMPARE(kept->reduction[tcGuiGrHistory::Deesser], float((255 - deesser) / 4.0));
    QCOMPARE(kept->level, float(-(255 - 200) / 4.0));
}

void tst_DynamicsPanel::silenceAndLinkHoldOrTakeThePoint()
{
    tcPanelRig rig;
    QVERIFY(rig.load(withDynamics));
    rig.bench->setConnectionState(tcConnectionState::OnLine);
    tcGuiDynGraph *graph = rig.group->dyn_graph();
    const QByteArray loud = block(0, 200, 255, 255, 240, 200);
    const QByteArray quiet = block(0, 0, 255, 255, 255, 0);
    const auto show = [&](const QByteArray &b) {
        rig.bench->showMeters(reinterpret_cast<const uint8_t *>(b.constData()));
    };
    show(loud);
    const QPointF last = graph->operatingPoint();
    // No signal: the point stays where it was, then fades.
    show(quiet);
    QCOMPARE(graph->pointState(), tcGuiDynGraph::PointState::Held);
    QCOMPARE(graph->operatingPoint(), last);
    QVERIFY(graph->animating());
    show(loud);
    QCOMPARE(graph->pointState(), tcGuiDynGraph::PointState::Live);
    // The stream stops while on line: the same.
    rig.bench->refreshGroups();
    QCOMPARE(graph->pointState(), tcGuiDynGraph::PointState::Held);
    // Off line: gone at once.
    show(loud);
    rig.bench->setConnectionState(tcConnectionState::OffLine);
    QCOMPARE(graph->pointState(), tcGuiDynGraph::PointState::None);
}

void tst_DynamicsPanel::historyFollowsTheChannel()
{
    tcPanelRig rig;
    QVERIFY(rig.load(withDynamics));
    tcGuiGrHistory *history = rig.group->history();
    QCOMPARE(history->seconds(), 20);
    QVERIFY(!history->perChannel());
    for (int i = 0; i < 30; ++i) {
        const QByteArray b = block(0, 200, 255, 255, uint8_t(255 - i), 200);
        rig.bench->showMeters(reinterpret_cast<const uint8_t *>(b.constData()));
    }
    QCOMPARE(history->shownBlocks(), 30);
    // A refresh of the same channel keeps it; another channel starts afresh.
    rig.group->refresh_all();
    QCOMPARE(history->shownBlocks(), 30);
    rig.group->view_channel(3);
    rig.settle();
    QCOMPARE(history->shownChannel(), 3);
    QCOMPARE(history->shownBlocks(), 0);

    // A skin that asks for it keeps every channel's history.
    tcPanelRig kept;
    QVERIFY(kept.load([](QByteArray &skin) {
        withDynamics(skin);
        skin.replace("seconds=\"20\"", "seconds=\"20\" perchannel=\"1\"");
    }));
    for (int i = 0; i < 30; ++i) {
        const QByteArray b = block(3, 200, 255, 255, 200, 200);
        kept.bench->showMeters(reinterpret_cast<const uint8_t *>(b.constData()));
    }
    kept.group->view_channel(3);
    kept.settle();
    QCOMPARE(kept.group->history()->shownBlocks(), 30);
    QCOMPARE(kept.group->history()->sampleAt(0)->reduction[tcGuiGrHistory::Compressor],
             float(55 / 4.0));
}

void tst_DynamicsPanel::draggingThresholdTurnsTheKnob_data()
{
    QTest::addColumn<int>("stage");
    QTest::addColumn<QByteArray>("knob");
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<int>("direction"); // of the threshold's change

    QTest::newRow("compressor left") << int(tcDynamicsDragger::Compressor) << QByteArray("COMP_THR")
                                     << -12 << 0 << -1;
    QTest::newRow("compressor up") << int(tcDynamicsDragger::Compressor) << QByteArray("COMP_THR")
                                   << 0 << -12 << 1;
    QTest::newRow("expander right") << int(tcDynamicsDragger::Expander) << QByteArray("EXP_THRESH")
                                    << 12 << 2 << 1;
    QTest::newRow("de-esser left") << int(tcDynamicsDragger::Deesser) << QByteArray("DEES_THR")
                                   << -12 << 0 << -1;
}

void tst_DynamicsPanel::draggingThresholdTurnsTheKnob()
{
    QFETCH(int, stage);
    QFETCH(QByteArray, knob);
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(int, direction);
    tcPanelRig rig;
    QVERIFY(rig.load(withDynamics));
    SETTINGS &s = rig.viewed();
    s.set_value(tcDynamicsCurve::ExpanderThreshold, -50.0f, tcOrigin::Processor);
    s.set_value(tcDynamicsCurve::ExpanderDepth, -12.0f, tcOrigin::Processor);
    s.set_value(tcDynamicsCurve::CompressorThreshold, -30.0f, tcOrigin::Processor);
    for (uint16_t in : {tcDynamicsCurve::ExpanderIn, tcDynamicsCurve::DeesserIn,
                        tcDynamicsCurve::CompressorIn}) {
        s.set_bool(in, 1, tcOrigin::Processor);
    }
    rig.settle();
    const uint16_t id = tcDynamicsCurve::ExpanderThreshold * (stage == tcDynamicsDragger::Expander) +
                        tcDynamicsCurve::DeesserThreshold * (stage == tcDynamicsDragger::Deesser) +
                        tcDynamicsCurve::CompressorThreshold *
                            (stage == tcDynamicsDragger::Compressor);
    const float before = s.value(id);
    const int knobBefore = static_cast<tcGuiKnob *>(rig.object(knob.constData()))->value();
    tcGuiDynGraph *graph = rig.group->dyn_graph();
    const QPointF handle = *rig.group->dyn_dragger()->handleOf(stage);
    const QPoint press(graph->x() + graph->plotLeft() + int(std::lround(handle.x())),
                       graph->y() + graph->plotTop() + int(std::lround(handle.y())));
    rig.changes.clear();
    rig.drag(press, dx, dy);
    const float after = s.value(id);
    QVERIFY2(direction > 0 ? after > before : after < before,
             qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
    // About a decibel for every 1.76 pixels of the 141-pixel, 80 dB plot.
    QVERIFY(std::fabs(std::fabs(after - before) - 12.0 * 80.0 / 141.0) < 1.0);
    // The knob turned and the change went out as a panel edit, as a turn of the knob does.
    QVERIFY(static_cast<tcGuiKnob *>(rig.object(knob.constData()))->value() != knobBefore);
    QCOMPARE(int(static_cast<tcGuiKnob *>(rig.object(knob.constData()))->value()), int(s.pos(id)));
    bool sent = false;
    for (const tcPanelRig::Change &change : rig.changes) {
        sent |= change.id == id && change.origin == tcOrigin::Panel;
    }
    QVERIFY(sent);
    // The curve follows the dragged threshold.
    rig.settle();
    QCOMPARE(rig.group->dyn_dragger()->dragStage(), int(tcDynamicsDragger::NoStage));
    const tcDynamicsCurve curve = rig.group->dyn_dragger()->curve();
    const double shown = stage == tcDynamicsDragger::Expander  ? curve.expanderThreshold
                         : stage == tcDynamicsDragger::Deesser ? curve.deesserThreshold
                                                               : curve.compressorThreshold;
    QCOMPARE(shown, double(after));
}

void tst_DynamicsPanel::historySpanIsKept()
{
    tcPanelRig rig;
    QVERIFY(rig.load(withDynamics));
    tcGuiGrHistory *history = rig.group->history();
    // A notch of the wheel over the strip: the next span, kept in the settings.
    rig.wheel("GR_HISTORY", 1);
    QCOMPARE(history->seconds(), 30);
    QCOMPARE(rig.store->getInt("OPTIONS", tcControlGroupMain::HistorySpanKey, 0), 30);
    // The next start shows the span its settings keep.
    tcPanelRig again;
    {
        tcIniStore kept(again.dir.filePath(QStringLiteral("q9.ini")), tcIniStore::XmlMode);
        kept.setInt("OPTIONS", tcControlGroupMain::HistorySpanKey, 120);
        QCOMPARE(kept.flush(), 0);
    }
    QVERIFY(again.load(withDynamics));
    QCOMPARE(again.group->history()->seconds(), 120);
}

void tst_DynamicsPanel::screenReaderWords()
{
    tcPanelRig rig;
    QVERIFY(rig.load(withDynamics));
    SETTINGS &s = rig.viewed();
    s.set_value(tcDynamicsCurve::CompressorThreshold, -24.0f, tcOrigin::Processor);
    s.set_value(tcDynamicsCurve::CompressorRatio, 4.0f, tcOrigin::Processor);
    s.set_bool(tcDynamicsCurve::CompressorIn, 1, tcOrigin::Processor);
    rig.settle();
    tcAccessSource *words = rig.object("DYN_GRAPH")->accessSource();
    QVERIFY(words);
    QCOMPARE(words->accessName(*rig.object("DYN_GRAPH")), QStringLiteral("Dynamics"));
    QVERIFY(words->accessValueText(*rig.object("DYN_GRAPH"))
                .contains(QStringLiteral("Compressor above -24.0 dBFS, ratio 4.00:1")));
    tcGuiObject *history = rig.object("GR_HISTORY");
    QCOMPARE(words->accessName(*history), QStringLiteral("Gain reduction history"));
    QCOMPARE(words->accessValueText(*history), QStringLiteral("Last 20 s"));
    QCOMPARE(words->tabStop(*history), 1);
    QVERIFY(words->setAccessValue(*history, 60.0));
    QCOMPARE(words->accessValueText(*history), QStringLiteral("Last 1 min"));
    QCOMPARE(history->accessRole(), QAccessible::Chart);
}

QTEST_MAIN(tst_DynamicsPanel)
#include "tst_dynamicsPanel.moc"

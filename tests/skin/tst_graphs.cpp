/*
 * Checks the graph code at three levels: tcGraphAxis mapping values to pixels and back,
 * tcGuiApGraph and tcGuiDynGraph loaded from skin XML, and the whole widget path from Qt mouse
 * events to a dragger. Each graph test writes a small skin into m_dir, loads a fresh
 * RecordingBench from it through load(), finds the graph by its id, drives it through its setters
 * and then renders it into an image whose pixels are compared with the colour constants below.
 * RecordingDragger stands in for a real dragger: it logs every hook the graph calls, returns the
 * flags a test chooses and paints marks the tests look for. The redraw counter and isDirty() show
 * when the cached graph image is rebuilt, and tests compare them before and after a render.
 */
#include "skinTestSupport.h"

#include "tcGraphAxis.h"
#include "tcGuiApGraph.h"
#include "tcGuiDynGraph.h"
#include "tcGuiGrHistory.h"
#include "tcGuiGraphDragger.h"
#include "tcGuiMeter.h"
#include "tcKWGuiWidget.h"
#include "tcSpectrumDragger.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Ground is the canvas fill before painting, so a pixel still Ground was not painted by the graph;
// GutterBg and Audio match the colours graphSkin sets, while PlotBg, Major and Minor are the plot
// background and grid line colours the probes expect.
constexpr QRgb Ground = 0xFF123456;
constexpr QRgb GutterBg = 0xFF202020;
constexpr QRgb PlotBg = 0xFF000000;
constexpr QRgb Major = 0xFFC0C0C0;
constexpr QRgb Minor = 0xFF606060;
constexpr QRgb Audio = 0xFF00FF00;

// A dragger that records what the graph hands it, answers the flags the test chooses and draws
// recognisable marks from its hooks.
class RecordingDragger : public tcGuiGraphDragger
{
public:
    using tcGuiGraphDragger::tcGuiGraphDragger;

    // Passing the size on to the base is what makes plotWidth() and plotHeight() answer 500 and
    // 215 in draggerLearnsThePlotSize.
    void setPlotSize(int width, int height) override
    {
        record("size", width, height);
        tcGuiGraphDragger::setPlotSize(width, height);
    }
    // Covers -5..14 around the plot origin, so a clipped result shows red only from the plot's
    // first column and row up to 14 pixels in.
    void paintUnderGrid(QPainter &painter) override
    {
        painter.fillRect(QRect(-5, -5, 20, 20), Qt::red);
    }
    // Lies wholly left of the plot origin (-10..-7), so it can only appear if this hook is painted
    // without the plot clip.
    void paintUnclipped(QPainter &painter) override
    {
        painter.fillRect(QRect(-10, 0, 4, 4), Qt::blue);
    }
    // A 6 x 6 square centred on the plot origin; three quarters of it fall outside the plot, which
    // shows whether the overlay is clipped.
    void paintOverlay(QPainter &painter) override
    {
        painter.fillRect(QRect(-3, -3, 6, 6), Qt::yellow);
    }
    // The base runs first so lastLeftPress() holds the point, which mouseRoutingThroughTheHost
    // checks.
    int pressLeft(int x, int y) override
    {
        tcGuiGraphDragger::pressLeft(x, y);
        return record("pressLeft", x, y);
    }
    // Unlike the presses, release goes straight to the log without the base class.
    int release(int x, int y) override { return record("release", x, y); }
    int pressRight(int x, int y) override
    {
        tcGuiGraphDragger::pressRight(x, y);
        return record("pressRight", x, y);
    }
    int releaseRight(int x, int y) override { return record("releaseRight", x, y); }
    int doubleClick(int x, int y) override { return record("doubleClick", x, y); }
    int hover(int x, int y) override { return record("hover", x, y); }
    int drag(int dx, int dy) override { return record("drag", dx, dy); }
    int wheel(int steps) override
    {
        calls.push_back("wheel " + std::to_string(steps));
        return answer;
    }

    // calls keeps one "name a,b" entry per hook, in the order the graph called them; answer is the
    // flag set every logging hook returns, set by tests such as resultFlags.
    std::vector<std::string> calls;
    int answer = 0;

private:
    // Logs e.g. "pressLeft 100,50" and returns answer, so each hook can pass it straight back to
    // the graph.
    int record(const char *what, int a, int b)
    {
        calls.push_back(std::string(what) + " " + std::to_string(a) + "," + std::to_string(b));
        return answer;
    }
};

// Eleven marks from -15 to +15 dB in 3 dB steps; the 0 dB mark gets style 13 and is drawn in the
// Major colour in gridAndFrame, the others get style 14 and are drawn Minor. LinearDown puts +15
// at pixel 0 and -15 at length.
tcGraphAxis levelAxis(int length)
{
    std::vector<tcGraphAxis::MarkSpec> marks;
    for (int db = -15; db <= 15; db += 3) {
        marks.push_back({float(db), db == 0 ? 13 : 14, QString::number(db)});
    }
    return tcGraphAxis(QStringLiteral("Filter Boost / Cut dB"), tcGraphAxis::LinearDown, length,
                       -15.0f, 15.0f, marks);
}

} // namespace

// Graph axes, the response graph's layout, drawing, title, modes and mouse routing, and the
// dynamics graph.
class tst_Graphs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void axisOffsets_data();
    void axisOffsets();
    void axisValues_data();
    void axisValues();
    void logarithmicAxisRoundTrip();
    void marksOutsideTheAxisAreNotDrawn();
    void exampleGraphLayout();
    void gridAndFrame_data();
    void gridAndFrame();
    void imageRedrawnOnlyWhenDirty();
    void meterUpdateLeavesTheGraphImage();
    void titles_data();
    void titles();
    void axesFollowTheMode();
    void rangeIsClamped();
    void trace_data();
    void trace();
    void draggerHooksAndOverlay();
    void draggerLearnsThePlotSize();
    void resultFlags();
    void mouseRoutingThroughTheHost();
    void gutterPressGoesToTheSpectrumDragger();
    void spectrumDraggerStepsTheRange();
    void dynamicsGraph();
    void axisLabelsFit_data();
    void axisLabelsFit();

private:
    // Returns null when the skin fails to load, so every caller must QVERIFY the result before
    // using it.
    std::unique_ptr<RecordingBench> load(const QByteArray &body);
    // The default 600 x 280 canvas is larger than the default 560 x 250 graph, so the whole graph
    // and its surroundings can be probed.
    static QImage render(tcGuiObject *object, QSize size = QSize(600, 280));

    // Every skin written by load() and the host tests lands here; initTestCase fails the run if it
    // could not be made.
    QTemporaryDir m_dir;
};

void tst_Graphs::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Set once before any skin is loaded; the meter in meterUpdateLeavesTheGraphImage asks for
    // only 2 of these channels.
    tcGuiMeter::set_max_chans(6);
}

std::unique_ptr<RecordingBench> tst_Graphs::load(const QByteArray &body)
{
    // load() returns 0 on success; showAllObjects() follows so hidden objects still paint and take
    // input.
    auto bench = std::make_unique<RecordingBench>(writeSkin(m_dir, body));
    if (bench->load() != 0) {
        return nullptr;
    }
    bench->showAllObjects();
    return bench;
}

QImage tst_Graphs::render(tcGuiObject *object, QSize size)
{
    // Clipping to the canvas keeps paint calls from writing past the image.
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Ground);
    QPainter painter(&canvas);
    painter.setClipRect(QRect(QPoint(0, 0), size));
    object->paint(painter);
    painter.end();
    return canvas;
}

// Every ap_graph skin in this file uses id "G", so this lookup serves them all; the cast assumes
// that object is a tcGuiApGraph.
static tcGuiApGraph *graphOf(const tcBench &bench)
{
    return static_cast<tcGuiApGraph *>(bench.findObject(tcString("G")));
}

// radius 10 rounds the frame's corners, which the "rounded corner" probe at (0, 0) relies on; the
// two colours are GutterBg and Audio above.
static const QByteArray graphSkin =
    "<ap_graph id=\"G\" radius=\"10\"><color gutter_bg=\"202020\" audio=\"00FF00\"/></ap_graph>";

// Mode 0 is LinearDown (maximum at pixel 0), 1 Logarithmic and 2 linear from the origin. 1 kHz on
// 20 Hz..20 kHz over 500 pixels is about log(1000/20) / log(20000/20) x 500 = 283.2, hence 283;
// values outside the axis give offsets past its ends.
void tst_Graphs::axisOffsets_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<float>("minimum");
    QTest::addColumn<float>("maximum");
    QTest::addColumn<int>("length");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("offset");

    QTest::newRow("log: 1 kHz") << 1 << 20.0f << 20000.0f << 500 << 1000.0 << 283;
    QTest::newRow("log: 20 Hz") << 1 << 20.0f << 20000.0f << 500 << 20.0 << 0;
    QTest::newRow("log: 20 kHz") << 1 << 20.0f << 20000.0f << 500 << 20000.0 << 500;
    QTest::newRow("log: 100 Hz") << 1 << 20.0f << 20000.0f << 500 << 100.0 << 116;
    QTest::newRow("log: below the axis") << 1 << 20.0f << 20000.0f << 500 << 10.0 << -49;
    // A zero frequency has no logarithm, so the axis answers the negative limit instead of an
    // undefined offset.
    QTest::newRow("log: not a frequency")
        << 1 << 20.0f << 20000.0f << 500 << 0.0 << -tcGraphAxis::OffsetLimit;
    QTest::newRow("level: 0 dB") << 0 << -15.0f << 15.0f << 215 << 0.0 << 107;
    QTest::newRow("level: +15 dB") << 0 << -15.0f << 15.0f << 215 << 15.0 << 0;
    QTest::newRow("level: -15 dB") << 0 << -15.0f << 15.0f << 215 << -15.0 << 215;
    QTest::newRow("level: above the axis") << 0 << -15.0f << 15.0f << 215 << 18.0 << -22;
    // Minimum 0 and maximum -80 with LinearDown still put the maximum (-80) at pixel 0, so the
    // order of the range is kept as given.
    QTest::newRow("reversed: -80 at the origin") << 0 << 0.0f << -80.0f << 141 << -80.0 << 0;
    QTest::newRow("reversed: 0 at the end") << 0 << 0.0f << -80.0f << 141 << 0.0 << 141;
    QTest::newRow("linear: a quarter") << 2 << 0.0f << 100.0f << 200 << 25.0 << 50;
    QTest::newRow("linear: rounding") << 2 << 0.0f << 100.0f << 200 << 25.3 << 51;
    QTest::newRow("unknown mode") << 7 << 0.0f << 100.0f << 200 << 25.0 << 0;
    // Equal minimum and maximum would divide by zero; the axis answers OffsetLimit instead.
    QTest::newRow("empty range stays defined") << 2 << 5.0f << 5.0f << 200 << 6.0
                                               << tcGraphAxis::OffsetLimit;
}

void tst_Graphs::axisOffsets()
{
    QFETCH(int, mode);
    QFETCH(float, minimum);
    QFETCH(float, maximum);
    QFETCH(int, length);
    QFETCH(double, value);
    QFETCH(int, offset);
    const tcGraphAxis axis(QString(), mode, length, minimum, maximum, {});
    QCOMPARE(axis.pixelOf(value), offset);
}

// Pixel 250 of 500 on the logarithmic axis is the geometric mean of the ends: sqrt(20 x 20000) =
// 632.4555 Hz.
void tst_Graphs::axisValues_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<float>("minimum");
    QTest::addColumn<float>("maximum");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("pixel");
    QTest::addColumn<float>("value");

    QTest::newRow("log: middle") << 1 << 20.0f << 20000.0f << 500 << 250 << 632.4555f;
    QTest::newRow("log: end") << 1 << 20.0f << 20000.0f << 500 << 500 << 20000.0f;
    QTest::newRow("level: top") << 0 << -15.0f << 15.0f << 215 << 0 << 15.0f;
    QTest::newRow("level: bottom") << 0 << -15.0f << 15.0f << 215 << 215 << -15.0f;
    QTest::newRow("linear") << 2 << 0.0f << 100.0f << 200 << 50 << 25.0f;
    // An unknown mode answers 0 here, as pixelOf answers 0 for it.
    QTest::newRow("unknown mode") << 5 << 0.0f << 100.0f << 200 << 50 << 0.0f;
}

void tst_Graphs::axisValues()
{
    QFETCH(int, mode);
    QFETCH(float, minimum);
    QFETCH(float, maximum);
    QFETCH(int, length);
    QFETCH(int, pixel);
    QFETCH(float, value);
    const tcGraphAxis axis(QString(), mode, length, minimum, maximum, {});
    // The tolerance is relative to the expected value, so a row expecting 0 needs valueAt to
    // return exactly 0.
    QVERIFY2(qAbs(axis.valueAt(pixel) - value) <= qAbs(value) * 1e-4f,
             qPrintable(QString::number(axis.valueAt(pixel))));
}

// Every pixel of the frequency axis maps to a frequency that maps back to the same pixel, so a
// handle dragged to a column stays in that column.
void tst_Graphs::logarithmicAxisRoundTrip()
{
    // Both axes have the sizes of the default response graph's plot, 500 by 215 pixels.
    const tcGraphAxis frequency(QString(), tcGraphAxis::Logarithmic, 500, 20.0f, 20000.0f, {});
    const tcGraphAxis level(QString(), tcGraphAxis::LinearDown, 215, -15.0f, 15.0f, {});
    for (int p = 0; p <= 500; ++p) {
        QCOMPARE(frequency.pixelOf(frequency.valueAt(p)), p);
    }
    for (int p = 0; p <= 215; ++p) {
        QCOMPARE(level.pixelOf(level.valueAt(p)), p);
    }
}

void tst_Graphs::marksOutsideTheAxisAreNotDrawn()
{
    // Two marks lie outside 0..10; they stay in the list, at their places, with style 0 so nothing
    // is drawn for them.
    const tcGraphAxis axis(QString(), tcGraphAxis::LinearDown, 100, 0.0f, 10.0f,
                           {{-1.0f, 13, "under"}, {0.0f, 13, "0"}, {10.0f, 14, "10"},
                            {11.0f, 14, "over"}});
    QCOMPARE(axis.marks().size(), size_t(4));
    QCOMPARE(axis.marks()[0].style, 0);
    QCOMPARE(axis.marks()[1].style, 13);
    // LinearDown puts the minimum, 0, at the far end (pixel 100) and the maximum, 10, at pixel 0.
    QCOMPARE(axis.marks()[1].offset, 100);
    QCOMPARE(axis.marks()[2].offset, 0);
    QCOMPARE(axis.marks()[3].style, 0);
}

void tst_Graphs::exampleGraphLayout()
{
    // With no size in the skin the graph takes 560 x 250, with gutters of 30 left and right, 15 at
    // the top and 20 at the bottom around the 500 x 215 plot; the frame is the plot grown by one
    // pixel on each side.
    auto bench = load("<ap_graph id=\"G\"><position x=\"0\" y=\"0\"/></ap_graph>");
    QVERIFY(bench);
    const tcGuiApGraph *graph = graphOf(*bench);
    QCOMPARE(QSize(graph->width(), graph->height()), QSize(560, 250));
    QCOMPARE(graph->plotRect(), QRect(30, 15, 500, 215));
    QCOMPARE(graph->frameRect(), QRect(29, 14, 502, 217));
    QCOMPARE(graph->image().size(), QSize(560, 250));
    const tcGraphAxis *frequency = graph->frequencyAxis();
    QVERIFY(frequency);
    QCOMPARE(graph->bottomAxis(), frequency);
    QCOMPARE(frequency->length(), 500);
    QCOMPARE(frequency->pixelOf(1000), 283);
    const auto &marks = frequency->marks();
    // 28 marks: 20..90 Hz (8), 100..900 Hz (9), 1..9 kHz (9), 10 kHz and 20 kHz; so 100 Hz is
    // index 8 and 1 kHz index 17, and 30 Hz (index 1) has no label.
    QCOMPARE(marks.size(), size_t(28));
    QCOMPARE(marks.front().offset, 0);
    QCOMPARE(marks.front().label, QStringLiteral("20"));
    QCOMPARE(marks.back().offset, 500);
    QCOMPARE(marks.back().style, 14);
    QCOMPARE(marks.back().label, QStringLiteral("20K"));
    QCOMPARE(marks[8].value, 100.0f);
    QCOMPARE(marks[8].style, 13);
    QCOMPARE(marks[17].label, QStringLiteral("1K"));
    QCOMPARE(marks[17].offset, 283);
    QCOMPARE(marks[1].label, QString());
    QCOMPARE(graph->leftAxis()->length(), 215);
    QCOMPARE(graph->rightAxis()->length(), 215);
    // A moved and resized graph lays its plot out from its own position.
    auto moved = load("<ap_graph id=\"G\"><position x=\"7\" y=\"9\" w=\"300\" h=\"160\"/>"
                      "</ap_graph>");
    QVERIFY(moved);
    QCOMPARE(graphOf(*moved)->plotRect(), QRect(37, 24, 240, 125));
    QCOMPARE(graphOf(*moved)->frequencyAxis()->pixelOf(20000), 240);
}

// The graph stands at (0, 0), so the plot starts at (30, 15): 1 kHz is column 30 + 283 = 313, 20
// kHz column 530 just right of the last plot column 529, 0 dB row 15 + 107 = 122 and +3 dB row 15
// + 86 = 101.
void tst_Graphs::gridAndFrame_data()
{
    QTest::addColumn<bool>("equaliserAxis");
    QTest::addColumn<QPoint>("probe");
    QTest::addColumn<uint>("colour");

    QTest::newRow("1 kHz major line") << false << QPoint(313, 65) << uint(Major);
    // The vertical grid line runs one row past the frame's bottom row 230 into row 231 and stops
    // before row 232.
    QTest::newRow("1 kHz line reaches below the plot") << false << QPoint(313, 231) << uint(Major);
    QTest::newRow("under the 1 kHz line: gutter") << false << QPoint(313, 232) << uint(GutterBg);
    QTest::newRow("20 kHz line one pixel right of the plot")
        << false << QPoint(530, 100) << uint(Minor);
    QTest::newRow("plot's last column") << false << QPoint(529, 100) << uint(PlotBg);
    QTest::newRow("right of the 20 kHz line: gutter") << false << QPoint(531, 100)
                                                      << uint(GutterBg);
    QTest::newRow("20 Hz line at the plot's first column")
        << false << QPoint(30, 100) << uint(Minor);
    // Without an equaliser axis passed to setScales, the graph's own level axis draws 0 dB as a
    // minor line.
    QTest::newRow("0 dB of the default level axis: minor") << false << QPoint(40, 122)
                                                          << uint(Minor);
    QTest::newRow("0 dB of the equaliser axis: major") << true << QPoint(40, 122) << uint(Major);
    QTest::newRow("+3 dB of the equaliser axis: minor") << true << QPoint(40, 101) << uint(Minor);
    QTest::newRow("between lines: plot") << true << QPoint(40, 110) << uint(PlotBg);
    QTest::newRow("rounded corner") << false << QPoint(0, 0) << uint(Ground);
    QTest::newRow("gutter") << false << QPoint(10, 100) << uint(GutterBg);
}

void tst_Graphs::gridAndFrame()
{
    QFETCH(bool, equaliserAxis);
    QFETCH(QPoint, probe);
    QFETCH(uint, colour);
    auto bench = load(graphSkin);
    QVERIFY(bench);
    tcGuiApGraph *graph = graphOf(*bench);
    // The axis is built for the graph's plot height so its 0 dB and +3 dB rows match the probes
    // above.
    const tcGraphAxis level = levelAxis(graph->plotHeight());
    graph->setScales(equaliserAxis ? &level : nullptr, nullptr, false);
    graph->setMode(tcGuiApGraph::ModeEqualiser);
    const QImage shot = render(graph);
    // Colours are compared as hex text so a failure prints readable values.
    QCOMPARE(QString::number(shot.pixel(probe), 16), QString::number(colour, 16));
}

// The graph keeps an image and rebuilds it only in render when dirty; imageRedrawCount counts
// those rebuilds.
void tst_Graphs::imageRedrawnOnlyWhenDirty()
{
    auto bench = load(graphSkin);
    QVERIFY(bench);
    tcGuiApGraph *graph = graphOf(*bench);
    render(graph);
    QCOMPARE(graph->imageRedrawCount(), 1);
    render(graph);
    QCOMPARE(graph->imageRedrawCount(), 1);
    graph->setMode(tcGuiApGraph::ModeEqualiser);
    QVERIFY(graph->isDirty());
    render(graph);
    QCOMPARE(graph->imageRedrawCount(), 2);
    // Unchanged settings leave the image alone.
    graph->setMode(tcGuiApGraph::ModeEqualiser);
    graph->setRange(0);
    graph->setScales(nullptr, nullptr, true);
    graph->setChannel(0, false);
    render(graph);
    QCOMPARE(graph->imageRedrawCount(), 2);
    // Setting the same title twice and rendering twice still costs one rebuild, so the count ends
    // at 3.
    graph->setCustomTitle(QStringLiteral("Frequency Response"), true);
    graph->setCustomTitle(QStringLiteral("Frequency Response"), true);
    render(graph);
    render(graph);
    QCOMPARE(graph->imageRedrawCount(), 3);
}

// The meters beside a graph repaint ten times a second; their repaints copy the graph's image at
// most, never redraw it.
void tst_Graphs::meterUpdateLeavesTheGraphImage()
{
    // The meter at (300, 100) stands over the graph's plot, so repainting its bars touches pixels
    // of the graph.
    auto bench = load(graphSkin + "<meter id=\"M\"><position x=\"300\" y=\"100\"/>"
                                  "<type channels=\"2\"/></meter>");
    QVERIFY(bench);
    QWidget host;
    tcGuiApGraph *graph = graphOf(*bench);
    auto *meter = static_cast<tcGuiMeter *>(bench->findObject(tcString("M")));
    meter->setHostWidget(&host);
    bench->setPaintUngrouped(true);
    QImage canvas(600, 400, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&canvas);
        bench->paint(painter, canvas.rect());
    }
    QCOMPARE(graph->imageRedrawCount(), 1);
    for (int i = 0; i < 20; ++i) {
        // With i below 20 the products stay within uint8_t: at most 190, 133 and 209.
        const uint8_t levels[2] = {uint8_t(i * 10), uint8_t(i * 7)};
        const uint8_t peaks[2] = {uint8_t(i * 11), 255};
        const uint8_t overloads[2] = {uint8_t(i & 1), 0};
        meter->set_levels(levels, peaks, overloads);
        QPainter painter(&canvas);
        // Only the union of the two bar rectangles is repainted, as a meter update does.
        bench->paint(painter, meter->barRect(0) | meter->barRect(1));
    }
    QCOMPARE(graph->imageRedrawCount(), 1);
    QVERIFY(!graph->isDirty());
}

// Modes are raw bits: from these rows 1 gives the equaliser part, 2 the audio part, 4 the gain
// reduction part, and 8, added in 14, drops the channel text before gain reduction; parts are
// joined with " & ". Stereo shows channel 0 as Left and 1 as Right.
void tst_Graphs::titles_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("stereo");
    QTest::addColumn<QString>("custom");
    QTest::addColumn<QString>("title");

    const QString response = QStringLiteral("Frequency Response");
    QTest::newRow("equaliser: the custom title") << 1 << 0 << false << response << response;
    QTest::newRow("equaliser without custom title") << 1 << 1 << false << QString() << "";
    QTest::newRow("audio, first channel") << 2 << 0 << false << QString() << "Channel 1 Audio";
    QTest::newRow("audio, stereo right") << 2 << 1 << true << QString() << "Right Audio";
    QTest::newRow("gain reduction, other channel")
        << 4 << 3 << false << QString() << "Channel 2 Gain Reduction";
    QTest::newRow("audio and gain reduction")
        << 6 << 0 << false << QString() << "Channel 1 Audio & Channel 1 Gain Reduction";
    QTest::newRow("no channel text before gain reduction")
        << 14 << 0 << true << QString() << "Left Audio & Gain Reduction";
    QTest::newRow("everything") << 7 << 0 << false << response
                                << "Channel 1 Audio & Channel 1 Gain Reduction & "
                                   "Frequency Response";
    QTest::newRow("custom title ignored outside equaliser mode")
        << 2 << 0 << false << response << "Channel 1 Audio";
}

void tst_Graphs::titles()
{
    QFETCH(int, mode);
    QFETCH(int, channel);
    QFETCH(bool, stereo);
    QFETCH(QString, custom);
    QFETCH(QString, title);
    auto bench = load(graphSkin);
    QVERIFY(bench);
    tcGuiApGraph *graph = graphOf(*bench);
    if (!custom.isEmpty()) {
        graph->setCustomTitle(custom, false);
    }
    graph->setChannel(channel, stereo);
    graph->setMode(mode);
    QCOMPARE(graph->title(), title);
    // A negative channel keeps the stored one.
    graph->setChannel(-1, stereo);
    QCOMPARE(graph->title(), title);
}

void tst_Graphs::axesFollowTheMode()
{
    auto bench = load(graphSkin);
    QVERIFY(bench);
    tcGuiApGraph *graph = graphOf(*bench);
    // The graph keeps pointers to axes passed to setScales, so these locals must outlive every use
    // of the graph in this test.
    const tcGraphAxis equaliser = levelAxis(215);
    const tcGraphAxis reduction(QStringLiteral("GR"), 0, 215, -20.0f, 0.0f, {});
    graph->setScales(&equaliser, &reduction, false);

    graph->setMode(tcGuiApGraph::ModeEqualiser);
    QCOMPARE(graph->leftAxis(), &equaliser);
    QCOMPARE(graph->gridSource(), 0);
    // The default right axis: minor lines only, no labels, no title.
    const tcGraphAxis *right = graph->rightAxis();
    QVERIFY(right->title().isEmpty());
    for (const auto &mark : right->marks()) {
        QCOMPARE(mark.style, 6);
    }
    QCOMPARE(graph->bottomAxis(), graph->frequencyAxis());

    // In audio mode the right axis is the spectrum's: its labels move 3 dB per range step, from -9
    // to -39 at range 3 and -21 to -51 at range 7, and the level axis replaces the equaliser axis
    // on the left.
    graph->setMode(tcGuiApGraph::ModeAudio);
    graph->setRange(3);
    QCOMPARE(graph->gridSource(), 1);
    QCOMPARE(graph->rightAxis()->title(), QStringLiteral("Audio Spectrum dBFS"));
    QCOMPARE(graph->rightAxis()->marks().front().label, QStringLiteral("-9"));
    QCOMPARE(graph->rightAxis()->marks().back().label, QStringLiteral("-39"));
    QCOMPARE(graph->rightAxis()->marks().front().style, 14);
    QVERIFY(graph->leftAxis() != &equaliser);
    graph->setRange(7);
    QCOMPARE(graph->rightAxis()->marks().front().label, QStringLiteral("-21"));
    QCOMPARE(graph->rightAxis()->marks().back().label, QStringLiteral("-51"));

    // Gain reduction mode shows the reduction axis on both sides.
    graph->setMode(tcGuiApGraph::ModeGainReduction);
    QCOMPARE(graph->leftAxis(), &reduction);
    QCOMPARE(graph->rightAxis(), &reduction);
    // Once setScales drops the reduction axis, the graph no longer points at it, so a caller may
    // then destroy it.
    graph->setScales(&equaliser, nullptr, false);
    QVERIFY(graph->leftAxis() != &reduction);
    QVERIFY(graph->rightAxis() != &reduction);
}

void tst_Graphs::rangeIsClamped()
{
    auto bench = load(graphSkin);
    QVERIFY(bench);
    tcGuiApGraph *graph = graphOf(*bench);
    // Range is clamped to 0..7 on both sides rather than rejected.
    graph->setRange(9);
    QCOMPARE(graph->range(), 7);
    graph->setRange(-2);
    QCOMPARE(graph->range(), 0);
}

void tst_Graphs::trace_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("range");
    QTest::addColumn<QPoint>("probe"); // a pixel of the trace; none when null
    // The graph stands at (0, 0): plot (30, 15) 500 x 215.
    // Bit 0 of the first byte tells samples from levels, so level traces start with an even byte.
    QTest::newRow("all zero: nothing visible") << QByteArray(500, '\0') << 0 << QPoint();
    QTest::newRow("0 dBFS: the plot's top row")
        << QByteArray(1, '\xfe') + QByteArray(499, '\xff') << 0 << QPoint(100, 15);
    QTest::newRow("-50 dBFS: below the plot, not drawn")
        << QByteArray(500, '\x02') << 0 << QPoint();
    // Only the first byte's bit 0 differs from the all-zero row, yet these bytes are read as
    // signed samples instead of levels.
    QByteArray samples(500, '\0');
    samples[0] = 1; // bit 0 of the first byte: signed samples
    QTest::newRow("samples of 0: the plot's middle") << samples << 0 << QPoint(200, 15 + 108);
    // Byte 148 is -21 dBFS, shown 21 dB higher in range 7: at the plot's top.
    QTest::newRow("range 7 lifts the trace") << QByteArray(500, '\x94') << 7 << QPoint(300, 15);
}

void tst_Graphs::trace()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, range);
    QFETCH(QPoint, probe);
    auto bench = load(graphSkin);
    QVERIFY(bench);
    tcGuiApGraph *graph = graphOf(*bench);
    graph->setMode(tcGuiApGraph::ModeAudio);
    graph->setRange(range);
    // setTrace gets a pointer into bytes; the QByteArray lives until the end of this function,
    // past both renders.
    graph->setTrace(reinterpret_cast<const uint8_t *>(bytes.constData()), int(bytes.size()));
    const QImage shot = render(graph);
    // Every pixel of the image is counted, so rows with a null probe prove that no Audio pixel
    // appears anywhere.
    int audio = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            audio += shot.pixel(x, y) == Audio ? 1 : 0;
        }
    }
    if (probe.isNull()) {
        QCOMPARE(audio, 0);
    } else {
        QCOMPARE(QString::number(shot.pixel(probe), 16), QString::number(Audio, 16));
    }
    // The trace is cleared: nothing visible any more.
    graph->clearTrace();
    const QImage cleared = render(graph);
    // Every seventh column from 31 and every row from the frame's top 14 to 231 are sampled.
    for (int x = 31; x < 531; x += 7) {
        for (int y = 14; y < 232; ++y) {
            QVERIFY(cleared.pixel(x, y) != Audio);
        }
    }
}

void tst_Graphs::draggerHooksAndOverlay()
{
    auto bench = load(graphSkin);
    QVERIFY(bench);
    tcGuiApGraph *graph = graphOf(*bench);
    // The dragger is built with the graph, which lets the graph learn of its destruction at the
    // end of the scope below.
    RecordingDragger dragger(graph);
    graph->setDragger(&dragger, false);
    graph->setMode(tcGuiApGraph::ModeEqualiser);
    QImage shot = render(graph);
    // Under the grid: moved to the plot origin and clipped to the plot.
    QCOMPARE(shot.pixel(31, 16), 0xFFFF0000u);
    QCOMPARE(shot.pixel(29, 14), GutterBg);
    // The red square's far corner, origin + 14, lands at (44, 29).
    QCOMPARE(shot.pixel(30 + 14, 15 + 14), 0xFFFF0000u);
    // Unclipped: reaches into the gutter.
    QCOMPARE(shot.pixel(20, 15), 0xFF0000FFu);
    // The overlay runs only with gain reduction shown.
    QVERIFY(shot.pixel(30, 15) != 0xFFFFFF00u);
    graph->setMode(tcGuiApGraph::ModeEqualiser | tcGuiApGraph::ModeGainReduction);
    shot = render(graph);
    QCOMPARE(shot.pixel(30, 15), 0xFFFFFF00u);
    QVERIFY(shot.pixel(29, 14) != 0xFFFFFF00u);
    // Outside equaliser mode the spectrum dragger draws (nothing).
    graph->setMode(tcGuiApGraph::ModeAudio);
    shot = render(graph);
    QVERIFY(shot.pixel(31, 16) != 0xFFFF0000u);
    // A dragger that goes away is forgotten.
    {
        RecordingDragger brief(graph);
        graph->setDragger(&brief, false);
    }
    // The brief dragger is destroyed at the closing brace; the graph drops its pointer rather than
    // keep a dangling one.
    QCOMPARE(graph->dragger(), nullptr);
}

void tst_Graphs::draggerLearnsThePlotSize()
{
    auto bench = load(graphSkin);
    QVERIFY(bench);
    tcGuiApGraph *graph = graphOf(*bench);
    RecordingDragger dragger(graph);
    // With true the plot size is handed over at once; postLoad hands it over again, hence the two
    // log entries.
    graph->setDragger(&dragger, true);
    QCOMPARE(dragger.plotWidth(), 500);
    QCOMPARE(dragger.plotHeight(), 215);
    graph->postLoad();
    QCOMPARE(dragger.calls, (std::vector<std::string>{"size 500,215", "size 500,215"}));
}

void tst_Graphs::resultFlags()
{
    auto bench = load(graphSkin);
    QVERIFY(bench);
    tcGuiApGraph *graph = graphOf(*bench);
    RecordingDragger dragger(graph);
    graph->setDragger(&dragger, false);
    graph->setMode(tcGuiApGraph::ModeEqualiser);
    render(graph);
    QVERIFY(!graph->isDirty());
    // Repaint alone returns true from pressLeft but leaves the cached image clean.
    dragger.answer = tcGuiGraphDragger::Repaint;
    QVERIFY(graph->pressLeft(100, 100));
    QVERIFY(!graph->isDirty());
    // MarkDirty makes the graph dirty, so the next render rebuilds the image once.
    dragger.answer = tcGuiGraphDragger::Repaint | tcGuiGraphDragger::MarkDirty;
    graph->drag(101, 100, 0);
    QVERIFY(graph->isDirty());
    const int before = graph->imageRedrawCount();
    render(graph);
    QCOMPARE(graph->imageRedrawCount(), before + 1);
}

namespace {
// The event is sent synchronously, so the dragger's log already holds its entry when send returns.
void send(QWidget &widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
          Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, QPointF(at), QPointF(widget.mapToGlobal(at)), button, buttons,
                      modifiers);
    QApplication::sendEvent(&widget, &event);
}

// Only the vertical angle delta is set; 120 is one notch of a usual mouse wheel in Qt.
void wheel(QWidget &widget, QPoint at, int delta, Qt::KeyboardModifiers modifiers)
{
    QWheelEvent event(QPointF(at), QPointF(widget.mapToGlobal(at)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &event);
}
} // namespace

void tst_Graphs::mouseRoutingThroughTheHost()
{
    tcKWGuiWidget host;
    auto bench = std::make_unique<RecordingBench>(
        writeSkin(m_dir, "<ap_graph id=\"G\"><position x=\"10\" y=\"40\"/></ap_graph>"));
    bench->attach(&host);
    QCOMPARE(bench->load(), 0);
    bench->showAllObjects();
    tcGuiApGraph *graph = graphOf(*bench);
    // The host takes the bench; graph stays valid because the host now keeps the bench alive.
    host.setBench(std::move(bench));
    host.resize(600, 300);
    RecordingDragger dragger(graph);
    graph->setDragger(&dragger, false);
    graph->setMode(tcGuiApGraph::ModeEqualiser);
    dragger.calls.clear();
    const QPoint plot(10 + 30, 40 + 15);

    send(host, QEvent::MouseButtonPress, plot + QPoint(100, 50), Qt::LeftButton, Qt::LeftButton);
    // With Shift held, a 2-pixel move arrives as "drag 10,0", while the unmodified 1,3 move below
    // arrives as "drag 1,3".
    send(host, QEvent::MouseMove, plot + QPoint(102, 50), Qt::NoButton, Qt::LeftButton,
         Qt::ShiftModifier);
    // The host throttles pointer moves; waiting here keeps the next move from being held back
    // before the next event is sent.
    QTRY_VERIFY(!host.isMoveThrottled());
    send(host, QEvent::MouseMove, plot + QPoint(103, 53), Qt::NoButton, Qt::LeftButton);
    send(host, QEvent::MouseButtonRelease, plot + QPoint(103, 53), Qt::LeftButton,
         Qt::NoButton);
    QTRY_VERIFY(!host.isMoveThrottled());
    // Pointer moves without a button hover; outside the graph they reach nobody.
    send(host, QEvent::MouseMove, plot + QPoint(7, 8), Qt::NoButton, Qt::NoButton);
    QTRY_VERIFY(!host.isMoveThrottled());
    // (5, 5) lies outside the graph, so this move adds nothing to the log.
    send(host, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::NoButton);
    wheel(host, plot + QPoint(1, 1), 120, Qt::NoModifier);
    wheel(host, plot + QPoint(1, 1), -360, Qt::ShiftModifier);
    send(host, QEvent::MouseButtonPress, plot + QPoint(4, 5), Qt::RightButton, Qt::RightButton);
    // The right button release reaches the dragger as release, not releaseRight, as the expected
    // list shows.
    send(host, QEvent::MouseButtonRelease, plot + QPoint(6, 7), Qt::RightButton, Qt::NoButton);
    send(host, QEvent::MouseButtonDblClick, plot + QPoint(-1, 2), Qt::LeftButton,
         Qt::LeftButton);
    // Wheel deltas of 120 and -360 with Shift arrive as 3 and -10 steps.
    const std::vector<std::string> expected = {
        "pressLeft 100,50", "drag 10,0",       "drag 1,3",       "release 103,53",
        "hover 7,8",        "wheel 3",         "wheel -10",      "pressRight 4,5",
        "release 6,7",      "doubleClick -1,2"};
    QCOMPARE(dragger.calls, expected);
    QCOMPARE(dragger.lastLeftPress(), QPoint(100, 50));
    QCOMPARE(dragger.lastRightPress(), QPoint(4, 5));
}

void tst_Graphs::gutterPressGoesToTheSpectrumDragger()
{
    tcKWGuiWidget host;
    auto bench = std::make_unique<RecordingBench>(writeSkin(m_dir, graphSkin));
    bench->attach(&host);
    QCOMPARE(bench->load(), 0);
    bench->showAllObjects();
    tcGuiApGraph *graph = graphOf(*bench);
    host.setBench(std::move(bench));
    host.resize(600, 300);
    RecordingDragger dragger(graph);
    graph->setDragger(&dragger, false);
    // Equaliser mode with the audio spectrum shown, so the spectrum dragger can step the range.
    graph->setMode(tcGuiApGraph::ModeEqualiser | tcGuiApGraph::ModeAudio);
    dragger.calls.clear();

    // x = 12 lies in the left gutter of the graph at (0, 0), so the press goes to the spectrum
    // dragger and pressOutside() holds until release.
    send(host, QEvent::MouseButtonPress, QPoint(12, 100), Qt::LeftButton, Qt::LeftButton);
    QVERIFY(graph->pressOutside());
    // Moving up 4 pixels steps the range to 1, and moving up 10 in all steps it to 2; the
    // equaliser dragger sees none of it.
    send(host, QEvent::MouseMove, QPoint(12, 96), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(graph->range(), 1);
    QTRY_VERIFY(!host.isMoveThrottled());
    send(host, QEvent::MouseMove, QPoint(12, 90), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(graph->range(), 2);
    send(host, QEvent::MouseButtonRelease, QPoint(12, 90), Qt::LeftButton, Qt::NoButton);
    QVERIFY(!graph->pressOutside());
    QVERIFY(dragger.calls.empty());
    // The right gutter too; inside the plot the equaliser's dragger has it again.
    send(host, QEvent::MouseButtonPress, QPoint(531, 100), Qt::LeftButton, Qt::LeftButton);
    send(host, QEvent::MouseButtonRelease, QPoint(531, 100), Qt::LeftButton, Qt::NoButton);
    QVERIFY(dragger.calls.empty());
    // Column 530 is plot x 500, the 20 kHz column one past the plot, and still reaches the
    // equaliser dragger; row 100 is plot y 85.
    send(host, QEvent::MouseButtonPress, QPoint(530, 100), Qt::LeftButton, Qt::LeftButton);
    send(host, QEvent::MouseButtonRelease, QPoint(530, 100), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(dragger.calls, (std::vector<std::string>{"pressLeft 500,85", "release 500,85"}));
}

void tst_Graphs::spectrumDraggerStepsTheRange()
{
    auto bench = load(graphSkin);
    QVERIFY(bench);
    tcGuiApGraph *graph = graphOf(*bench);
    tcSpectrumDragger *spectrum = graph->spectrumDragger();
    QVERIFY(spectrum);
    // Outside audio spectrum mode nothing moves.
    QCOMPARE(spectrum->wheel(1), 0);
    QCOMPARE(graph->range(), 0);
    graph->setMode(tcGuiApGraph::ModeAudio);
    render(graph);
    const int redraws = graph->imageRedrawCount();
    QCOMPARE(spectrum->wheel(30), 0);
    QCOMPARE(graph->range(), 1);
    QVERIFY(graph->isDirty());
    // Dragging down by 40 lowers the range; the second drag leaves it clamped at 0.
    spectrum->drag(0, 40);
    QCOMPARE(graph->range(), 0);
    spectrum->drag(0, 40);
    QCOMPARE(graph->range(), 0);
    // Ten wheel steps up would pass 7; the range stops at the upper limit.
    for (int i = 0; i < 10; ++i) {
        graph->wheel(1, 0);
    }
    QCOMPARE(graph->range(), 7);
    // Many range changes since the last render still cost a single rebuild.
    render(graph);
    QCOMPARE(graph->imageRedrawCount(), redraws + 1);
}

void tst_Graphs::dynamicsGraph()
{
    auto bench = load("<dyngraph id=\"D\"><position x=\"0\" y=\"0\"/>"
                      "<color gutter_bg=\"202020\"/></dyngraph>");
    QVERIFY(bench);
    auto *graph = static_cast<tcGuiDynGraph *>(bench->findObject(tcString("D")));
    // With no size in the skin the dynamics graph takes 180 x 170 with its 141 x 136 plot at (30,
    // 9).
    QCOMPARE(QSize(graph->width(), graph->height()), QSize(180, 170));
    QCOMPARE(graph->plotRect(), QRect(30, 9, 141, 136));
    const tcGraphAxis *left = graph->leftAxis();
    const tcGraphAxis *bottom = graph->bottomAxis();
    QVERIFY(left && bottom);
    QCOMPARE(graph->rightAxis(), nullptr);
    QCOMPARE(left->title(), QStringLiteral("dBFS"));
    // The left axis is output level, 0 dB at the top and -80 at the bottom; the bottom axis is
    // input level, -80 at the left and 0 at the right.
    QCOMPARE(left->pixelOf(0), 0);
    QCOMPARE(left->pixelOf(-80), 136);
    QCOMPARE(bottom->pixelOf(-80), 0);
    QCOMPARE(bottom->pixelOf(0), 141);
    // Nine marks in 10 dB steps from 0 to -80; 0 dB is style 13 and drawn in the Major colour, -10
    // dB is style 6 and drawn Minor.
    QCOMPARE(left->marks().size(), size_t(9));
    QCOMPARE(left->marks()[0].label, QStringLiteral("0"));
    QCOMPARE(left->marks()[0].style, 13);
    QCOMPARE(left->marks()[1].style, 6);
    QCOMPARE(left->marks()[2].label, QStringLiteral("-20"));
    QCOMPARE(graph->spareVerticalAxis(0)->marks().size(), size_t(9));
    QCOMPARE(graph->spareVerticalAxis(1)->marks().size(), size_t(11));
    QCOMPARE(graph->spareVerticalAxis(1)->marks().front().label, QStringLiteral("+20"));
    QCOMPARE(graph->spareHorizontalAxis(0)->pixelOf(-60), 0);
    QVERIFY(graph->curves().empty());
    QImage shot = render(graph, QSize(200, 200));
    QCOMPARE(shot.pixel(60, 9), Major);       // 0 dB output line
    // One 10 dB step is 136 / 8 = 17 rows, so -10 dB is row 9 + 17.
    QCOMPARE(shot.pixel(60, 9 + 17), Minor);  // -10 dB
    QCOMPARE(shot.pixel(171, 60), Major);     // 0 dB input line, at the plot's right end
    QCOMPARE(shot.pixel(60, 55), PlotBg);
    QCOMPARE(shot.pixel(10, 150), GutterBg);
    // A curve is drawn in its colour over the grid, the last one two pixels wide.
    graph->curves().push_back({2, QPolygon({QPoint(0, 60), QPoint(140, 60)})});
    graph->markDirty();
    shot = render(graph, QSize(200, 200));
    int yellow = 0;
    for (int y = 9 + 55; y < 9 + 65; ++y) {
        yellow += shot.pixel(90, y) == 0xFFFFFF00u ? 1 : 0;
    }
    QCOMPARE(yellow, 2);
    // Nothing takes the mouse.
    QVERIFY(!graph->pressLeft(40, 40));
}

// Each of the ten skins is checked at scales 1, 1.5 and 2, giving 30 rows; every skin uses id "X"
// for the graph.
void tst_Graphs::axisLabelsFit_data()
{
    QTest::addColumn<QByteArray>("skin");
    QTest::addColumn<double>("scale");

    const QList<QPair<const char *, QByteArray>> graphs = {
        {"dynamics, built-in size", "<dyngraph id=\"X\"><position x=\"0\" y=\"0\"/></dyngraph>"},
        {"dynamics, default skin",
         "<dyngraph id=\"X\"><position x=\"0\" y=\"0\" w=\"146\" h=\"136\"/>"
         "<gutters left=\"30\" right=\"6\" top=\"2\" bottom=\"24\"/></dyngraph>"},
        {"dynamics, small",
         "<dyngraph id=\"X\"><position x=\"0\" y=\"0\" w=\"96\" h=\"90\"/>"
         "<gutters left=\"26\" right=\"4\" top=\"0\" bottom=\"16\"/></dyngraph>"},
        {"dynamics, large", "<dyngraph id=\"X\"><position x=\"0\" y=\"0\" w=\"360\" h=\"320\"/>"
                            "</dyngraph>"},
        {"history, built-in size", "<grhistory id=\"X\"><position x=\"0\" y=\"0\"/></grhistory>"},
        {"history, default skin",
         "<grhistory id=\"X\" seconds=\"30\"><position x=\"0\" y=\"0\" w=\"668\" h=\"136\"/>"
         "<gutters left=\"44\" right=\"104\" top=\"20\" bottom=\"18\"/></grhistory>"},
        {"history, narrow, 5 min",
         "<grhistory id=\"X\" seconds=\"300\"><position x=\"0\" y=\"0\" w=\"200\" h=\"90\"/>"
         "<gutters left=\"28\" right=\"22\" top=\"16\" bottom=\"16\"/></grhistory>"},
        {"history, 10 s", "<grhistory id=\"X\" seconds=\"10\"><position x=\"0\" y=\"0\" "
                          "w=\"300\" h=\"120\"/></grhistory>"},
        {"response, default skin",
         "<ap_graph id=\"X\"><position x=\"0\" y=\"0\" w=\"560\" h=\"232\"/>"
         "<gutters top=\"24\"/></ap_graph>"},
        {"response, small", "<ap_graph id=\"X\"><position x=\"0\" y=\"0\" w=\"220\" "
                            "h=\"110\"/></ap_graph>"},
    };
    for (const auto &[name, skin] : graphs) {
        for (double scale : {1.0, 1.5, 2.0}) {
            QTest::addRow("%s at %g", name, scale) << skin << scale;
        }
    }
}

// Every axis label inside the graph, none over another, and each axis still labelled at its
// first major mark (the ends are moved inside the plot's span, not left out).
void tst_Graphs::axisLabelsFit()
{
    QFETCH(QByteArray, skin);
    QFETCH(double, scale);
    auto bench = load(skin);
    QVERIFY(bench);
    bench->setScale(scale, scale);
    auto *graph = static_cast<tcGuiGraph *>(bench->findObject(tcString("X")));
    QVERIFY(graph);
    // Painting makes the image at the scale, which the text is measured for.
    render(graph, QSize(int(graph->width() * scale) + 1, int(graph->height() * scale) + 1));
    QCOMPARE(graph->image().devicePixelRatio(), scale);

    const std::vector<tcGuiGraph::AxisLabel> labels = graph->axisLabels();
    // The labels' rectangles are in the graph's unscaled coordinates, so the bounds use the
    // unscaled width and height.
    const QRectF bounds(0, 0, graph->width(), graph->height());
    for (size_t i = 0; i < labels.size(); ++i) {
        QVERIFY2(bounds.contains(labels[i].rect),
                 qPrintable(QStringLiteral("\"%1\" leaves the graph").arg(labels[i].text)));
        QVERIFY(!labels[i].rect.isEmpty());
        for (size_t j = 0; j < i; ++j) {
            QVERIFY2(
                !labels[i].rect.intersects(labels[j].rect),
                qPrintable(
                    QStringLiteral("\"%1\" overlaps \"%2\"").arg(labels[i].text, labels[j].text)));
        }
    }
    // Axes the graph lacks (null) and axes with no labelled major mark are skipped; titles do not
    // count toward the two labels each axis must show.
    for (const tcGraphAxis *axis : {graph->leftAxis(), graph->rightAxis(), graph->bottomAxis()}) {
        if (!axis) {
            continue;
        }
        const auto first = std::find_if(axis->marks().begin(), axis->marks().end(), [](auto &m) {
            return (m.style & tcGraphAxis::Major) && (m.style & tcGraphAxis::LabelText);
        });
        if (first == axis->marks().end()) {
            continue;
        }
        int shown = 0;
        bool firstShown = false;
        for (const tcGuiGraph::AxisLabel &label : labels) {
            if (label.axis == axis && !label.axisTitle) {
                ++shown;
                firstShown = firstShown || label.text == first->label;
            }
        }
        QVERIFY2(firstShown, qPrintable(first->label));
        QVERIFY2(shown >= 2, qPrintable(QString::number(shown)));
    }
}

QTEST_MAIN(tst_Graphs)
#include "tst_graphs.moc"

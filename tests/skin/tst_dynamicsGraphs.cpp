// The dynamics graph's live operating point and the gain-reduction history strip: where the
// point lands and what it repaints, how it holds and fades, how many blocks the strip keeps,
// how it scrolls (one column per block at its default span), and that the picture on the
// screen after scrolling is the one a full paint gives.

#include "skinTestSupport.h"

#include "tcGraphAxis.h"
#include "tcGuiDynGraph.h"
#include "tcGuiGrHistory.h"
#include "tcGuiGraphDragger.h"
#include "tcKWGuiWidget.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QtTest>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Opaque form of the skin's point colour FF00FF, compared against rendered pixels.
constexpr QRgb Point = 0xFFFF00FF;
// Exp, Dees and Comp are the opaque forms of historySkin's exp, dees and comp colours.
constexpr QRgb Exp = 0xFF0000FF;
constexpr QRgb Dees = 0xFF00FF00;
constexpr QRgb Comp = 0xFFFF0000;

// A bench that records what its objects ask of the host: areas to paint and pixels to move.
class HostRecordingBench : public RecordingBench
{
public:
    using RecordingBench::RecordingBench;

    // Areas are recorded in the order asked, then passed on to the base bench.
    void invalidate(const QRect &rect) override
    {
        invalidated.push_back(rect);
        RecordingBench::invalidate(rect);
    }
    bool scrollWidgetArea(const QRect &rect, int dx) override
    {
        scrolls.push_back({rect, dx});
        // Every scroll request is recorded. With moves off, failure is reported and nothing is
        // moved. With moves on, it also counts as done when no host is attached, so benches from
        // load() without a widget still report success.
        return moves ? RecordingBench::scrollWidgetArea(rect, dx) || !host() : false;
    }

    struct Scroll
    {
        QRect rect;
        int dx;
    };
    std::vector<QRect> invalidated;
    std::vector<Scroll> scrolls;
    // Decides whether scroll requests are carried out or refused.
    bool moves = true;
};

tcGuiGrHistory::Sample sampleOf(float exp, float dees, float comp, float level)
{
    // Only the three stage reductions and the level are set; any other fields keep Sample's
    // defaults.
    tcGuiGrHistory::Sample s;
    s.reduction[tcGuiGrHistory::Expander] = exp;
    s.reduction[tcGuiGrHistory::Deesser] = dees;
    s.reduction[tcGuiGrHistory::Compressor] = comp;
    s.level = level;
    return s;
}

// A block whose values move like speech through a compressor.
tcGuiGrHistory::Sample speech(int block)
{
    // The compressor follows 8·sin(0.37·block), clipped at zero: block 0 gives 0, block 4 gives
    // about 7.96. The de-esser gives 4 on blocks 0, 7, 14 and so on. The expander gives 10 on the
    // first four blocks of every 23, e.g. blocks 0-3 and 23-26. The level swings between -42 and
    // -18.
    const float comp = float(std::max(0.0, 8.0 * std::sin(block * 0.37)));
    const float dees = block % 7 == 0 ? 4.0f : 0.0f;
    const float exp = block % 23 < 4 ? 10.0f : 0.0f;
    return sampleOf(exp, dees, comp, float(-30.0 + 12.0 * std::sin(block * 0.11)));
}

} // namespace

class tst_DynamicsGraphs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void operatingPoint_data();
    void operatingPoint();
    void pointRepaintsOnlyItsPlaces();
    void pointHoldsFadesAndGoes();
    void mouseGoesToTheDragger();
    void historyKeepsItsSpan();
    void historyScrolls_data();
    void historyScrolls();
    void historyPaintsWhatItKeeps();
    void historyOnScreenIsAFullPaint_data();
    void historyOnScreenIsAFullPaint();
    void historySpanSteps();
    void historyPerChannel();

private:
    std::unique_ptr<HostRecordingBench> load(const QByteArray &body);
    static QImage render(tcGuiObject *object, QSize size);

    // One directory for all tests; each load rewrites skin.xml inside it.
    QTemporaryDir m_dir;
};

void tst_DynamicsGraphs::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

std::unique_ptr<HostRecordingBench> tst_DynamicsGraphs::load(const QByteArray &body)
{
    auto bench = std::make_unique<HostRecordingBench>(writeSkin(m_dir, body));
    // A failed load returns null, which each test catches with QVERIFY(bench).
    if (bench->load() != 0) {
        return nullptr;
    }
    bench->showAllObjects();
    bench->setPaintUngrouped(true);
    return bench;
}

QImage tst_DynamicsGraphs::render(tcGuiObject *object, QSize size)
{
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    // A black background makes any pixel the object did not paint read as black.
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    object->paint(painter);
    painter.end();
    return canvas;
}

// Graph D with point colour FF00FF on a black plot.
static const QByteArray dynSkin = "<dyngraph id=\"D\"><position x=\"10\" y=\"20\"/>"
                                  "<color point=\"FF00FF\" plot_bg=\"000000\"/></dyngraph>";

void tst_DynamicsGraphs::operatingPoint_data()
{
    QTest::addColumn<double>("input");
    QTest::addColumn<double>("output");

    QTest::newRow("unity, -40") << -40.0 << -40.0;
    // -10 in comes out at -22.5, below the unity line; -60 comes out at -72.
    QTest::newRow("compressed") << -10.0 << -22.5;
    QTest::newRow("expanded") << -60.0 << -72.0;
    QTest::newRow("full scale") << 0.0 << -6.0;
}

void tst_DynamicsGraphs::operatingPoint()
{
    QFETCH(double, input);
    QFETCH(double, output);
    auto bench = load(dynSkin);
    QVERIFY(bench);
    auto *graph = static_cast<tcGuiDynGraph *>(bench->findObject(tcString("D")));
    QCOMPARE(graph->pointState(), tcGuiDynGraph::PointState::None);
    graph->setOperatingPoint(input, output);
    QCOMPARE(graph->pointState(), tcGuiDynGraph::PointState::Live);
    // The 180 x 170 graph has a 141 x 136 plot at (40, 29): -80 .. 0 dBFS both ways.
    const QPointF expected(141.0 + input / 80.0 * 141.0, -output / 80.0 * 136.0);
    const QPointF at = graph->plotPoint(input, output);
    QVERIFY(std::fabs(at.x() - expected.x()) < 1e-6 && std::fabs(at.y() - expected.y()) < 1e-6);
    // The axis may round, so it only has to agree to within half a pixel.
    QVERIFY(std::fabs(graph->bottomAxis()->pixelOf(input) - expected.x()) <= 0.5);
    // The dot is drawn there in its colour.
    const QImage shot = render(graph, QSize(220, 220));
    // floor picks the pixel holding the point: (40 + 123.375, 29 + 38.25) gives (163, 67).
    const QPoint pixel(int(std::floor(40 + expected.x())), int(std::floor(29 + expected.y())));
    QCOMPARE(shot.pixel(pixel), Point);
    QVERIFY(graph->pointRect().contains(pixel));
    // Levels read back from the place.
    const QPointF levels = graph->levelsAt(at);
    QVERIFY(std::fabs(levels.x() - input) < 1e-6 && std::fabs(levels.y() - output) < 1e-6);
}

void tst_DynamicsGraphs::pointRepaintsOnlyItsPlaces()
{
    auto bench = load(dynSkin);
    QVERIFY(bench);
    auto *graph = static_cast<tcGuiDynGraph *>(bench->findObject(tcString("D")));
    // A first render builds the plot image, giving the baseline redraw count.
    render(graph, QSize(220, 220));
    const int redraws = graph->imageRedrawCount();
    graph->setOperatingPoint(-30.0, -30.0);
    const QRect first = graph->pointRect();
    // Only the requests caused by the next move are recorded.
    bench->invalidated.clear();
    graph->setOperatingPoint(-20.0, -24.0);
    // The old place and the new one, each a small square; the plot's image stays.
    QCOMPARE(bench->invalidated.size(), size_t(2));
    QCOMPARE(bench->invalidated[0], first);
    QCOMPARE(bench->invalidated[1], graph->pointRect());
    for (const QRect &area : bench->invalidated) {
        QVERIFY(area.width() <= 20 && area.height() <= 20);
    }
    render(graph, QSize(220, 220));
    // An unchanged redraw count shows that moving the point did not rebuild the plot image.
    QCOMPARE(graph->imageRedrawCount(), redraws);
    // The same point again asks for nothing.
    bench->invalidated.clear();
    graph->setOperatingPoint(-20.0, -24.0);
    QVERIFY(bench->invalidated.empty());
}

void tst_DynamicsGraphs::pointHoldsFadesAndGoes()
{
    auto bench = load(dynSkin);
    QVERIFY(bench);
    auto *graph = static_cast<tcGuiDynGraph *>(bench->findObject(tcString("D")));
    graph->setOperatingPoint(-30.0, -33.0);
    // A live point needs no ticking; only holding starts the animation.
    QVERIFY(!graph->animating());
    graph->holdOperatingPoint();
    QCOMPARE(graph->pointState(), tcGuiDynGraph::PointState::Held);
    QVERIFY(graph->animating());
    QCOMPARE(graph->operatingPoint(), QPointF(-30.0, -33.0));
    double last = graph->pointOpacity();
    QCOMPARE(last, 1.0);
    int ticks = 0;
    // The 100-tick cap stops the loop if the point never leaves Held; the exact count is checked
    // after it.
    while (graph->pointState() == tcGuiDynGraph::PointState::Held && ticks < 100) {
        graph->tick();
        ++ticks;
        // Opacity may stay level while holding but must never rise while fading.
        QVERIFY(graph->pointOpacity() <= last);
        last = graph->pointOpacity();
    }
    QCOMPARE(ticks, tcGuiDynGraph::HoldTicks + tcGuiDynGraph::FadeTicks);
    QCOMPARE(graph->pointState(), tcGuiDynGraph::PointState::None);
    QVERIFY(!graph->animating());
    // A signal again brings it back at once, whole.
    graph->setOperatingPoint(-25.0, -25.0);
    graph->holdOperatingPoint();
    // One tick into the hold, a new live value must restore full opacity and stop the animation.
    graph->tick();
    graph->setOperatingPoint(-24.0, -24.0);
    QCOMPARE(graph->pointOpacity(), 1.0);
    QVERIFY(!graph->animating());
    // Off line it goes without fading, and nothing of it is drawn.
    graph->clearOperatingPoint();
    QCOMPARE(graph->pointOpacity(), 0.0);
    const QImage shot = render(graph, QSize(220, 220));
    const QPointF at = graph->plotPoint(-24.0, -24.0);
    // The place where the point was must no longer show the point colour.
    QVERIFY(shot.pixel(int(40 + at.x()), int(29 + at.y())) != Point);
}

void tst_DynamicsGraphs::mouseGoesToTheDragger()
{
    auto bench = load(dynSkin);
    QVERIFY(bench);
    auto *graph = static_cast<tcGuiDynGraph *>(bench->findObject(tcString("D")));
    // With no dragger attached, the graph takes no left presses.
    QVERIFY(!graph->takesLeft());
    QVERIFY(!graph->pressLeft(60, 60));

    class Dragger : public tcGuiGraphDragger
    {
    public:
        using tcGuiGraphDragger::tcGuiGraphDragger;
        // The test dragger only records what it is given and returns 0.
        int pressLeft(int x, int y) override
        {
            presses.push_back(QPoint(x, y));
            return 0;
        }
        int drag(int dx, int dy) override
        {
            drags.push_back(QPoint(dx, dy));
            return 0;
        }
        std::vector<QPoint> presses;
        std::vector<QPoint> drags;
    } dragger(graph);
    graph->setDragger(&dragger);
    QCOMPARE(dragger.plotWidth(), 141);
    QVERIFY(graph->takesLeft());
    QVERIFY(graph->pressLeft(60, 60));
    // The press reaches the dragger in plot coordinates: (60 − 40, 60 − 29) = (20, 31).
    QCOMPARE(dragger.presses.back(), QPoint(20, 31));
    graph->drag(62, 59, 0);
    graph->drag(63, 59, ModShift);
    QCOMPARE(dragger.drags.size(), size_t(2));
    // The first drag reports (2, -1), its offset from the press at (60, 60); the shifted drag
    // after it is expected as (5, 0).
    QCOMPARE(dragger.drags[0], QPoint(2, -1));
    QCOMPARE(dragger.drags[1], QPoint(5, 0));
    // Removing the dragger takes left presses away from the graph again.
    graph->setDragger(nullptr);
    QVERIFY(!graph->takesLeft());
}

// History H at (8, 8), 364 x 180, with one colour per stage.
static const QByteArray historySkin =
    "<grhistory id=\"H\"><position x=\"8\" y=\"8\" w=\"364\" h=\"180\"/>"
    "<color plot_bg=\"000000\" exp=\"0000FF\" dees=\"00FF00\" comp=\"FF0000\" level=\"404040\"/>"
    "</grhistory>";

void tst_DynamicsGraphs::historyKeepsItsSpan()
{
    auto bench = load(historySkin);
    QVERIFY(bench);
    auto *history = static_cast<tcGuiGrHistory *>(bench->findObject(tcString("H")));
    QCOMPARE(history->seconds(), 30);
    // Thirty seconds as 300 blocks over 300 columns gives one column per block.
    QCOMPARE(history->spanBlocks(), 300);
    QCOMPARE(history->plotWidth(), 300);
    for (int block = 0; block < 400; ++block) {
        // The compressor value cycles through block % 20, so the order of the kept samples can be
        // checked.
        const tcGuiGrHistory::Sample s = sampleOf(0, 0, float(block % 20), -20);
        history->addBlock(&s, 1);
    }
    // Thirty seconds are shown; more is kept, so that a longer span shows it at once.
    QCOMPARE(history->shownBlocks(), 300);
    QCOMPARE(history->heldBlocks(0), 400);
    // sampleAt(0) is the newest block: 399 % 20 = 19; sampleAt(299) is block 100, whose value is
    // 0.
    QCOMPARE(history->sampleAt(0)->reduction[tcGuiGrHistory::Compressor], float(399 % 20));
    QCOMPARE(history->sampleAt(299)->reduction[tcGuiGrHistory::Compressor], float(100 % 20));
    history->setSeconds(60);
    // Sixty seconds spans 600 blocks, but only 400 are held, so 400 are shown.
    QCOMPARE(history->shownBlocks(), 400);
    // Five minutes at most.
    for (int block = 0; block < tcGuiGrHistory::Capacity; ++block) {
        const tcGuiGrHistory::Sample s = sampleOf(0, 0, 1, -20);
        history->addBlock(&s, 1);
    }
    // Adding Capacity more blocks fills the store; the oldest are dropped, so the held count stays
    // at Capacity.
    QCOMPARE(history->heldBlocks(0), tcGuiGrHistory::Capacity);
    history->setSeconds(1000);
    // Spans above the maximum are clamped to MaxSeconds.
    QCOMPARE(history->seconds(), tcGuiGrHistory::MaxSeconds);
    QCOMPARE(history->shownBlocks(), tcGuiGrHistory::Capacity);
    history->clear();
    QCOMPARE(history->heldBlocks(0), 0);
    // After clearing there is no sample to return, so sampleAt gives null.
    QCOMPARE(history->sampleAt(0), nullptr);
}

void tst_DynamicsGraphs::historyScrolls_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QList<int>>("moves"); // columns moved by each of the blocks 2, 3, 4, ...

    QTest::newRow("30 s: a column a block") << 30 << 1.0 << QList<int>{1, 1, 1, 1, 1, 1};
    QTest::newRow("10 s: three columns a block") << 10 << 1.0 << QList<int>{3, 3, 3, 3};
    // One minute spreads 600 blocks over 300 columns, so blocks 2, 3, 4 and 5 move 0, 1, 0 and 1
    // columns.
    QTest::newRow("1 min: a column every other block") << 60 << 1.0 << QList<int>{0, 1, 0, 1};
    // Five minutes spreads 3000 blocks over 300 columns, so only every tenth block moves a column.
    QTest::newRow("5 min: a column every ten blocks")
        << 300 << 1.0 << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    // At scale 2 the plot has 600 columns, so each block moves two.
    QTest::newRow("30 s at twice the size: two columns") << 30 << 2.0 << QList<int>{2, 2, 2};
}

void tst_DynamicsGraphs::historyScrolls()
{
    QFETCH(int, seconds);
    QFETCH(double, scale);
    QFETCH(QList<int>, moves);
    auto bench = load(historySkin);
    QVERIFY(bench);
    bench->setScale(scale, scale);
    auto *history = static_cast<tcGuiGrHistory *>(bench->findObject(tcString("H")));
    history->setSeconds(seconds);
    // The column count follows the scale: 300 at 1x, 375 at 1.25x.
    QCOMPARE(history->columnCount(), int(300 * scale));
    QImage canvas(int(400 * scale), int(200 * scale), QImage::Format_ARGB32_Premultiplied);
    const auto paint = [&] {
        QPainter painter(&canvas);
        bench->paint(painter, canvas.rect());
    };
    paint();
    const tcGuiGrHistory::Sample first = speech(0);
    history->addBlock(&first, 1);
    // The first block is added and painted outside the loop, so each loop pass starts from a
    // painted strip.
    paint();
    for (int i = 0; i < moves.size(); ++i) {
        bench->scrolls.clear();
        bench->invalidated.clear();
        // speech(i + 1) continues the sequence after the first block, speech(0).
        const tcGuiGrHistory::Sample s = speech(i + 1);
        history->addBlock(&s, 1);
        const int moved = moves[i];
        if (moved == 0) {
            QVERIFY(bench->scrolls.empty());
        } else {
            QCOMPARE(bench->scrolls.size(), size_t(1));
            // A negative dx moves the plot's pixels left by the number of columns the block added.
            QCOMPARE(bench->scrolls[0].dx, -moved);
            QCOMPARE(bench->scrolls[0].rect, history->plotWidgetRect());
        }
        // Only the newest columns are painted again: a sliver of the strip.
        QCOMPARE(bench->invalidated.size(), size_t(1));
        const QRect widget = bench->toWidgetRect(bench->invalidated[0]);
        // The repainted width may be the moved columns (at least one) plus a margin of
        // 2·ceil(scale): at scale 2 with two columns moved, that is up to 6.
        QVERIFY2(widget.width() <= std::max(moved, 1) + 2 * int(std::ceil(scale)),
                 qPrintable(QStringLiteral("%1 columns painted").arg(widget.width())));
        // The repainted sliver must reach the plot's right edge, where new columns appear.
        QVERIFY(widget.right() >= history->plotWidgetRect().right());
        paint();
    }
}

void tst_DynamicsGraphs::historyPaintsWhatItKeeps()
{
    auto bench = load(historySkin);
    QVERIFY(bench);
    auto *history = static_cast<tcGuiGrHistory *>(bench->findObject(tcString("H")));
    // The plot is 300 x 142 at (42, 26); 24 dB of reduction over its height.
    QCOMPARE(history->plotRect(), QRect(42, 26, 300, 142));
    for (int block = 0; block < 10; ++block) {
        // 12 dB of compression on a 24 dB scale should sit halfway down the 142-pixel plot, at row
        // 71; the level of -120 stays out of view.
        const tcGuiGrHistory::Sample s = sampleOf(0, 0, 12, -120);
        history->addBlock(&s, 1);
    }
    QImage shot = render(history, QSize(400, 200));
    // The newest column, at the right end, has the compressor's line halfway down.
    const int x = 42 + 299;
    const int y = 26 + 71;
    QCOMPARE(shot.pixel(x, y), Comp);
    // The line is thin: three rows above it the colour is not the compressor's.
    QVERIFY(shot.pixel(x, y - 3) != Comp);
    // Ten blocks fill ten columns; the one before them is empty.
    QCOMPARE(shot.pixel(42 + 290, y), Comp);
    QVERIFY(shot.pixel(42 + 289, y) != Comp);
    // A stage that does nothing draws no line, not even at the top.
    QVERIFY(shot.pixel(x, 26) != Exp && shot.pixel(x, 26) != Dees);
}

void tst_DynamicsGraphs::historyOnScreenIsAFullPaint_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("seconds");
    QTest::newRow("1x, 30 s") << 1.0 << 30;
    QTest::newRow("1x, 1 min") << 1.0 << 60;
    QTest::newRow("2x, 10 s") << 2.0 << 10;
    QTest::newRow("1.25x, 30 s") << 1.25 << 30;
}

void tst_DynamicsGraphs::historyOnScreenIsAFullPaint()
{
    QFETCH(double, scale);
    QFETCH(int, seconds);
    // A real shown widget is needed so that scrolls move pixels in its backing store.
    tcKWGuiWidget host;
    auto owned = std::make_unique<HostRecordingBench>(writeSkin(m_dir, historySkin));
    HostRecordingBench *bench = owned.get();
    bench->attach(&host);
    QCOMPARE(bench->load(), 0);
    bench->setPaintUngrouped(true);
    bench->showAllObjects();
    bench->setScale(scale, scale);
    auto *history = static_cast<tcGuiGrHistory *>(bench->findObject(tcString("H")));
    history->setHostWidget(&host);
    history->setSeconds(seconds);
    // 380 x 200 covers the skin's 8 + 364 by 8 + 180 area, scaled.
    host.resize(int(380 * scale), int(200 * scale));
    host.setBench(std::move(owned));
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    const auto settle = [&host] {
        // Posted events are delivered and processed after each block, so each scroll and repaint
        // reaches the window before the next block arrives.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    };
    settle();
    int scrolled = 0;
    for (int block = 0; block < 150; ++block) {
        const tcGuiGrHistory::Sample s = speech(block);
        const size_t before = bench->scrolls.size();
        history->addBlock(&s, 1);
        // A block counts once if it asked for any scroll; 150 blocks at one minute give about 75,
        // at 30 s all 150.
        scrolled += bench->scrolls.size() > before ? 1 : 0;
        settle();
    }
    QVERIFY2(scrolled > 50, qPrintable(QStringLiteral("%1 scrolls").arg(scrolled)));
    // What the window holds now, built up column by column (the offscreen screen grabs the
    // window's backing store), against a paint of everything.
    const QImage shown =
        host.screen()->grabWindow(host.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    // host.grab paints everything afresh, while the screen grab holds what the incremental scrolls
    // and slivers built up.
    const QImage full = host.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect plot = history->plotWidgetRect();
    int differing = 0;
    for (int y = plot.top(); y <= plot.bottom(); ++y) {
        for (int x = plot.left(); x <= plot.right(); ++x) {
            differing += shown.pixel(x, y) != full.pixel(x, y) ? 1 : 0;
        }
    }
    // Every plot pixel must match, so scrolling plus partial repaints leave exactly what a full
    // paint gives.
    QCOMPARE(differing, 0);
}

void tst_DynamicsGraphs::historySpanSteps()
{
    auto bench = load(historySkin);
    QVERIFY(bench);
    auto *history = static_cast<tcGuiGrHistory *>(bench->findObject(tcString("H")));
    // Static so the capture-free lambda, which becomes a plain function pointer, can still reach
    // it; cleared in case the test runs again.
    static std::vector<int> told;
    told.clear();
    history->setSpanChanged([](void *, int, int seconds) { told.push_back(seconds); });
    QVERIFY(history->takesFocus());
    QVERIFY(history->takesKeySteps());
    // A step up from 30 s goes to 60 s; the wheel then goes to 120 s, a step down back to 60 s.
    history->keyStep(1, 0);
    QCOMPARE(history->seconds(), 60);
    history->wheel(1, 0);
    QCOMPARE(history->seconds(), 120);
    history->keyStep(-1, 0);
    QCOMPARE(history->seconds(), 60);
    QVERIFY(history->keyHomeEnd(true));
    QCOMPARE(history->seconds(), 300);
    history->keyStep(1, 0);
    // Stepping past the top stays at 300 and sends no notification, which is why `told` holds only
    // one 300.
    QCOMPARE(history->seconds(), 300);
    QVERIFY(history->keyHomeEnd(false));
    QCOMPARE(history->seconds(), 10);
    QCOMPARE(told, (std::vector<int>{60, 120, 60, 300, 10}));
    // A span between the listed ones steps to its neighbours.
    history->setSeconds(45);
    history->keyStep(-1, 0);
    QCOMPARE(history->seconds(), 30);
    history->setSeconds(45);
    history->keyStep(1, 0);
    QCOMPARE(history->seconds(), 60);
    // The time labels follow the span.
    QCOMPARE(history->bottomAxis()->marks().back().label, QStringLiteral("now"));
    QCOMPARE(history->bottomAxis()->marks().front().label, QStringLiteral("-1 min"));
    QCOMPARE(history->title(), QStringLiteral("GAIN REDUCTION  1 min"));
}

void tst_DynamicsGraphs::historyPerChannel()
{
    for (bool perChannel : {false, true}) {
        // Each pass loads a fresh bench, so the two modes do not share history.
        auto bench = load(historySkin);
        QVERIFY(bench);
        auto *history = static_cast<tcGuiGrHistory *>(bench->findObject(tcString("H")));
        history->setPerChannel(perChannel);
        for (int block = 0; block < 50; ++block) {
            tcGuiGrHistory::Sample four[4];
            for (int c = 0; c < 4; ++c) {
                // Channels hold compressor values 1 to 4, so each channel's samples can be told
                // apart.
                four[c] = sampleOf(0, 0, float(c + 1), -20);
            }
            history->addBlock(four, 4);
        }
        QCOMPARE(history->heldBlocks(0), 50);
        // Channel 0 is always kept; channel 2 only in per-channel mode.
        QCOMPARE(history->heldBlocks(2), perChannel ? 50 : 0);
        QCOMPARE(history->sampleAt(0)->reduction[tcGuiGrHistory::Compressor], 1.0f);
        history->setShownChannel(2);
        if (perChannel) {
            // Every channel kept its own: the third one's is there at once.
            QCOMPARE(history->shownBlocks(), 50);
            QCOMPARE(history->sampleAt(0)->reduction[tcGuiGrHistory::Compressor], 3.0f);
        } else {
            // Without per-channel history, switching to channel 2 has nothing to show.
            QCOMPARE(history->shownBlocks(), 0);
        }
    }
}

QTEST_MAIN(tst_DynamicsGraphs)
#include "tst_dynamicsGraphs.moc"

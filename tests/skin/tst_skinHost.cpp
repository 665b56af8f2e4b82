/*
 * Tests the skin bench's event routing, coordinate scaling, painting and group forwarding, and the
 * host widget that shows a bench. Probe objects answer the bench as each test chooses and log
 * every call they receive into one shared list. TestGroup logs what the bench forwards to control
 * groups, and RecordingHost logs the areas it paints and the context menus it opens. Most tests
 * build a bench from an empty skin with emptyBench, place probes with add and either drive the
 * bench's route calls directly or give the bench to a shown host and send it real mouse and wheel
 * events. Each test then compares the logs.
 */
#include "skinTestSupport.h"

#include "tcBenchGroup.h"
#include "tcGuiImage.h"
#include "tcKWGuiWidget.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

namespace {

// Shared log of probe calls, one entry per call such as "A pressLeft 30,30". init clears it before
// every test function, and some tests clear it mid-way so that only the calls that follow are
// compared.
std::vector<std::string> g_calls;

// A skin object whose answers the test chooses; it records what the bench asks of it.
class Probe : public tcGuiObject
{
public:
    // The defaults make a button that takes and accepts left presses only. A takes flag decides
    // whether the bench considers the probe for that input at all. An accepts flag is the probe's
    // answer to a press it was offered.
    struct Options
    {
        bool takesLeft = true;
        bool acceptsLeft = true;
        bool takesRight = false;
        bool acceptsRight = true;
        bool takesWheel = false;
        bool takesDoubleClick = false;
        bool tracksHover = false;
    };

    // Copies the rectangle into the base position fields, then derives the object rectangle from
    // them. That rectangle is the one that hit tests and painting use.
    Probe(tcBench *bench, const char *name, QRect rect, Options options)
        : tcGuiObject(bench, tcString(name), tcGuiKind::Button), m_options(options)
    {
        m_x = rect.x();
        m_y = rect.y();
        m_width = rect.width();
        m_height = rect.height();
        computeObjectRect();
        // The caption area is set to the freshly computed object rectangle, so it has to come
        // after computeObjectRect.
        m_captionRect = m_objectRect;
    }

    bool takesLeft() const override { return m_options.takesLeft; }
    bool takesRight() const override { return m_options.takesRight; }
    bool takesWheel() const override { return m_options.takesWheel; }
    bool takesDoubleClick() const override { return m_options.takesDoubleClick; }
    bool tracksHover() const override { return m_options.tracksHover; }
    // Logs the press and then answers with acceptsLeft. A false answer is what the bench reports
    // as PressDeclined, and the bench then sets no capture.
    bool pressLeft(int x, int y) override
    {
        record("pressLeft", x, y);
        return m_options.acceptsLeft;
    }
    // Works like pressLeft but answers with acceptsRight. contextMenuOnEmptySkin relies on a false
    // answer here to suppress the menu.
    bool pressRight(int x, int y) override
    {
        record("pressRight", x, y);
        return m_options.acceptsRight;
    }
    void release(int x, int y) override { record("release", x, y); }
    // Keeps the modifiers so that captureLastsUntilTheRelease can check that the bench passes them
    // through to the captured object.
    void drag(int x, int y, int modifiers) override
    {
        record("drag", x, y);
        lastModifiers = modifiers;
    }
    // Passes on to the base hover so its own handling still runs. movesWithoutCaptureHover then
    // reads isHovered from the base.
    void hover(int x, int y, int modifiers) override
    {
        record("hover", x, y);
        tcGuiObject::hover(x, y, modifiers);
    }
    // Logs the step count and the modifier bits as plain integers, with no position. For example,
    // ModControl with one step down logs "W1 wheel -1 2".
    void wheel(int steps, int modifiers) override
    {
        g_calls.push_back(std::string(name().text()) + " wheel " + std::to_string(steps) + " " +
                          std::to_string(modifiers));
    }
    void doubleClick(int x, int y) override { record("doubleClick", x, y); }
    void tick() override { g_calls.push_back(std::string(name().text()) + " tick"); }
    // Solid green, which the pixel checks read as 0xFF00FF00. Any green pixel therefore proves
    // that this probe painted there.
    void paint(QPainter &painter) override { painter.fillRect(m_objectRect, Qt::green); }

    int lastModifiers = 0;

private:
    // Builds the "NAME what x,y" form that every expected list in the tests spells out.
    void record(const char *what, int x, int y)
    {
        g_calls.push_back(std::string(name().text()) + " " + what + " " + std::to_string(x) + "," +
                          std::to_string(y));
    }

    Options m_options;
};

// A control group that holds the objects it is given and records the bench's forwarding.
class TestGroup : public tcBenchGroup
{
public:
    // coarseAnswer is the value coarse_focused returns. In forwardingToGroups the bench keeps
    // asking groups while the answer is -1 and stops at the first group answering 0, so that
    // group's successors never log "coarse on".
    explicit TestGroup(int coarseAnswer = -1) : m_coarseAnswer(coarseAnswer) {}

    // Paints members in the order they were pushed and skips those that do not meet the repaint
    // rectangle. This is how onlyGroupedObjectsArePainted shows a partial repaint leaving a
    // distant object untouched.
    void paintObjects(QPainter &painter, const QRect &rect) override
    {
        for (tcGuiObject *object : members) {
            if (object->intersects(rect)) {
                object->paint(painter);
            }
        }
    }
    // Membership is by pointer identity. The painting test expects an object that no group holds
    // to stay unpainted unless setPaintUngrouped(true) was called.
    bool holdsObject(const tcGuiObject *object) const override
    {
        return std::find(members.begin(), members.end(), object) != members.end();
    }
    void setting_changed(int id, int channel) override
    {
        calls.push_back("setting " + std::to_string(id) + " " + std::to_string(channel));
    }
    void global_changed(int id) override { calls.push_back("global " + std::to_string(id)); }
    void reset_meters() override { calls.push_back("reset"); }
    // Records only the first byte of the block. The test passes a 98-byte block whose first byte
    // is 7 and whose other bytes are zero.
    void show_meters(const uint8_t *block) override
    {
        calls.push_back("meters " + std::to_string(block[0]));
    }
    void step_focused(int steps) override { calls.push_back("step " + std::to_string(steps)); }
    int coarse_focused(bool on) override
    {
        calls.push_back(on ? "coarse on" : "coarse off");
        return m_coarseAnswer;
    }
    void activate(bool on) override { calls.push_back(on ? "activate" : "deactivate"); }
    void refresh_all() override { calls.push_back("refresh_all"); }

    // Pointers returned by add. The bench was handed these objects as unique_ptr, so the group
    // only refers to them.
    std::vector<tcGuiObject *> members;
    std::vector<std::string> calls;

private:
    int m_coarseAnswer;
};

// A host that records the areas it is asked to paint and the context menus it opens.
class RecordingHost : public tcKWGuiWidget
{
public:
    // The host passes global coordinates here; contextMenuOnEmptySkin compares the recorded point
    // with mapToGlobal of the click.
    void contextMenu(int x, int y) override { menus.push_back(QPoint(x, y)); }
    std::vector<QRect> painted;
    std::vector<QPoint> menus;

protected:
    // Records the area before the base paints, so the tests can check which area each repaint
    // request produced.
    void paintEvent(QPaintEvent *event) override
    {
        painted.push_back(event->rect());
        tcKWGuiWidget::paintEvent(event);
    }
};

// Paints everything that is still pending at once, then forgets what was painted.
void settle(RecordingHost &host)
{
    // Waits for the first paint after show. Otherwise that initial paint could arrive after the
    // clear below and be mistaken for the repaint under test.
    QTRY_VERIFY(!host.painted.empty());
    host.repaint();
    host.painted.clear();
}

// Pointer moves sent straight to the widget, whatever the platform's cursor does.
void moveMouse(QWidget &widget, QPoint at)
{
    // The global position comes from mapToGlobal, and sendEvent delivers the event synchronously,
    // so the handler has run before moveMouse returns.
    QMouseEvent event(QEvent::MouseMove, QPointF(at), widget.mapToGlobal(QPointF(at)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

// Counts its own destructions through the given pointer, so benchOwnership can tell exactly when
// the host deletes a bench.
class CountedBench : public RecordingBench
{
public:
    explicit CountedBench(int *destroyed) : RecordingBench(QString()), m_destroyed(destroyed) {}
    ~CountedBench() override { ++*m_destroyed; }

private:
    int *m_destroyed;
};

} // namespace

// The bench's run-time services and the host widget: painting, repaint requests, routing with
// capture, scaling, the window drag band, the move throttle and the wheel.
class tst_SkinHost : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function, so no test sees another test's probe calls.
    void init();
    void pressGoesToTheFirstObjectCreated();
    void captureLastsUntilTheRelease();
    void rightButtonHasItsOwnCapture();
    void movesWithoutCaptureHover();
    void wheelAndDoubleClick();
    void scalingOfCoordinates_data();
    void scalingOfCoordinates();
    void repaintRequestsAreScaled();
    void dragBand_data();
    void dragBand();
    void contextMenuOnEmptySkin();
    void movesAreThrottled();
    void wheelNotchesAndModifiers();
    void onlyGroupedObjectsArePainted();
    void backgroundFromBkgrnd();
    void oneObjectRepaintsOnlyItself();
    void benchOwnership();
    void fitAndCentre();
    void aPanelLargerThanTheScreenKeepsItsTopLeftOnIt_data();
    void aPanelLargerThanTheScreenKeepsItsTopLeftOnIt();
    void forwardingToGroups();
    void navigationListAndTick();

private:
    std::unique_ptr<RecordingBench> emptyBench();
    Probe *add(tcBench &bench, const char *name, QRect rect, Probe::Options options = {});
};

void tst_SkinHost::init()
{
    g_calls.clear();
}

// Loads from an empty folder path, which gives a skin with no objects and no BKGRND. It returns
// null whenever load reports a non-zero result.
std::unique_ptr<RecordingBench> tst_SkinHost::emptyBench()
{
    auto bench = std::make_unique<RecordingBench>(QString());
    if (bench->load() != 0) {
        return nullptr;
    }
    return bench;
}

// addObject takes ownership and returns a base pointer, which is cast back because the object was
// just made as a Probe. The probe is shown because routing passes over hidden objects.
Probe *tst_SkinHost::add(tcBench &bench, const char *name, QRect rect, Probe::Options options)
{
    auto *probe =
        static_cast<Probe *>(bench.addObject(std::make_unique<Probe>(&bench, name, rect, options)));
    probe->show(true);
    return probe;
}

// A and B overlap at 30,30, and A, created first, gets the press. Each press is followed by a
// release so that the next press is routed afresh instead of going to a capture.
void tst_SkinHost::pressGoesToTheFirstObjectCreated()
{
    auto bench = emptyBench();
    Probe *first = add(*bench, "A", QRect(0, 0, 50, 50));
    add(*bench, "B", QRect(20, 20, 50, 50));
    QCOMPARE(bench->routePressLeft(30, 30), int(tcBench::PressTaken));
    QCOMPARE(g_calls, std::vector<std::string>{"A pressLeft 30,30"});
    bench->routeReleaseLeft(30, 30);

    // Hidden objects and objects that take no left presses are passed over.
    g_calls.clear();
    // With A hidden, B is the only visible object under 30,30.
    first->hide();
    QCOMPARE(bench->routePressLeft(30, 30), int(tcBench::PressTaken));
    QCOMPARE(g_calls.front(), std::string("B pressLeft 30,30"));
    bench->routeReleaseLeft(30, 30);
    Probe::Options noLeft;
    noLeft.takesLeft = false;
    auto fresh = emptyBench();
    // C is first and covers the point but takes no left presses, so D receives the press.
    add(*fresh, "C", QRect(0, 0, 50, 50), noLeft);
    add(*fresh, "D", QRect(0, 0, 50, 50));
    g_calls.clear();
    fresh->routePressLeft(10, 10);
    QCOMPARE(g_calls, std::vector<std::string>{"D pressLeft 10,10"});

    // Edges are inside: x from x to x + width.
    QCOMPARE(fresh->routePressLeft(50, 50), int(tcBench::PressTaken));
    // Ends D's capture so that the next press is hit-tested. At 51 the press is one past x + width
    // and reports PressMissed, which is distinct from PressDeclined.
    fresh->routeReleaseLeft(50, 50);
    QCOMPARE(fresh->routePressLeft(51, 50), int(tcBench::PressMissed));
}

// The three press results are exercised here: Declined when the object is hit but answers false,
// Taken when it accepts, and Missed when nothing is hit.
void tst_SkinHost::captureLastsUntilTheRelease()
{
    auto bench = emptyBench();
    Probe::Options declining;
    declining.acceptsLeft = false;
    add(*bench, "NO", QRect(0, 0, 10, 10), declining);
    Probe *knob = add(*bench, "K", QRect(20, 0, 10, 10));

    // A declined press sets no capture, so the release that follows has no target and returns
    // false.
    QCOMPARE(bench->routePressLeft(5, 5), int(tcBench::PressDeclined));
    QVERIFY(!bench->leftCapture());
    QVERIFY(!bench->routeReleaseLeft(5, 5));

    QCOMPARE(bench->routePressLeft(25, 5), int(tcBench::PressTaken));
    QCOMPARE(bench->leftCapture(), knob);
    // While K holds the capture, a move is delivered as a drag to K even far outside its
    // rectangle, and routeMove returns true.
    QVERIFY(bench->routeMove(200, 300, ModShift)); // far outside: still the captured object
    QCOMPARE(knob->lastModifiers, int(ModShift));
    QVERIFY(bench->routeReleaseLeft(201, 301));
    QVERIFY(!bench->leftCapture());
    // The release above cleared the capture, so a second release returns false and logs nothing.
    QVERIFY(!bench->routeReleaseLeft(25, 5));
    const std::vector<std::string> expected{"NO pressLeft 5,5", "K pressLeft 25,5",
                                            "K drag 200,300", "K release 201,301"};
    QCOMPARE(g_calls, expected);
}

// One probe holds the left and the right capture at the same time. Releasing the right one leaves
// the left capture in place.
void tst_SkinHost::rightButtonHasItsOwnCapture()
{
    auto bench = emptyBench();
    Probe::Options both;
    both.takesRight = true;
    Probe *probe = add(*bench, "P", QRect(0, 0, 10, 10), both);
    QCOMPARE(bench->routePressLeft(1, 1), int(tcBench::PressTaken));
    QCOMPARE(bench->routePressRight(2, 2), int(tcBench::PressTaken));
    QCOMPARE(bench->rightCapture(), probe);
    QVERIFY(bench->routeReleaseRight(3, 3));
    QCOMPARE(bench->leftCapture(), probe);
    QVERIFY(!bench->rightCapture());
    QVERIFY(bench->routeReleaseLeft(4, 4));
    // The right capture ends with the object's release, as the left one does.
    const std::vector<std::string> expected{"P pressLeft 1,1", "P pressRight 2,2", "P release 3,3",
                                            "P release 4,4"};
    QCOMPARE(g_calls, expected);
}

// Of the three probes at the same place, only T both tracks hover and is visible. N tracks none
// and H is hidden, so only T logs a hover.
void tst_SkinHost::movesWithoutCaptureHover()
{
    auto bench = emptyBench();
    Probe::Options hovering;
    hovering.tracksHover = true;
    Probe *tracking = add(*bench, "T", QRect(0, 0, 10, 10), hovering);
    add(*bench, "N", QRect(0, 0, 10, 10));
    Probe *hidden = add(*bench, "H", QRect(0, 0, 10, 10), hovering);
    hidden->hide();
    // Without a capture a move returns false even though a hover was delivered.
    QVERIFY(!bench->routeMove(5, 5, 0));
    QCOMPARE(g_calls, std::vector<std::string>{"T hover 5,5"});
    QVERIFY(tracking->isHovered());
    // Moving off T's rectangle clears its hover state without any press.
    bench->routeMove(50, 50, 0);
    QVERIFY(!tracking->isHovered());
}

// PLAIN takes neither wheel nor double-click and is passed over. W1 and W2 both qualify, and W1,
// created first, gets both events.
void tst_SkinHost::wheelAndDoubleClick()
{
    auto bench = emptyBench();
    Probe::Options plain;
    Probe::Options wheel;
    wheel.takesWheel = true;
    wheel.takesDoubleClick = true;
    add(*bench, "PLAIN", QRect(0, 0, 10, 10), plain);
    add(*bench, "W1", QRect(0, 0, 10, 10), wheel);
    add(*bench, "W2", QRect(0, 0, 10, 10), wheel);
    QVERIFY(bench->routeWheel(5, 5, -1, ModControl));
    // A wheel or double-click that hits no taking object returns false.
    QVERIFY(!bench->routeWheel(50, 5, 1, 0));
    QVERIFY(bench->routeDoubleClick(6, 6));
    QVERIFY(!bench->routeDoubleClick(60, 6));
    const std::vector<std::string> expected{"W1 wheel -1 2", "W1 doubleClick 6,6"};
    QCOMPARE(g_calls, expected);
}

// factor is applied to both axes, widget is a widget coordinate, skin is the expected
// widget-to-skin result and scaled is the expected skin-to-widget result. For 1.5: 100 / 1.5 =
// 66.7 → 67 and 100 × 1.5 = 150. For 2.0: 101 / 2 = 50.5 → 51.
void tst_SkinHost::scalingOfCoordinates_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("widget");
    QTest::addColumn<int>("skin");
    QTest::addColumn<int>("scaled");

    QTest::newRow("1.5") << 1.5 << 100 << 67 << 150;
    QTest::newRow("2.0") << 2.0 << 101 << 51 << 202;
    QTest::newRow("0.5") << 0.5 << 10 << 20 << 5;
    // For 1.25: 7 / 1.25 = 5.6 → 6 and 7 × 1.25 = 8.75 → 9.
    QTest::newRow("1.25 rounds to nearest") << 1.25 << 7 << 6 << 9;
    QTest::newRow("off") << 1.0 << 7 << 7 << 7;
    // Factors of zero or below are expected to leave the mapping at identity and isScaled false.
    QTest::newRow("zero is refused") << 0.0 << 7 << 7 << 7;
    QTest::newRow("negative is refused") << -2.0 << 7 << 7 << 7;
}

void tst_SkinHost::scalingOfCoordinates()
{
    QFETCH(double, factor);
    QFETCH(int, widget);
    QFETCH(int, skin);
    QFETCH(int, scaled);
    auto bench = emptyBench();
    bench->setScale(factor, factor);
    // The bench reports scaling only for a positive factor other than 1.
    QCOMPARE(bench->isScaled(), factor > 0 && factor != 1.0);
    QCOMPARE(bench->toSkinX(widget), skin);
    QCOMPARE(bench->toSkinY(widget), skin);
    QCOMPARE(bench->scaleX(widget), scaled);
    QCOMPARE(bench->scaleY(widget), scaled);
    // A 1 × 1 probe at the expected skin coordinate proves that routePressLeft converts the widget
    // coordinate before hit testing. Because edges are inside, the probe covers skin to skin + 1.
    add(*bench, "P", QRect(skin, skin, 1, 1));
    QCOMPARE(bench->routePressLeft(widget, widget), int(tcBench::PressTaken));
    QCOMPARE(g_calls.front(), "P pressLeft " + std::to_string(skin) + "," + std::to_string(skin));
}

// The scale is 1.5 across and 2.0 down. The skin rectangle (10,10,20,20) maps to the widget
// corners 10 × 1.5 = 15, 30 × 1.5 = 45, 10 × 2 = 20 and 30 × 2 = 60. QRect built from two points
// is inclusive, so it is 31 × 41.
void tst_SkinHost::repaintRequestsAreScaled()
{
    RecordingHost host;
    auto bench = std::make_unique<RecordingBench>(QString());
    bench->attach(&host);
    QCOMPARE(bench->load(), 0);
    bench->setScale(1.5, 2.0);
    QCOMPARE(bench->toWidgetRect(QRect(10, 10, 20, 20)), QRect(QPoint(15, 20), QPoint(45, 60)));
    // The skin area a widget area covers includes the partly covered skin pixels.
    QVERIFY(bench->toSkinRect(QRect(15, 20, 31, 41)).contains(QRect(10, 10, 20, 20)));
    host.resize(200, 200);
    // The probe belongs to no group, so without this it would never paint green.
    bench->setPaintUngrouped(true);
    Probe *probe = add(*bench, "P", QRect(10, 10, 20, 20));
    host.setBench(std::move(bench));
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    settle(host);
    probe->repaint();
    QTRY_VERIFY(!host.painted.empty());
    // The painted area must cover the probe's scaled area yet be narrower than 40. This shows that
    // the request was scaled rather than widened to the whole widget.
    QVERIFY(host.painted.back().contains(QRect(15, 20, 30, 40)));
    QVERIFY(host.painted.back().width() < 40);
    const QImage shot = host.grab().toImage();
    // The inner corners of the scaled area are green. At 47,62, past the scaled rectangle, the
    // empty skin shows black.
    QCOMPARE(shot.pixel(16, 21), 0xFF00FF00u);
    QCOMPARE(shot.pixel(44, 59), 0xFF00FF00u);
    QCOMPARE(shot.pixel(47, 62), 0xFF000000u);
}

// With dragging allowed, a press in rows 0 to 29 starts a window drag and row 30 does not. A press
// on an object, even one that declines, never starts a drag.
void tst_SkinHost::dragBand_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<bool>("onDecliningObject");
    QTest::addColumn<bool>("drags");

    QTest::newRow("top row") << 0 << true << false << true;
    QTest::newRow("row 29") << 29 << true << false << true;
    QTest::newRow("row 30") << 30 << true << false << false;
    QTest::newRow("not allowed") << 10 << false << false << false;
    QTest::newRow("object declines the press") << 10 << true << true << false;
}

void tst_SkinHost::dragBand()
{
    QFETCH(int, y);
    QFETCH(bool, allowed);
    QFETCH(bool, onDecliningObject);
    QFETCH(bool, drags);
    RecordingHost host;
    auto bench = emptyBench();
    Probe::Options declining;
    declining.acceptsLeft = false;
    if (onDecliningObject) {
        add(*bench, "NO", QRect(0, 0, 100, 40), declining);
    }
    host.setBench(std::move(bench));
    host.setWindowDragAllowed(allowed);
    host.resize(200, 100);
    host.move(100, 100);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    const QPoint start = host.pos();
    QTest::mousePress(&host, Qt::LeftButton, {}, QPoint(50, y));
    QCOMPARE(host.isWindowDragActive(), drags);
    // A press on empty skin still leaves the host's left button down. A declined press does not.
    QCOMPARE(host.isLeftDown(), !onDecliningObject);
    moveMouse(host, QPoint(90, y + 20));
    // A drag moves the window by the pointer's offset from the press: 90 − 50 = 40 across and 20
    // down.
    QCOMPARE(host.pos(), drags ? start + QPoint(40, 20) : start);
    QTest::mouseRelease(&host, Qt::LeftButton, {}, QPoint(90, y + 20));
    QVERIFY(!host.isWindowDragActive());
    QVERIFY(!host.isLeftDown());
}

// A right press that an object declines opens no menu and leaves no right button down. A press on
// empty skin, or on an object that takes no right presses, opens a menu.
void tst_SkinHost::contextMenuOnEmptySkin()
{
    RecordingHost host;
    auto bench = emptyBench();
    Probe::Options declinesRight;
    declinesRight.takesRight = true;
    declinesRight.acceptsRight = false;
    Probe::Options noRight; // takes no right presses at all: counts as empty skin
    add(*bench, "DECLINES", QRect(0, 0, 20, 20), declinesRight);
    add(*bench, "LEFT_ONLY", QRect(40, 0, 20, 20), noRight);
    host.setBench(std::move(bench));
    host.resize(200, 100);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    QTest::mouseClick(&host, Qt::RightButton, {}, QPoint(10, 10));
    QVERIFY(host.menus.empty());
    QVERIFY(!host.isRightDown());
    QTest::mouseClick(&host, Qt::RightButton, {}, QPoint(150, 60));
    QCOMPARE(host.menus.size(), size_t(1));
    QCOMPARE(host.menus[0], host.mapToGlobal(QPoint(150, 60)));
    QTest::mouseClick(&host, Qt::RightButton, {}, QPoint(50, 10));
    QCOMPARE(host.menus.size(), size_t(2));
}

void tst_SkinHost::movesAreThrottled()
{
    RecordingHost host;
    auto bench = emptyBench();
    Probe::Options hovering;
    hovering.tracksHover = true;
    add(*bench, "T", QRect(0, 0, 200, 100), hovering);
    host.setBench(std::move(bench));
    host.resize(200, 100);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    // Waits out any throttle already running from showing the window, so that the first move below
    // is delivered.
    QTRY_VERIFY(!host.isMoveThrottled());
    g_calls.clear();
    moveMouse(host, QPoint(10, 10));
    // The delivered move starts the throttle, and the following move is dropped without reaching
    // the probe.
    QVERIFY(host.isMoveThrottled());
    moveMouse(host, QPoint(20, 20)); // within 100 ms: dropped
    QCOMPARE(g_calls, std::vector<std::string>{"T hover 10,10"});
    // Once the throttle lapses, the next move is delivered again, which makes two hover entries in
    // all.
    QTRY_VERIFY(!host.isMoveThrottled());
    moveMouse(host, QPoint(30, 30));
    QCOMPARE(g_calls.back(), std::string("T hover 30,30"));
    QCOMPARE(g_calls.size(), size_t(2));
}

// Each wheel event becomes one step carrying only the sign of the delta. Three notches (360), one
// notch (−120) and a fraction of a notch (15) each give ±1. Shift together with Control is
// expected as 3 and Control alone as 2.
void tst_SkinHost::wheelNotchesAndModifiers()
{
    RecordingHost host;
    auto bench = emptyBench();
    Probe::Options wheel;
    wheel.takesWheel = true;
    add(*bench, "W", QRect(0, 0, 100, 100), wheel);
    host.setBench(std::move(bench));
    host.resize(100, 100);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    const auto turn = [&](int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(QPointF(50, 50), host.mapToGlobal(QPointF(50, 50)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&host, &event);
    };
    turn(3 * 120, Qt::NoModifier);
    turn(-120, Qt::ShiftModifier | Qt::ControlModifier);
    turn(15, Qt::ControlModifier);
    const std::vector<std::string> expected{"W wheel 1 0", "W wheel -1 3", "W wheel 1 2"};
    QCOMPARE(g_calls, expected);
    // Ignored while the left button is down.
    QTest::mousePress(&host, Qt::LeftButton, {}, QPoint(50, 90));
    turn(120, Qt::NoModifier);
    QCOMPARE(g_calls.size(), size_t(4)); // only the press
    QTest::mouseRelease(&host, Qt::LeftButton, {}, QPoint(50, 90));
}

// G is in a group and paints green. U is in none and stays unpainted until
// setPaintUngrouped(true). Where nothing paints, an empty skin gives black.
void tst_SkinHost::onlyGroupedObjectsArePainted()
{
    auto bench = emptyBench();
    Probe *grouped = add(*bench, "G", QRect(0, 0, 10, 10));
    add(*bench, "U", QRect(20, 0, 10, 10));
    auto group = std::make_unique<TestGroup>();
    group->members.push_back(grouped);
    bench->addGroup(std::move(group));
    const auto render = [&]() {
        QImage canvas(40, 20, QImage::Format_RGB32);
        canvas.fill(Qt::red);
        QPainter painter(&canvas);
        bench->paint(painter, canvas.rect());
        return canvas;
    };
    QImage canvas = render();
    QCOMPARE(canvas.pixel(5, 5), 0xFF00FF00u);
    QCOMPARE(canvas.pixel(25, 5), 0xFF000000u); // no BKGRND: black, and U is not painted
    bench->setPaintUngrouped(true);
    canvas = render();
    QCOMPARE(canvas.pixel(25, 5), 0xFF00FF00u);
    // Visible objects that do not meet the repaint area are not asked to paint.
    QImage part(40, 20, QImage::Format_RGB32);
    part.fill(Qt::red);
    QPainter painter(&part);
    // The repaint area spans x 0 to 14. U at x 25 is left red, while x 12, inside the area but on
    // no object, gets the black background.
    bench->paint(painter, QRect(0, 0, 15, 20));
    painter.end();
    QCOMPARE(part.pixel(25, 5), 0xFFFF0000u);
    QCOMPARE(part.pixel(12, 5), 0xFF000000u);
}

// writeSkin makes a skin folder whose BKGRND is a 40 × 30 picture, blue on its left half and
// yellow on its right. The repaint area covers x 10 to 54 and y 10 to 34.
void tst_SkinHost::backgroundFromBkgrnd()
{
    QTemporaryDir dir;
    QImage background(40, 30, QImage::Format_RGB32);
    background.fill(Qt::blue);
    QPainter(&background).fillRect(20, 0, 20, 30, Qt::yellow);
    const QString folder = writeSkin(dir, "<image id=\"BKGRND\" file=\"bg.png\"/>");
    QVERIFY(background.save(folder + "/bg.png"));
    RecordingBench bench(folder);
    QCOMPARE(bench.load(), 0);
    QImage canvas(60, 40, QImage::Format_RGB32);
    canvas.fill(Qt::red);
    QPainter painter(&canvas);
    bench.paint(painter, QRect(10, 10, 45, 25));
    painter.end();
    // The picture is drawn at the skin origin, not shifted to the repaint area. So x 12 is blue, x
    // 25 is yellow and x 50, past the picture's 40 columns, is black.
    QCOMPARE(canvas.pixel(12, 12), 0xFF0000FFu);
    QCOMPARE(canvas.pixel(25, 12), 0xFFFFFF00u);
    QCOMPARE(canvas.pixel(50, 12), 0xFF000000u); // beyond the picture
    QCOMPARE(canvas.pixel(5, 5), 0xFFFF0000u);   // outside the repaint area
}

// Without scaling, an object's repaint produces exactly one paint, and it covers exactly the
// object's rectangle.
void tst_SkinHost::oneObjectRepaintsOnlyItself()
{
    RecordingHost host;
    auto bench = std::make_unique<RecordingBench>(QString());
    bench->attach(&host);
    QCOMPARE(bench->load(), 0);
    Probe *knob = add(*bench, "KNOB", QRect(100, 60, 20, 20));
    host.setBench(std::move(bench));
    host.resize(400, 300);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    settle(host);
    knob->repaint();
    QTRY_VERIFY(!host.painted.empty());
    QCOMPARE(host.painted.size(), size_t(1));
    QCOMPARE(host.painted[0], QRect(100, 60, 20, 20));
}

// Replacing the bench deletes the old one, closing the host deletes the current one and leaves
// bench() null, and a bench set after closing is deleted with the host at the end of the scope.
// That makes 3 deletions in all.
void tst_SkinHost::benchOwnership()
{
    int destroyed = 0;
    {
        RecordingHost host;
        host.setBench(std::make_unique<CountedBench>(&destroyed));
        QVERIFY(host.bench());
        host.setBench(std::make_unique<CountedBench>(&destroyed));
        QCOMPARE(destroyed, 1);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        host.close();
        QCOMPARE(destroyed, 2);
        QVERIFY(!host.bench());
        host.setBench(std::make_unique<CountedBench>(&destroyed));
    }
    QCOMPARE(destroyed, 3);
}

void tst_SkinHost::fitAndCentre()
{
    QTemporaryDir dir;
    QImage background(80, 60, QImage::Format_RGB32);
    background.fill(Qt::gray);
    const QString folder = writeSkin(dir, "<image id=\"BKGRND\" file=\"bg.png\"/>");
    QVERIFY(background.save(folder + "/bg.png"));
    tcKWGuiWidget host;
    auto bench = std::make_unique<RecordingBench>(folder);
    bench->attach(&host);
    bench->setScale(1.5, 1.25);
    QCOMPARE(bench->load(), 0);
    // Sizes the host to the background times the scale, 80 × 1.5 = 120 by 60 × 1.25 = 75, and
    // makes it a frameless top-level window.
    bench->fitHostWindow();
    QCOMPARE(host.size(), QSize(120, 75));
    QVERIFY(host.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(host.isWindow());
    host.centreOnScreen();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The centred host is expected within 2 pixels of the screen geometry's centre.
    QVERIFY((host.geometry().center() - screen.center()).manhattanLength() <= 2);
}

void tst_SkinHost::aPanelLargerThanTheScreenKeepsItsTopLeftOnIt_data()
{
    // Sizes added to the screen's size; a negative one makes that side fit.
    QTest::addColumn<QSize>("beyond");
    // Each size is added to the whole screen's size before the host is centred.
    QTest::newRow("wider and taller") << QSize(400, 300);
    QTest::newRow("wider only") << QSize(200, -200);
    QTest::newRow("taller only") << QSize(-300, 200);
    QTest::newRow("fits") << QSize(-300, -200);
}

// A panel larger than the screen (a large skin scale on a small screen) is not centred off the
// top and left edges: its drag band and its top-left controls stay on the screen. A side that
// fits stays centred.
void tst_SkinHost::aPanelLargerThanTheScreenKeepsItsTopLeftOnIt()
{
    // A side larger than the screen is pinned to the available area's edge. A side that fits is
    // centred on the whole screen geometry within 1 pixel.
    QFETCH(QSize, beyond);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect usable = screen->availableGeometry();
    const QRect whole = screen->geometry();
    tcKWGuiWidget host;
    host.resize(whole.size() + beyond);
    host.centreOnScreen();
    if (beyond.width() > 0) {
        QCOMPARE(host.pos().x(), usable.left());
    } else {
        QVERIFY(qAbs(host.geometry().center().x() - whole.center().x()) <= 1);
    }
    if (beyond.height() > 0) {
        QCOMPARE(host.pos().y(), usable.top());
    } else {
        QVERIFY(qAbs(host.geometry().center().y() - whole.center().y()) <= 1);
    }
}

// All three groups receive settings, globals, meters and steps in order. Ids are logged in
// decimal, so 0x100 is 256 and 0x8001 is 32769. Going on line adds "reset" to each group. The
// third group lacks "coarse on" because the second answered 0.
void tst_SkinHost::forwardingToGroups()
{
    auto bench = emptyBench();
    auto first = std::make_unique<TestGroup>(-1);
    auto second = std::make_unique<TestGroup>(0);
    auto third = std::make_unique<TestGroup>(0);
    TestGroup *a = first.get();
    TestGroup *b = second.get();
    TestGroup *c = third.get();
    bench->addGroup(std::move(first));
    bench->addGroup(std::move(second));
    bench->addGroup(std::move(third));
    bench->settingChanged(0x100, 2);
    bench->globalChanged(0x8001);
    const uint8_t block[98] = {7};
    bench->showMeters(block);
    bench->stepFocused(-3);
    bench->setCoarseFocused(true); // stops at the first group with a marked control
    bench->setConnectionState(tcConnectionState::OnLine);
    QCOMPARE(bench->connectionState(), tcConnectionState::OnLine);
    const std::vector<std::string> expected{"setting 256 2", "global 32769", "meters 7",
                                            "step -3",       "coarse on",    "reset"};
    QCOMPARE(a->calls, expected);
    QCOMPARE(b->calls, expected);
    QCOMPARE(c->calls.size(), size_t(5));
    QCOMPARE(c->calls.back(), std::string("reset"));

    // The main group comes from the front panel's factory when a bench loads.
    RecordingBench loaded{QString()};
    TestGroup *made = nullptr;
    // The factory is set before load and runs during it. Its group becomes the main group and the
    // bench's only group, and it then receives activate, refresh_all and reset in that order.
    loaded.setMainGroupFactory([&made](tcZR5Bench &) {
        auto group = std::make_unique<TestGroup>();
        made = group.get();
        return group;
    });
    QCOMPARE(loaded.load(), 0);
    QVERIFY(made);
    QCOMPARE(loaded.mainGroup(), made);
    QCOMPARE(loaded.groups().size(), size_t(1));
    const std::vector<std::string> setUp{"activate", "refresh_all", "reset"};
    QCOMPARE(made->calls, setUp);
}

// The navigation list names objects and is stepped by name. Hidden objects and names that match no
// object are skipped, and the index counts positions in the list, so C is at 2.
void tst_SkinHost::navigationListAndTick()
{
    auto bench = emptyBench();
    Probe *a = add(*bench, "A", QRect(0, 0, 5, 5));
    Probe *b = add(*bench, "B", QRect(0, 0, 5, 5));
    Probe *c = add(*bench, "C", QRect(0, 0, 5, 5));
    b->hide();
    bench->navigationList() = {tcString("A"), tcString("B"), tcString("C"), tcString("GONE")};
    bench->focusNext();
    QVERIFY(a->isMarked());
    bench->focusNext(); // B is hidden, GONE does not exist
    QVERIFY(!a->isMarked() && c->isMarked());
    QCOMPARE(bench->navigationIndex(), 2);
    // From C the next live entry past the end of the list is A again, and focusPrevious from A
    // wraps back to C.
    bench->focusNext(); // wraps round
    QVERIFY(a->isMarked() && !c->isMarked());
    bench->focusPrevious();
    QVERIFY(c->isMarked());

    g_calls.clear();
    // Ticks reach every object in creation order, including the hidden B.
    bench->tick();
    const std::vector<std::string> expected{"A tick", "B tick", "C tick"};
    QCOMPARE(g_calls, expected);
}

// Creates the application object that the widget tests need and runs the private slots in
// declaration order, calling init before each one.
QTEST_MAIN(tst_SkinHost)
#include "tst_skinHost.moc"

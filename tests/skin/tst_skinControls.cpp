/*
 * Drives each kind of value and switch control through the host widget with simulated pointer,
 * wheel and key input, and with timer ticks. It then checks the resulting values, the callback
 * notes, the repaint areas and the pixels on screen. ControlPanel writes one strip image per
 * control, with every frame in its own solid colour, so a single pixel read shows which frame was
 * drawn. It then loads ControlsSkin. init empties notes() before each test, so a test only sees
 * the notes its own callbacks record. The knob-combo and timing tests replace tcTimer's tick
 * source with the g_now clock and reset it to nullptr at the end.
 */
#include "controlsTestSupport.h"

#include "tcGuiButton.h"
#include "tcGuiCheckBox.h"
#include "tcGuiImage.h"
#include "tcGuiKnob.h"
#include "tcGuiLamp.h"
#include "tcGuiNavKnob.h"
#include "tcGuiNavKnombo.h"
#include "tcGuiRadioGroup.h"
#include "tcGuiRadioItem.h"
#include "tcGuiSlider.h"

#include <memory>

namespace {

constexpr QRgb Background = 0xFF101010;

// Five knob frames with red values 20, 60, 100, 140 and 180, so each frame number gives a colour
// that no other frame uses.
QRgb knobColour(int frame)
{
    return qRgb(20 + 40 * frame, 100, 0);
}
// Three button frames with blue values 0xA0, 0xC0 and 0xE0.
QRgb buttonColour(int frame)
{
    return qRgb(0, 0, 0xA0 + 0x20 * frame);
}
// Six check-box frames with red values 0, 30, 60, 90, 120 and 150.
QRgb checkColour(int frame)
{
    return qRgb(30 * frame, 160, 0);
}
// Three lamp frames with green values 30, 90 and 150.
QRgb lampColour(int frame)
{
    return qRgb(0, 30 + 60 * frame, 200);
}

// Each sections count matches the frame count of the strip the constructor writes. EMPTY is a
// radio group with no items, which the loader warns about.
const char *const ControlsSkin = R"(
<image id="BKGRND" file="bg.png"/>
<image id="KSTRIP" file="knob.png" sections="5"/>
<image id="LSTRIP" file="lights.png" sections="23"/>
<image id="RAIL" file="rail.png" sections="2"/>
<image id="THUMB" file="thumb.png" sections="2"/>
<image id="RAILH" file="railh.png" sections="2" direction="vert"/>
<image id="THUMBH" file="thumbh.png" sections="2"/>
<image id="BSTRIP" file="button.png" sections="3"/>
<image id="CSTRIP" file="check.png" sections="6"/>
<image id="LAMPSTRIP" file="lamp.png" sections="3"/>
<image id="RSTRIP" file="radio.png" sections="2"/>
<knob id="K" type="RING_BAR"><position x="10" y="10"/><bitmap kimage="KSTRIP" limage="LSTRIP"/></knob>
<slider id="S"><position x="50" y="10"/><bitmap rail="RAIL" thumb="THUMB"/></slider>
<slider id="SH" direction="horz"><position x="80" y="120"/><bitmap rail="RAILH" thumb="THUMBH"/></slider>
<button id="B"><position x="80" y="10"/><bitmap image="BSTRIP"/></button>
<button id="BR"><position x="110" y="10"/><bitmap image="BSTRIP"/><mode autorepeat="1"/></button>
<checkbox id="C"><position x="140" y="10"/><bitmap image="CSTRIP"/></checkbox>
<lamp id="L"><position x="170" y="10"/><bitmap image="LAMPSTRIP"/></lamp>
<radiogroup id="RG">
  <position x="200" y="10"/>
  <bitmap item="RSTRIP"/>
  <item id="RA" x="0" y="0"/>
  <item id="RB" x="30" y="0"/>
</radiogroup>
<radiogroup id="EMPTY"><position x="300" y="200"/></radiogroup>
<navknob id="NK" type="RING_DOT"><position x="10" y="150"/><bitmap kimage="KSTRIP" limage="LSTRIP"/></navknob>
<navknombo id="NC" type="RING_DOT"><position x="40" y="150"/><bitmap kimage="KSTRIP" limage="LSTRIP"/></navknombo>
)";

// The controls skin loaded into a shown host widget, every object visible and numbered.
struct ControlPanel : ShownPanel
{
    ControlPanel()
    {
        // Every strip is written into the panel's folder before load reads the skin that names it.
        const QString folder = this->folder();
        QDir().mkpath(folder);
        const auto file = [&](const char *name) { return folder + QLatin1Char('/') + name; };
        solidStrip(file("bg.png"), 1, 320, 240, false, [](int) { return Background; });
        solidStrip(file("knob.png"), 5, 24, 24, false, knobColour);
        // Frames at or above LightFrameOffset each set one white pixel, at x = 1 + (i -
        // LightFrameOffset) and y = 1 of the frame, so every light has its own pixel that
        // knobPainting reads. Lower frames stay blank.
        saveStrip(file("lights.png"), 23, 24, 24, false, [](QPainter &p, int i, const QRect &a) {
            if (i >= tcGuiKnob::LightFrameOffset) {
                p.fillRect(a.x() + 1 + i - tcGuiKnob::LightFrameOffset, a.y() + 1, 1, 1, Qt::white);
            }
        });
        solidStrip(file("rail.png"), 2, 20, 100, false,
                   [](int i) { return i ? 0xFF505050 : 0xFF303030; });
        solidStrip(file("thumb.png"), 2, 20, 10, false,
                   [](int i) { return i ? 0xFFFF4040 : 0xFFC00000; });
        // railh.png is the only strip written with this flag set, to go with direction="vert" on
        // RAILH in the skin.
        solidStrip(file("railh.png"), 2, 100, 20, true,
                   [](int i) { return i ? 0xFF505050 : 0xFF303030; });
        solidStrip(file("thumbh.png"), 2, 10, 20, false,
                   [](int i) { return i ? 0xFFFF4040 : 0xFFC00000; });
        solidStrip(file("button.png"), 3, 20, 20, false, buttonColour);
        solidStrip(file("check.png"), 6, 16, 16, false, checkColour);
        solidStrip(file("lamp.png"), 3, 16, 16, false, lampColour);
        solidStrip(file("radio.png"), 2, 12, 12, false,
                   [](int i) { return i ? 0xFFF0F0F0 : 0xFF606060; });
        load(ControlsSkin, 1);
    }
    // The object's centre in widget coordinates (no scaling here).
    static QPoint centre(const tcGuiObject *object)
    {
        // Uses integer halving. For example, the 24-pixel knob at (10, 10) has its centre at (22,
        // 22).
        return QPoint(object->x() + object->width() / 2, object->y() + object->height() / 2);
    }
};

// Turns a ring mask into a comma-separated list of light numbers, with bit LightFrameOffset + i
// standing for light i. With no bit set it returns an empty string, which compares equal to the
// QString() rows.
QString lightList(uint32_t mask)
{
    QStringList lit;
    for (int i = 0; i < tcGuiKnob::LightCount; ++i) {
        if (mask & (1u << (i + tcGuiKnob::LightFrameOffset))) {
            lit << QString::number(i);
        }
    }
    return lit.join(QLatin1Char(','));
}

} // namespace

// Value and switch controls driven through the host widget: knobs, sliders, navigation knobs
// and knob-combos, buttons, check boxes, radio groups and lamps.
class tst_SkinControls : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void stripsGiveTheSize();
    void ringMask_data();
    void ringMask();
    void knobDrag_data();
    void knobDrag();
    void knobWheelAndKeys_data();
    void knobWheelAndKeys();
    void knobOwnerValue();
    void knobPainting();
    void sliderGeometry();
    void sliderInput_data();
    void sliderInput();
    void navKnobSteps();
    void knomboPreviewCommitAndTimeOut();
    void knomboSteps_data();
    void knomboSteps();
    void buttonPressMoveRelease_data();
    void buttonPressMoveRelease();
    void buttonAutoRepeat_data();
    void buttonAutoRepeat();
    void buttonFrames();
    void checkBoxToggles();
    void radioGroup();
    void radioGroupWithoutItems();
    void lampFrames_data();
    void lampFrames();
    void onlyTimedWorkAsksForTicks();
};

void tst_SkinControls::init()
{
    notes().clear();
}

// The sizes are the frame sizes of the strips written in ControlPanel.
void tst_SkinControls::stripsGiveTheSize()
{
    ControlPanel panel;
    QVERIFY(panel.loaded);
    // Each kind takes its size from one frame of its strip, not from its default size.
    const std::vector<std::tuple<const char *, int, int>> sizes{
        {"K", 24, 24}, {"S", 20, 100}, {"SH", 100, 20}, {"B", 20, 20}, {"C", 16, 16},
        {"L", 16, 16}, {"RA", 12, 12}, {"NK", 24, 24},  {"NC", 24, 24}};
    for (const auto &[name, width, height] : sizes) {
        const tcGuiObject *object = panel.find<tcGuiObject>(name);
        QVERIFY2(object, name);
        QCOMPARE(QSize(object->width(), object->height()), QSize(width, height));
        QCOMPARE(object->objectRect(), QRect(object->x(), object->y(), width, height));
    }
    // A press just right of the 20-pixel button (inside its old 50-pixel width) misses it.
    panel.driver.click(QPoint(80 + 25, 15));
    QVERIFY(notes().empty());
    // Items are placed relative to their group.
    QCOMPARE(panel.find<tcGuiObject>("RB")->x(), 230);
}

void tst_SkinControls::ringMask_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("lit");

    // Lights 0 to 20, which is the expected result for every fully lit ring.
    const QString all = QStringLiteral("0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20");
    QTest::newRow("simple") << int(tcGuiKnob::Simple) << 0 << 100 << 50 << QString();
    // RING_DOT lights one light at the value's share of 20: 50 of 100 gives light 10, and 60 in
    // -20..60 gives light 20.
    QTest::newRow("dot middle") << int(tcGuiKnob::RingDot) << 0 << 100 << 50 << "10";
    QTest::newRow("dot max") << int(tcGuiKnob::RingDot) << -20 << 60 << 60 << "20";
    QTest::newRow("bar half: round(10.5) = 11")
        << int(tcGuiKnob::RingBar) << 0 << 100 << 50 << "0,1,2,3,4,5,6,7,8,9,10";
    QTest::newRow("bar min") << int(tcGuiKnob::RingBar) << 0 << 100 << 0 << QString();
    QTest::newRow("bar max") << int(tcGuiKnob::RingBar) << 0 << 100 << 100 << all;
    // RING_REBAR is the inverse of RING_BAR. RING_Q is the inverse of RING_SPREAD, which lights
    // only light 10 at its minimum.
    QTest::newRow("rebar min") << int(tcGuiKnob::RingRebar) << 0 << 100 << 0 << all;
    QTest::newRow("rebar max") << int(tcGuiKnob::RingRebar) << 0 << 100 << 100 << QString();
    QTest::newRow("spread max") << int(tcGuiKnob::RingSpread) << 0 << 255 << 255 << all;
    QTest::newRow("spread min") << int(tcGuiKnob::RingSpread) << 0 << 255 << 0 << "10";
    QTest::newRow("q min") << int(tcGuiKnob::RingQ) << 0 << 255 << 0 << all;
    QTest::newRow("q max") << int(tcGuiKnob::RingQ) << 0 << 255 << 255 << "10";
    // RING_PAN lights from the middle light 10 towards the value's side, so 0 in -10..10 lights
    // only light 10.
    QTest::newRow("pan 0") << int(tcGuiKnob::RingPan) << 0 << 20 << 0 << "0,1,2,3,4,5,6,7,8,9,10";
    QTest::newRow("pan 20") << int(tcGuiKnob::RingPan) << 0 << 20 << 20
                            << "10,11,12,13,14,15,16,17,18,19,20";
    QTest::newRow("pan centre") << int(tcGuiKnob::RingPan) << -10 << 10 << 0 << "10";
    // A value above the maximum, or an empty range, lights nothing.
    QTest::newRow("outside the range") << int(tcGuiKnob::RingBar) << 0 << 100 << 101 << QString();
    QTest::newRow("empty range") << int(tcGuiKnob::RingBar) << 5 << 5 << 5 << QString();
    // The range spans more than an int can hold, yet the maximum still lights every light.
    QTest::newRow("widest range") << int(tcGuiKnob::RingBar) << INT_MIN << INT_MAX << INT_MAX
                                  << all;
}

void tst_SkinControls::ringMask()
{
    QFETCH(int, style);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(QString, lit);
    // A static function, so the ring computation is tested without any panel.
    const uint32_t mask = tcGuiKnob::ringMaskOf(style, value, minimum, maximum);
    QCOMPARE(lightList(mask), lit);
    // Bits 0, 1 and 23 to 31 must never be set, so every light lies in bits 2 to 22.
    QCOMPARE(mask & 0xFF800003u, 0u);
}

void tst_SkinControls::knobDrag_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<int>("expected");

    // Values follow the pointer one unit per pixel, upward or to the right being positive. The
    // default range is 0 to 255, so 255 cannot go higher.
    QTest::newRow("up 10 at the maximum") << 255 << 0 << 0 << 10 << 255;
    QTest::newRow("3 right and 5 up") << 100 << 0 << 3 << 5 << 105;
    // When the horizontal and vertical movements point opposite ways, the rows expect no change at
    // all.
    QTest::newRow("3 right and 5 down is no direction") << 100 << 0 << 3 << -5 << 100;
    QTest::newRow("5 left and 2 up is no direction") << 100 << 0 << -5 << 2 << 100;
    QTest::newRow("7 left") << 100 << 0 << -7 << 0 << 93;
    // Shift multiplies the drag by five: 4 pixels give 20. Control gives a single unit and wins
    // when both keys are held.
    QTest::newRow("4 up with Shift") << 100 << int(ModShift) << 0 << 4 << 120;
    QTest::newRow("4 up with Control") << 100 << int(ModControl) << 0 << 4 << 101;
    QTest::newRow("4 up with both") << 100 << (ModShift | ModControl) << 0 << 4 << 101;
    // 3 - 9 is clamped to the minimum of 0.
    QTest::newRow("down past the minimum") << 3 << 0 << 0 << -9 << 0;
}

void tst_SkinControls::knobDrag()
{
    QFETCH(int, start);
    QFETCH(int, modifiers);
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(int, expected);
    ControlPanel panel;
    auto *knob = panel.find<tcGuiKnob>("K");
    knob->setValueChanged(onValue);
    knob->setValue(start);
    const QPoint at = ControlPanel::centre(knob);
    panel.driver.press(at);
    // The press captures the left button for the knob. Releasing it clears the capture again.
    QCOMPARE(panel.bench->leftCapture(), knob);
    // Clearing here leaves only the drag's repaints to check.
    panel.bench->invalidated.clear();
    // The drag leaves the knob: the capture keeps it.
    QVERIFY(panel.driver.move(at + QPoint(dx, -dy), modifiers, true));
    QCOMPARE(knob->value(), expected);
    if (expected != start) {
        QCOMPARE(notes(), std::vector<std::string>{"value " + std::to_string(knob->controlId()) +
                                                   " " + std::to_string(expected)});
        QVERIFY(panel.bench->repaintedOnlyWithin(knob->repaintRect()));
    } else {
        QVERIFY(notes().empty());
        // An unchanged value sends no note and repaints nothing.
        QVERIFY(panel.bench->invalidated.empty());
    }
    panel.driver.release(at + QPoint(dx, -dy));
    QVERIFY(!panel.bench->leftCapture());
}

void tst_SkinControls::knobWheelAndKeys_data()
{
    QTest::addColumn<int>("notches");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("expected");

    // One wheel event is one step, however many notches it carries. Shift makes the step 10, and
    // Control makes it 1, also together with Shift.
    QTest::newRow("wheel up") << 1 << 0 << 0 << 101;
    QTest::newRow("wheel down") << -1 << 0 << 0 << 99;
    QTest::newRow("three notches in one event are one step") << 3 << 0 << 0 << 101;
    QTest::newRow("wheel up with Shift") << 1 << 0 << int(ModShift) << 110;
    QTest::newRow("wheel up with Control") << 1 << 0 << int(ModControl) << 101;
    QTest::newRow("wheel with both") << -1 << 0 << (ModShift | ModControl) << 99;
    // Up and Right add one and Left takes one away. Page Up and Page Down move by 10, and Control
    // cuts that to 1.
    QTest::newRow("arrow up") << 0 << int(Qt::Key_Up) << 0 << 101;
    QTest::newRow("arrow left") << 0 << int(Qt::Key_Left) << 0 << 99;
    QTest::newRow("arrow right with Shift") << 0 << int(Qt::Key_Right) << int(ModShift) << 110;
    QTest::newRow("page down") << 0 << int(Qt::Key_PageDown) << 0 << 90;
    QTest::newRow("page up with Control") << 0 << int(Qt::Key_PageUp) << int(ModControl) << 101;
}

void tst_SkinControls::knobWheelAndKeys()
{
    QFETCH(int, notches);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, expected);
    ControlPanel panel;
    auto *knob = panel.find<tcGuiKnob>("K");
    knob->setValueChanged(onValue);
    knob->setValue(100);
    panel.bench->invalidated.clear();
    const QPoint at = ControlPanel::centre(knob);
    if (key != 0) {
        panel.driver.key(at, Qt::Key(key), modifiers);
    } else {
        panel.driver.wheel(at, notches, modifiers);
    }
    QCOMPARE(knob->value(), expected);
    // Each input event gives exactly one note.
    QCOMPARE(notes().size(), size_t(1));
    QVERIFY(panel.bench->repaintedOnlyWithin(knob->repaintRect()));

    // Off the knob neither the wheel nor the keys reach it.
    const QPoint away(300, 230);
    panel.driver.wheel(away, 1);
    panel.driver.key(away, Qt::Key_Up);
    QCOMPARE(knob->value(), expected);
}

void tst_SkinControls::knobOwnerValue()
{
    ControlPanel panel;
    auto *knob = panel.find<tcGuiKnob>("K");
    knob->setValueChanged(onValue);
    knob->setRange(-20, 60);
    // With the range -20..60, 500 is clamped to 60. A value set by the owner sends no note, so
    // notes() ends up with only the wheel's note.
    knob->setValue(500);
    QCOMPARE(knob->value(), 60);
    QCOMPARE(lightList(knob->ringMask()),
             QStringLiteral("0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20"));
    QVERIFY(panel.bench->repaintedOnlyWithin(knob->repaintRect()));
    knob->setValue(60);
    // Setting the same value again repaints nothing.
    QVERIFY(panel.bench->invalidated.empty());
    // A new range is stored as it is; the value is clamped when it next changes.
    knob->setRange(0, 10);
    QCOMPARE(knob->value(), 60);
    // The wheel step from 60 gives 59, which the range 0..10 then clamps to 10.
    panel.driver.wheel(ControlPanel::centre(knob), -1);
    QCOMPARE(knob->value(), 10);
    QCOMPARE(notes(), std::vector<std::string>{noteOf("value", knob, 10)});
}

void tst_SkinControls::knobPainting()
{
    ControlPanel panel;
    auto *knob = panel.find<tcGuiKnob>("K");
    // (20, 20) inside the knob lies clear of the row of light pixels, so it always shows the knob
    // frame.
    const QPoint body(knob->x() + 20, knob->y() + 20);
    const auto lightPixel = [&](int light) { return QPoint(knob->x() + 1 + light, knob->y() + 1); };
    struct Case
    {
        int value;
        int frame;
        int lastLit;
    };
    // Range 0 ... 255 over five frames; "RING_BAR" lights 0 ... round(v / r * 21) - 1.
    for (const Case c : {Case{0, 0, -1}, Case{128, 2, 10}, Case{255, 4, 20}}) {
        knob->setValue(c.value);
        const QImage shot = panel.shot();
        QCOMPARE(shot.pixel(body), knobColour(c.frame));
        for (int light = 0; light < tcGuiKnob::LightCount; ++light) {
            // Lights that are off show the knob frame through the blank parts of the light frames.
            const QRgb expected = light <= c.lastLit ? 0xFFFFFFFF : knobColour(c.frame);
            QCOMPARE(shot.pixel(lightPixel(light)), expected);
        }
    }
    // A value outside a new range asks for a frame outside the strip: the missing-image mark.
    knob->setRange(0, 10);
    const QImage shot = panel.shot();
    QCOMPARE(shot.pixel(knob->x() + 1, knob->y() + 12), 0xFFFFFFFFu);
}

void tst_SkinControls::sliderGeometry()
{
    ControlPanel panel;
    auto *vertical = panel.find<tcGuiSlider>("S");
    auto *horizontal = panel.find<tcGuiSlider>("SH");
    // A 100-pixel rail with a 10-pixel thumb leaves 90 pixels of travel, so the thumb centre runs
    // from 5 to 95.
    QCOMPARE(vertical->thumbHeight(), 10);
    QVERIFY(vertical->thumbHasHoverFrames());
    vertical->setValue(255);
    // The maximum is at the top: the thumb centre half a thumb height below the top edge.
    QCOMPARE(vertical->thumbPosition(), 5);
    vertical->setValue(0);
    QCOMPARE(vertical->thumbPosition(), 95);
    horizontal->setValue(0);
    QCOMPARE(horizontal->thumbPosition(), 5);
    horizontal->setValue(255);
    QCOMPARE(horizontal->thumbPosition(), 95);
    horizontal->setRange(-100, 100);
    horizontal->setValue(-50);
    // f = 0.25 of 90 pixels, rounded with the value's sign: trunc(22.5 - 0.5) + 5.
    QCOMPARE(horizontal->thumbPosition(), 27);
    // The inverse is not exact: (27 - 5) / 90 * 200 - 100 = -51.1, which gives -51. Position 50
    // lies halfway and gives 0.
    QCOMPARE(horizontal->valueOfPosition(27), -51);
    QCOMPARE(horizontal->valueOfPosition(50), 0);

    // The thumb is drawn at its position; frame 1 of rail and thumb while hovered.
    vertical->setValue(255);
    QImage shot = panel.shot();
    // With the value at the maximum, (5, 5) lies on the thumb and (5, 50) on the rail. Both show
    // frame 0 until the pointer hovers over the slider.
    QCOMPARE(shot.pixel(vertical->x() + 5, vertical->y() + 5), 0xFFC00000u);
    QCOMPARE(shot.pixel(vertical->x() + 5, vertical->y() + 50), 0xFF303030u);
    QVERIFY(panel.driver.move(QPoint(vertical->x() + 5, vertical->y() + 50)));
    QVERIFY(vertical->isHovered());
    shot = panel.shot();
    QCOMPARE(shot.pixel(vertical->x() + 5, vertical->y() + 5), 0xFFFF4040u);
    QCOMPARE(shot.pixel(vertical->x() + 5, vertical->y() + 50), 0xFF505050u);
}

void tst_SkinControls::sliderInput_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<int>("notches");
    QTest::addColumn<int>("drag");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("thumbMove");
    QTest::addColumn<int>("expected");

    // Range 0 ... 90 over 90 pixels of travel: one pixel is one unit.
    QTest::newRow("wheel notch moves 3 pixels") << false << 1 << 0 << 0 << 3 << 48;
    QTest::newRow("wheel notch with Shift moves 10")
        << false << 1 << 0 << int(ModShift) << 10 << 55;
    QTest::newRow("wheel with Control is one unit")
        << false << -1 << 0 << int(ModControl) << -1 << 44;
    // On a vertical slider a higher value moves the thumb up, so a move of +3 units is -3 pixels.
    QTest::newRow("vertical wheel up") << true << 1 << 0 << 0 << -3 << 48;
    QTest::newRow("drag 4 right") << false << 0 << 4 << 0 << 4 << 49;
    // Shift multiplies a drag by five, so 4 pixels give 20 units.
    QTest::newRow("drag 4 right with Shift") << false << 0 << 4 << int(ModShift) << 20 << 65;
    QTest::newRow("drag 4 up on a vertical slider") << true << 0 << 4 << 0 << -4 << 49;
    // 45 + 80 is clamped to 90, so the thumb only travels the remaining 45 pixels.
    QTest::newRow("drag far past the end") << false << 0 << 80 << 0 << 45 << 90;
}

void tst_SkinControls::sliderInput()
{
    QFETCH(bool, vertical);
    QFETCH(int, notches);
    QFETCH(int, drag);
    QFETCH(int, modifiers);
    QFETCH(int, thumbMove);
    QFETCH(int, expected);
    ControlPanel panel;
    auto *slider = panel.find<tcGuiSlider>(vertical ? "S" : "SH");
    slider->setValueChanged(onValue);
    slider->setRange(0, 90);
    slider->setValue(45);
    const int before = slider->thumbPosition();
    const QPoint at = ControlPanel::centre(slider);
    panel.bench->invalidated.clear();
    if (notches != 0) {
        panel.driver.wheel(at, notches, modifiers);
    } else {
        panel.driver.press(at);
        // A vertical drag moves up by drag pixels; a horizontal one moves right.
        QVERIFY(panel.driver.move(vertical ? at - QPoint(0, drag) : at + QPoint(drag, 0), modifiers,
                                  true));
        panel.driver.release(at);
    }
    QCOMPARE(slider->value(), expected);
    QCOMPARE(slider->thumbPosition(), before + thumbMove);
    QCOMPARE(notes(), std::vector<std::string>{"value " + std::to_string(slider->controlId()) +
                                               " " + std::to_string(expected)});
    QVERIFY(panel.bench->repaintedOnlyWithin(slider->repaintRect()));
}

void tst_SkinControls::navKnobSteps()
{
    ControlPanel panel;
    auto *knob = panel.find<tcGuiNavKnob>("NK");
    knob->setValueChanged(onValue);
    knob->setValue(50);
    QVERIFY(knob->isNavigable());
    // No drags and no wheel: it is stepped by its group (and by the keys under the pointer).
    const QPoint at = ControlPanel::centre(knob);
    // These wheel and drag inputs are ignored, so the value stays at 50.
    panel.driver.wheel(at, 1);
    panel.driver.press(at);
    QVERIFY(panel.driver.move(at + QPoint(0, -10), 0, true));
    panel.driver.release(at);
    QCOMPARE(knob->value(), 50);
    knob->navStep(2);
    QCOMPARE(knob->value(), 52);
    // Coarse multiplies each step by 10: -1 gives 42.
    knob->setCoarse(true);
    knob->navStep(-1);
    QCOMPARE(knob->value(), 42);
    // Unmarking clears the coarse flag.
    knob->setMarked(true);
    knob->setMarked(false);
    QVERIFY(!knob->isCoarse());
    knob->navStep(1);
    QCOMPARE(knob->value(), 43);
    // Page Up under the pointer moves by 10 even though coarse is off.
    panel.driver.key(at, Qt::Key_PageUp);
    QCOMPARE(knob->value(), 53);
    // The step is clamped at 255. A further step at the maximum gives no note, so the list has
    // five entries.
    knob->navStep(1000);
    QCOMPARE(knob->value(), 255);
    knob->navStep(1);
    std::vector<std::string> expected;
    for (int value : {52, 42, 43, 53, 255}) {
        expected.push_back(noteOf("value", knob, value));
    }
    QCOMPARE(notes(), expected);
}

namespace {
// The fake clock for tcTimer. Both timing tests only ever move it forward. The comments below
// treat 10000 of it as ten seconds.
uint32_t g_now = 1000;
uint32_t testTicks()
{
    return g_now;
}
} // namespace

void tst_SkinControls::knomboPreviewCommitAndTimeOut()
{
    ControlPanel panel;
    tcTimer::setTickSource(testTicks);
    auto *knombo = panel.find<tcGuiNavKnombo>("NC");
    knombo->setPreviewChanged(onPreview);
    knombo->setCommitted(onCommitted);
    // With no items the maximum index is -1, and a step is ignored without a note.
    QCOMPARE(knombo->maximum(), -1);
    knombo->navStep(1); // no items: nothing
    knombo->setItems({"A", "B", "C", "D"});
    QCOMPARE(knombo->maximum(), 3);
    QCOMPARE(knombo->itemText(1), tcString("B"));
    // An index past the last item gives an empty text.
    QCOMPARE(knombo->itemText(4), tcString());
    // A step changes only the preview and leaves the committed index at 0 until the preview is
    // confirmed.
    knombo->navStep(2);
    QCOMPARE(knombo->previewIndex(), 2);
    QCOMPARE(knombo->index(), 0);
    QVERIFY(knombo->previewPending());
    // Just short of ten seconds nothing happens; at ten it falls back and reports it.
    g_now += 9999;
    panel.bench->tick();
    QCOMPARE(knombo->previewIndex(), 2);
    g_now += 1;
    // Reaching 10000 after the step reverts the preview to the index and sends a preview note with
    // 0.
    panel.bench->tick();
    QCOMPARE(knombo->previewIndex(), 0);
    QVERIFY(!knombo->previewPending());
    // A preview confirmed in time is committed.
    knombo->navStep(3);
    // Turning coarse on while a preview is pending commits it. The notes show preview 3 and then
    // commit 3, and nothing is pending afterwards, so the later 20000 step changes nothing.
    knombo->setCoarse(true);
    QCOMPARE(knombo->index(), 3);
    g_now += 20000;
    panel.bench->tick();
    QCOMPARE(knombo->previewIndex(), 3);
    // Unmarking reverts a pending preview.
    knombo->navStep(-1);
    knombo->setMarked(false);
    QCOMPARE(knombo->previewIndex(), 3);
    // The owner's index: clamped, notified as a preview, committed only on request.
    knombo->setIndex(-5, false);
    QCOMPARE(knombo->index(), 0);
    const std::vector<std::string> expected{
        noteOf("preview", knombo, 2), noteOf("preview", knombo, 0), noteOf("preview", knombo, 3),
        noteOf("preview", knombo, 3), noteOf("commit", knombo, 3),  noteOf("preview", knombo, 2),
        noteOf("preview", knombo, 3), noteOf("preview", knombo, 0)};
    QCOMPARE(notes(), expected);
    // Puts the real tick source back so the fake clock does not leak into other tests.
    tcTimer::setTickSource(nullptr);
}

void tst_SkinControls::knomboSteps_data()
{
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("expected");

    // With three items and wrapping on, the index is taken modulo 3: 2 + 1 gives 0, 0 - 1 gives 2,
    // and 1 - 7 = -6 gives 0. Without wrapping it is clamped to 0..2.
    QTest::newRow("wrap past the end") << true << 2 << 1 << 0;
    QTest::newRow("wrap below the start") << true << 0 << -1 << 2;
    QTest::newRow("wrap many turns") << true << 1 << -7 << 0;
    QTest::newRow("clamped at the end") << false << 2 << 1 << 2;
    QTest::newRow("clamped at the start") << false << 1 << -5 << 0;
}

void tst_SkinControls::knomboSteps()
{
    QFETCH(bool, wrap);
    QFETCH(int, start);
    QFETCH(int, steps);
    QFETCH(int, expected);
    ControlPanel panel;
    auto *knombo = panel.find<tcGuiNavKnombo>("NC");
    knombo->setItems({"A", "B", "C"});
    knombo->setWrap(wrap);
    // The callback is attached after setIndex, so the starting index records no note.
    knombo->setIndex(start, false);
    knombo->setPreviewChanged(onPreview);
    knombo->navStep(steps);
    QCOMPARE(knombo->previewIndex(), expected);
    if (expected == start) {
        QVERIFY(notes().empty());
    } else {
        QCOMPARE(notes(), std::vector<std::string>{noteOf("preview", knombo, expected)});
    }
    // The ring shows the preview ("RING_DOT": one light).
    QCOMPARE(lightList(knombo->ringMask()), QString::number(expected * 10));
}

void tst_SkinControls::buttonPressMoveRelease_data()
{
    QTest::addColumn<QList<QPoint>>("moves");
    QTest::addColumn<int>("clicks");

    // The points are relative to the button's top-left corner. off lies outside the 20-pixel
    // button and on lies inside it.
    const QPoint off(60, 60);
    const QPoint on(12, 12);
    QTest::newRow("click") << QList<QPoint>{} << 1;
    QTest::newRow("move off and release") << QList<QPoint>{off} << 0;
    QTest::newRow("move off and back") << QList<QPoint>{off, on} << 1;
    QTest::newRow("move about on the button") << QList<QPoint>{QPoint(3, 3), QPoint(18, 18)} << 1;
}

void tst_SkinControls::buttonPressMoveRelease()
{
    QFETCH(QList<QPoint>, moves);
    QFETCH(int, clicks);
    ControlPanel panel;
    auto *button = panel.find<tcGuiButton>("B");
    button->setClicked(onClicked);
    const QPoint origin(button->x(), button->y());
    panel.driver.press(origin + QPoint(10, 10));
    QVERIFY(button->isDown());
    QPoint last = origin + QPoint(10, 10);
    for (const QPoint &move : moves) {
        last = origin + move;
        QVERIFY(panel.driver.move(last, 0, true));
        // The down state follows the pointer. A click comes only on a release over the button.
        QCOMPARE(button->isDown(), button->contains(last.x(), last.y()));
    }
    panel.driver.release(last);
    QVERIFY(!button->isDown());
    QCOMPARE(int(notes().size()), clicks);
}

void tst_SkinControls::buttonAutoRepeat_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("clicksWhileHeld");
    QTest::addColumn<int>("clicksAtRelease");

    // Each tick stands for 0.1 s. If no repeat has fired, the release gives the single click. Once
    // a repeat has fired, the release adds none.
    QTest::newRow("0.5 s: one click at the release") << 5 << 0 << 1;
    QTest::newRow("1.0 s: still the single click") << 10 << 0 << 1;
    QTest::newRow("1.1 s: first repeat, none at release") << 11 << 1 << 0;
    QTest::newRow("2 s: repeats at 1.1, 1.3, 1.5, 1.7, 1.9 s") << 20 << 5 << 0;
}

void tst_SkinControls::buttonAutoRepeat()
{
    QFETCH(int, ticks);
    QFETCH(int, clicksWhileHeld);
    QFETCH(int, clicksAtRelease);
    ControlPanel panel;
    auto *button = panel.find<tcGuiButton>("BR");
    button->setClicked(onClicked);
    const QPoint at = ControlPanel::centre(button);
    panel.driver.press(at);
    std::vector<int> clickTicks;
    for (int tick = 1; tick <= ticks; ++tick) {
        const size_t before = notes().size();
        panel.bench->tick();
        if (notes().size() != before) {
            clickTicks.push_back(tick);
        }
    }
    QCOMPARE(int(clickTicks.size()), clicksWhileHeld);
    for (size_t i = 0; i < clickTicks.size(); ++i) {
        // The first repeat comes on tick 11, and the next ones follow every 2 ticks.
        QCOMPARE(clickTicks[i], 11 + 2 * int(i));
    }
    panel.driver.release(at);
    QCOMPARE(int(notes().size()), clicksWhileHeld + clicksAtRelease);
    // A plain button does not repeat.
    auto *plain = panel.find<tcGuiButton>("B");
    plain->setClicked(onClicked);
    notes().clear();
    panel.driver.press(ControlPanel::centre(plain));
    for (int tick = 0; tick < 20; ++tick) {
        panel.bench->tick();
    }
    panel.driver.release(ControlPanel::centre(plain));
    // Without autorepeat, 20 held ticks still give only the one click at the release.
    QCOMPARE(notes().size(), size_t(1));
}

void tst_SkinControls::buttonFrames()
{
    ControlPanel panel;
    auto *button = panel.find<tcGuiButton>("B");
    const QPoint at = ControlPanel::centre(button);
    // Frames are 0 for normal, 1 for hovered and 2 for pressed. After the release the pointer is
    // still over the button, so frame 1 shows.
    QCOMPARE(panel.shot().pixel(at), buttonColour(0));
    QVERIFY(panel.driver.move(at));
    QCOMPARE(panel.shot().pixel(at), buttonColour(1));
    panel.driver.press(at);
    QCOMPARE(panel.shot().pixel(at), buttonColour(2));
    QVERIFY(panel.bench->repaintedOnlyWithin(button->repaintRect()));
    panel.driver.release(at);
    QCOMPARE(panel.shot().pixel(at), buttonColour(1));
}

void tst_SkinControls::checkBoxToggles()
{
    ControlPanel panel;
    auto *box = panel.find<tcGuiCheckBox>("C");
    box->setToggled(onSwitch);
    const QPoint at = ControlPanel::centre(box);
    QVERIFY(panel.driver.move(at));
    QCOMPARE(panel.shot().pixel(at), checkColour(1));
    panel.driver.press(at);
    QCOMPARE(panel.shot().pixel(at), checkColour(2));
    panel.driver.release(at);
    QVERIFY(box->isChecked());
    // Checked and hovered shows frame 4. Checked with the pointer elsewhere shows frame 3.
    QCOMPARE(panel.shot().pixel(at), checkColour(4));
    panel.driver.click(at);
    QVERIFY(!box->isChecked());
    // Pressed, moved off and released: no toggle.
    panel.driver.press(at);
    // Moving off while pressed drops the down state, so the release far away does not toggle.
    QVERIFY(panel.driver.move(QPoint(300, 230), 0, true));
    QVERIFY(!box->isDown());
    panel.driver.release(QPoint(300, 230));
    QVERIFY(!box->isChecked());
    const std::vector<std::string> expected{noteOf("toggled", box, 1), noteOf("toggled", box, 0)};
    QCOMPARE(notes(), expected);
    // The owner's setting paints and does not notify.
    box->setChecked(true);
    QCOMPARE(panel.shot().pixel(at), checkColour(3));
    QCOMPARE(notes().size(), size_t(2));
}

void tst_SkinControls::radioGroup()
{
    ControlPanel panel;
    auto *group = panel.find<tcGuiRadioGroup>("RG");
    auto *first = panel.find<tcGuiRadioItem>("RA");
    auto *second = panel.find<tcGuiRadioItem>("RB");
    group->setSelectionChanged(onValue);
    // After loading the first item is the selection.
    QVERIFY(first->isSelected());
    QCOMPARE(group->selectedName(), tcString("RA"));
    QImage shot = panel.shot();
    QCOMPARE(shot.pixel(ControlPanel::centre(first)), 0xFFF0F0F0u);
    QCOMPARE(shot.pixel(ControlPanel::centre(second)), 0xFF606060u);
    panel.driver.click(ControlPanel::centre(second));
    QVERIFY(second->isSelected());
    QVERIFY(!first->isSelected());
    // Clicking the item that is already selected sends no second note. The one note carries the
    // selected item's control id.
    panel.driver.click(ControlPanel::centre(second));
    QCOMPARE(notes(), std::vector<std::string>{noteOf("value", group, second->controlId())});
    shot = panel.shot();
    QCOMPARE(shot.pixel(ControlPanel::centre(first)), 0xFF606060u);
    QCOMPARE(shot.pixel(ControlPanel::centre(second)), 0xFFF0F0F0u);
    // The owner selects without a notification, only while the group is shown.
    group->setSelected(first);
    QVERIFY(first->isSelected() && !second->isSelected());
    group->hide();
    QVERIFY(!first->isVisible());
    // Hidden, the group ignores the owner's selection. Showing it again makes its items visible.
    group->setSelected(second);
    QVERIFY(first->isSelected());
    group->show(true);
    QVERIFY(second->isVisible());
    QCOMPARE(notes().size(), size_t(1));
}

void tst_SkinControls::radioGroupWithoutItems()
{
    ControlPanel panel;
    // The loader logs the warning for EMPTY exactly once, and the group is left with no selected
    // name.
    QCOMPARE(panel.bench->count("WARNING: Radio group \"EMPTY\" has no defined radio items."), 1);
    QVERIFY(panel.find<tcGuiRadioGroup>("EMPTY")->selectedName().isEmpty());
}

void tst_SkinControls::lampFrames_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("frame");
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("2") << 2 << 2;
    // A state outside 0..2, whether too high or negative, draws frame 0.
    QTest::newRow("3 of a three-frame strip") << 3 << 0;
    QTest::newRow("negative") << -1 << 0;
}

void tst_SkinControls::lampFrames()
{
    QFETCH(int, state);
    QFETCH(int, frame);
    ControlPanel panel;
    auto *lamp = panel.find<tcGuiLamp>("L");
    // Starting from 1 means that every row changes the state and so expects a repaint. The test
    // only expects no repaint for a state equal to 1.
    lamp->setState(1);
    panel.bench->invalidated.clear();
    lamp->setState(state);
    QCOMPARE(panel.shot().pixel(ControlPanel::centre(lamp)), lampColour(frame));
    QCOMPARE(!panel.bench->invalidated.empty(), state != 1);
}

void tst_SkinControls::onlyTimedWorkAsksForTicks()
{
    ControlPanel panel;
    tcTimer::setTickSource(testTicks);
    int requests = 0;
    // Counts each time the bench asks for animation ticks.
    panel.bench->setAnimationRequest([&requests] { ++requests; });
    QVERIFY(!panel.bench->animating());

    // A plain button held down has nothing to do on a clock.
    auto *plain = panel.find<tcGuiButton>("B");
    panel.driver.press(ControlPanel::centre(plain));
    QCOMPARE(requests, 0);
    QVERIFY(!panel.bench->animating());
    panel.driver.release(ControlPanel::centre(plain));

    // An auto-repeat button asks for ticks when pressed, and needs them while held, also after
    // the pointer left it and came back.
    auto *repeat = panel.find<tcGuiButton>("BR");
    const QPoint at = ControlPanel::centre(repeat);
    panel.driver.press(at);
    QCOMPARE(requests, 1);
    QVERIFY(panel.bench->animating());
    panel.bench->tick();
    // Moving off while still pressed stops the need for ticks. Moving back onto the button asks
    // again, bringing the count to 2.
    QVERIFY(panel.driver.move(QPoint(1, 230), 0, true));
    QVERIFY(!panel.bench->animating());
    QVERIFY(panel.driver.move(at, 0, true));
    QCOMPARE(requests, 2);
    QVERIFY(panel.bench->animating());
    panel.driver.release(at);
    QVERIFY(!panel.bench->animating());

    // A knob-combo's preview waits for its time-out on the ticks, then needs none.
    auto *knombo = panel.find<tcGuiNavKnombo>("NC");
    knombo->setItems({"A", "B", "C"});
    // A pending preview asks for ticks. Once the 10000 time-out has passed and the preview has
    // reverted, it needs none.
    knombo->navStep(1);
    QCOMPARE(requests, 3);
    QVERIFY(panel.bench->animating());
    g_now += 10000;
    panel.bench->tick();
    QVERIFY(!knombo->previewPending());
    QVERIFY(!panel.bench->animating());
    tcTimer::setTickSource(nullptr);
}

QTEST_MAIN(tst_SkinControls)
#include "tst_skinControls.moc"

/*
 * Qt Test suite for the main control group on the test skin. Each test builds a tcPanelRig, loads
 * the skin (sometimes after editing its XML), then drives the panel and checks both the viewed
 * channel's SETTINGS and the widgets. The panel is driven by wheel, click, typed display text,
 * channel view or meter blocks. rig.changes records each setting change with its origin and
 * channel, so tests clear it before acting and count Panel-origin entries afterwards. rig.settle()
 * lets changes reach the screen, so widget checks that follow a model change come after it. Meter
 * tests share one static buffer that block() refills for each call.
 */
#include "tcControlAccess.h"
#include "tcGraphAxis.h"
#include "tcGuiApGraph.h"
#include "tcGuiCheckBox.h"
#include "tcGuiDisplay.h"
#include "tcGuiKnob.h"
#include "tcGuiLamp.h"
#include "tcGuiMeter.h"
#include "tcPEQDragger.h"
#include "tcPanelRig.h"
#include "tcParamCatalogue.h"
#include "tcPresetFile.h"

#include "tcModalHelper.h"

#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <limits>
#include <set>
#include <thread>

#include <cstring>

namespace {

// One meter block buffer shared by every block() call, so the pointer it returns is only good
// until the next call; each show_meters consumes it before another block is built.
uint8_t meterBlock[98];

// Builds a meter block by zeroing the buffer, writing the fixed header and byte 16, then letting
// the caller's fill set channel bytes; any byte the fill leaves alone reads as 0.
const uint8_t *block(const std::function<void(uint8_t *)> &fill)
{
    // Clears whatever the previous test's fill wrote, so a block carries only the bytes its own
    // fill sets.
    std::memset(meterBlock, 0, sizeof meterBlock);
    // Copies exactly the 13 header characters with no terminator, so byte 13 stays 0 from the
    // memset.
    std::memcpy(meterBlock, "88Q9METERMSG_", 13);
    meterBlock[16] = 3;
    // Fill runs last, so it could overwrite the header or byte 16 as well as the channel bytes.
    fill(meterBlock);
    return meterBlock;
}

// The static_cast takes the named object to be a check box; a null object reads as unchecked
// instead of dereferencing.
bool checked(const tcPanelRig &rig, const char *name)
{
    const auto *box = static_cast<const tcGuiCheckBox *>(rig.object(name));
    return box && box->isChecked();
}

// A null object yields -1, so a missing knob fails the position comparisons instead of crashing
// the test.
int knobValue(const tcPanelRig &rig, const char *name)
{
    const auto *knob = static_cast<const tcGuiKnob *>(rig.object(name));
    return knob ? knob->value() : -1;
}

} // namespace

// The front panel's control group on the test skin, driven through the host widget.
class tst_ControlGroup : public QObject
{
    Q_OBJECT

private slots:
    void bindsTheWholeCatalogue();
    // Each _data slot fills rows for the slot of the same name, which QtTest then runs once per
    // row with QFETCH reading the columns.
    void valueBindings_data();
    void valueBindings();
    void valueDisplaysShowEditsNotSent();
    void switchBindings_data();
    void switchBindings();
    void compressorModesExcludeEachOther();
    void inputGainDisplayOffset_data();
    void inputGainDisplayOffset();
    void valueDisplayRefusesText();
    void inputGainDisplayFollowsItsKnob();
    void typedTextIsReadInTheDisplaysUnit_data();
    void typedTextIsReadInTheDisplaysUnit();
    void displayTextsAreUtf8();
    void refreshOnlyShowsValues();
    void unviewedChannelChangesNothingUntilViewed();
    void perChannelGlobals();
    void phantomPowerAsks_data();
    void phantomPowerAsks();
    void commandsReachTheWindow_data();
    void commandsReachTheWindow();
    void quickSaveSlots();
    void skinWithoutGraph();
    void metersShowTheViewedChannel();
    void limiterLampIsRunTimeState();
    void channelChangeResetsMeters();
};

// Walks the control catalogue and requires every non-container entry to exist on the loaded skin,
// carry its own control id and be visible; containers are checked separately by id range.
void tst_ControlGroup::bindsTheWholeCatalogue()
{
    tcPanelRig rig;
    // The test panel leaves out the dynamics graph and its history, which take the response
    // graph's place in their own tests: here they stand under it.
    QVERIFY(rig.load([](QByteArray &skin) {
        // Splices both elements in just before the closing root tag, so they become the last
        // children of the skin at y=548.
        skin.replace("</skin>", "<dyngraph id=\"DYN_GRAPH\"><position x=\"16\" y=\"548\"/>"
                                "</dyngraph><grhistory id=\"GR_HISTORY\"><position x=\"208\" "
                                "y=\"548\" w=\"364\" h=\"170\"/></grhistory></skin>");
    }));
    // The catalogue ends at a row whose number is -1.
    for (const tcControlName *row = tcMainControlCatalogue; row->number != -1; ++row) {
        // Container ids are skipped here because they have no single object of their own; the loop
        // below checks them.
        if (rig.group->find_container(row->number)) {
            continue;
        }
        tcGuiObject *object = rig.group->find_object(row->number);
        QVERIFY2(object, row->name);
        QCOMPARE(object->controlId(), row->number);
        QVERIFY2(object->isVisible(), row->name);
    }
    // Every id from MainFreeDraw to ChDFreeDraw inclusive must name a container.
    for (int number = tcCtl::MainFreeDraw; number <= tcCtl::ChDFreeDraw; ++number) {
        QVERIFY(rig.group->find_container(number));
    }
    // Channel A is viewed: only its decorations show.
    QVERIFY(rig.object("CH_A_FREE_DRAW::NAME")->isVisible());
    QVERIFY(!rig.object("CH_B_FREE_DRAW::NAME")->isVisible());
    QVERIFY(rig.object("MAIN_FREE_DRAW::TITLE")->isVisible());
    // The trailing space is part of the expected caption, so a trimmed text would fail.
    QCOMPARE(rig.caption("STAT_DEVICE"), QByteArray("unknown "));
    QCOMPARE(rig.caption("STAT_ONLINE"), QByteArray("Offline "));
    QVERIFY(rig.object("STAT_PRESET")->modeFlag());
    // This skin still has the response graph, so the equaliser dragger exists; skinWithoutGraph
    // checks the opposite case.
    QVERIFY(rig.group->dragger());
}

void tst_ControlGroup::valueBindings_data()
{
    QTest::addColumn<QByteArray>("knob");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<int>("id");
    QTest::addColumn<QByteArray>("unit");
    // The binding table ends at control -1; knobs bound without a display (display 0) make no row.
    for (const tcValueBinding *row = tcMainValueBindings; row->control != -1; ++row) {
        if (row->display == 0) {
            continue;
        }
        QTest::newRow(tcMainControlName(row->control))
            << QByteArray(tcMainControlName(row->control))
            << QByteArray(tcMainControlName(row->display)) << int(row->id) << QByteArray(row->unit);
    }
}

// For one knob/display pair, checks the knob's start position, the display's unit and editability,
// then one wheel notch: model, knob, caption and a single Panel edit on channel 0 (channel A is
// viewed after load).
void tst_ControlGroup::valueBindings()
{
    QFETCH(QByteArray, knob);
    QFETCH(QByteArray, display);
    QFETCH(int, id);
    QFETCH(QByteArray, unit);
    tcPanelRig rig;
    QVERIFY(rig.load());
    SETTINGS &s = rig.viewed();
    const uint16_t param = uint16_t(id);
    // The knob covers the parameter's positions and stands at its value.
    QCOMPARE(knobValue(rig, knob), int(s.pos(param)));
    const auto *dsp = static_cast<const tcGuiDisplay *>(rig.object(display));
    QCOMPARE(QByteArray(dsp->editOptions().units.text()), unit);
    QVERIFY(dsp->editOptions().editable);

    const uint32_t before = s.pos(param);
    // Turns up unless the parameter already sits at its top position. For example, at max_pos the
    // direction is -1 and the position must end at max_pos - 1.
    const int direction = before < s.max_pos(param) ? 1 : -1;
    rig.changes.clear();
    rig.wheel(knob, direction);
    QCOMPARE(s.pos(param), uint32_t(int(before) + direction));
    QCOMPARE(knobValue(rig, knob), int(s.pos(param)));
    QCOMPARE(rig.caption(display), QByteArray(s.current_text(param).text()));
    // Exactly one recorded change: the notch itself, with no echo from updating the knob or
    // display.
    QCOMPARE(int(rig.changes.size()), 1);
    QCOMPARE(rig.changes[0].origin, tcOrigin::Panel);
    QCOMPARE(rig.changes[0].channel, uint16_t(0));
    // Its own change comes back to the screen and settles without a second write.
    rig.settle();
    QCOMPARE(int(rig.changes.size()), 1);
}

// rig.pending reports which channel/parameter pairs are held unsent; displays for held parameters
// on the viewed channel show Pending, all others Normal.
void tst_ControlGroup::valueDisplaysShowEditsNotSent()
{
    tcPanelRig rig;
    QVERIFY(rig.load());
    // Channel 1 holds 0x1604 and 0x0100 (the ratio and input gain displays); channel 0 holds
    // 0x0180 (output gain).
    std::set<std::pair<int, int>> held = {{1, 0x1604}, {1, 0x0100}, {0, 0x0180}};
    // The lambda captures held by reference, so clearing the set later changes its answers without
    // reinstalling it.
    rig.pending = [&held](int channel, uint16_t id) { return held.count({channel, id}) > 0; };
    const auto state = [&rig](const char *name) {
        return static_cast<const tcGuiDisplay *>(rig.object(name))->state();
    };
    QVERIFY(rig.object("COMP_RAT_DSPY") && rig.object("INP_GAIN_DSPY"));
    rig.group->view_channel(1);
    rig.settle();
    QCOMPARE(state("COMP_RAT_DSPY"), int(tcGuiDisplay::Pending));
    QCOMPARE(state("INP_GAIN_DSPY"), int(tcGuiDisplay::Pending));
    QCOMPARE(state("OUT_GAIN_DSPY"), int(tcGuiDisplay::Normal));
    // Another channel has its own.
    rig.group->view_channel(0);
    rig.settle();
    QCOMPARE(state("COMP_RAT_DSPY"), int(tcGuiDisplay::Normal));
    QCOMPARE(state("OUT_GAIN_DSPY"), int(tcGuiDisplay::Pending));
    // Sent or dropped: the next refresh shows them plainly.
    held.clear();
    // refresh_all asks the predicate again; with the set empty, every display falls back to
    // Normal.
    rig.group->refresh_all();
    QCOMPARE(state("OUT_GAIN_DSPY"), int(tcGuiDisplay::Normal));
}

void tst_ControlGroup::switchBindings_data()
{
    QTest::addColumn<QByteArray>("box");
    QTest::addColumn<int>("id");
    // Rows come from the switch table up to number -1, named by control.
    for (const tcSwitchBinding *row = tcMainSwitchBindings; row->number != -1; ++row) {
        if (row->number == tcCtl::OutLimiter || row->number == tcCtl::CompLookahead ||
            row->number == tcCtl::CompLowLat) {
            continue; // a lamp on this skin; the modes have their own test
        }
        QTest::newRow(tcMainControlName(row->number))
            << QByteArray(tcMainControlName(row->number)) << int(row->setting);
    }
}

// Clicking flips the bound setting and the box, a second click restores both, and a
// Processor-origin change moves the box only after settle.
void tst_ControlGroup::switchBindings()
{
    QFETCH(QByteArray, box);
    QFETCH(int, id);
    tcPanelRig rig;
    QVERIFY(rig.load());
    SETTINGS &s = rig.viewed();
    const uint16_t param = uint16_t(id);
    const bool before = s.bool_value(param) != 0;
    QCOMPARE(checked(rig, box), before);
    rig.click(box);
    QCOMPARE(s.bool_value(param) != 0, !before);
    QCOMPARE(checked(rig, box), !before);
    rig.click(box);
    QCOMPARE(s.bool_value(param) != 0, before);
    // A change from elsewhere moves the box.
    s.set_bool(param, before ? 0 : 1, tcOrigin::Processor);
    rig.settle();
    QCOMPARE(checked(rig, box), !before);
}

// 0x1601 and 0x1602 are read as (lookahead, low latency). A click on either box swaps both, so
// exactly one is set after each click; clicking the set low-latency box turns lookahead on.
void tst_ControlGroup::compressorModesExcludeEachOther()
{
    tcPanelRig rig;
    QVERIFY(rig.load());
    SETTINGS &s = rig.viewed();
    const auto modes = [&s] {
        return qMakePair(int(s.bool_value(0x1601)), int(s.bool_value(0x1602)));
    };
    QCOMPARE(modes(), qMakePair(0, 1)); // low latency by default
    rig.click("COMP_LOOKAHEAD");
    QCOMPARE(modes(), qMakePair(1, 0));
    QVERIFY(checked(rig, "COMP_LOOKAHEAD"));
    QVERIFY(!checked(rig, "COMP_LOWLAT"));
    rig.click("COMP_LOOKAHEAD");
    QCOMPARE(modes(), qMakePair(0, 1));
    rig.click("COMP_LOWLAT");
    QCOMPARE(modes(), qMakePair(1, 0));
    QVERIFY(checked(rig, "COMP_LOOKAHEAD"));
    rig.click("COMP_LOWLAT");
    QCOMPARE(modes(), qMakePair(0, 1));
}

void tst_ControlGroup::inputGainDisplayOffset_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<float>("gain");
    QTest::addColumn<QByteArray>("shown");
    // The input gain display reads 10 dB above the stored gain: typing 20 stores 10 and shows
    // "20.0 dB", and the default 20 dB gain shows "30.0 dB".
    QTest::newRow("20 is +10 dB") << "20" << 10.0f << QByteArray("20.0 dB");
    QTest::newRow("with its unit") << "35.0 dB" << 25.0f << QByteArray("35.0 dB");
    // Typing -40 would store -50; the gain stops at -10, which shows as "0.0 dB".
    QTest::newRow("below the range") << "-40" << -10.0f << QByteArray("0.0 dB");
    // Not a number: refused, the live microphone keeps its gain.
    QTest::newRow("letters") << "abc" << 20.0f << QByteArray("30.0 dB");
    QTest::newRow("number then junk") << "12x" << 20.0f << QByteArray("30.0 dB");
}

// Types into the input gain display directly through display_edited, then checks the stored gain,
// the caption, that the knob follows, and that a change went out only when the gain moved.
void tst_ControlGroup::inputGainDisplayOffset()
{
    QFETCH(QString, typed);
    QFETCH(float, gain);
    QFETCH(QByteArray, shown);
    tcPanelRig rig;
    QVERIFY(rig.load());
    QCOMPARE(rig.viewed().value(0x0100), 20.0f);
    QCOMPARE(rig.caption("INP_GAIN_DSPY"), QByteArray("30.0 dB"));
    rig.changes.clear();
    // Text reaches the display as Latin-1 bytes.
    rig.group->display_edited(tcCtl::InpGainDspy, tcString(typed.toLatin1().constData()));
    QCOMPARE(rig.viewed().value(0x0100), gain);
    QCOMPARE(rig.caption("INP_GAIN_DSPY"), shown);
    QCOMPARE(knobValue(rig, "INP_GAIN"), int(rig.viewed().pos(0x0100)));
    // Refused text and unchanged gain leave rig.changes empty; any accepted new gain records a
    // change.
    QCOMPARE(rig.changes.empty(), gain == 20.0f);
}

// A wheel notch on the input gain knob changes the gain at once and the display's text when the
// change reaches the screen.
void tst_ControlGroup::inputGainDisplayFollowsItsKnob()
{
    tcPanelRig rig;
    QVERIFY(rig.load());
    // Finds the knob on the bench and wheels at its centre pixel, so the event goes through hit
    // testing rather than by name.
    tcGuiObject *knob = rig.bench->findObject(std::string_view("INP_GAIN"));
    QVERIFY(knob);
    const QByteArray before = rig.caption("INP_GAIN_DSPY");
    const float gain = rig.viewed().value(0x0100);
    const int x = knob->x() + knob->width() / 2;
    const int y = knob->y() + knob->height() / 2;
    QVERIFY(rig.bench->routeWheel(x, y, 1, 0));
    // If one notch up left the gain unchanged, the knob was at its top, so one notch down is
    // tried.
    if (rig.viewed().value(0x0100) == gain) {
        QVERIFY(rig.bench->routeWheel(x, y, -1, 0)); // it stood at the top
    }
    QVERIFY(rig.viewed().value(0x0100) != gain);
    // QTRY_VERIFY waits because the display's text changes only when the change reaches the
    // screen, later than the gain.
    QTRY_VERIFY(rig.caption("INP_GAIN_DSPY") != before);
}

void tst_ControlGroup::valueDisplayRefusesText()
{
    tcPanelRig rig;
    QVERIFY(rig.load());
    SETTINGS &s = rig.viewed();
    // "-6" is accepted and stored as -6 on 0x0180; the caption after it is the baseline for the
    // refused text.
    rig.group->display_edited(tcCtl::OutGainDspy, tcString("-6"));
    QCOMPARE(s.value(0x0180), -6.0f);
    const QByteArray shown = rig.caption("OUT_GAIN_DSPY");
    rig.changes.clear();
    // Text with no number must change neither the value, the caption nor rig.changes.
    rig.group->display_edited(tcCtl::OutGainDspy, tcString("loud"));
    QCOMPARE(s.value(0x0180), -6.0f);
    QVERIFY(rig.changes.empty());
    QCOMPARE(rig.caption("OUT_GAIN_DSPY"), shown);
    // An equaliser display moves the graph's band too.
    rig.group->display_edited(tcCtl::Peq1FDspy, tcString("1000"));
    QCOMPARE(s.value(0x1282), 1000.0f);
    QCOMPARE(rig.group->dragger()->bands().peqFrequency[0], 1000.0f);
}

void tst_ControlGroup::typedTextIsReadInTheDisplaysUnit_data()
{
    QTest::addColumn<int>("display");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<float>("value"); // in the parameter's own unit; NaN: unchanged

    // NaN marks rows whose text must be refused; it is tested with std::isnan because NaN compares
    // unequal to itself.
    const float unchanged = std::numeric_limits<float>::quiet_NaN();
    // DEES_FREQ_DSPY and FILTER_LPF_DSPY show kHz of parameters kept in Hz.
    QTest::newRow("kHz display, bare number") << 6004 << 0x1501 << "6" << 6000.0f;
    QTest::newRow("kHz display, k") << 6004 << 0x1501 << "6k" << 6000.0f;
    QTest::newRow("kHz display, kHz") << 6004 << 0x1501 << "6 kHz" << 6000.0f;
    QTest::newRow("kHz display, Hz") << 6004 << 0x1501 << "6000 Hz" << 6000.0f;
    // A comma is a decimal mark: "12,5" on a kHz display stores 12500 Hz.
    QTest::newRow("kHz display, comma") << 3004 << 0x0202 << "12,5" << 12500.0f;
    QTest::newRow("Hz display, k") << 8005 << 0x1282 << "1.2k" << 1200.0f;
    QTest::newRow("Hz display, bare number") << 8005 << 0x1282 << "500" << 500.0f;
    // A seconds value typed into a mS display is scaled: "1.5 s" stores 1500.
    QTest::newRow("mS display, seconds") << 5006 << 0x1403 << "1.5 s" << 1500.0f;
    QTest::newRow("mS display, mS") << 5006 << 0x1403 << "150 mS" << 150.0f;
    QTest::newRow("dB display, comma") << 4001 << 0x0180 << "1,5" << 1.5f;
    QTest::newRow("ratio display") << 7008 << 0x1604 << "4 : 1" << 4.0f;
    QTest::newRow("exponent refused") << 4001 << 0x0180 << "1e3" << unchanged;
    QTest::newRow("two decimal marks refused") << 4001 << 0x0180 << "1,5,0" << unchanged;
    QTest::newRow("other quantity refused") << 6004 << 0x1501 << "6 ms" << unchanged;
    QTest::newRow("sign alone refused") << 4001 << 0x0180 << "-" << unchanged;
}

// Types UTF-8 text into a display by control id, then checks either that nothing moved or that the
// stored position matches the expected value.
void tst_ControlGroup::typedTextIsReadInTheDisplaysUnit()
{
    QFETCH(int, display);
    QFETCH(int, id);
    QFETCH(QString, typed);
    QFETCH(float, value);
    tcPanelRig rig;
    QVERIFY(rig.load());
    SETTINGS &s = rig.viewed();
    const auto key = uint16_t(id);
    const uint32_t before = s.pos(key);
    rig.changes.clear();
    const QByteArray bytes = typed.toUtf8();
    // The length is passed explicitly, so the text is taken as exactly those UTF-8 bytes.
    rig.group->display_edited(display, tcString(bytes.constData(), int(bytes.size())));
    if (std::isnan(value)) {
        QCOMPARE(s.pos(key), before);
        QVERIFY(rig.changes.empty());
    } else {
        // Positions are compared rather than floats, so the expected value is snapped to the
        // parameter's position grid the same way as the typed one.
        QCOMPARE(s.pos(key), s.pos_of(key, value));
    }
}

// One encoding from end to end: what the program hands a display is what the display shows.
void tst_ControlGroup::displayTextsAreUtf8()
{
    tcPanelRig rig;
    QVERIFY(rig.load());
    const QString name = QString::fromUtf8("Café Crème ÄÖ");
    // A non-ASCII name must come back from the caption unchanged when decoded as UTF-8.
    rig.group->set_display_text(tcCtl::StatPreset, name);
    QCOMPARE(QString::fromUtf8(rig.caption("STAT_PRESET")), name);
}

// Values from the processor arrive on the link's thread while the screen refreshes: a refresh
// shows them and never writes a position back as the user's edit (which would be sent).
void tst_ControlGroup::refreshOnlyShowsValues()
{
    tcPanelRig rig;
    QVERIFY(rig.load());
    SETTINGS &s = rig.viewed();
    const int channel = int(rig.live->viewed_channel());
    rig.changes.clear();
    std::atomic<bool> done{false};
    std::thread processor([&s, &done] {
        // 40000 Processor-origin writes alternating positions 100 and 101, so a refresh can land
        // between any two of them.
        for (uint32_t i = 0; i < 40000; ++i) {
            s.set_pos(0x0180, 100 + (i % 2), tcOrigin::Processor);
        }
        done.store(true);
    });
    int refreshes = 0;
    // Keeps refreshing while the writer runs and at least 1000 times in all, even if the thread
    // finishes first.
    while (!done.load() || refreshes < 1000) {
        rig.group->setting_changed(0x0180, channel);
        ++refreshes;
    }
    // Joined before rig.changes is read, so the count covers every write.
    processor.join();
    int edits = 0;
    for (const tcPanelRig::Change &change : rig.changes) {
        // Only Panel-origin entries count; Processor-origin records from the writer are expected.
        edits += change.origin == tcOrigin::Panel ? 1 : 0;
    }
    QCOMPARE(edits, 0);
    // A final refresh after the join must show the last value written.
    rig.group->setting_changed(0x0180, channel);
    QCOMPARE(rig.caption("OUT_GAIN_DSPY"), QByteArray(s.current_text(0x0180).text()));
}

// A Processor change on channel 2 leaves the viewed channel A's display and knob alone; viewing
// channel C (index 2) then shows it, and a wheel notch sends an edit tagged channel 2.
void tst_ControlGroup::unviewedChannelChangesNothingUntilViewed()
{
    tcPanelRig rig;
    QVERIFY(rig.load());
    const QByteArray before = rig.caption("OUT_GAIN_DSPY");
    const int knobBefore = knobValue(rig, "OUT_GAIN");
    // The change is for channel 2 while channel A (index 0) is viewed.
    rig.channel(2).set_value(0x0180, -12.0f, tcOrigin::Processor);
    rig.settle();
    QCOMPARE(rig.caption("OUT_GAIN_DSPY"), before);
    QCOMPARE(knobValue(rig, "OUT_GAIN"), knobBefore);

    rig.click("VIEW_CH_C");
    QCOMPARE(int(rig.live->viewed_channel()), 2);
    QCOMPARE(rig.caption("OUT_GAIN_DSPY"), QByteArray(rig.channel(2).current_text(0x0180).text()));
    QCOMPARE(knobValue(rig, "OUT_GAIN"), int(rig.channel(2).pos(0x0180)));
    QVERIFY(rig.object("CH_C_FREE_DRAW::NAME")->isVisible());
    QVERIFY(!rig.object("CH_A_FREE_DRAW::NAME")->isVisible());
    // Now a knob turns channel 2.
    rig.wheel("OUT_GAIN", -1);
    QCOMPARE(rig.channel(2).pos(0x0180), uint32_t(knobValue(rig, "OUT_GAIN")));
    QCOMPARE(rig.changes.back().channel, uint16_t(2));
}

// With channel B viewed, each follow-preset box flips the globals entry at first + 1 (channel B's)
// and leaves channel A's entry at its default.
void tst_ControlGroup::perChannelGlobals()
{
    tcPanelRig rig;
    QVERIFY(rig.load());
    rig.click("VIEW_CH_B");
    const struct
    {
        const char *box;
        uint16_t first;
    } rows[] = {{"INP_PPWR_FOLLOW_PSET", tcParamId::PPwrFollowA},
                {"INP_GAIN_FOLLOW_PSET", tcParamId::InpGainFollowA},
                {"OUT_GAIN_FOLLOW_PSET", tcParamId::OutGainFollowA}};
    for (const auto &row : rows) {
        // The globals container holds one entry per channel, starting at the row's first id for
        // channel A.
        const auto *globals = static_cast<const tcParamContainer *>(rig.globals.get());
        const bool before = globals->bool_value(uint16_t(row.first + 1)) != 0;
        QCOMPARE(checked(rig, row.box), before);
        rig.click(row.box);
        QCOMPARE(globals->bool_value(uint16_t(row.first + 1)) != 0, !before);
        QCOMPARE(globals->bool_value(row.first) != 0, globals->bool_default(row.first) != 0);
    }
    // A change for another channel's global arrives: the boxes show channel B still.
    static_cast<tcParamContainer *>(rig.globals.get())
        ->set_bool(tcParamId::PhantomPowerA, 1, tcOrigin::Processor);
    rig.settle();
    QVERIFY(!checked(rig, "INP_PHAN_PWR"));
    static_cast<tcParamContainer *>(rig.globals.get())
        ->set_bool(tcParamId::PhantomPowerA + 1, 1, tcOrigin::Processor);
    rig.settle();
    QVERIFY(checked(rig, "INP_PHAN_PWR"));
}

void tst_ControlGroup::phantomPowerAsks_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

// Clicking phantom power opens a confirmation box. Only OK enables it: the viewed channel's
// 0x0103, channel A's globals entry, the box and one sent change. Cancel leaves all four
// untouched.
void tst_ControlGroup::phantomPowerAsks()
{
    QFETCH(bool, accept);
    tcPanelRig rig;
    QVERIFY(rig.load());
    QString text;
    QString title;
    bool cancelIsDefault = false;
    // The handler is installed before the click, because the click blocks in the modal until the
    // handler presses a button.
    onNextModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        // Cancel must be the default button, so pressing Enter does not enable power.
        cancelIsDefault = static_cast<QAbstractButton *>(box->defaultButton()) ==
                          box->button(QMessageBox::Cancel);
        box->button(accept ? QMessageBox::Ok : QMessageBox::Cancel)->click();
    });
    rig.changes.clear();
    rig.click("INP_PHAN_PWR");
    QCOMPARE(title, QStringLiteral("Set Phantom Power"));
    QCOMPARE(text, QStringLiteral("Are you sure you wish to enable phantom power?\n\n This change "
                                  "will take a few seconds to apply"));
    QVERIFY(cancelIsDefault);
    const auto *globals = static_cast<const tcParamContainer *>(rig.globals.get());
    QCOMPARE(rig.viewed().bool_value(0x0103) != 0, accept);
    QCOMPARE(globals->bool_value(tcParamId::PhantomPowerA) != 0, accept);
    QCOMPARE(checked(rig, "INP_PHAN_PWR"), accept);
    QCOMPARE(rig.changes.empty(), !accept);
}

void tst_ControlGroup::commandsReachTheWindow_data()
{
    QTest::addColumn<QByteArray>("object");
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<bool>("doubleClick");
    // Each command object must emit its signal once on a click; STAT_DEVICE opens the device
    // dialog only on a double click.
    QTest::newRow("SYS_ABOUT") << QByteArray("SYS_ABOUT") << QByteArray(SIGNAL(sig_about()))
                               << false;
    QTest::newRow("SYS_MINIMIZE") << QByteArray("SYS_MINIMIZE")
                                  << QByteArray(SIGNAL(sig_minimize())) << false;
    QTest::newRow("SYS_EXIT") << QByteArray("SYS_EXIT") << QByteArray(SIGNAL(sig_exit_app()))
                              << false;
    QTest::newRow("SAVE") << QByteArray("SAVE") << QByteArray(SIGNAL(sig_pset_save())) << false;
    QTest::newRow("TAKE") << QByteArray("TAKE") << QByteArray(SIGNAL(sig_pset_take())) << false;
    QTest::newRow("PRESETS") << QByteArray("PRESETS") << QByteArray(SIGNAL(sig_pset_dlg()))
                             << false;
    QTest::newRow("DEVICES") << QByteArray("DEVICES") << QByteArray(SIGNAL(sig_device_dlg()))
                             << false;
    QTest::newRow("ONLINE") << QByteArray("ONLINE") << QByteArray(SIGNAL(sig_online())) << false;
    QTest::newRow("STAT_DEVICE") << QByteArray("STAT_DEVICE")
                                 << QByteArray(SIGNAL(sig_device_dlg())) << true;
}

void tst_ControlGroup::commandsReachTheWindow()
{
    QFETCH(QByteArray, object);
    QFETCH(QByteArray, signal);
    QFETCH(bool, doubleClick);
    tcPanelRig rig;
    QVERIFY(rig.load());
    // The spy is set up from the SIGNAL() string held in the row's data.
    QSignalSpy spy(rig.group, signal.constData());
    if (doubleClick) {
        rig.doubleClick(object);
    } else {
        rig.click(object);
    }
    QCOMPARE(spy.count(), 1);
    // Window commands must not record any setting change.
    QVERIFY(rig.changes.empty());
}

// Two quick-save slots: the active slot's caption is green (0xFF60E060), the other white, and
// QSAVEAB reads "B = A" while A is active.
void tst_ControlGroup::quickSaveSlots()
{
    tcPanelRig rig;
    QVERIFY(rig.load());
    QCOMPARE(rig.caption("QSAVEAB"), QByteArray("B = A"));
    QCOMPARE(rig.object("QSAVEA")->captionColour(), QRgb(0xFF60E060));
    QCOMPARE(rig.object("QSAVEB")->captionColour(), QRgb(0xFFFFFFFF));
    SETTINGS &s = rig.viewed();
    s.set_value(0x0100, 44.0f, tcOrigin::Panel);
    rig.settle();

    // Switching to B writes the live settings (gain 44) to qsave_a.q9 and loads B; with no saved
    // B, it loads defaults.
    rig.click("QSAVEB");
    const QString a = QDir(rig.presetsFolder()).filePath(QStringLiteral("qsave_a.q9"));
    SETTINGS read;
    PSET_SUMMARY summary;
    // pset_read must return 0 for the file just written, and the file must hold the edited gain of
    // 44.
    QCOMPARE(pset_read(a, summary, read), 0);
    QCOMPARE(read.value(0x0100), 44.0f);
    QCOMPARE(s.value(0x0100), SETTINGS().value(0x0100)); // B's defaults came in
    rig.settle();
    // The default gain of 20 shows as "30.0 dB" through the input gain display's 10 dB offset.
    QCOMPARE(rig.caption("INP_GAIN_DSPY"), QByteArray("30.0 dB"));
    QCOMPARE(rig.caption("QSAVEAB"), QByteArray("A = B"));
    QCOMPARE(rig.object("QSAVEB")->captionColour(), QRgb(0xFF60E060));
    QCOMPARE(rig.object("QSAVEA")->captionColour(), QRgb(0xFFFFFFFF));

    // B again: nothing.
    rig.changes.clear();
    // Clicking the active slot again sends nothing and writes no file.
    rig.click("QSAVEB");
    QVERIFY(rig.changes.empty());
    QVERIFY(!QFile::exists(QDir(rig.presetsFolder()).filePath(QStringLiteral("qsave_b.q9"))));

    // A = B copies the live channel into both slots.
    rig.click("QSAVEAB");
    QVERIFY(QFile::exists(QDir(rig.presetsFolder()).filePath(QStringLiteral("qsave_b.q9"))));
    rig.click("QSAVEA");
    QCOMPARE(s.value(0x0100), SETTINGS().value(0x0100));
}

void tst_ControlGroup::skinWithoutGraph()
{
    tcPanelRig rig;
    QVERIFY(rig.load([](QByteArray &xml) {
        // Cuts the whole ap_graph element, from its opening tag through its closing tag, out of
        // the skin.
        const int start = xml.indexOf("<ap_graph");
        const int end = xml.indexOf("</ap_graph>") + int(strlen("</ap_graph>"));
        xml.remove(start, end - start);
    }));
    QVERIFY(!rig.group->dragger());
    QVERIFY(!rig.group->graph());
    // With no graph, the level axis takes DefaultPlotHeight as its length.
    QCOMPARE(rig.group->level_axis()->length(), int(tcControlGroupMain::DefaultPlotHeight));
    const uint32_t before = rig.viewed().pos(0x1282);
    // Equaliser knobs and switches keep working without a graph or dragger.
    rig.wheel("PEQ1_F_KNOB", 1);
    QCOMPARE(rig.viewed().pos(0x1282), before + 1);
    rig.click("FIL_HPF_IN");
    rig.click("EQ_IN");
    rig.settle();
    QVERIFY(rig.viewed().bool_value(0x1280));
}

// Each byte from 61 to 92 is set to its own index, so every meter reading shows which byte it came
// from.
void tst_ControlGroup::metersShowTheViewedChannel()
{
    tcPanelRig rig;
    QVERIFY(rig.load());
    rig.click("VIEW_CH_C");
    rig.group->show_meters(block([](uint8_t *b) {
        for (int i = 61; i < 93; ++i) {
            b[i] = uint8_t(i);
        }
    }));
    const struct
    {
        const char *meter;
        int level;
        int peak;
    } rows[] = {{"METER_INP", 63, 67},
                {"METER_EXP", 79, 255},
                {"METER_DEES", 83, 255},
                {"METER_COMP", 87, 255},
                {"METER_OUT", 71, 75}};
    for (const auto &row : rows) {
        const auto *meter = static_cast<const tcGuiMeter *>(rig.object(row.meter));
        QCOMPARE(int(meter->level(0)), row.level);
        QCOMPARE(int(meter->peak(0)), row.peak);
    }
}

// The limiter lamp follows the meter block's per-channel bytes (93 for channel A, 94 for B), not
// the stored 0x0181 switch, and never writes to the model.
void tst_ControlGroup::limiterLampIsRunTimeState()
{
    tcPanelRig rig;
    QVERIFY(rig.load());
    const auto *lamp = static_cast<const tcGuiLamp *>(rig.object("OUT_LIMITER"));
    QCOMPARE(lamp->state(), 0);
    rig.changes.clear();
    // A nonzero value in channel A's byte lights the lamp while A is viewed.
    rig.group->show_meters(block([](uint8_t *b) { b[93] = 8; }));
    QCOMPARE(lamp->state(), 1);
    QVERIFY(rig.group->limiter_acting(0));
    // The stored switch is not the acting state: nothing changes in the model.
    QCOMPARE(rig.viewed().bool_value(0x0181), uint8_t(0));
    QVERIFY(rig.changes.empty());
    // The next block clears A's byte and sets B's, so A's lamp goes out while B is remembered as
    // acting.
    rig.group->show_meters(block([](uint8_t *b) {
        b[93] = 0;
        b[94] = 8;
    }));
    QCOMPARE(lamp->state(), 0);
    // Channel B's limiter was acting in the last block: its lamp shows at once.
    rig.click("VIEW_CH_B");
    QCOMPARE(lamp->state(), 1);
    QVERIFY(rig.changes.empty());
    // The meter stream ends (the processor is lost): no channel's limiter acts any more.
    rig.bench->refreshGroups();
    QCOMPARE(lamp->state(), 0);
    QVERIFY(!rig.group->limiter_acting(1));
    rig.click("VIEW_CH_A");
    QCOMPARE(lamp->state(), 0);
}

// Channel A's meters are fed, then viewing channel D resets the level meters (input, output) to 0
// and the expander meter to 255.
void tst_ControlGroup::channelChangeResetsMeters()
{
    tcPanelRig rig;
    QVERIFY(rig.load());
    // Channel A bytes: input level 200, input peak 210, expander 100, output level 190.
    rig.group->show_meters(block([](uint8_t *b) {
        b[61] = 200;
        b[65] = 210;
        b[77] = 100;
        b[69] = 190;
    }));
    const auto *inp = static_cast<const tcGuiMeter *>(rig.object("METER_INP"));
    const auto *exp = static_cast<const tcGuiMeter *>(rig.object("METER_EXP"));
    QCOMPARE(int(inp->level(0)), 200);
    QCOMPARE(int(exp->level(0)), 100);
    rig.click("VIEW_CH_D");
    QCOMPARE(int(inp->level(0)), 0);
    QCOMPARE(int(inp->peak(0)), 0);
    // 255 is the value the meter block uses for no reduction.
    QCOMPARE(int(exp->level(0)), 255);
    QCOMPARE(int(static_cast<const tcGuiMeter *>(rig.object("METER_OUT"))->level(0)), 0);
}

// Generates main(), which creates the application and runs the private slots in declaration order.
QTEST_MAIN(tst_ControlGroup)
#include "tst_controlGroup.moc"

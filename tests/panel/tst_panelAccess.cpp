/*
 * Tests the accessibility layer of the front panel loaded by tcPanelRig. Each skin object is
 * looked up by name, and its QAccessibleInterface is checked for name, role, value, description
 * and tooltip. Values set through that interface must reach the viewed channel as panel edits, and
 * the tests also cover tab stops, typing boxes, choosing a channel, disabled state while offline,
 * and meter value events. initTestCase installs recordEvent as tcSkinAccess's event tap once, and
 * init clears the recorded list, so event counts belong to one test.
 */
#include "tcPanelRig.h"

#include "tcDisplayEditDlg.h"
#include "tcGuiKnob.h"
#include "tcPanelAccess.h"
#include "tcSkinAccess.h"
#include "tcSkinObjectAccessible.h"

#include <QAccessible>
#include <QAccessibleEvent>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>

namespace {

// A function-local static, so the list exists before the tap first fires. It keeps interface
// pointers, which countEvents compares by identity.
std::vector<std::pair<QAccessible::Event, QAccessibleInterface *>> &events()
{
    static std::vector<std::pair<QAccessible::Event, QAccessibleInterface *>> list;
    return list;
}

void recordEvent(QAccessibleEvent *event)
{
    events().emplace_back(event->type(), event->accessibleInterface());
}

// Matches both the event type and the exact interface pointer, so an event from another object
// never counts.
int countEvents(QAccessible::Event type, QAccessibleInterface *iface)
{
    return int(std::count(events().begin(), events().end(), std::make_pair(type, iface)));
}

// The front panel's objects by skin name, as a screen reader has them.
QAccessibleInterface *accessibleOf(tcPanelRig &rig, const char *name)
{
    // Null when the skin has no object of that name, so callers can QVERIFY instead of crashing.
    tcGuiObject *object = rig.object(name);
    return object ? rig.host->skinAccess().interfaceOf(object) : nullptr;
}

// A meter block whose viewed-channel input level is the given byte.
std::vector<uint8_t> meterBlock(uint8_t inputLevel)
{
    // 98 zero bytes. The three gain-reduction bytes are set to 255, so only the input byte differs
    // between blocks.
    std::vector<uint8_t> block(98, 0);
    block[61] = inputLevel;
    for (int gainReduction : {77, 81, 85}) {
        block[size_t(gainReduction)] = 255;
    }
    return block;
}

} // namespace

// The front panel in words: names from the control catalogue, values with their units as the
// displays show them, ranges, the keyboard's rules, and values set from outside reaching the
// model as the user's own edits.
class tst_PanelAccess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { tcSkinAccess::setEventTap(recordEvent); }
    void init() { events().clear(); }

    void namesValuesAndRanges_data();
    void namesValuesAndRanges();
    void skinLabelNamesAControl();
    void valueInShownUnitsIsSetAsAPanelEdit_data();
    void valueInShownUnitsIsSetAsAPanelEdit();
    void keyboardStopsAndTypingBoxes();
    void channelCanBeChosenByNumber();
    void controlsNeedTheProcessor();
    void metersAreToldOnlyWithFocusAndSeldom();
};

void tst_PanelAccess::namesValuesAndRanges_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("description");

    // Roles go into an int column and are compared as ints against the enum.
    const int dial = QAccessible::Dial;
    const int text = QAccessible::StaticText;
    // The display adds 10 dB to the parameter, so 30.0 dB shown is a parameter of 20 (compare the
    // row that sets 20 and reads 10).
    QTest::newRow("input gain, with the display's offset") << "INP_GAIN"
                                                           << "Input gain" << dial << "30.0 dB"
                                                           << "Range 0.0 dB to 80.0 dB";
    QTest::newRow("its display") << "INP_GAIN_DSPY"
                                 << "Input gain" << text << "30.0 dB"
                                 << "Range 0.0 dB to 80.0 dB; double-click to type a value";
    QTest::newRow("a value in kHz") << "FILTER_LPF"
                                    << "Low-pass filter frequency" << dial << "4.00 kHz"
                                    << "Range 1.00 kHz to 20.0 kHz";
    QTest::newRow("a ratio") << "COMP_RAT"
                             << "Compressor ratio" << dial << "2.00 : 1"
                             << "Range 1.00 : 1 to 20.0 : 1";
    // A plain switch has no description, so its Help text is only "High-pass filter in: Off".
    QTest::newRow("a switch") << "FIL_HPF_IN"
                              << "High-pass filter in" << int(QAccessible::CheckBox) << "Off"
                              << "";
    QTest::newRow("a switch that asks") << "INP_PHAN_PWR"
                                        << "Phantom power" << int(QAccessible::CheckBox) << "Off"
                                        << "48 V for the microphone; asks before it changes";
    // A radio button reports no value; its name is the button's text, not the skin id.
    QTest::newRow("a channel is named as its button reads")
        << "VIEW_CH_B"
        << "Mic 2" << int(QAccessible::RadioButton) << ""
        << "Views channel 2 (Alt+2)";
    QTest::newRow("the exit button") << "SYS_EXIT"
                                     << "Exit" << int(QAccessible::Button) << ""
                                     << "Closes the program";
    QTest::newRow("the current quick-save slot")
        << "QSAVEA"
        << "Quick save A" << int(QAccessible::Button) << "Current"
        << "Keeps the viewed channel in the current slot and loads slot A";
    // With no meter block shown yet, the meter reads the bottom of its range.
    QTest::newRow("a level meter")
        << "METER_INP"
        << "Input level" << int(QAccessible::ProgressBar) << "-63.8 dBFS"
        << "Level at the input of the viewed channel; Range -63.8 dBFS to 0.0 dBFS";
    QTest::newRow("a gain reduction meter")
        << "METER_COMP"
        << "Compressor gain reduction" << int(QAccessible::ProgressBar) << "0.0 dB"
        << "Gain reduction of the compressor; Range 0.0 dB to 63.8 dB";
    QTest::newRow("the limiter lamp")
        << "OUT_LIMITER"
        << "Output limiter" << int(QAccessible::StaticText) << "Not limiting"
        << "Lit while the output limiter acts";
    QTest::newRow("the graph") << "GRAPH"
                               << "Frequency response" << int(QAccessible::Graphic) << ""
                               << "The equaliser and filters of the viewed channel";
}

void tst_PanelAccess::namesValuesAndRanges()
{
    QFETCH(QString, object);
    QFETCH(QString, name);
    QFETCH(int, role);
    QFETCH(QString, value);
    QFETCH(QString, description);
    tcPanelRig rig;
    QVERIFY(rig.load());
    QAccessibleInterface *iface = accessibleOf(rig, object.toLatin1().constData());
    QVERIFY(iface);
    QCOMPARE(iface->text(QAccessible::Name), name);
    QCOMPARE(int(iface->role()), role);
    QCOMPARE(iface->text(QAccessible::Value), value);
    QCOMPARE(iface->text(QAccessible::Description), description);
    // The tooltip says the same: the name with the value, then the description.
    const QString tip = value.isEmpty() ? name : name + QStringLiteral(": ") + value;
    QCOMPARE(iface->text(QAccessible::Help),
             description.isEmpty() ? tip : tip + QLatin1Char('\n') + description);
}

void tst_PanelAccess::skinLabelNamesAControl()
{
    tcPanelRig rig;
    // load takes a callback that edits the skin XML before it is parsed. If the replaced text does
    // not match exactly, nothing changes and the name check below fails.
    QVERIFY(rig.load([](QByteArray &skin) {
        skin.replace("<knob id=\"INP_GAIN\">", "<knob id=\"INP_GAIN\" label=\"Mic amp\">");
    }));
    QCOMPARE(accessibleOf(rig, "INP_GAIN")->text(QAccessible::Name), QStringLiteral("Mic amp"));
    // The untouched knob keeps its catalogue name, so a label renames only its own control.
    QCOMPARE(accessibleOf(rig, "OUT_GAIN")->text(QAccessible::Name), QStringLiteral("Output gain"));
}

void tst_PanelAccess::valueInShownUnitsIsSetAsAPanelEdit_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<double>("set");
    QTest::addColumn<int>("id");
    QTest::addColumn<float>("parameter");
    QTest::addColumn<QString>("shown");

    // The value is set in the display's terms: 56.0 dB shown less the 10 dB offset is a parameter
    // of 46.
    QTest::newRow("input gain in the display's terms")
        << "INP_GAIN" << 56.0 << 0x0100 << 46.0f << "56.0 dB";
    QTest::newRow("through the display") << "INP_GAIN_DSPY" << 20.0 << 0x0100 << 10.0f << "20.0 dB";
    QTest::newRow("output gain") << "OUT_GAIN" << -6.0 << 0x0180 << -6.0f << "-6.0 dB";
    // The knob shows kHz but is set with 8000, and the parameter becomes 8000 Hz, shown as 8.00
    // kHz.
    QTest::newRow("a frequency in Hz, nearest row")
        << "FILTER_LPF" << 8000.0 << 0x0202 << 8000.0f << "8.00 kHz";
}

void tst_PanelAccess::valueInShownUnitsIsSetAsAPanelEdit()
{
    QFETCH(QString, object);
    QFETCH(double, set);
    QFETCH(int, id);
    QFETCH(float, parameter);
    QFETCH(QString, shown);
    tcPanelRig rig;
    QVERIFY(rig.load());
    QAccessibleInterface *iface = accessibleOf(rig, object.toLatin1().constData());
    QVERIFY(iface);
    // Displays are static text, while controls have another role and a value interface.
    const bool isDisplay = iface->role() == QAccessible::StaticText;
    if (isDisplay) {
        // A display has no value interface; its control's is the way to set it.
        QVERIFY(!iface->valueInterface());
        // The display's access source takes the value together with the display object, in the
        // display's own units.
        rig.object(object.toLatin1().constData())
            ->accessSource()
            ->setAccessValue(*rig.object(object.toLatin1().constData()), set);
    } else {
        iface->valueInterface()->setCurrentValue(set);
    }
    // The model already holds the new value here, before settle runs.
    QCOMPARE(rig.viewed().value(uint16_t(id)), parameter);
    // rig.changes records model changes; at least one must be for this id on channel 0 with panel
    // origin, as a user's edit would be.
    QVERIFY(std::any_of(rig.changes.begin(), rig.changes.end(), [&](const tcPanelRig::Change &c) {
        return c.id == id && c.channel == 0 && c.origin == tcOrigin::Panel;
    }));
    // Lets pending refreshes run, so the text read below is current.
    rig.settle();
    if (!isDisplay) {
        QCOMPARE(iface->text(QAccessible::Value), shown);
        // The value read back is exactly the value set, e.g. 8000.0, not the shown 8.00.
        QCOMPARE(iface->valueInterface()->currentValue().toDouble(), set);
    }
}

void tst_PanelAccess::keyboardStopsAndTypingBoxes()
{
    tcPanelRig rig;
    QVERIFY(rig.load());
    const tcBench &bench = *rig.bench;
    // Value displays are typed into from their knob; status texts, meters and controls are
    // stops; the lamp and the graph are read, not operated.
    for (const char *stop : {"INP_GAIN", "STAT_PRESET", "STAT_DEVICE", "METER_OUT", "SYS_EXIT",
                             "VIEW_CH_A", "COMP_LOWLAT"}) {
        // QVERIFY2 names the object that failed.
        QVERIFY2(bench.isTabStop(*rig.object(stop)), stop);
    }
    for (const char *other :
         {"INP_GAIN_DSPY", "OUT_GAIN_DSPY", "OUT_LIMITER", "GRAPH", "VIEW_CH_B"}) {
        QVERIFY2(!bench.isTabStop(*rig.object(other)), other);
    }
    const auto *source = rig.object("OUT_GAIN")->accessSource();
    // editorOf maps a knob to the display used as its typing box.
    QCOMPARE(source->editorOf(*rig.object("OUT_GAIN")), rig.object("OUT_GAIN_DSPY"));
    QCOMPARE(source->editorOf(*rig.object("INP_GAIN")), rig.object("INP_GAIN_DSPY"));

    // Typing on the focused input gain knob: "2" starts the box, "0" and Enter finish it.
    rig.host->focusObject(rig.object("INP_GAIN"));
    // Typing "2" opens the box modally and blocks. This zero-delay timer fires inside the box's
    // event loop and types "0" and Enter. If no box is open it does nothing, and the checks below
    // fail.
    QTimer::singleShot(0, [] {
        if (auto *box = qobject_cast<tcDisplayEditDlg *>(QApplication::activeModalWidget())) {
            QTest::keyClicks(box->field(), QStringLiteral("0"));
            QTest::keyClick(box->field(), Qt::Key_Return);
        }
    });
    QTest::keyClicks(rig.host.get(), QStringLiteral("2"));
    // "20" typed in display terms less the 10 dB offset leaves a parameter of 10.
    QCOMPARE(rig.viewed().value(0x0100), 10.0f);
    rig.settle();
    QCOMPARE(rig.caption("INP_GAIN_DSPY"), QByteArray("20.0 dB"));
}

void tst_PanelAccess::channelCanBeChosenByNumber()
{
    tcPanelRig rig;
    QVERIFY(rig.load());
    rig.host->focusObject(rig.object("VIEW_CH_A"));
    // Channels are counted from 0, so 2 is the third button, VIEW_CH_C.
    rig.group->view_channel(2);
    QCOMPARE(int(rig.live->viewed_channel()), 2);
    QCOMPARE(accessibleOf(rig, "VIEW_CH_C")->state().checked, true);
    // The keyboard stays on the channel buttons, at the chosen one.
    QCOMPARE(rig.bench->focusedObject(), rig.object("VIEW_CH_C"));
    // A request for channel 7 leaves the viewed channel at 2.
    rig.group->view_channel(7);
    QCOMPARE(int(rig.live->viewed_channel()), 2);
}

void tst_PanelAccess::controlsNeedTheProcessor()
{
    tcPanelRig rig;
    QVERIFY(rig.load());
    QAccessibleInterface *knob = accessibleOf(rig, "OUT_GAIN");
    QAccessibleInterface *exit = accessibleOf(rig, "SYS_EXIT");
    // Offline, the controls are disabled, but Exit stays usable.
    rig.bench->setConnectionState(tcConnectionState::OffLine);
    QVERIFY(knob->state().disabled);
    QVERIFY(!exit->state().disabled);
    // Cleared so that only the events from going back online are counted; the knob must be told
    // exactly once.
    events().clear();
    rig.bench->setConnectionState(tcConnectionState::OnLine);
    QVERIFY(!knob->state().disabled);
    QCOMPARE(countEvents(QAccessible::StateChanged, knob), 1);
}

void tst_PanelAccess::metersAreToldOnlyWithFocusAndSeldom()
{
    tcPanelRig rig;
    QVERIFY(rig.load());
    QAccessibleInterface *meter = accessibleOf(rig, "METER_INP");
    QVERIFY(meter && meter->valueInterface());
    // Ten blocks a second for a second and a half, without and then with the focus.
    const auto stream = [&] {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; clock.elapsed() < 1500; ++i) {
            const std::vector<uint8_t> block = meterBlock(uint8_t(100 + (i % 50)));
            rig.group->show_meters(block.data());
            QTest::qWait(100);
        }
    };
    stream();
    // Without focus, no value event is sent however often the level changes.
    QCOMPARE(countEvents(QAccessible::ValueChanged, meter), 0);
    rig.host->focusObject(rig.object("METER_INP"));
    stream();
    const int told = countEvents(QAccessible::ValueChanged, meter);
    // The cap is the rate allowed over 1.5 s, in integer arithmetic, plus one. At 4 per second
    // that would be 1 + 6000 / 1000 = 7.
    QVERIFY2(told >= 2 && told <= 1 + 1500 * tcSkinAccess::MeterEventsPerSecond / 1000,
             QByteArray::number(told));
    // The reported value is the negative of meterDecibels for the meter's channel 0 level, so it
    // tracks the level last drawn.
    QCOMPARE(meter->valueInterface()->currentValue().toDouble(),
             -tcPanelAccess::meterDecibels(
                 static_cast<tcGuiMeter *>(rig.object("METER_INP"))->level(0)));
}

QTEST_MAIN(tst_PanelAccess)
#include "tst_panelAccess.moc"

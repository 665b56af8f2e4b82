/*
 * Drives the main window against tcSimServer over a real connection. init writes skin art into a
 * fresh temporary data folder, chooses that skin, and starts a simulator on the port reserved once
 * in initTestCase. start opens a window on that folder, and cleanup waits until every simulator
 * session has ended before dropping the simulator and the folder. Tests act through wheel, click
 * and double-click events on skin objects found by name. They then wait with QTRY macros until the
 * window's live settings, the simulator's unit and the simulator's message counts agree.
 */
#include "ZR5Widget.h"
#include "tcControlGroupMain.h"
#include "tcDeviceInfo.h"
#include "tcDeviceList.h"
#include "tcDisplayEditDlg.h"
#include "tcGlobals.h"
#include "tcGuiCheckBox.h"
#include "tcGuiKnob.h"
#include "tcGuiLamp.h"
#include "tcGuiMeter.h"
#include "tcIniStore.h"
#include "tcLinkProbe.h"
#include "tcLiveSettings.h"
#include "tcModalHelper.h"
#include "tcMsgIds.h"
#include "tcPanelSkinArt.h"
#include "tcPanelWindowSupport.h"
#include "tcPresetFile.h"
#include "tcPsetSummary.h"
#include "tcQuickSaveStore.h"
#include "tcSimServer.h"
#include "tcZR5Bench.h"

#include <QtTest>
#include <QtWidgets>

#include <memory>

namespace {

// Parameter ids as SETTINGS and the simulator use them. PhantomPowerA is read from the unit's
// globals, not from a channel.
constexpr uint16_t OutputGain = 0x0180;
constexpr uint16_t InputGain = 0x0100;
constexpr uint16_t Limiter = 0x0181;
constexpr uint16_t PhantomPower = 0x0103;
constexpr uint16_t PhantomPowerA = 0x8001;
constexpr uint16_t Lookahead = 0x1601;
constexpr uint16_t LowLatency = 0x1602;

// The unit's own controls: far too much gain and no dynamics before the output.
void overdrive(SETTINGS &unit)
{
    // The third argument is 0 for every write made directly to the simulator's unit in these
    // tests.
    unit.set_value(InputGain, 70.0f, 0);
    unit.set_value(OutputGain, 18.0f, 0);
    for (uint16_t in : {0x1400, 0x1500, 0x1600}) {
        unit.set_bool(in, 0, 0);
    }
}

} // namespace

// The front panel in the main window against the simulated processor, on real threads: the
// link's worker thread talks to the simulator, which this test's event loop serves.
class tst_PanelEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void knobTurnReachesTheProcessor();
    void otherPanelMovesTheKnob();
    void metersMoveAndResetOnChannelChange();
    void metersClearWhenTheStreamStops();
    void limiterLampFollowsTheProcessor();
    void meteringLeavesThePresetUnchanged();
    void typedValueIsReadInTheUnitShown_data();
    void typedValueIsReadInTheUnitShown();
    void textThatIsNotAValueIsRefusedInTheBox_data();
    void textThatIsNotAValueIsRefusedInTheBox();
    void quickSaveSlotSurvivesARestart();
    void quickRecallAsksBeforePhantomPowerAndKeepsModesExclusive_data();
    void quickRecallAsksBeforePhantomPowerAndKeepsModesExclusive();
    void limiterLampGoesOutWithTheProcessor();
    void refreshNeverSendsAValueBack();
    void presetNameFromTheProcessorKeepsItsAccents();
    void presetNameFollowsTheChannelAtOnce();

private:
    std::unique_ptr<ZR5Widget> start();
    // Null before a skin bench exists, so callers that dereference must first have a loaded
    // window.
    tcGuiObject *object(ZR5Widget &window, const char *name) const
    {
        return window.skinBench() ? window.skinBench()->findObject(std::string_view(name)) : nullptr;
    }
    void wheel(ZR5Widget &window, const char *name, int direction) const;
    void click(ZR5Widget &window, const char *name) const;
    // Double-clicks a display and hands the typing box that opens to fn.
    void typeInto(ZR5Widget &window, const char *display,
                  const std::function<void(tcDisplayEditDlg *)> &fn) const;
    QString dataFolder() const { return panelDataFolder(*m_dir); }

    // The simulator and the folder are new for each test, while the port is reserved once for the
    // run.
    std::unique_ptr<tcSimServer> m_sim;
    std::unique_ptr<QTemporaryDir> m_dir;
    uint16_t m_port = 0;
};

void tst_PanelEndToEnd::initTestCase()
{
    m_port = reserveProcessorPort();
    QVERIFY(m_port != 0);
}

void tst_PanelEndToEnd::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // An empty result from writing the skin art fails the test.
    QVERIFY(!tcPanelSkinArt::write(m_dir->filePath("work/gp_skins"),
                                   QStringLiteral(Q9_TEST_DATA_DIR "/gp_skins/panel/skin.xml"))
                 .isEmpty());
    QVERIFY(choosePanelSkin(*m_dir));
    tcSimOptions options;
    options.port = m_port;
    m_sim = std::make_unique<tcSimServer>(options);
    // listen returns 0 when the simulator is listening.
    QCOMPARE(m_sim->listen(), 0);
}

void tst_PanelEndToEnd::cleanup()
{
    // Each test closes its window; waiting until the simulator has no sessions keeps the next test
    // from meeting the last one's connection.
    QTRY_COMPARE(m_sim->session_count(), 0);
    m_sim.reset();
    m_dir.reset();
}

std::unique_ptr<ZR5Widget> tst_PanelEndToEnd::start()
{
    return startPanelWindow(*m_dir);
}

void tst_PanelEndToEnd::wheel(ZR5Widget &window, const char *name, int direction) const
{
    const QPoint at = object(window, name)->objectRect().center();
    // An angle delta of 120 is one wheel notch; the sign of direction picks up or down. Position
    // and global point are the object's centre.
    QWheelEvent event(QPointF(at), QPointF(window.mapToGlobal(at)), QPoint(),
                      QPoint(0, 120 * direction), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    // sendEvent delivers synchronously, so the model can be checked right after the call.
    QCoreApplication::sendEvent(&window, &event);
}

void tst_PanelEndToEnd::click(ZR5Widget &window, const char *name) const
{
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier,
                      object(window, name)->objectRect().center());
}

void tst_PanelEndToEnd::typeInto(ZR5Widget &window, const char *display,
                                 const std::function<void(tcDisplayEditDlg *)> &fn) const
{
    bool opened = false;
    // Registered before the double click, because the click opens a modal box and does not return
    // until it closes. The handler runs inside that modal loop.
    onNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<tcDisplayEditDlg *>(modal);
        // A failed check here returns from the lambda before opened is set, so the check after the
        // click reports it too.
        QVERIFY(dialog);
        opened = true;
        fn(dialog);
        // If fn left the box open, Escape closes it so the double click can return.
        if (dialog->isVisible()) {
            QTest::keyClick(dialog->field(), Qt::Key_Escape);
        }
    });
    QTest::mouseDClick(&window, Qt::LeftButton, Qt::NoModifier,
                       object(window, display)->objectRect().center());
    QVERIFY(opened);
}

void tst_PanelEndToEnd::knobTurnReachesTheProcessor()
{
    auto window = start();
    QVERIFY(window->mainGroup());
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    QTRY_COMPARE(QByteArray(object(*window, "STAT_ONLINE")->caption().text()), QByteArray("Online"));
    QTRY_COMPARE(QByteArray(object(*window, "STAT_DEVICE")->caption().text()), QByteArray("Sim"));
    QVERIFY(static_cast<const tcGuiCheckBox *>(object(*window, "ONLINE"))->isChecked());
    SETTINGS *mine = window->liveSettings()->settings(0);
    // Wait for the unit's values to arrive, then turn the knob.
    QTRY_COMPARE(mine->pos(OutputGain), m_sim->unit().channel(0).pos(OutputGain));
    const uint32_t before = mine->pos(OutputGain);
    // Turns down unless the position is within one step of the minimum. For example, at min + 1
    // the test turns up, so the step never leaves the range.
    const int direction = before > mine->min_pos(OutputGain) + 1 ? -1 : 1;
    wheel(*window, "OUT_GAIN", direction);
    // One notch moves one position at once in the local model. The simulator catches up
    // asynchronously.
    QCOMPARE(mine->pos(OutputGain), uint32_t(int(before) + direction));
    QTRY_COMPARE(m_sim->unit().channel(0).pos(OutputGain), uint32_t(int(before) + direction));
    window->close();
}

void tst_PanelEndToEnd::otherPanelMovesTheKnob()
{
    auto window = start();
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    SETTINGS *mine = window->liveSettings()->settings(0);
    QTRY_COMPARE(mine->pos(InputGain), m_sim->unit().channel(0).pos(InputGain));
    tcLinkProbe other;
    QVERIFY(other.open(m_port));
    // The probe's connection must be accepted, and its start-up traffic seen, before it sends
    // values.
    QTRY_COMPARE(other.count_event("accepted"), 1);
    QTRY_VERIFY(other.count_event("mac ") >= 1);

    SETTINGS *theirs = other.live->settings(0);
    // The display shows 50.0 dB for this 40 because of its 10 dB offset.
    theirs->set_value(InputGain, 40.0f, 2);
    other.iface()->send_channel_values(0);
    const auto *knob = static_cast<const tcGuiKnob *>(object(*window, "INP_GAIN"));
    QTRY_COMPARE(mine->value(InputGain), 40.0f);
    // The knob's value is the model's position, not the value in dB.
    QTRY_COMPARE(knob->value(), int(mine->pos(InputGain)));
    QTRY_COMPARE(QByteArray(object(*window, "INP_GAIN_DSPY")->caption().text()),
                 QByteArray("50.0 dB"));
    other.close_iface();
    window->close();
}

void tst_PanelEndToEnd::metersMoveAndResetOnChannelChange()
{
    auto window = start();
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    const auto *input = static_cast<const tcGuiMeter *>(object(*window, "METER_INP"));
    // The talker's syllables and pauses move the input meter.
    QSet<int> seen;
    // The comma expression records each polled level. The wait passes once four distinct levels
    // have been seen within 10 s.
    QTRY_VERIFY_WITH_TIMEOUT((seen.insert(input->level(0)), seen.size() >= 4), 10000);
    QTRY_VERIFY(input->level(0) > 0);
    click(*window, "VIEW_CH_B");
    QCOMPARE(int(window->liveSettings()->viewed_channel()), 1);
    // Right after the channel change the meters are reset, input to 0 and compressor to 255,
    // before any block from channel B arrives.
    QCOMPARE(int(input->level(0)), 0);
    QCOMPARE(int(static_cast<const tcGuiMeter *>(object(*window, "METER_COMP"))->level(0)), 255);
    // And channel B's levels arrive.
    QTRY_VERIFY(input->level(0) > 0);
    window->close();
}

// A unit whose meter stream stops while the connection stays up (hung, or a cable pulled
// somewhere on the way) must not leave the meters frozen at levels that are no longer there.
void tst_PanelEndToEnd::metersClearWhenTheStreamStops()
{
    auto window = start();
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    const auto *input = static_cast<const tcGuiMeter *>(object(*window, "METER_INP"));
    overdrive(m_sim->unit().channel(0));
    // Stop the stream while the meter shows a level (the talker pauses now and then).
    bool frozenHigh = false;
    // Up to 20 tries, because a pause by the talker can leave the level at 0 at the moment the
    // stream stops.
    for (int attempt = 0; attempt < 20 && !frozenHigh; ++attempt) {
        m_sim->mutable_options().silentMeters = false;
        QTRY_VERIFY_WITH_TIMEOUT(input->level(0) > 0, 10000);
        m_sim->mutable_options().silentMeters = true;
        QTest::qWait(300); // a block already on its way is shown
        frozenHigh = input->level(0) > 0;
    }
    QVERIFY(frozenHigh);
    // Within 2.5 s of silence the meter clears, while the connection stays online.
    QTRY_COMPARE_WITH_TIMEOUT(int(input->level(0)), 0, 2500);
    QCOMPARE(int(static_cast<const tcGuiMeter *>(object(*window, "METER_COMP"))->level(0)), 255);
    QCOMPARE(window->connectionState(), int(tcApWidget::OnLine));
    // The stream comes back, and so do the levels.
    m_sim->mutable_options().silentMeters = false;
    QTRY_VERIFY_WITH_TIMEOUT(input->level(0) > 0, 10000);
    window->close();
}

void tst_PanelEndToEnd::limiterLampFollowsTheProcessor()
{
    auto window = start();
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    const auto *lamp = static_cast<const tcGuiLamp *>(object(*window, "OUT_LIMITER"));
    SETTINGS &unit = m_sim->unit().channel(0);
    // Far too much gain, no dynamics before it, into a limiter that is in: it acts.
    overdrive(unit);
    unit.set_bool(Limiter, 1, 0);
    QTRY_COMPARE(lamp->state(), 1);
    // The window's copy of the limiter switch is kept to compare after the unit's switch changes.
    const uint8_t stored = window->liveSettings()->settings(0)->bool_value(Limiter);
    unit.set_bool(Limiter, 0, 0);
    QTRY_COMPARE(lamp->state(), 0);
    // The unit's switch was changed without a message to the window, so the lamp follows what the
    // processor reports while the stored switch stays as it was.
    QCOMPARE(window->liveSettings()->settings(0)->bool_value(Limiter), stored);
    window->close();
}

void tst_PanelEndToEnd::meteringLeavesThePresetUnchanged()
{
    auto window = start();
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    // Waits until the placeholder dashes give way to a real preset name.
    QTRY_VERIFY(window->presetText() != QStringLiteral("--------"));
    QTest::qWait(1200);
    QCOMPARE(window->presetAttribute(), 0);
    // The unit's limiter acts on the viewed channel while nobody touches the panel.
    SETTINGS &unit = m_sim->unit().channel(0);
    overdrive(unit);
    unit.set_bool(Limiter, 1, 0);
    const int sentBefore = m_sim->stats().count(SETTINGS_MSG);
    const int acksBefore = m_sim->stats().meterAcks;
    const auto *lamp = static_cast<const tcGuiLamp *>(object(*window, "OUT_LIMITER"));
    QElapsedTimer clock;
    clock.start();
    bool lampSeen = false;
    while (clock.elapsed() < 10000) {
        QTest::qWait(100);
        lampSeen = lampSeen || lamp->state() == 1;
        // Checked every 100 ms for 10 s: metering and the lamp never change presetAttribute.
        QCOMPARE(window->presetAttribute(), 0);
    }
    QVERIFY(lampSeen);
    // At least 50 meter acknowledgements show metering ran all the time, while no settings message
    // was sent.
    QVERIFY(m_sim->stats().meterAcks - acksBefore >= 50);
    QCOMPARE(m_sim->stats().count(SETTINGS_MSG), sentBefore);
    window->close();
}

void tst_PanelEndToEnd::typedValueIsReadInTheUnitShown_data()
{
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<int>("id");
    QTest::addColumn<float>("start"); // the unit's value before, in the parameter's own unit
    QTest::addColumn<QString>("typed");
    QTest::addColumn<float>("value");

    // The de-esser and the low-pass show kHz; their parameters are kept in Hz.
    const QByteArray dees("DEES_FREQ_DSPY");
    // The de-esser display shows kHz, so a bare "6" means 6 kHz and is stored as 6000 Hz; "6k", "6
    // kHz" and "6000 Hz" give the same.
    QTest::newRow("de-esser 6") << dees << 0x1501 << 4000.0f << "6" << 6000.0f;
    QTest::newRow("de-esser 6k") << dees << 0x1501 << 4000.0f << "6k" << 6000.0f;
    QTest::newRow("de-esser 6 kHz") << dees << 0x1501 << 4000.0f << "6 kHz" << 6000.0f;
    QTest::newRow("de-esser 6000 Hz") << dees << 0x1501 << 4000.0f << "6000 Hz" << 6000.0f;
    const QByteArray lpf("FILTER_LPF_DSPY");
    QTest::newRow("low-pass 8") << lpf << 0x0202 << 4000.0f << "8" << 8000.0f;
    QTest::newRow("low-pass 12.5") << lpf << 0x0202 << 4000.0f << "12.5" << 12500.0f;
    // A comma is read as the decimal mark, like a point.
    QTest::newRow("low-pass 12,5") << lpf << 0x0202 << 4000.0f << "12,5" << 12500.0f;
    QTest::newRow("high-pass at 80 Hz, 150")
        << QByteArray("FILTER_HPF_DSPY") << 0x0201 << 80.0f << "150" << 150.0f;
    // A band at 2.80 kHz shows kHz, one at 800 Hz shows Hz.
    QTest::newRow("band 2 at 2.80 kHz, 3")
        << QByteArray("PEQ2_F_DSPY") << 0x1283 << 2800.0f << "3" << 3000.0f;
    QTest::newRow("band 1 at 800 Hz, 1.2k")
        << QByteArray("PEQ1_F_DSPY") << 0x1282 << 800.0f << "1.2k" << 1200.0f;
    QTest::newRow("band 1 at 800 Hz, 500")
        << QByteArray("PEQ1_F_DSPY") << 0x1282 << 800.0f << "500" << 500.0f;
    // "1.5 s" becomes 1500 in the parameter's own unit.
    QTest::newRow("expander close 1.5 s")
        << QByteArray("EXP_CLOSE_DSPY") << 0x1403 << 300.0f << "1.5 s" << 1500.0f;
    const QByteArray out("OUT_GAIN_DSPY");
    QTest::newRow("output gain 1,5") << out << 0x0180 << 0.0f << "1,5" << 1.5f;
    QTest::newRow("output gain -6 dB") << out << 0x0180 << 0.0f << "-6 dB" << -6.0f;
    QTest::newRow("ratio 4:1") << QByteArray("COMP_RAT_DSPY") << 0x1604 << 2.0f << "4:1" << 4.0f;
    // The input gain display shows the gain plus 10 dB.
    QTest::newRow("input gain 20")
        << QByteArray("INP_GAIN_DSPY") << 0x0100 << 20.0f << "20" << 10.0f;
}

// Keys typed into the box that opens on a double click, Enter, and the value at the processor.
void tst_PanelEndToEnd::typedValueIsReadInTheUnitShown()
{
    QFETCH(QByteArray, display);
    QFETCH(int, id);
    QFETCH(float, start);
    QFETCH(QString, typed);
    QFETCH(float, value);
    const auto key = uint16_t(id);
    // Set on the simulator before the window starts, so the window receives it on connecting.
    m_sim->unit().channel(0).set_value(key, start, 0);
    auto window = this->start();
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    SETTINGS *mine = window->liveSettings()->settings(0);
    QTRY_COMPARE(mine->pos(key), m_sim->unit().channel(0).pos(key));
    // Positions are compared rather than floats, so the typed value is judged by the row it lands
    // on. The next line makes sure the edit actually moves it.
    const uint32_t expected = mine->pos_of(key, value);
    QVERIFY(mine->pos(key) != expected);
    typeInto(*window, display.constData(), [&](tcDisplayEditDlg *dialog) {
        // The box offers the value shown, selected: typing replaces it.
        QVERIFY(!dialog->field()->text().isEmpty());
        QTest::keyClicks(dialog->field(), typed);
        QCOMPARE(dialog->field()->text(), typed);
        QVERIFY(!dialog->isRefused());
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        QVERIFY(!dialog->isVisible());
    });
    // The local model moves as the box closes; the simulator follows later.
    QCOMPARE(mine->pos(key), expected);
    QTRY_COMPARE(m_sim->unit().channel(0).pos(key), expected);
    window->close();
}

void tst_PanelEndToEnd::textThatIsNotAValueIsRefusedInTheBox_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("exponent") << "1e3";
    QTest::newRow("two decimal marks") << "1,5,3";
    QTest::newRow("letters") << "loud";
    QTest::newRow("unit of another quantity") << "3 kHz";
    QTest::newRow("minus alone") << "-";
    QTest::newRow("point alone") << ".";
    QTest::newRow("nothing") << "";
}

// Refused text stays in the box as typed, the box says why, and Enter sends nothing.
void tst_PanelEndToEnd::textThatIsNotAValueIsRefusedInTheBox()
{
    QFETCH(QString, typed);
    auto window = start();
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    SETTINGS *mine = window->liveSettings()->settings(0);
    QTRY_COMPARE(mine->pos(OutputGain), m_sim->unit().channel(0).pos(OutputGain));
    const uint32_t before = mine->pos(OutputGain);
    const int sentBefore = m_sim->stats().count(SETTINGS_MSG);
    typeInto(*window, "OUT_GAIN_DSPY", [&](tcDisplayEditDlg *dialog) {
        // The offered value is selected, so one Backspace removes all of it.
        QTest::keyClick(dialog->field(), Qt::Key_Backspace); // the offered value goes
        QTest::keyClicks(dialog->field(), typed);
        QCOMPARE(dialog->field()->text(), typed); // nothing dropped
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->isRefused());
        QVERIFY(!dialog->messageLabel()->text().isEmpty());
        QCOMPARE(dialog->field()->text(), typed);
        QTest::keyClick(dialog->field(), Qt::Key_Escape);
        QVERIFY(!dialog->isVisible());
    });
    // Waits until any frame already sent has reached the simulator, so the counts below are final.
    QVERIFY(roundTrip(*window, *m_sim)); // a frame on its way has arrived
    QCOMPARE(mine->pos(OutputGain), before);
    QCOMPARE(m_sim->stats().count(SETTINGS_MSG), sentBefore);
    QCOMPARE(m_sim->unit().channel(0).pos(OutputGain), before);
    window->close();
}

// B current, the program closed and started again: B is still current, and pressing B again
// writes nothing over slot A.
void tst_PanelEndToEnd::quickSaveSlotSurvivesARestart()
{
    // The file behind slot A in the data folder's presets.
    const QString fileA = dataFolder() + "/presets/" + tcQuickSaveStore::FileA;
    QDateTime writtenA;
    {
        auto window = start();
        QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
        QTRY_COMPARE(window->liveSettings()->settings(0)->pos(OutputGain),
                     m_sim->unit().channel(0).pos(OutputGain));
        // Pressing B writes the viewed channel into the current slot, A, and makes B current.
        click(*window, "QSAVEB");
        QCOMPARE(window->quickSaveStore()->current(), int(tcQuickSaveStore::SlotB));
        QVERIFY(QFileInfo::exists(fileA));
        writtenA = QFileInfo(fileA).lastModified();
        window->close();
    }
    QTRY_COMPARE(m_sim->session_count(), 0);
    // Any later write of slot A would then carry a later modification time.
    QTest::qWait(20); // a later write would show a later time
    auto window = start();
    QCOMPARE(window->quickSaveStore()->current(), int(tcQuickSaveStore::SlotB));
    // The current slot's caption is drawn in a different colour from the other slot's.
    QCOMPARE(object(*window, "QSAVEB")->captionColour(), QRgb(0xFF60E060));
    QCOMPARE(object(*window, "QSAVEA")->captionColour(), QRgb(0xFFFFFFFF));
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    // B is already current, so pressing it again must leave A's file untouched.
    click(*window, "QSAVEB");
    QCOMPARE(window->quickSaveStore()->current(), int(tcQuickSaveStore::SlotB));
    QCOMPARE(QFileInfo(fileA).lastModified(), writtenA);
    // Remembered with the processor: its device file says B.
    QCOMPARE(window->deviceList()->selected()->quickSaveSlot(), 1);
    window->close();
}

void tst_PanelEndToEnd::quickRecallAsksBeforePhantomPowerAndKeepsModesExclusive_data()
{
    QTest::addColumn<bool>("agree");
    QTest::newRow("OK: phantom power on") << true;
    QTest::newRow("Cancel: the rest of the recall") << false;
}

// Slot B holds phantom power on and both compressor modes on (a file written elsewhere).
void tst_PanelEndToEnd::quickRecallAsksBeforePhantomPowerAndKeepsModesExclusive()
{
    QFETCH(bool, agree);
    QDir().mkpath(dataFolder() + "/presets");
    SETTINGS stored;
    stored.set_bool(PhantomPower, 1, 0);
    stored.set_bool(Lookahead, 1, 0);
    stored.set_bool(LowLatency, 1, 0);
    stored.set_value(OutputGain, -12.0f, 0);
    PSET_SUMMARY summary;
    summary.set_name(tcQuickSaveStore::PresetName);
    summary.used = 1;
    // Checksums are taken from the settings written with them, so the file reads back as a used
    // preset.
    summary.set_checksums(stored);
    // pset_write returns 0 when the file was written.
    QCOMPARE(pset_write(dataFolder() + "/presets/" + tcQuickSaveStore::FileB, summary, stored), 0);

    auto window = start();
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    SETTINGS *mine = window->liveSettings()->settings(0);
    QTRY_COMPARE(mine->pos(OutputGain), m_sim->unit().channel(0).pos(OutputGain));
    // Checks that the recall has something to change: the gain is not yet -12 and phantom power is
    // off.
    QVERIFY(m_sim->unit().channel(0).value(OutputGain) != -12.0f);
    QCOMPARE(m_sim->unit().globals().bool_value(PhantomPowerA), uint8_t(0));
    const auto *phantomSwitch = static_cast<const tcGuiCheckBox *>(object(*window, "INP_PHAN_PWR"));

    QString asked;
    // Answers the question with OK or Cancel as the row says, and keeps its text.
    onNextModal([&asked, agree](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        asked = box->text();
        box->button(agree ? QMessageBox::Ok : QMessageBox::Cancel)->click();
    });
    click(*window, "QSAVEB");
    QVERIFY(asked.contains(QStringLiteral("enable phantom power")));
    // The rest of the recall goes ahead either way.
    QTRY_COMPARE(m_sim->unit().channel(0).value(OutputGain), -12.0f);
    const SETTINGS &unit = m_sim->unit().channel(0);
    const uint8_t phantom = agree ? 1 : 0;
    QTRY_COMPARE(unit.bool_value(PhantomPower), phantom);
    QTRY_COMPARE(m_sim->unit().globals().bool_value(PhantomPowerA), phantom);
    QCOMPARE(phantomSwitch->isChecked(), agree);
    // The file has both compressor modes on; after the recall only low latency stays on, at the
    // unit and in the window's copy.
    QCOMPARE(unit.bool_value(Lookahead), uint8_t(0));
    QCOMPARE(unit.bool_value(LowLatency), uint8_t(1));
    QCOMPARE(mine->bool_value(Lookahead), uint8_t(0));
    window->close();
}

void tst_PanelEndToEnd::limiterLampGoesOutWithTheProcessor()
{
    auto window = start();
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    const auto *lamp = static_cast<const tcGuiLamp *>(object(*window, "OUT_LIMITER"));
    overdrive(m_sim->unit().channel(0));
    m_sim->unit().channel(0).set_bool(Limiter, 1, 0);
    QTRY_COMPARE(lamp->state(), 1);
    // Stopping the simulator drops the link. Once the window is no longer online the lamp is out,
    // and listening again on the same port lets the window reconnect.
    m_sim->stop();
    QTRY_VERIFY(window->connectionState() != int(tcApWidget::OnLine));
    QCOMPARE(lamp->state(), 0);
    QCOMPARE(m_sim->listen(), 0);
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    window->close();
}

// Another panel moves the output gain as fast as it can: this panel shows every value and
// sends none back, however its refreshes fall between the values arriving.
void tst_PanelEndToEnd::refreshNeverSendsAValueBack()
{
    auto window = start();
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    SETTINGS *mine = window->liveSettings()->settings(0);
    QTRY_COMPARE(mine->pos(OutputGain), m_sim->unit().channel(0).pos(OutputGain));
    tcLinkProbe other;
    QVERIFY(other.open(m_port));
    QTRY_COMPARE(other.count_event("accepted"), 1);
    QTRY_VERIFY(other.count_event("mac ") >= 1);
    // Both panels' start-up traffic has been handled: each has its answer to a later question.
    const int versions = other.count_event("version");
    other.iface()->send_version_request();
    QTRY_COMPARE(other.count_event("version"), versions + 1);
    QVERIFY(roundTrip(*window, *m_sim));
    const int sentBefore = m_sim->stats().count(SETTINGS_MSG);
    SETTINGS *theirs = other.live->settings(0);
    // 1500 values alternating between -20 and -19 dB. Processing events every tenth value lets the
    // window take in values between sends, so its refreshes fall mid-burst.
    constexpr int Moves = 1500;
    for (int i = 0; i < Moves; ++i) {
        theirs->set_value(OutputGain, (i % 2) ? -20.0f : -19.0f, 2);
        QCOMPARE(other.iface()->send_channel_values(0), 0);
        if (i % 10 == 0) {
            QCoreApplication::processEvents();
        }
    }
    theirs->set_value(OutputGain, -7.0f, 2);
    other.iface()->send_channel_values(0);
    QTRY_COMPARE_WITH_TIMEOUT(mine->value(OutputGain), -7.0f, 15000);
    QTRY_COMPARE(m_sim->unit().channel(0).value(OutputGain), -7.0f);
    QVERIFY(roundTrip(*window, *m_sim)); // a frame sent back has arrived by now
    // Exactly 1500 moves plus the final -7 reached the simulator. A single value echoed by this
    // window would push the count higher.
    QCOMPARE(m_sim->stats().count(SETTINGS_MSG) - sentBefore, Moves + 1);
    QCOMPARE(m_sim->unit().channel(0).value(OutputGain), -7.0f);
    other.close_iface();
    window->close();
}

// Preset names are 8-bit text (Latin-1), as the library shows them.
void tst_PanelEndToEnd::presetNameFromTheProcessorKeepsItsAccents()
{
    PSET_SUMMARY summary = m_sim->unit().channel_summary(0);
    // The name is stored as Latin-1 bytes; the caption and the preset text must show the same
    // accented letters.
    summary.set_name("Caf\xE9 Cr\xE8me");
    m_sim->unit().set_channel_summary(0, summary);
    auto window = start();
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    const tcGuiObject *preset = object(*window, "STAT_PRESET");
    QTRY_COMPARE(QString::fromUtf8(preset->caption().text()), QString::fromUtf8("Café Crème"));
    QCOMPARE(window->presetText(), QString::fromUtf8("Café Crème"));
    window->close();
}

void tst_PanelEndToEnd::presetNameFollowsTheChannelAtOnce()
{
    auto window = start();
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    const QString first = QString::fromLatin1(m_sim->unit().channel_summary(0).name_text().text());
    const QString second = QString::fromLatin1(m_sim->unit().channel_summary(1).name_text().text());
    QVERIFY(first != second);
    QTRY_COMPARE(window->presetText(), first);
    PSET_SUMMARY known;
    // The comma expression copies channel 1's summary on each poll, waiting until the window knows
    // channel B's name before the switch.
    QTRY_VERIFY((window->liveSettings()->copy_summary(1, known),
                 QString::fromLatin1(known.name_text().text()) == second));
    click(*window, "VIEW_CH_B");
    QCOMPARE(window->presetText(), second); // not a second later
    click(*window, "VIEW_CH_A");
    QCOMPARE(window->presetText(), first);
    window->close();
}

QTEST_MAIN(tst_PanelEndToEnd)
#include "tst_panelEndToEnd.moc"

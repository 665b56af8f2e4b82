#include "ZR5Widget.h"
#include "tcControlGroupMain.h"
#include "tcGuiCheckBox.h"
#include "tcGuiKnob.h"
#include "tcGuiLamp.h"
#include "tcGuiMeter.h"
#include "tcIniStore.h"
#include "tcLinkProbe.h"
#include "tcLiveSettings.h"
#include "tcMsgIds.h"
#include "tcPanelSkinArt.h"
#include "tcPanelWindowSupport.h"
#include "tcSimServer.h"
#include "tcZR5Bench.h"

#include <QtTest>
#include <QtWidgets>

#include <memory>

namespace {

constexpr uint16_t OutputGain = 0x0180;
constexpr uint16_t InputGain = 0x0100;
constexpr uint16_t Limiter = 0x0181;

// The unit's own controls: far too much gain and no dynamics before the output.
void overdrive(SETTINGS &unit)
{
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

private:
    std::unique_ptr<ZR5Widget> start();
    tcGuiObject *object(ZR5Widget &window, const char *name) const
    {
        return window.skinBench() ? window.skinBench()->findObject(std::string_view(name)) : nullptr;
    }
    void wheel(ZR5Widget &window, const char *name, int direction) const;
    void click(ZR5Widget &window, const char *name) const;
    QString dataFolder() const { return m_dir->filePath("Documents/Brantholme/q9"); }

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
    QVERIFY(!tcPanelSkinArt::write(m_dir->filePath("work/gp_skins"),
                                   QStringLiteral(Q9_TEST_DATA_DIR "/gp_skins/panel/skin.xml"))
                 .isEmpty());
    QDir().mkpath(dataFolder());
    {
        tcIniStore store(dataFolder() + "/q9.ini", tcIniStore::XmlMode);
        store.setText("SKIN", "name", "panel");
        store.setInt("SKIN", "file", 0);
        QCOMPARE(store.flush(), 0);
    }
    tcSimOptions options;
    options.port = m_port;
    m_sim = std::make_unique<tcSimServer>(options);
    QCOMPARE(m_sim->listen(), 0);
}

void tst_PanelEndToEnd::cleanup()
{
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
    QWheelEvent event(QPointF(at), QPointF(window.mapToGlobal(at)), QPoint(),
                      QPoint(0, 120 * direction), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QCoreApplication::sendEvent(&window, &event);
}

void tst_PanelEndToEnd::click(ZR5Widget &window, const char *name) const
{
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier,
                      object(window, name)->objectRect().center());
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
    const int direction = before > mine->min_pos(OutputGain) + 1 ? -1 : 1;
    wheel(*window, "OUT_GAIN", direction);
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
    QTRY_COMPARE(other.count_event("accepted"), 1);
    QTRY_VERIFY(other.count_event("mac ") >= 1);

    SETTINGS *theirs = other.live->settings(0);
    theirs->set_value(InputGain, 40.0f, 2);
    other.iface()->send_channel_values(0);
    const auto *knob = static_cast<const tcGuiKnob *>(object(*window, "INP_GAIN"));
    QTRY_COMPARE(mine->value(InputGain), 40.0f);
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
    QTRY_VERIFY_WITH_TIMEOUT((seen.insert(input->level(0)), seen.size() >= 4), 10000);
    QTRY_VERIFY(input->level(0) > 0);
    click(*window, "VIEW_CH_B");
    QCOMPARE(int(window->liveSettings()->viewed_channel()), 1);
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
    for (int attempt = 0; attempt < 20 && !frozenHigh; ++attempt) {
        m_sim->mutable_options().silentMeters = false;
        QTRY_VERIFY_WITH_TIMEOUT(input->level(0) > 0, 10000);
        m_sim->mutable_options().silentMeters = true;
        QTest::qWait(300); // a block already on its way is shown
        frozenHigh = input->level(0) > 0;
    }
    QVERIFY(frozenHigh);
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
    const uint8_t stored = window->liveSettings()->settings(0)->bool_value(Limiter);
    unit.set_bool(Limiter, 0, 0);
    QTRY_COMPARE(lamp->state(), 0);
    QCOMPARE(window->liveSettings()->settings(0)->bool_value(Limiter), stored);
    window->close();
}

void tst_PanelEndToEnd::meteringLeavesThePresetUnchanged()
{
    auto window = start();
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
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
        QCOMPARE(window->presetAttribute(), 0);
    }
    QVERIFY(lampSeen);
    QVERIFY(m_sim->stats().meterAcks - acksBefore >= 50);
    QCOMPARE(m_sim->stats().count(SETTINGS_MSG), sentBefore);
    window->close();
}

QTEST_MAIN(tst_PanelEndToEnd)
#include "tst_panelEndToEnd.moc"

// The DYNAMICS graph and history in the main window against the simulated processor, on real
// threads: the meter stream moves the operating point and fills the history, and dragging the
// compressor's threshold point sends the threshold to the processor.

#include "ZR5Widget.h"
#include "tcControlGroupMain.h"
#include "tcDynamicsCurve.h"
#include "tcDynamicsDragger.h"
#include "tcGuiDynGraph.h"
#include "tcGuiGrHistory.h"
#include "tcIniStore.h"
#include "tcLiveSettings.h"
#include "tcPanelSkinArt.h"
#include "tcPanelWindowSupport.h"
#include "tcSimServer.h"
#include "tcZR5Bench.h"

#include <QtTest>
#include <QtWidgets>

#include <cmath>
#include <cstring>
#include <memory>

class tst_DynamicsEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void meterStreamMovesThePointAndTheHistory();
    void draggedThresholdReachesTheProcessor();

private:
    QString dataFolder() const { return panelDataFolder(*m_dir); }

    std::unique_ptr<tcSimServer> m_sim;
    std::unique_ptr<QTemporaryDir> m_dir;
    uint16_t m_port = 0;
};

void tst_DynamicsEndToEnd::initTestCase()
{
    m_port = reserveProcessorPort();
    QVERIFY(m_port != 0);
}

void tst_DynamicsEndToEnd::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    const QString folder = tcPanelSkinArt::write(
        m_dir->filePath("work/gp_skins"), QStringLiteral(Q9_TEST_DATA_DIR "/gp_skins/panel/skin.xml"));
    QVERIFY(!folder.isEmpty());
    // The response graph's place holds the dynamics graph and the history.
    QFile file(folder + "/skin.xml");
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray skin = file.readAll();
    file.close();
    const int from = skin.indexOf("<ap_graph id=\"GRAPH\"");
    const int to = skin.indexOf("</ap_graph>") + int(std::strlen("</ap_graph>"));
    QVERIFY(from > 0 && to > from);
    skin.replace(from, to - from,
                 "<dyngraph id=\"DYN_GRAPH\"><position x=\"16\" y=\"316\"/></dyngraph>"
                 "<grhistory id=\"GR_HISTORY\"><position x=\"200\" y=\"316\" w=\"364\" "
                 "h=\"180\"/></grhistory>");
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(skin), skin.size());
    file.close();
    QVERIFY(choosePanelSkin(*m_dir));
    tcSimOptions options;
    options.port = m_port;
    m_sim = std::make_unique<tcSimServer>(options);
    QCOMPARE(m_sim->listen(), 0);
}

void tst_DynamicsEndToEnd::cleanup()
{
    QTRY_COMPARE(m_sim->session_count(), 0);
    m_sim.reset();
    m_dir.reset();
}

void tst_DynamicsEndToEnd::meterStreamMovesThePointAndTheHistory()
{
    auto window = startPanelWindow(*m_dir);
    QVERIFY(window->mainGroup());
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    tcGuiDynGraph *graph = window->mainGroup()->dyn_graph();
    tcGuiGrHistory *history = window->mainGroup()->history();
    QVERIFY(graph && history);
    // The unit's first channel holds a preset with its compressor in: its curve is shown.
    SETTINGS *mine = window->liveSettings()->settings(0);
    QTRY_COMPARE(mine->pos(tcDynamicsCurve::CompressorThreshold),
                 m_sim->unit().channel(0).pos(tcDynamicsCurve::CompressorThreshold));
    QTRY_VERIFY(window->mainGroup()->dyn_dragger()->curve().compressorIn);
    QTRY_VERIFY(graph->pointState() == tcGuiDynGraph::PointState::Live);
    QTRY_VERIFY(history->shownBlocks() >= 10);
    // Off line the point goes; the history stays as it was.
    const int kept = history->shownBlocks();
    window->setOnLineMode(false);
    QTRY_VERIFY(graph->pointState() == tcGuiDynGraph::PointState::None);
    QVERIFY(history->shownBlocks() >= kept);
}

void tst_DynamicsEndToEnd::draggedThresholdReachesTheProcessor()
{
    auto window = startPanelWindow(*m_dir);
    QVERIFY(window->mainGroup());
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    SETTINGS *mine = window->liveSettings()->settings(0);
    const uint16_t id = tcDynamicsCurve::CompressorThreshold;
    QTRY_COMPARE(mine->pos(id), m_sim->unit().channel(0).pos(id));
    tcDynamicsDragger *dragger = window->mainGroup()->dyn_dragger();
    QTRY_VERIFY(dragger->curve().compressorIn);
    const uint32_t before = mine->pos(id);
    tcGuiDynGraph *graph = window->mainGroup()->dyn_graph();
    const QPointF handle = *dragger->handleOf(tcDynamicsDragger::Compressor);
    const QPoint press(graph->x() + graph->plotLeft() + int(std::lround(handle.x())),
                       graph->y() + graph->plotTop() + int(std::lround(handle.y())));
    // Drag the point 20 pixels to the left, as a hand does: press, move, release.
    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, press);
    const QPoint to = press - QPoint(20, 0);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(window->mapToGlobal(to)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &move);
    QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, to);
    QVERIFY(mine->pos(id) < before);
    // The processor took the new threshold: the frame went out.
    QTRY_COMPARE(m_sim->unit().channel(0).pos(id), mine->pos(id));
    QCOMPARE(dragger->curve().compressorThreshold, double(mine->value(id)));
}

QTEST_MAIN(tst_DynamicsEndToEnd)
#include "tst_dynamicsEndToEnd.moc"

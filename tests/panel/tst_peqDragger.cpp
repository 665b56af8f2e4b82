/*
 * Tests the equaliser graph's point dragger on a freshly loaded panel rig for every test. It sends
 * presses, drags and menu clicks to the host widget and checks the selected band, the stacking
 * order, the drag mode, the viewed channel's settings, the knobs and the computed curves. Handle
 * points come from the dragger in plot coordinates, and toWidget moves them into host coordinates.
 * The expected setting positions are worked out from the graph's frequency axis and the level axis
 * with valueAt and pos_of, so the checks follow the axes rather than fixed numbers.
 */
#include "tcGraphAxis.h"
#include "tcGuiApGraph.h"
#include "tcGuiKnob.h"
#include "tcPEQDragger.h"
#include "tcPanelRig.h"

#include <QAction>
#include <QMenu>
#include <QtTest>

// The equaliser graph's point dragger on the test skin: presses and drags through the host
// widget change the viewed channel's frequency, lift and bandwidth settings.
class tst_PEQDragger : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startsWithBandOneSelected();
    void levelAxis();
    void dragMovesFrequencyAndLift_data();
    void dragMovesFrequencyAndLift();
    void bandwidthArrow_data();
    void bandwidthArrow();
    void clickingAnotherCrossSelectsIt();
    void filterHandleMovesOnlyWithItsBand();
    void menuSelectsAndStacks();
    void refreshFollowsTheChannel();

private:
    // Widget coordinates of a point given in plot coordinates.
    QPoint toWidget(QPoint plot) const;
    // The band handle's centre in plot coordinates; callers pass it through toWidget before
    // sending events.
    QPoint handle(int band) const { return m_rig->group->dragger()->bandHandle(band).center(); }

    // Replaced in init and dropped in cleanup, so no test sees another's changes.
    std::unique_ptr<tcPanelRig> m_rig;
};

void tst_PEQDragger::init()
{
    m_rig = std::make_unique<tcPanelRig>();
    QVERIFY(m_rig->load());
    // The tests dereference the dragger without checks, so a failed load or a missing dragger
    // stops the test here.
    QVERIFY(m_rig->group->dragger());
}

void tst_PEQDragger::cleanup()
{
    m_rig.reset();
}

QPoint tst_PEQDragger::toWidget(QPoint plot) const
{
    const tcGuiApGraph *graph = m_rig->group->graph();
    // Adds the graph's position in the host and the plot's left and top margins to the plot point.
    return plot + QPoint(graph->x() + graph->plotLeft(), graph->y() + graph->plotTop());
}

void tst_PEQDragger::startsWithBandOneSelected()
{
    tcPEQDragger *d = m_rig->group->dragger();
    // Six entries with the selected band 0 at the end; selecting another band moves it to the end,
    // as the click test shows.
    QCOMPARE(d->stackingOrder(), (std::array<int, 6>{1, 2, 3, 4, 5, 0}));
    QVERIFY(d->bandMenu()->actions().at(0)->isChecked());
    QCOMPARE(d->bandMenu()->actions().at(0)->text(), QStringLiteral("PEQ 1"));
    QCOMPARE(d->bandColour(0), QRgb(0xFFFF6060)); // the skin's "PEQ1color"
    QCOMPARE(d->selectedHandle(), d->bandHandle(0));
    // The band values are the viewed channel's.
    QCOMPARE(d->bands().peqFrequency[0], m_rig->viewed().value(0x1282));
    QCOMPARE(d->bands().peqLift[1], m_rig->viewed().value(0x1287));
    QCOMPARE(d->bands().highpassFrequency, m_rig->viewed().value(0x0201));
    // The graph holds this same dragger as its generic one.
    QCOMPARE(m_rig->group->graph()->dragger(), static_cast<tcGuiGraphDragger *>(d));
}

void tst_PEQDragger::levelAxis()
{
    const tcGraphAxis *axis = m_rig->group->level_axis();
    QCOMPARE(axis->length(), m_rig->group->graph()->plotHeight());
    // The axis runs from +15 dB at pixel 0, the top, to -15 dB at its full length, which equals
    // the plot height.
    QCOMPARE(axis->pixelOf(15.0f), 0);
    QCOMPARE(axis->pixelOf(-15.0f), axis->length());
    QCOMPARE(axis->title(), QStringLiteral("Filter Boost / Cut dB"));
}

void tst_PEQDragger::dragMovesFrequencyAndLift_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<int>("frequencyId");
    QTest::addColumn<int>("liftId");
    QTest::addColumn<QByteArray>("frequencyKnob");
    // Columns: band index, its frequency and lift setting ids, and the object name of its
    // frequency knob.
    QTest::newRow("PEQ 1 up and right") << 0 << 30 << -20 << 0x1282 << 0x1286 << QByteArray("PEQ1_F_KNOB");
    QTest::newRow("PEQ 2 down and left") << 1 << -25 << 15 << 0x1283 << 0x1287 << QByteArray("PEQ2_F_KNOB");
    QTest::newRow("low shelf") << 2 << 12 << 10 << 0x1288 << 0x128A << QByteArray("SEQ1_F_KNOB");
    QTest::newRow("high shelf") << 3 << -10 << -8 << 0x1289 << 0x128B << QByteArray("SEQ2_F_KNOB");
}

void tst_PEQDragger::dragMovesFrequencyAndLift()
{
    QFETCH(int, band);
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(int, frequencyId);
    QFETCH(int, liftId);
    QFETCH(QByteArray, frequencyKnob);
    tcPEQDragger *d = m_rig->group->dragger();
    SETTINGS &s = m_rig->viewed();
    const std::vector<double> before = d->curvesDb().band[size_t(band)];
    const QPoint start = handle(band);
    const QPoint end = start + QPoint(dx, dy);
    const tcGraphAxis &f = *m_rig->group->graph()->frequencyAxis();
    const tcGraphAxis &v = *m_rig->group->level_axis();

    m_rig->drag(toWidget(start), dx, dy);
    QCOMPARE(d->selectedBand(), band);
    // The expected position is the setting position closest to the axis value under the drag's end
    // point, so rounding to the setting's steps is allowed for.
    QCOMPARE(s.pos(uint16_t(frequencyId)), s.pos_of(uint16_t(frequencyId), f.valueAt(end.x())));
    QCOMPARE(s.pos(uint16_t(liftId)), s.pos_of(uint16_t(liftId), v.valueAt(end.y())));
    // Through the knobs: the knob stands at the new position and the change was a panel edit.
    QCOMPARE(static_cast<const tcGuiKnob *>(m_rig->object(frequencyKnob))->value(),
             int(s.pos(uint16_t(frequencyId))));
    // The last recorded change went through the knob as a panel edit.
    QCOMPARE(m_rig->changes.back().origin, tcOrigin::Panel);
    // The curve follows.
    QVERIFY(d->curvesDb().band[size_t(band)] != before);
    // Releasing the button ends the drag, so the mode returns to 0.
    QCOMPARE(d->dragMode(), 0);
}

void tst_PEQDragger::bandwidthArrow_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<int>("rows");
    // The larger of the two moves decides: right or up raises the position, down lowers it. Here
    // the rows equal the pixels moved in the winning direction: dx 3 gives +3, dy 3 gives -3, dy
    // -2 gives +2.
    QTest::newRow("right wins: up 3 rows") << 3 << 1 << 3;
    QTest::newRow("down wins: down 3 rows") << 1 << 3 << -3;
    QTest::newRow("up wins: up 2 rows") << 0 << -2 << 2;
}

void tst_PEQDragger::bandwidthArrow()
{
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(int, rows);
    tcPEQDragger *d = m_rig->group->dragger();
    SETTINGS &s = m_rig->viewed();
    s.set_value(0x1284, 1.0f, tcOrigin::Panel); // away from both ends of the table
    // Lets the changed bandwidth reach the dragger before the arrow's rect is read.
    m_rig->settle();
    const uint32_t before = s.pos(0x1284);
    const QRect arrow = d->bandwidthHandle();
    QVERIFY(!arrow.isEmpty());
    m_rig->drag(toWidget(arrow.center()), dx, dy);
    QCOMPARE(int(s.pos(0x1284)) - int(before), rows);
    QCOMPARE(d->bands().peqBandwidth[0], s.value(0x1284));
    // The frequency and lift stay.
    QCOMPARE(s.value(0x1282), SETTINGS().value(0x1282));
}

void tst_PEQDragger::clickingAnotherCrossSelectsIt()
{
    tcPEQDragger *d = m_rig->group->dragger();
    const QPoint start = handle(3);
    // A press on band 3's cross selects it and starts a point drag. Band 3 moves to the end of the
    // stacking order while the others keep theirs, and its bandwidth handle is empty.
    QTest::mousePress(m_rig->host.get(), Qt::LeftButton, Qt::NoModifier, toWidget(start));
    QCOMPARE(d->selectedBand(), 3);
    QCOMPARE(d->dragMode(), int(tcPEQDragger::DragPoint));
    QCOMPARE(d->stackingOrder(), (std::array<int, 6>{1, 2, 4, 5, 0, 3}));
    QCOMPARE(d->selectedHandle(), d->bandHandle(3));
    QVERIFY(d->bandwidthHandle().isEmpty());
    QTest::mouseRelease(m_rig->host.get(), Qt::LeftButton, Qt::NoModifier, toWidget(start));
    QCOMPARE(d->dragMode(), 0);
}

void tst_PEQDragger::filterHandleMovesOnlyWithItsBand()
{
    tcPEQDragger *d = m_rig->group->dragger();
    SETTINGS &s = m_rig->viewed();
    const uint32_t before = s.pos(0x0201);
    const QPoint hp = d->highpassHandle().center();
    m_rig->changes.clear();
    // Band 0 selected: the press sets the mode, the drag changes nothing.
    QTest::mousePress(m_rig->host.get(), Qt::LeftButton, Qt::NoModifier, toWidget(hp));
    QCOMPARE(d->dragMode(), int(tcPEQDragger::DragHighpass));
    QTest::mouseRelease(m_rig->host.get(), Qt::LeftButton, Qt::NoModifier, toWidget(hp));
    m_rig->drag(toWidget(hp), 40, -30);
    QCOMPARE(s.pos(0x0201), before);
    QVERIFY(m_rig->changes.empty());

    // With the high-pass selected it moves, horizontally only.
    d->selectBand(tcEqBand::Highpass);
    const QPoint from = d->highpassHandle().center();
    m_rig->drag(toWidget(from), 40, -30);
    const tcGraphAxis &f = *m_rig->group->graph()->frequencyAxis();
    QCOMPARE(s.pos(0x0201), s.pos_of(0x0201, f.valueAt(from.x() + 40)));
    QVERIFY(s.pos(0x0201) != before);
    QCOMPARE(d->bands().highpassFrequency, s.value(0x0201));
}

void tst_PEQDragger::menuSelectsAndStacks()
{
    tcPEQDragger *d = m_rig->group->dragger();
    const QPoint inPlot = toWidget(QPoint(100, 100));
    // A right click inside the plot opens the band menu; QTRY waits until it is shown.
    QTest::mouseClick(m_rig->host.get(), Qt::RightButton, Qt::NoModifier, inPlot);
    QMenu *menu = d->bandMenu();
    QTRY_VERIFY(menu->isVisible());
    QAction *hiShelf = menu->actions().at(3);
    QCOMPARE(hiShelf->text(), QStringLiteral("Hi Shelf"));
    // Choosing "Hi Shelf", the fourth action, selects band 3, moves it to the end of the stacking
    // order and leaves exactly one action checked.
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(hiShelf).center());
    QTRY_COMPARE(d->selectedBand(), 3);
    QCOMPARE(d->stackingOrder().back(), 3);
    int checkedCount = 0;
    for (QAction *action : menu->actions()) {
        checkedCount += action->isChecked() ? 1 : 0;
    }
    QCOMPARE(checkedCount, 1);
    QVERIFY(hiShelf->isChecked());
}

void tst_PEQDragger::refreshFollowsTheChannel()
{
    tcPEQDragger *d = m_rig->group->dragger();
    // The lift is set on channel 1 while channel 0 is viewed, so the dragger's bands don't take it
    // until the view switches.
    m_rig->channel(1).set_value(0x1286, 9.0f, tcOrigin::Processor);
    m_rig->settle();
    QVERIFY(d->bands().peqLift[0] != 9.0f); // channel 1 is not viewed
    m_rig->click("VIEW_CH_B");
    QCOMPARE(d->bands().peqLift[0], 9.0f);
    QCOMPARE(d->stackingOrder().back(), 0); // the selection outlives the channel change
    // The equaliser switch puts the bands into the sum.
    m_rig->click("EQ_IN");
    QCOMPARE(d->bands().equaliserIn, true);
    const auto &db = d->curvesDb();
    double peak = -100.0;
    for (double v : db.sum) {
        peak = std::max(peak, v);
    }
    QVERIFY(peak > 8.0);
}

QTEST_MAIN(tst_PEQDragger)
#include "tst_peqDragger.moc"

/*
 * Runs the main panel window end to end against a simulated processor listening on a local port.
 * Knobs are turned by synthetic wheel and mouse events at the centre of named skin objects. Each
 * test then checks what the simulated unit holds, the undo stack and its actions, and the rows of
 * the change log. init gives every test a fresh temporary folder with skin art, an ini selecting
 * the "panel" skin and a new simulator. cleanup waits for all sessions to close before destroying
 * them. tcLinkProbe acts as a second client, so rows can be attributed to this panel, another
 * panel or the processor.
 */
#include "ZR5Widget.h"
#include "tcChangeLog.h"
#include "tcGuiObject.h"
#include "tcHistoryDlg.h"
#include "tcIniStore.h"
#include "tcLinkProbe.h"
#include "tcLiveSettings.h"
#include "tcPanelHistory.h"
#include "tcPanelSkinArt.h"
#include "tcPanelWindowSupport.h"
#include "tcPresetFile.h"
#include "tcPresetTransfer.h"
#include "tcQuickSaveStore.h"
#include "tcSimServer.h"
#include "tcSimUnit.h"
#include "tcZR5Bench.h"

#include <QUndoStack>
#include <QtTest>
#include <QtWidgets>

#include <memory>

namespace {
// The parameter address used with pos, min_pos, value and set_value on both the panel's and the
// simulator's settings.
constexpr uint16_t OutputGain = 0x0180;

using Source = tcChangeRecord::Source;

// The rows of this run about one parameter, oldest first.
QList<tcChangeRecord> rowsOf(tcChangeLog &log, const QString &parameter)
{
    // Only rows of the current run about this parameter are kept.
    tcChangeFilter filter;
    filter.parameter = parameter;
    filter.earlierRuns = false;
    QList<tcChangeRecord> rows = log.records(filter);
    // Reversed so rows[0] is the oldest, which is the order the tests index.
    std::reverse(rows.begin(), rows.end());
    return rows;
}
} // namespace

// Undo, redo and the change log in the main window against the simulated processor: what the
// processor receives, and what the log says about who changed what.
class tst_historyEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void undoSendsTheOldValueAndRedoTheNew_data();
    void undoSendsTheOldValueAndRedoTheNew();
    void aValueOverwrittenByASecondClientAsksBeforeUndo();
    void aRecallIsLoggedAsTheProcessors();
    void quickRecallAndCopyAreUndoneWithTheSlotInUse();
    void thePreviousRunIsReadBackAfterARestart();

private:
    std::unique_ptr<ZR5Widget> start();
    void wheel(ZR5Widget &window, const char *name, int direction) const;
    void click(ZR5Widget &window, const char *name) const;
    // The ini, the presets folder and the change log all live under this folder inside the
    // temporary directory.
    QString dataFolder() const { return m_dir->filePath("Documents/Brantholme/q9"); }

    // Both are rebuilt in init for every test. m_port is reserved once in initTestCase and reused
    // by every simulator.
    std::unique_ptr<tcSimServer> m_sim;
    std::unique_ptr<QTemporaryDir> m_dir;
    uint16_t m_port = 0;
};

void tst_historyEndToEnd::initTestCase()
{
    m_port = reserveProcessorPort();
    // A port of 0 means no port could be reserved.
    QVERIFY(m_port != 0);
}

void tst_historyEndToEnd::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The skin art must be written and a non-empty result returned before any window starts.
    QVERIFY(!tcPanelSkinArt::write(m_dir->filePath("work/gp_skins"),
                                   QStringLiteral(Q9_TEST_DATA_DIR "/gp_skins/panel/skin.xml"))
                 .isEmpty());
    QDir().mkpath(dataFolder());
    {
        // The store is scoped so it is flushed and destroyed before the window reads the ini. A
        // flush result of 0 is required.
        tcIniStore store(dataFolder() + "/q9.ini", tcIniStore::XmlMode);
        store.setText("SKIN", "name", "panel");
        store.setInt("SKIN", "file", 0);
        QCOMPARE(store.flush(), 0);
    }
    tcSimOptions options;
    options.port = m_port;
    m_sim = std::make_unique<tcSimServer>(options);
    // listen must return 0, otherwise the window would have nothing to connect to.
    QCOMPARE(m_sim->listen(), 0);
}

void tst_historyEndToEnd::cleanup()
{
    // The window's session must have ended before the simulator and then the folder are destroyed.
    QTRY_COMPARE(m_sim->session_count(), 0);
    m_sim.reset();
    m_dir.reset();
}

std::unique_ptr<ZR5Widget> tst_historyEndToEnd::start()
{
    // Any undo question would open a blocking box. The default asker answers No without asking,
    // and tests that need Yes install their own.
    auto window = startPanelWindow(*m_dir);
    if (window->panelHistory()) {
        // No box may wait for an answer in a test; a question is answered No unless a test
        // says otherwise.
        window->panelHistory()->undo().setAsker(
            [](tcPanelUndo::Question, const QString &) { return false; });
    }
    return window;
}

void tst_historyEndToEnd::wheel(ZR5Widget &window, const char *name, int direction) const
{
    // The point is the centre of the skin object's rectangle in window coordinates. 120 is one
    // standard wheel notch, and its sign gives the direction.
    const QPoint at = window.skinBench()->findObject(std::string_view(name))->objectRect().center();
    QWheelEvent event(QPointF(at), QPointF(window.mapToGlobal(at)), QPoint(),
                      QPoint(0, 120 * direction), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    // sendEvent delivers synchronously, so the window has handled the notch on return.
    QCoreApplication::sendEvent(&window, &event);
}

void tst_historyEndToEnd::click(ZR5Widget &window, const char *name) const
{
    const QPoint at = window.skinBench()->findObject(std::string_view(name))->objectRect().center();
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, at);
}

void tst_historyEndToEnd::undoSendsTheOldValueAndRedoTheNew_data()
{
    // Each test row runs once with the simulator echoing a change back to its sender and once
    // without. The log checks below must pass either way.
    QTest::addColumn<bool>("echo");
    QTest::newRow("unit tells the others") << false;
    QTest::newRow("unit echoes to the sender") << true;
}

void tst_historyEndToEnd::undoSendsTheOldValueAndRedoTheNew()
{
    QFETCH(bool, echo);
    // Set before the window connects, so its session runs with this echo setting.
    m_sim->mutable_options().echo = echo;
    auto window = start();
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    SETTINGS *mine = window->liveSettings()->settings(0);
    // Waits until the values sent at login have reached the panel.
    QTRY_COMPARE(mine->pos(OutputGain), m_sim->unit().channel(0).pos(OutputGain));
    const uint32_t before = mine->pos(OutputGain);
    // Three steps down need the value at least min + 4, so three notches never pass the minimum.
    // For example, at min + 3 the direction is +1.
    const int direction = before > mine->min_pos(OutputGain) + 3 ? -1 : 1;
    // A wheel burst: three notches, one step.
    for (int notch = 0; notch < 3; ++notch) {
        wheel(*window, "OUT_GAIN", direction);
        QTest::qWait(20);
    }
    const uint32_t after = uint32_t(int(before) + 3 * direction);
    QTRY_COMPARE(m_sim->unit().channel(0).pos(OutputGain), after);
    tcPanelHistory *history = window->panelHistory();
    QTRY_COMPARE(history->undo().activeStack()->count(), 1);
    QAction *undo = history->undo().undoAction();
    QVERIFY(undo->isEnabled());
    // Channel 0 appears as "Mic 1" in the action text.
    QVERIFY2(undo->text().startsWith(QStringLiteral("Undo Mic 1: Output gain ")),
             qPrintable(undo->text()));
    // The Edit menu holds the very action, with the step's text.
    QAction *edit = window->popupMenu()->actions().value(1);
    QVERIFY(edit && edit->menu());
    QCOMPARE(edit->text(), QStringLiteral("Edit"));
    QVERIFY(edit->menu()->actions().contains(undo));

    undo->trigger();
    // Undo changes the panel's own settings at once, while the unit receives the old value later.
    QCOMPARE(mine->pos(OutputGain), before);
    QTRY_COMPARE(m_sim->unit().channel(0).pos(OutputGain), before);
    history->undo().redoAction()->trigger();
    QTRY_COMPARE(m_sim->unit().channel(0).pos(OutputGain), after);
    QVERIFY(roundTrip(*window, *m_sim)); // an echo, if any, has come back and been handled

    // The log: each notch, the undo and the redo, all from this panel, once each.
    tcChangeLog *log = history->log();
    QVERIFY(log);
    // Five rows: three notches, the undo and the redo.
    QTRY_COMPARE(rowsOf(*log, QStringLiteral("Output gain")).size(), 5);
    const QList<tcChangeRecord> rows = rowsOf(*log, QStringLiteral("Output gain"));
    for (const tcChangeRecord &r : rows) {
        QCOMPARE(r.source, Source::ThisPanel);
        QCOMPARE(r.channel, 0);
    }
    QCOMPARE(rows[3].note, QStringLiteral("undo"));
    QCOMPARE(rows[4].note, QStringLiteral("redo"));
    QVERIFY(rows[0].newText.endsWith(QStringLiteral(" dB")));
    // The values the unit sent after the login are no changes of anyone.
    tcChangeFilter all;
    all.earlierRuns = false;
    for (const tcChangeRecord &r : log->records(all)) {
        QVERIFY2(r.kind != tcChangeRecord::Kind::Value ||
                     r.parameter == QStringLiteral("Output gain"),
                 qPrintable(r.parameter));
    }
    window->close();
}

void tst_historyEndToEnd::aValueOverwrittenByASecondClientAsksBeforeUndo()
{
    auto window = start();
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    SETTINGS *mine = window->liveSettings()->settings(0);
    QTRY_COMPARE(mine->pos(OutputGain), m_sim->unit().channel(0).pos(OutputGain));
    const uint32_t before = mine->pos(OutputGain);
    // A single step only needs the value above min + 1.
    const int direction = before > mine->min_pos(OutputGain) + 1 ? -1 : 1;
    wheel(*window, "OUT_GAIN", direction);
    QTRY_COMPARE(m_sim->unit().channel(0).pos(OutputGain), uint32_t(int(before) + direction));

    // The second client waits for one "accepted" event and at least one "mac " event before it
    // sends anything.
    tcLinkProbe other;
    QVERIFY(other.open(m_port));
    QTRY_COMPARE(other.count_event("accepted"), 1);
    QTRY_VERIFY(other.count_event("mac ") >= 1);
    other.live->settings(0)->set_value(OutputGain, 6.0f, 2);
    other.iface()->send_channel_values(0);
    QTRY_COMPARE(mine->value(OutputGain), 6.0f);
    // The position the other client's +6.0 dB landed on in this panel.
    const uint32_t theirs = mine->pos(OutputGain);

    tcPanelHistory *history = window->panelHistory();
    // Once another client overwrites the value, the undo action's text gains this suffix.
    QTRY_VERIFY(history->undo().undoAction()->text().endsWith(
        QStringLiteral("(changed since by another panel)")));
    QList<tcPanelUndo::Question> asked;
    bool answer = false;
    // Records each question asked and answers with `answer`, which is No first and Yes on the
    // second trigger.
    history->undo().setAsker([&](tcPanelUndo::Question q, const QString &) {
        asked.append(q);
        return answer;
    });
    history->undo().undoAction()->trigger();
    QCOMPARE(asked, QList<tcPanelUndo::Question>{tcPanelUndo::Question::Overwrite});
    QVERIFY(roundTrip(*window, *m_sim)); // an undo sent would have arrived before the answer
    // After the round trip, an unchanged unit value proves the declined undo sent nothing.
    QCOMPARE(m_sim->unit().channel(0).pos(OutputGain), theirs); // declined: theirs stays
    answer = true;
    history->undo().undoAction()->trigger();
    QTRY_COMPARE(m_sim->unit().channel(0).pos(OutputGain), before);
    QTRY_COMPARE(other.live->settings(0)->pos(OutputGain), before); // the others see the undo

    const QList<tcChangeRecord> rows = rowsOf(*history->log(), QStringLiteral("Output gain"));
    // Three rows: our notch, the other panel's value and our undo.
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].source, Source::ThisPanel);
    QCOMPARE(rows[1].source, Source::OtherPanel);
    QCOMPARE(rows[1].newText, QStringLiteral("+6.0 dB"));
    QCOMPARE(rows[2].source, Source::ThisPanel);
    other.close_iface();
    window->close();
}

void tst_historyEndToEnd::aRecallIsLoggedAsTheProcessors()
{
    auto window = start();
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    // A preset that differs from what channel 1 holds.
    int slot = -1;
    // Finds the first used preset whose gain differs from both channels' current gain. The recall
    // on channel 1 and the later take on channel 0 then both change the value and produce a row.
    for (int s = 0; s < tcSimUnit::SlotCount && slot < 0; ++s) {
        if (m_sim->unit().preset_summary(s).used &&
            m_sim->unit().preset_settings(s).pos(OutputGain) !=
                m_sim->unit().channel(1).pos(OutputGain) &&
            m_sim->unit().preset_settings(s).pos(OutputGain) !=
                m_sim->unit().channel(0).pos(OutputGain)) {
            slot = s;
        }
    }
    QVERIFY(slot >= 0);
    const QString expected =
        QString::fromLatin1(m_sim->unit().preset_settings(slot).current_text(OutputGain).text());
    SETTINGS *mine = window->liveSettings()->settings(1);
    QTRY_COMPARE(mine->pos(OutputGain), m_sim->unit().channel(1).pos(OutputGain));

    tcLinkProbe other;
    QVERIFY(other.open(m_port));
    QTRY_COMPARE(other.count_event("accepted"), 1);
    QTRY_VERIFY(other.count_event("mac ") >= 1);
    // The other client recalls the preset onto channel 1.
    QCOMPARE(other.iface()->recall_preset(1, uint16_t(slot), 0), 0);
    QTRY_COMPARE(mine->pos(OutputGain), m_sim->unit().preset_settings(slot).pos(OutputGain));

    tcChangeLog *log = window->panelHistory()->log();
    QTRY_COMPARE(rowsOf(*log, QStringLiteral("Output gain")).size(), 1);
    const tcChangeRecord row = rowsOf(*log, QStringLiteral("Output gain")).first();
    QCOMPARE(row.source, Source::Processor);
    QCOMPARE(row.channel, 1);
    // Compares the first word of the logged text with the start of the preset's text, spaces
    // removed. For example "+6.0 dB" becomes "+6.0", so differing spacing does not fail the check.
    QVERIFY2(expected.simplified()
                 .remove(QLatin1Char(' '))
                 .startsWith(row.newText.section(QLatin1Char(' '), 0, 0).remove(QLatin1Char(' '))),
             qPrintable(row.newText + " / " + expected));
    // Nothing of it is this panel's to undo.
    QCOMPARE(window->panelHistory()->undo().activeStack()->count(), 0);

    // A take from this panel is listed as this panel's preset action, and what the processor
    // reports for it is this panel's change: one step, undone through the processor.
    QCOMPARE(int(window->liveSettings()->viewed_channel()), 0);
    SETTINGS *viewed = window->liveSettings()->settings(0);
    QTRY_COMPARE(viewed->pos(OutputGain), m_sim->unit().channel(0).pos(OutputGain));
    const uint32_t before = viewed->pos(OutputGain);
    const uint32_t recalled = m_sim->unit().preset_settings(slot).pos(OutputGain);
    // A take from this panel applies to the viewed channel, 0.
    QCOMPARE(window->presetTransfer()->pset_take_slot(slot), 0);
    QTRY_COMPARE(viewed->pos(OutputGain), recalled);
    tcPanelUndo &undo = window->panelHistory()->undo();
    QTRY_COMPARE(undo.activeStack()->count(), 1);
    // The slot is shown 1-based and zero-padded to three digits, so slot 4 reads "Took preset 005
    // ".
    const QString took = QStringLiteral("Took preset %1 ").arg(slot + 1, 3, 10, QLatin1Char('0'));
    QVERIFY2(undo.undoAction()->text().startsWith(QStringLiteral("Undo Mic 1: ") + took),
             qPrintable(undo.undoAction()->text()));
    QTRY_COMPARE(rowsOf(*log, QStringLiteral("Output gain")).size(), 2);
    const tcChangeRecord ours = rowsOf(*log, QStringLiteral("Output gain")).last();
    QCOMPARE(ours.source, Source::ThisPanel);
    QCOMPARE(ours.channel, 0);
    QVERIFY2(ours.note.startsWith(took), qPrintable(ours.note));
    // Undo and redo both return true and reach the unit.
    QVERIFY(undo.undo());
    QTRY_COMPARE(m_sim->unit().channel(0).pos(OutputGain), before);
    QVERIFY(undo.redo());
    QTRY_COMPARE(m_sim->unit().channel(0).pos(OutputGain), recalled);
    // Off line a recall is not undone: the processor would not hear of it.
    window->setOnLineMode(false);
    QTRY_VERIFY(window->connectionState() != int(tcApWidget::OnLine));
    QTRY_VERIFY(!undo.undoAction()->isEnabled());
    QVERIFY(!undo.undo());
    QCOMPARE(viewed->pos(OutputGain), recalled);
    tcChangeFilter presets;
    presets.earlierRuns = false;
    QList<tcChangeRecord> actions;
    // Only one Preset row exists, from this panel's take. The other client's recall appears only
    // as a Value row from the processor.
    for (const tcChangeRecord &r : log->records(presets)) {
        if (r.kind == tcChangeRecord::Kind::Preset) {
            actions.append(r);
        }
    }
    QCOMPARE(actions.size(), 1);
    QCOMPARE(actions[0].source, Source::ThisPanel);
    QCOMPARE(actions[0].channel, int(window->liveSettings()->viewed_channel()));
    QVERIFY2(actions[0].note.startsWith(
                 QStringLiteral("Took preset %1 ").arg(slot + 1, 3, 10, QLatin1Char('0'))),
             qPrintable(actions[0].note));
    other.close_iface();
    window->close();
}

// A quick recall is one step with the slot in use, and B = A one step that puts back the slot it
// overwrote: undoing them leaves the next recall saving where it did before.
void tst_historyEndToEnd::quickRecallAndCopyAreUndoneWithTheSlotInUse()
{
    auto window = start();
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    SETTINGS *mine = window->liveSettings()->settings(0);
    QTRY_COMPARE(mine->pos(OutputGain), m_sim->unit().channel(0).pos(OutputGain));
    tcQuickSaveStore *store = window->quickSaveStore();
    QCOMPARE(store->current(), int(tcQuickSaveStore::SlotA));
    // A value of A's own that B's defaults do not have.
    const uint32_t defaults = SETTINGS().pos(OutputGain);
    const int direction = mine->pos(OutputGain) > defaults ? 1 : -1;
    wheel(*window, "OUT_GAIN", direction);
    const uint32_t a = mine->pos(OutputGain);
    QVERIFY(a != defaults);
    QTRY_COMPARE(m_sim->unit().channel(0).pos(OutputGain), a);
    tcPanelUndo &undo = window->panelHistory()->undo();
    QTRY_COMPARE(undo.activeStack()->count(), 1);

    // Clicking B switches the current slot and sends B's values to the unit.
    click(*window, "QSAVEB");
    QCOMPARE(store->current(), int(tcQuickSaveStore::SlotB));
    QCOMPARE(mine->pos(OutputGain), defaults);
    QTRY_COMPARE(m_sim->unit().channel(0).pos(OutputGain), defaults);
    QVERIFY(roundTrip(*window, *m_sim));
    // Two steps: the wheel notch and the recall.
    QCOMPARE(undo.activeStack()->count(), 2); // the recall's values are its step, not a second
    QCOMPARE(undo.undoAction()->text(), QStringLiteral("Undo Mic 1: Quick recall B"));
    // Undo brings back slot A as current together with its value, and sends that value to the
    // unit.
    QVERIFY(undo.undo());
    QCOMPARE(store->current(), int(tcQuickSaveStore::SlotA));
    QCOMPARE(mine->pos(OutputGain), a);
    QTRY_COMPARE(m_sim->unit().channel(0).pos(OutputGain), a);
    QVERIFY(undo.redo());
    QCOMPARE(store->current(), int(tcQuickSaveStore::SlotB));
    QCOMPARE(mine->pos(OutputGain), defaults);

    // A = B: slot A takes B's values; undo puts A's back, in its file too.
    click(*window, "QSAVEAB");
    QCOMPARE(store->buffer(tcQuickSaveStore::SlotA).pos(OutputGain), defaults);
    QCOMPARE(undo.undoAction()->text(), QStringLiteral("Undo Quick save A = B"));
    QVERIFY(undo.undo());
    QCOMPARE(store->buffer(tcQuickSaveStore::SlotA).pos(OutputGain), a);
    SETTINGS read;
    PSET_SUMMARY summary;
    // The file for slot A in the presets folder must hold the restored value as well, not only the
    // buffer.
    QCOMPARE(pset_read(dataFolder() + "/presets/" + tcQuickSaveStore::FileA, summary, read), 0);
    QCOMPARE(read.pos(OutputGain), a);
    // Back on A, A's values come back.
    click(*window, "QSAVEA");
    QTRY_COMPARE(mine->pos(OutputGain), a);
    window->close();
}

void tst_historyEndToEnd::thePreviousRunIsReadBackAfterARestart()
{
    QString path;
    {
        auto window = start();
        QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
        SETTINGS *mine = window->liveSettings()->settings(0);
        QTRY_COMPARE(mine->pos(OutputGain), m_sim->unit().channel(0).pos(OutputGain));
        const uint32_t before = mine->pos(OutputGain);
        wheel(*window, "OUT_GAIN", before > mine->min_pos(OutputGain) + 1 ? -1 : 1);
        QTRY_VERIFY(m_sim->unit().channel(0).pos(OutputGain) != before);
        path = window->panelHistory()->log()->path();
        window->close();
    }
    // The log must lie inside the data folder and exist as a file after the first window is gone.
    QVERIFY(path.startsWith(dataFolder()));
    QVERIFY(QFileInfo(path).isFile());
    auto window = start();
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    tcPanelHistory *history = window->panelHistory();
    history->showHistory();
    tcHistoryDlg *dialog = history->historyDialog();
    QVERIFY(dialog && dialog->isVisible());
    bool earlierGain = false;
    bool earlierLogin = false;
    for (int row = 0; row < dialog->rowCount(); ++row) {
        const tcChangeRecord r = dialog->recordAt(row);
        // Rows whose run differs from the current one come from the first window. They must
        // include its gain change and a login.
        if (r.run != history->log()->run()) {
            earlierGain |= r.parameter == QStringLiteral("Output gain");
            earlierLogin |= r.kind == tcChangeRecord::Kind::Login;
        }
    }
    QVERIFY(earlierGain);
    QVERIFY(earlierLogin);
    // Earlier rows say so.
    const QModelIndex note = dialog->table()->model()->index(dialog->rowCount() - 1, 5);
    QVERIFY(note.data().toString().contains(QStringLiteral("earlier run")));
    window->close();
}

// Runs the tests with a full widget application, which the window needs.
QTEST_MAIN(tst_historyEndToEnd)
#include "tst_historyEndToEnd.moc"

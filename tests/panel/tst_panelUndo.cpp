/*
 * Tests the panel undo together with the change tracker. A small rig wires the live settings' and
 * globals' change callbacks into the tracker, the tracker's history records into a list, and its
 * edits and outside changes into the undo. Each test sets values with an origin (panel, processor,
 * silent or preset copy) and calls pass to drain the tracker as one event loop pass would. It then
 * checks the active undo stack's step count and text, the records kept, the questions asked before
 * an undo, and the values after undo or redo. Processor value lists are bracketed by valuesBegin
 * and valuesEnd with an item count, and the tests show that the count and the login state decide
 * how their source is recorded.
 */
#include "tcChangeTracker.h"
#include "tcGlobals.h"
#include "tcLiveSettings.h"
#include "tcPanelUndo.h"
#include "tcParamCatalogue.h"

#include <QAction>
#include <QEventLoop>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

namespace {
// Parameter ids passed to pos and set_pos. In step and record text, Threshold shows as "Compressor
// threshold" and the two Eq1 ids as "Band 1 frequency" and "Band 1 gain"; PhantomSetting is a
// channel switch set with set_bool.
constexpr uint16_t Threshold = 0x1603;
constexpr uint16_t Eq1Freq = 0x1282;
constexpr uint16_t Eq1Gain = 0x1286;
constexpr uint16_t PhantomSetting = 0x0103;

// The change router's part, as the main window plays it: every change callback goes to the
// tracker, the tracker's records to a list, its edits and outside changes to the undo.
struct Rig
{
    // Members are built in declaration order, so globals and live must stay declared ahead of
    // tracker, and tracker ahead of undo, because each later member is given the addresses of
    // earlier ones. The two models get static trampolines with this as the user pointer.
    Rig()
        : globals(&Rig::onGlobal, this), live(&Rig::onSetting, this), tracker(&live, &globals),
          undo(&live, &globals, &tracker)
    {
        // Numbers records from 1 by list position and hands the number back as the record's seq;
        // the tests later pass it to noteFor, isUndoable and undoTo. Clearing the list restarts
        // the numbering at 1.
        tracker.setRecordSink([this](tcChangeRecord r) {
            r.seq = int64_t(records.size()) + 1;
            records.append(r);
            return r.seq;
        });
        // Edits become undo steps; outside changes let the undo mark an existing step as
        // overwritten, which the overwrite test reads from the step text and noteFor.
        tracker.setEditSink([this](const tcChangeTracker::Edit &edit) { undo.edit(edit); });
        tracker.setExternalSink(
            [this](int channel, const tcStepItem &item, tcChangeRecord::Source source) {
                undo.external(channel, item, source);
            });
        // Steps are kept per processor name, and the tests read the stack of "Studio";
        // stepsAreKeptPerProcessor switches away from it and back.
        undo.setProcessor(QStringLiteral("Studio"));
        // Logs every question with its text and replies with answer, so a test decides by setting
        // answer beforehand whether an asking undo proceeds.
        undo.setAsker([this](tcPanelUndo::Question q, const QString &text) {
            questions.append(qMakePair(q, text));
            return answer;
        });
    }

    // The user pointer is the Rig given in the constructor, so the cast recovers it and the change
    // goes straight to the tracker.
    static void onSetting(void *user, uint16_t id, uint16_t channel, uint8_t origin)
    {
        static_cast<Rig *>(user)->tracker.settingChanged(id, channel, origin);
    }
    static void onGlobal(void *user, uint16_t id, uint8_t origin)
    {
        static_cast<Rig *>(user)->tracker.globalChanged(id, origin);
    }

    // Dereferences the channel's settings without a check; the tests only use channels 0 to 3.
    SETTINGS &ch(int c) { return *live.settings(uint16_t(c)); }
    // One pass of the event loop: what the user changed in it is one edit.
    void pass() { tracker.drain(); }
    // A value list from the processor.
    void report(int channel, int items, const std::function<void()> &apply)
    {
        tracker.valuesBegin(channel, items);
        apply();
        tracker.valuesEnd();
        pass();
    }
    // The stack of the processor set last, so it changes with setProcessor.
    QUndoStack &stack() { return *undo.activeStack(); }

    GLOBALS globals;
    tcLiveSettings live;
    tcChangeTracker tracker;
    tcPanelUndo undo;
    QList<tcChangeRecord> records;
    QList<QPair<tcPanelUndo::Question, QString>> questions;
    // True by default, so undos that ask a question go ahead unless a test says otherwise.
    bool answer = true;
};
} // namespace

class tst_panelUndo : public QObject
{
    Q_OBJECT

private slots:
    void aGestureOfFiftyFramesIsOneStep();
    void aPauseOrAReleaseEndsTheGesture();
    void aDeferredDrainLosesNoStep();
    void anEqualiserPointDragIsOneStepOfTwoValues();
    void undoAndRedoSetTheValuesAsPanelChanges();
    void aStepOverwrittenBySomeoneElseAsksBeforeUndo_data();
    void aStepOverwrittenBySomeoneElseAsksBeforeUndo();
    void phantomPowerUndoAsks();
    void sourcesOfReportedValues();
    void aRecallThisPanelAskedForIsOneStepThatNeedsTheProcessor();
    void aStepOfItsOwnPutsBackWhatGoesAlongside();
    void stepsAreKeptPerProcessor();
    void undoBackToARecordOfThisRun();
};

void tst_panelUndo::aGestureOfFiftyFramesIsOneStep()
{
    Rig rig;
    // Fifty panel frames on one parameter, each drained on its own, still join one step because no
    // pause or closeGesture comes between them.
    const uint32_t start = rig.ch(1).pos(Threshold);
    for (int frame = 1; frame <= 50; ++frame) {
        rig.ch(1).set_pos(Threshold, start + uint32_t(frame), tcOrigin::Panel);
        rig.pass();
    }
    QCOMPARE(rig.stack().count(), 1);
    QCOMPARE(rig.records.size(), 50); // the history keeps every frame
    const QString text = rig.stack().undoText();
    // Channel index 1 shows as "Mic 2". The text starts with the value before the first frame and
    // then has an arrow to the last value.
    QVERIFY2(text.startsWith(QStringLiteral("Mic 2: Compressor threshold \u221240")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral(" \u2192 ")), qPrintable(text));
    QVERIFY(rig.undo.undoAction()->isEnabled());
    // The undo action's label is "Undo " followed by the step text.
    QCOMPARE(rig.undo.undoAction()->text(), QStringLiteral("Undo ") + text);
    QVERIFY(rig.undo.undo());
    // One undo goes back past all fifty frames to the value before the gesture.
    QCOMPARE(rig.ch(1).pos(Threshold), start);
}

// While a user's input is handled, the drain is posted only after the input's frame has left;
// the changes wait for it whole, and a change in an event loop run meanwhile is not held.
void tst_panelUndo::aDeferredDrainLosesNoStep()
{
    Rig rig;
    const uint32_t start = rig.ch(0).pos(Threshold);
    const uint32_t eq = rig.ch(0).pos(Eq1Gain);
    // While deferred, processEvents drains nothing, so both panel changes are still pending and
    // the stack stays empty.
    rig.tracker.deferDrain(true);
    rig.ch(0).set_pos(Threshold, start + 1, tcOrigin::Panel);
    rig.ch(0).set_pos(Eq1Gain, eq + 1, tcOrigin::Panel);
    QCoreApplication::processEvents();
    QCOMPARE(rig.stack().count(), 0);
    // Lifting the deferral lets the next processEvents drain both changes at once; two parameters
    // changed in one pass make one step, and undo restores both.
    rig.tracker.deferDrain(false);
    QCoreApplication::processEvents();
    QCOMPARE(rig.stack().count(), 1); // one pass of the event loop: one edit
    QVERIFY(rig.undo.undo());
    QCOMPARE(rig.ch(0).pos(Threshold), start);
    QCOMPARE(rig.ch(0).pos(Eq1Gain), eq);
    QCoreApplication::processEvents();

    // Closing the gesture keeps the next threshold change from joining the undone step, so the
    // index check counts one new step.
    rig.undo.closeGesture();
    const int before = rig.stack().index();
    rig.tracker.deferDrain(true);
    QEventLoop nested; // a menu or a dialog opened by the input
    // The change is made in a nested event loop while the drain is deferred. The index check shows
    // it already became a step there, and the later processEvents adds no second one.
    QTimer::singleShot(0, &nested, [&] {
        rig.ch(0).set_pos(Threshold, start + 5, tcOrigin::Panel);
        QTimer::singleShot(0, &nested, &QEventLoop::quit);
    });
    nested.exec();
    QCOMPARE(rig.stack().index(), before + 1);
    rig.tracker.deferDrain(false);
    QCoreApplication::processEvents();
    QCOMPARE(rig.stack().index(), before + 1);
}

void tst_panelUndo::aPauseOrAReleaseEndsTheGesture()
{
    Rig rig;
    const uint32_t start = rig.ch(0).pos(Threshold);
    rig.ch(0).set_pos(Threshold, start + 1, tcOrigin::Panel);
    rig.pass();
    // After closeGesture, a change of the same parameter starts a new step: 2 steps.
    rig.undo.closeGesture(); // what a button release does
    rig.ch(0).set_pos(Threshold, start + 2, tcOrigin::Panel);
    rig.pass();
    QCOMPARE(rig.stack().count(), 2);
    // Waiting longer than GesturePauseMs also ends the gesture, so the third frame is a third
    // step.
    QTest::qWait(tcPanelUndo::GesturePauseMs + 100);
    rig.ch(0).set_pos(Threshold, start + 3, tcOrigin::Panel);
    rig.pass();
    QCOMPARE(rig.stack().count(), 3);
    // Another parameter in the same gesture time is another step.
    rig.ch(0).set_pos(Eq1Gain, rig.ch(0).pos(Eq1Gain) + 1, tcOrigin::Panel);
    rig.pass();
    QCOMPARE(rig.stack().count(), 4);
}

void tst_panelUndo::anEqualiserPointDragIsOneStepOfTwoValues()
{
    Rig rig;
    const uint32_t f0 = rig.ch(2).pos(Eq1Freq);
    const uint32_t g0 = rig.ch(2).pos(Eq1Gain);
    // Both settings change in every frame, as a dragged equaliser point moves them, and ten frames
    // give one step naming both parameters.
    for (uint32_t frame = 1; frame <= 10; ++frame) {
        rig.ch(2).set_pos(Eq1Freq, f0 + frame, tcOrigin::Panel);
        rig.ch(2).set_pos(Eq1Gain, g0 + frame, tcOrigin::Panel);
        rig.pass();
    }
    QCOMPARE(rig.stack().count(), 1);
    QVERIFY(rig.stack().undoText().contains(QStringLiteral("Band 1 frequency")));
    QVERIFY(rig.stack().undoText().contains(QStringLiteral("Band 1 gain")));
    QVERIFY(rig.undo.undo());
    QCOMPARE(rig.ch(2).pos(Eq1Freq), f0);
    QCOMPARE(rig.ch(2).pos(Eq1Gain), g0);
}

void tst_panelUndo::undoAndRedoSetTheValuesAsPanelChanges()
{
    Rig rig;
    QList<uint8_t> origins;
    const uint32_t start = rig.ch(3).pos(Threshold);
    rig.ch(3).set_pos(Threshold, start + 5, tcOrigin::Panel);
    rig.pass();
    // Dropping the edit's record leaves only the undo and redo records, numbered again from 1.
    rig.records.clear();
    QVERIFY(rig.undo.undo());
    // The drain picks up the values the undo wrote. They become records with source ThisPanel and
    // note "undo", but no new step, so the count stays 1.
    rig.pass();
    QCOMPARE(rig.ch(3).pos(Threshold), start);
    QCOMPARE(rig.stack().count(), 1); // undo makes no step of its own
    QVERIFY(rig.undo.redo());
    rig.pass();
    QCOMPARE(rig.ch(3).pos(Threshold), start + 5);
    QCOMPARE(rig.stack().count(), 1);
    QCOMPARE(rig.records.size(), 2);
    QCOMPARE(rig.records[0].source, tcChangeRecord::Source::ThisPanel);
    QCOMPARE(rig.records[0].note, QStringLiteral("undo"));
    QCOMPARE(rig.records[1].note, QStringLiteral("redo"));
    // After redoing the only step there is nothing left to redo.
    QVERIFY(!rig.undo.redoAction()->isEnabled());
}

void tst_panelUndo::aStepOverwrittenBySomeoneElseAsksBeforeUndo_data()
{
    // Runs the overwrite test once accepting and once declining the question.
    QTest::addColumn<bool>("answer");
    QTest::newRow("overwrite") << true;
    QTest::newRow("keep") << false;
}

void tst_panelUndo::aStepOverwrittenBySomeoneElseAsksBeforeUndo()
{
    QFETCH(bool, answer);
    Rig rig;
    rig.answer = answer;
    const uint32_t start = rig.ch(0).pos(Threshold);
    rig.ch(0).set_pos(Threshold, start + 4, tcOrigin::Panel);
    rig.pass();
    QVERIFY(rig.questions.isEmpty());
    // A one-item list from the processor counts as another panel's change to the same parameter
    // the step changed.
    rig.report(0, 1, [&] { rig.ch(0).set_pos(Threshold, start + 9, tcOrigin::Processor); });
    QCOMPARE(rig.records.last().source, tcChangeRecord::Source::OtherPanel);
    // The overwritten step's text and its first record's note both say who changed it since.
    QVERIFY2(rig.stack().undoText().endsWith(QStringLiteral("(changed since by another panel)")),
             qPrintable(rig.stack().undoText()));
    QCOMPARE(rig.undo.noteFor(rig.records.first().seq),
             QStringLiteral("changed since by another panel"));
    // Undo asks exactly once with an Overwrite question and returns the answer; declined, the
    // other panel's value start + 9 stays.
    QCOMPARE(rig.undo.undo(), answer);
    QCOMPARE(rig.questions.size(), 1);
    QCOMPARE(rig.questions[0].first, tcPanelUndo::Question::Overwrite);
    QVERIFY(rig.questions[0].second.contains(QStringLiteral("another panel")));
    QCOMPARE(rig.ch(0).pos(Threshold), answer ? start : start + 9);
}

void tst_panelUndo::phantomPowerUndoAsks()
{
    Rig rig;
    rig.answer = false;
    // The switch sets the channel's setting and its global in one pass, as the 48 V switch does.
    rig.ch(1).set_bool(PhantomSetting, 1, tcOrigin::Panel);
    rig.globals.set_bool(tcParamId::PhantomPowerA + 1, 1, tcOrigin::Panel);
    rig.pass();
    QCOMPARE(rig.stack().count(), 1);
    QCOMPARE(rig.stack().undoText(), QStringLiteral("Mic 2: Phantom power off \u2192 on"));
    // Undo switching phantom power off asks first; declined, nothing changes and undo returns
    // false.
    QVERIFY(!rig.undo.undo());
    QCOMPARE(rig.questions.size(), 1);
    QCOMPARE(rig.questions[0].first, tcPanelUndo::Question::PhantomPower);
    QVERIFY(rig.questions[0].second.contains(QStringLiteral("disable phantom power")));
    QCOMPARE(rig.globals.bool_value(tcParamId::PhantomPowerA + 1), uint8_t(1));
    rig.answer = true;
    // Accepted, the same step turns off both the global and the channel setting.
    QVERIFY(rig.undo.undo());
    QCOMPARE(rig.globals.bool_value(tcParamId::PhantomPowerA + 1), uint8_t(0));
    QCOMPARE(rig.ch(1).bool_value(PhantomSetting), uint8_t(0));
}

void tst_panelUndo::sourcesOfReportedValues()
{
    Rig rig;
    const int whole = rig.ch(0).catalogue().count();
    const uint32_t p = rig.ch(0).pos(Threshold);
    // After loginAccepted, the whole channel list and the whole globals list (channel -1 with the
    // globals' count) are the unit's state and leave no records.
    rig.tracker.loginAccepted();
    // After a login the unit's state arrives whole: no change of anyone.
    rig.report(0, whole, [&] { rig.ch(0).set_pos(Threshold, p + 3, tcOrigin::Processor); });
    rig.report(-1, rig.globals.catalogue().count(),
               [&] { rig.globals.set_bool(tcParamId::PhantomPowerA, 1, tcOrigin::Processor); });
    QVERIFY(rig.records.isEmpty());
    // A whole channel again: a recall.
    rig.report(0, whole, [&] { rig.ch(0).set_pos(Threshold, p + 7, tcOrigin::Processor); });
    QCOMPARE(rig.records.size(), 1);
    QCOMPARE(rig.records[0].source, tcChangeRecord::Source::Processor);
    QCOMPARE(rig.records[0].channel, 0);
    QCOMPARE(rig.records[0].parameter, QStringLiteral("Compressor threshold"));
    // A few values: another panel.
    rig.report(0, 2, [&] { rig.ch(0).set_pos(Threshold, p + 8, tcOrigin::Processor); });
    QCOMPARE(rig.records.last().source, tcChangeRecord::Source::OtherPanel);
    // This panel's own values coming back (a unit that echoes to the sender, here late during
    // a drag) are no new changes.
    rig.globals.set_bool(tcParamId::PPwrFollowA + 2, 1, tcOrigin::Panel);
    rig.pass();
    rig.ch(0).set_pos(Threshold, p + 12, tcOrigin::Panel);
    rig.pass();
    rig.ch(0).set_pos(Threshold, p + 13, tcOrigin::Panel);
    rig.pass();
    const int before = int(rig.records.size());
    // Reports of p + 12 and p + 13, values this panel just sent, add no record; p + 14 does, as
    // another panel.
    rig.report(0, 1, [&] { rig.ch(0).set_pos(Threshold, p + 12, tcOrigin::Processor); });
    QCOMPARE(int(rig.records.size()), before);
    rig.report(0, 1, [&] { rig.ch(0).set_pos(Threshold, p + 13, tcOrigin::Processor); });
    QCOMPARE(int(rig.records.size()), before);
    rig.report(0, 1, [&] { rig.ch(0).set_pos(Threshold, p + 14, tcOrigin::Processor); });
    QCOMPARE(int(rig.records.size()), before + 1);
    QCOMPARE(rig.records.last().source, tcChangeRecord::Source::OtherPanel);
    QCOMPARE(rig.records[before - 3].channel, 2); // a per-channel global belongs to its channel
    QCOMPARE(rig.records[before - 3].parameter, QStringLiteral("Phantom power follows preset"));
    // The login password number is never in the history.
    rig.globals.set_int(tcParamId::RemotePw, 0x12345678, tcOrigin::Panel);
    rig.pass();
    QCOMPARE(int(rig.records.size()), before + 1);
    // Meter-driven model updates are not changes of anyone.
    rig.ch(0).set_pos(0x0181, 1, tcOrigin::Silent);
    rig.pass();
    QCOMPARE(int(rig.records.size()), before + 1);
}

void tst_panelUndo::aRecallThisPanelAskedForIsOneStepThatNeedsTheProcessor()
{
    Rig rig;
    bool onLine = true;
    // The undo asks this callback whether the processor is reachable; the test switches it off and
    // on.
    rig.undo.setConnected([&onLine] { return onLine; });
    const int whole = rig.ch(1).catalogue().count();
    const uint32_t t = rig.ch(1).pos(Threshold);
    const uint32_t g = rig.ch(1).pos(Eq1Gain);
    rig.tracker.loginAccepted();
    // The first whole list after the login is taken as state and records nothing.
    rig.report(1, whole, [] {}); // the state after the login
    const QString took = QStringLiteral("Took preset 005 \"Talk\"");
    // After expectRecall, the next whole list for channel 1 becomes records with source ThisPanel
    // and the given note, one per changed value (2 here), and one step titled "Mic 2: " plus the
    // note.
    rig.tracker.expectRecall(1, took);
    rig.report(1, whole, [&] {
        rig.ch(1).set_pos(Threshold, t + 4, tcOrigin::Processor);
        rig.ch(1).set_pos(Eq1Gain, g + 2, tcOrigin::Processor);
    });
    QCOMPARE(rig.records.size(), 2);
    for (const tcChangeRecord &r : rig.records) {
        QCOMPARE(r.source, tcChangeRecord::Source::ThisPanel);
        QCOMPARE(r.note, took);
    }
    QCOMPARE(rig.stack().count(), 1);
    QCOMPARE(rig.stack().undoText(), QStringLiteral("Mic 2: ") + took);
    // Only the next whole report is the recall: another one is the processor's.
    rig.report(1, whole, [&] { rig.ch(1).set_pos(Threshold, t + 6, tcOrigin::Processor); });
    QCOMPARE(rig.records.last().source, tcChangeRecord::Source::Processor);
    QCOMPARE(rig.stack().count(), 1);
    // Puts the threshold back to the recall's value, so the undo below starts from t + 4.
    rig.report(1, whole, [&] { rig.ch(1).set_pos(Threshold, t + 4, tcOrigin::Processor); });

    onLine = false;
    // Offline, the recall step can't be undone: the action is disabled, undo returns false and the
    // value stays.
    rig.undo.connectionChanged();
    QVERIFY(!rig.undo.undoAction()->isEnabled());
    QVERIFY(!rig.undo.undo());
    QCOMPARE(rig.ch(1).pos(Threshold), t + 4);
    onLine = true;
    rig.undo.connectionChanged();
    QVERIFY(rig.undo.undoAction()->isEnabled());
    // Online again, the undo restores both values from before the recall, t and g.
    QVERIFY(rig.undo.undo());
    QCOMPARE(rig.ch(1).pos(Threshold), t);
    QCOMPARE(rig.ch(1).pos(Eq1Gain), g);
}

void tst_panelUndo::aStepOfItsOwnPutsBackWhatGoesAlongside()
{
    Rig rig;
    const uint32_t t = rig.ch(0).pos(Threshold);
    QList<bool> alongside;
    // The apply function's changes, one with origin PresetCopy and one with Panel, are drained
    // into records carrying the step's text as note, but make no step of their own. The last
    // function is called with true on undo and false on redo.
    rig.undo.recordStep(
        0, QStringLiteral("Quick recall B"),
        [&] {
            rig.ch(0).set_pos(Threshold, t + 3, tcOrigin::PresetCopy);
            rig.globals.set_bool(tcParamId::PhantomPowerA, 1, tcOrigin::Panel);
        },
        [&](bool undo) { alongside.append(undo); });
    rig.pass();
    QCOMPARE(rig.stack().count(), 1); // the changes made no second step
    QCOMPARE(rig.stack().undoText(), QStringLiteral("Mic 1: Quick recall B"));
    QCOMPARE(rig.records.size(), 2);
    QCOMPARE(rig.records[0].note, QStringLiteral("Quick recall B"));
    QVERIFY(rig.undo.undo());
    QCOMPARE(rig.ch(0).pos(Threshold), t);
    QCOMPARE(rig.globals.bool_value(tcParamId::PhantomPowerA), uint8_t(0));
    QVERIFY(rig.undo.redo());
    QCOMPARE(rig.ch(0).pos(Threshold), t + 3);
    // One undo then one redo gives exactly this sequence.
    QCOMPARE(alongside, (QList<bool>{true, false}));
    // Draining after the redo still adds no step.
    rig.pass();
    QCOMPARE(rig.stack().count(), 1);

    // A step of functions only (a quick-save copy).
    int undone = 0;
    int redone = 0;
    // A step of two functions only. Pushing does not call the redo function; undo then redo call
    // each once, and the stack now holds 2 steps.
    rig.undo.pushStep(
        QStringLiteral("Quick save B = A"), [&] { ++undone; }, [&] { ++redone; });
    QCOMPARE(redone, 0); // done already when pushed
    QVERIFY(rig.undo.undo());
    QVERIFY(rig.undo.redo());
    QCOMPARE(undone, 1);
    QCOMPARE(redone, 1);
    QCOMPARE(rig.stack().count(), 2);
}

void tst_panelUndo::stepsAreKeptPerProcessor()
{
    Rig rig;
    const uint32_t start = rig.ch(0).pos(Threshold);
    rig.ch(0).set_pos(Threshold, start + 1, tcOrigin::Panel);
    rig.pass();
    // Another processor name shows its own empty stack, so undo fails and leaves the value;
    // switching back brings the step back.
    rig.undo.setProcessor(QStringLiteral("Studio 2"));
    QVERIFY(!rig.undo.undoAction()->isEnabled());
    QVERIFY(!rig.undo.undo());
    QCOMPARE(rig.ch(0).pos(Threshold), start + 1);
    rig.undo.setProcessor(QStringLiteral("Studio"));
    QVERIFY(rig.undo.undoAction()->isEnabled());
}

void tst_panelUndo::undoBackToARecordOfThisRun()
{
    Rig rig;
    const uint32_t start = rig.ch(0).pos(Threshold);
    // Three separate steps leave records numbered 1 to 3, so second is 2.
    for (uint32_t step = 1; step <= 3; ++step) {
        rig.ch(0).set_pos(Threshold, start + step, tcOrigin::Panel);
        rig.pass();
        rig.undo.closeGesture();
    }
    QCOMPARE(rig.stack().count(), 3);
    const int64_t second = rig.records[1].seq;
    QVERIFY(rig.undo.isUndoable(second));
    // Undoing back to record 2 undoes steps 3 and 2 and leaves the value from step 1, start + 1.
    // That record is then noted "undone" and can't be undone again.
    QVERIFY(rig.undo.undoTo(second));
    QCOMPARE(rig.ch(0).pos(Threshold), start + 1);
    QCOMPARE(rig.undo.noteFor(second), QStringLiteral("undone"));
    QVERIFY(!rig.undo.isUndoable(second));
}

QTEST_MAIN(tst_panelUndo)
#include "tst_panelUndo.moc"

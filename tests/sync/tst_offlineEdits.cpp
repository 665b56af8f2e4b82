/*
 * Tests of tcOfflineEdits, which holds edits made while the processor is off line in a per-device
 * file under a fresh temporary folder, then on reconnection drops them silently, asks the user
 * about them, or sends them. Model stands in for the window's shared objects: tcLiveSettings and
 * GLOBALS call back into it, and only origin-2 changes are marked dirty, counted as sends while
 * connected. The tests use origin 3 for values arriving from the processor. Dialogs opened by
 * exec() inside ask() or connectionAccepted() are driven by callbacks queued with onNextModal
 * before the blocking call.
 */
#include "tcDifferencesDlg.h"
#include "tcGlobals.h"
#include "tcGlobalsDirty.h"
#include "tcLittleEndian.h"
#include "tcLiveSettings.h"
#include "tcLiveSettingsDirty.h"
#include "tcOfflineEdits.h"
#include "tcSettings.h"
#include "tcSyncQuestion.h"

#include "tcModalHelper.h"

#include <QtTest>
#include <QtWidgets>

#include <memory>

namespace {
// Per-channel setting ids (InputGain, Ratio) and global ids (PhantomA, RemotePw) as passed to the
// settings and globals containers.
constexpr uint16_t InputGain = 0x0100;
constexpr uint16_t Ratio = 0x1604;
constexpr uint16_t PhantomA = 0x8001;
constexpr uint16_t RemotePw = 0x8000;

// The shared objects of the main window with its change routing reduced to marking.
struct Model
{
    tcLiveSettingsDirty dirty{4};
    tcGlobalsDirty globalsDirty;
    std::unique_ptr<GLOBALS> globals;
    std::unique_ptr<tcLiveSettings> live;
    bool connected = false;
    int sends = 0; // origin-2 changes made while connected: what the window would send

    Model()
    {
        // Both containers get this Model as their user pointer, so their change callbacks land in
        // onSettings and onGlobals below.
        live = std::make_unique<tcLiveSettings>(&Model::onSettings, this);
        globals = std::make_unique<GLOBALS>(&Model::onGlobals, this);
    }
    // Only origin-2 changes are marked; an origin-3 value from the processor neither marks nor
    // counts, so tests can tell a user edit from an incoming value. A send is counted only while
    // connected, so edits made off line leave sends at 0.
    static void onSettings(void *user, uint16_t id, uint16_t channel, uint8_t origin)
    {
        auto *self = static_cast<Model *>(user);
        if (origin == 2) {
            self->dirty.mark(channel, id);
            self->sends += self->connected ? 1 : 0;
        }
    }
    // Global changes are marked but never counted in sends, so tests check globalsDirty rather
    // than sends for globals.
    static void onGlobals(void *user, uint16_t id, uint8_t origin)
    {
        if (origin == 2) {
            static_cast<Model *>(user)->globalsDirty.mark(id);
        }
    }
    tcOfflineEditsContext context(const QString &folder)
    {
        tcOfflineEditsContext c;
        c.live = live.get();
        c.globals = globals.get();
        c.settingsDirty = &dirty;
        c.globalsDirty = &globalsDirty;
        c.folder = folder;
        // Read at each call rather than copied, so a test flipping model.connected, even inside a
        // dialog callback, is seen by tcOfflineEdits at once.
        c.connected = [this] { return connected; };
        return c;
    }
};

// Returns the first push button whose text matches exactly, or nullptr; callers click the result
// directly.
QPushButton *buttonWithText(QWidget *dialog, const QString &text)
{
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}
} // namespace

// Edits held while the processor cannot take them, and the question asked once it is back.
class tst_OfflineEdits : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void editsOffLineAreHeldWithTheirValues();
    void passwordIsNeverHeld();
    void nothingIsAskedWithoutDifferences();
    void eachAnswerDoesWhatItSays_data();
    void eachAnswerDoesWhatItSays();
    void differencesTableSendsOnlyTheCheckedRows();
    void phantomPowerIsAskedAgainBeforeItIsSent_data();
    void phantomPowerIsAskedAgainBeforeItIsSent();
    void heldEditsComeBackAfterARestart();
    void linkLostDuringTheQuestionKeepsEverything();
    void editSentLaterReplacesTheHeldOne();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_OfflineEdits::init()
{
    // Runs before every test function, so each starts with an empty folder and no Sim.json left by
    // another test.
    m_dir = std::make_unique<QTemporaryDir>();
}

void tst_OfflineEdits::editsOffLineAreHeldWithTheirValues()
{
    Model model;
    tcOfflineEdits edits(model.context(m_dir->path()));
    edits.setDevice("Sim");
    QSignalSpy counts(&edits, &tcOfflineEdits::sig_pending_changed);
    QVERIFY(edits.holding());
    model.live->settings(1)->set_value(InputGain, 42.0f, 2);
    model.globals->set_bool(PhantomA, 1, 2);
    // The origin-2 changes above left marks; holding turns those marks into held edits, which is
    // why the marks are gone afterwards.
    edits.holdChannel(1);
    edits.holdGlobals();
    QCOMPARE(edits.count(), 2);
    QVERIFY(edits.isPending(1, InputGain));
    QVERIFY(edits.isPending(tcPendingEdits::Globals, PhantomA));
    // The marks became held edits: nothing is left to be sent behind the user's back.
    QVERIFY(!model.dirty.is_marked(1, InputGain));
    QVERIFY(!model.globalsDirty.is_marked(PhantomA));
    // The last emission of sig_pending_changed carries the count after both holds, here 2.
    QCOMPARE(counts.last().first().toInt(), 2);
    // The processor's value arriving later does not change what is held.
    model.live->settings(1)->set_value(InputGain, 0.0f, 3);
    uint32_t held = 0;
    // Held values are stored as raw 32-bit patterns; float_of_bits turns the held bits back into
    // 42.0.
    QVERIFY(edits.pending().value(1, InputGain, held));
    QCOMPARE(float_of_bits(held), 42.0f);
    QVERIFY(QFile::exists(m_dir->filePath("Sim.json")));
}

void tst_OfflineEdits::passwordIsNeverHeld()
{
    Model model;
    tcOfflineEdits edits(model.context(m_dir->path()));
    edits.setDevice("Sim");
    // Marked like any origin-2 global, yet holdGlobals keeps nothing and writes no file for this
    // id.
    model.globals->set_int(RemotePw, 12345, 2);
    edits.holdGlobals();
    QVERIFY(edits.pending().isEmpty());
    QVERIFY(!QFile::exists(m_dir->filePath("Sim.json")));
}

void tst_OfflineEdits::nothingIsAskedWithoutDifferences()
{
    Model model;
    tcOfflineEdits edits(model.context(m_dir->path()));
    edits.setDevice("Sim");
    edits.setSettleTimes(50, 500);
    // No held edits: a connection asks nothing and holds nothing.
    model.connected = true;
    edits.connectionAccepted();
    QVERIFY(!edits.syncing());
    QVERIFY(!edits.holding());

    // A held edit the processor already has: dropped without a question.
    model.connected = false;
    // Edited off line to 30; the live value already equals the held one, so once the processor's
    // values have been seen there is no difference to ask about.
    model.live->settings(0)->set_value(InputGain, 30.0f, 2);
    edits.holdChannel(0);
    model.connected = true;
    edits.connectionAccepted();
    // holding() stays true after connectionAccepted until the processor's values arrive and
    // settle; QTRY then waits for that.
    QVERIFY(edits.holding()); // until the processor's values have been seen
    QTRY_VERIFY(!edits.syncing());
    QVERIFY(edits.pending().isEmpty());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(model.sends, 0);
}

void tst_OfflineEdits::eachAnswerDoesWhatItSays_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("panelValuesSent");
    QTest::newRow("send my changes") << QString(tcSyncText::SendMine) << true;
    QTest::newRow("keep the processor's") << QString(tcSyncText::KeepProcessor) << false;
}

void tst_OfflineEdits::eachAnswerDoesWhatItSays()
{
    QFETCH(QString, button);
    QFETCH(bool, panelValuesSent);
    Model model;
    tcOfflineEdits edits(model.context(m_dir->path()));
    edits.setDevice("Sim");
    edits.setSettleTimes(50, 500);
    model.live->settings(0)->set_value(InputGain, 42.0f, 2);
    model.live->settings(2)->set_value(Ratio, 8.0f, 2);
    edits.holdAll();
    // Back on line: the processor's values arrive first.
    model.connected = true;
    edits.connectionAccepted();
    // Origin-3 values stand in for the processor's own values arriving after reconnection;
    // noteProcessorValue tells edits that one came in.
    model.live->settings(0)->set_value(InputGain, 0.0f, 3);
    model.live->settings(2)->set_value(Ratio, 2.0f, 3);
    edits.noteProcessorValue();

    QString asked;
    int sendsWhileAsked = -1;
    onNextModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        asked = box->text();
        sendsWhileAsked = model.sends;
        // Counting sends before the click proves nothing goes out while the question is open.
        buttonWithText(box, button)->click();
    });
    QTRY_VERIFY(!asked.isEmpty());
    QTRY_VERIFY(!edits.syncing());
    QVERIFY2(asked.contains("2 changes"), qPrintable(asked));
    QVERIFY2(asked.contains("Mic 1, Input Gain"), qPrintable(asked));
    QCOMPARE(sendsWhileAsked, 0); // nothing before the answer
    QVERIFY(edits.pending().isEmpty());
    QVERIFY(!QFile::exists(m_dir->filePath("Sim.json")));
    // Sending mine re-applies both held settings with origin 2 while connected, giving 2 sends;
    // keeping the processor's leaves its values 0 and 2 unmarked. Either way the held file is
    // removed.
    QCOMPARE(model.sends, panelValuesSent ? 2 : 0);
    QCOMPARE(model.live->settings(0)->value(InputGain), panelValuesSent ? 42.0f : 0.0f);
    QCOMPARE(model.live->settings(2)->value(Ratio), panelValuesSent ? 8.0f : 2.0f);
    QCOMPARE(model.dirty.is_marked(0, InputGain), panelValuesSent ? 1 : 0);
}

void tst_OfflineEdits::differencesTableSendsOnlyTheCheckedRows()
{
    Model model;
    tcOfflineEdits edits(model.context(m_dir->path()));
    edits.setDevice("Sim");
    model.live->settings(0)->set_value(InputGain, 42.0f, 2);
    model.live->settings(2)->set_value(Ratio, 8.0f, 2);
    edits.holdAll();
    model.connected = true;
    model.live->settings(0)->set_value(InputGain, 0.0f, 3);
    model.live->settings(2)->set_value(Ratio, 2.0f, 3);

    QStringList rows;
    // ask() blocks in exec(), so both dialogs are driven from queued callbacks: the inner one is
    // queued only after the click that opens the differences table.
    onNextModal([&](QWidget *modal) {
        buttonWithText(modal, tcSyncText::ShowDifferences)->click();
        onNextModal([&](QWidget *table) {
            auto *dialog = qobject_cast<tcDifferencesDlg *>(table);
            QVERIFY(dialog);
            QTableWidget *grid = dialog->table();
            for (int r = 0; r < grid->rowCount(); ++r) {
                QStringList cells;
                // Columns 0 to 3 are read as text; column 4 holds each row's check box.
                for (int c = 0; c < 4; ++c) {
                    cells << grid->item(r, c)->text();
                }
                rows << cells.join('|');
            }
            // Rows follow channel order, so row 1 is channel 2's ratio; unchecking it keeps 2.0
            // and leaves a single send, for the gain.
            grid->item(1, 4)->setCheckState(Qt::Unchecked); // keep the processor's ratio
            buttonWithText(dialog, "Apply")->click();
        });
    });
    QCOMPARE(edits.ask(), tcSyncChoice::SendMine);
    QCOMPARE(rows, (QStringList{"Mic 1|Input Gain|52.0 dB|10.0 dB",
                                "Mic 3|Compressor Ratio|8.00 : 1|2.00 : 1"}));
    QCOMPARE(model.live->settings(0)->value(InputGain), 42.0f);
    QCOMPARE(model.live->settings(2)->value(Ratio), 2.0f);
    QCOMPARE(model.sends, 1);
    QVERIFY(edits.pending().isEmpty());
}

void tst_OfflineEdits::phantomPowerIsAskedAgainBeforeItIsSent_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("ok") << QString("OK");
    QTest::newRow("cancel") << QString("Cancel");
}

// Phantom power switched off line goes out only after the switch's question, asked again when
// it is sent: the microphone may have changed since. Refused, the rest still goes.
void tst_OfflineEdits::phantomPowerIsAskedAgainBeforeItIsSent()
{
    QFETCH(QString, answer);
    Model model;
    tcOfflineEdits edits(model.context(m_dir->path()));
    edits.setDevice("Sim");
    model.live->settings(0)->set_value(InputGain, 42.0f, 2);
    model.globals->set_bool(PhantomA, 1, 2);
    edits.holdAll();
    model.connected = true;
    model.live->settings(0)->set_value(InputGain, 0.0f, 3);
    model.globals->set_bool(PhantomA, 0, 3);
    // Clears any earlier mark so that is_marked below reflects only what answering the phantom
    // question did.
    model.globalsDirty.unmark(PhantomA);

    QString asked;
    onNextModal([&](QWidget *modal) {
        buttonWithText(modal, tcSyncText::SendMine)->click();
        onNextModal([&](QWidget *question) {
            auto *box = qobject_cast<QMessageBox *>(question);
            QVERIFY(box);
            asked = box->windowTitle() + "|" + box->text();
            // The repeated question defaults to Cancel, so an unthinking Enter does not switch
            // phantom power on.
            QCOMPARE(box->defaultButton(), box->button(QMessageBox::Cancel));
            buttonWithText(box, answer)->click();
        });
    });
    QCOMPARE(edits.ask(), tcSyncChoice::SendMine);
    QVERIFY2(asked.startsWith("Set Phantom Power|Are you sure you wish to enable phantom power "
                              "on Mic 1?"),
             qPrintable(asked));
    const bool ok = answer == "OK";
    // OK sends the held 1 and marks it; Cancel leaves the processor's 0 unmarked, while the gain
    // edit is sent either way.
    QCOMPARE(model.globals->bool_value(PhantomA), uint8_t(ok ? 1 : 0));
    QCOMPARE(model.globalsDirty.is_marked(PhantomA), ok ? 1 : 0);
    QCOMPARE(model.live->settings(0)->value(InputGain), 42.0f); // sent either way
    QCOMPARE(model.dirty.is_marked(0, InputGain), 1);
    QVERIFY(edits.pending().isEmpty());
}

void tst_OfflineEdits::heldEditsComeBackAfterARestart()
{
    {
        Model model;
        tcOfflineEdits edits(model.context(m_dir->path()));
        edits.setDevice("Sim");
        model.live->settings(3)->set_value(InputGain, 50.0f, 2);
        edits.holdAll();
    }
    Model model;
    tcOfflineEdits edits(model.context(m_dir->path()));
    edits.setDevice("Sim");
    QCOMPARE(edits.count(), 1);
    // Shown as held, neither marked nor sent.
    QCOMPARE(model.live->settings(3)->value(InputGain), 50.0f);
    QVERIFY(!model.dirty.is_marked(3, InputGain));
    // Another processor has its own.
    edits.setDevice("Other");
    QCOMPARE(edits.count(), 0);
}

void tst_OfflineEdits::linkLostDuringTheQuestionKeepsEverything()
{
    Model model;
    tcOfflineEdits edits(model.context(m_dir->path()));
    edits.setDevice("Sim");
    model.live->settings(0)->set_value(InputGain, 42.0f, 2);
    edits.holdAll();
    model.connected = true;
    model.live->settings(0)->set_value(InputGain, 0.0f, 3);
    onNextModal([&](QWidget *modal) {
        model.connected = false; // the link went while the user read the question
        buttonWithText(modal, tcSyncText::SendMine)->click();
    });
    // The connection dropped before the answer, so ask() returns Postpone, keeps the held edit and
    // sends nothing despite the SendMine click.
    QCOMPARE(edits.ask(), tcSyncChoice::Postpone);
    QCOMPARE(edits.count(), 1);
    QCOMPARE(model.sends, 0);
}

void tst_OfflineEdits::editSentLaterReplacesTheHeldOne()
{
    Model model;
    tcOfflineEdits edits(model.context(m_dir->path()));
    edits.setDevice("Sim");
    model.live->settings(0)->set_value(InputGain, 42.0f, 2);
    model.live->settings(0)->set_value(Ratio, 4.0f, 2);
    edits.holdAll();
    QCOMPARE(edits.count(), 2);
    // On line with edits still held: a newer move of one of them goes out and drops the older
    // value, which must not be offered again later.
    model.connected = true;
    model.live->settings(0)->set_value(InputGain, 30.0f, 2);
    // Called as channel 0's marks go out: the held InputGain is dropped and its newer mark left
    // for the send, while the held Ratio stays.
    edits.sendingMarks(0);
    QVERIFY(!edits.isPending(0, InputGain));
    QVERIFY(edits.isPending(0, Ratio));
    QVERIFY(model.dirty.is_marked(0, InputGain)); // left for the send
    tcPendingEdits saved;
    // A fresh tcPendingEdits reads the rewritten file (0 on success) to prove the dropped edit is
    // gone from disk too, not only from memory.
    QCOMPARE(saved.load(edits.filePath()), 0);
    QCOMPARE(saved.count(), 1);
}

QTEST_MAIN(tst_OfflineEdits)
#include "tst_offlineEdits.moc"

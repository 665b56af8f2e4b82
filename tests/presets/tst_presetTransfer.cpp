// Work on the processor's preset slots end to end against the simulated processor (on this
// thread's event loop) and against a raw peer for the messages that have no answer.
#include "tcApIface.h"
#include "tcGrabPushProgress.h"
#include "tcIniStore.h"
#include "tcLinkProbe.h"
#include "tcMsgIds.h"
#include "tcPresetFile.h"
#include "tcPresetList.h"
#include "tcPresetTransfer.h"
#include "tcRawPeer.h"
#include "tcSimServer.h"
#include "tcSimTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
uint16_t idOf(const QByteArray &frame)
{
    // The message id is bytes 4 and 5, low byte first: 0x34 then 0x12 gives 0x1234. The frame
    // needs at least six bytes.
    return uint16_t(uint8_t(frame[4]) | uint8_t(frame[5]) << 8);
}

QList<QByteArray> framesWithId(const tcRawPeer &peer, uint16_t id)
{
    // Matching frames are kept in the order the peer received them.
    QList<QByteArray> found;
    for (const QByteArray &frame : peer.frames()) {
        if (idOf(frame) == id) {
            found.append(frame);
        }
    }
    return found;
}

// A panel's part: the probe as the main window, a main store, and the preset operations.
struct Panel
{
    // dir is declared before store, so the ini path exists when store is made, and store is
    // destroyed before the directory goes.
    QTemporaryDir dir;
    tcLinkProbe probe;
    std::unique_ptr<tcIniStore> store;
    std::unique_ptr<tcPresetTransfer> transfer;
    int summaryChanges = 0;
    QList<QPair<int, QByteArray>> channelPresets;
    // The main window's state still says "connected" while the link is already gone: the
    // moment a send fails.
    bool stateOnLine = false;

    explicit Panel(int timeoutMs = 10000)
    {
        // With meter requests off, the only meter request a raw peer sees is the one sent by
        // send_marker, which the tests expect to count as exactly one.
        probe.requestMeters = false;
        store = std::make_unique<tcIniStore>(dir.filePath("q9.ini"), tcIniStore::XmlMode);
        tcPresetContext c;
        c.table = &probe.presets;
        c.grabber = &probe.grabber;
        c.pusher = &probe.pusher;
        c.live = probe.live.get();
        c.globals = probe.globals.get();
        c.store = store.get();
        // The interface is fetched through a function each time, so the transfer sees the current
        // interface after a close or a reconnect.
        c.iface = [this] { return probe.iface(); };
        // Either stateOnLine or a connected interface counts as connected, which lets a test keep
        // "connected" true after the link has dropped.
        c.connected = [this] {
            return stateOnLine || (probe.iface() && probe.iface()->is_connected());
        };
        c.summaryChanged = [this] { ++summaryChanges; };
        // Each preset the transfer reports for a channel is kept as channel and name for the tests
        // to check.
        c.channelPreset = [this](int channel, const PSET_SUMMARY &summary) {
            channelPresets.append({channel, nameOf(summary)});
        };
        // The wait for each answer; a shorter value makes a hung unit give up sooner.
        c.timeoutMs = timeoutMs;
        transfer = std::make_unique<tcPresetTransfer>(c);
    }

    bool openSim(const tcSimServer &sim)
    {
        probe.open(sim.port());
        // The link is ready once the probe has logged both an "accepted" and a "mac " event,
        // waited for up to 5 seconds.
        return QTest::qWaitFor(
            [this] { return probe.count_event("accepted") >= 1 && probe.count_event("mac ") >= 1; },
            5000);
    }

    bool openPeer(const tcRawPeer &peer)
    {
        // A raw peer sends no answers, so the probe must not try to log in.
        probe.autoLogin = false;
        probe.open(peer.port());
        return QTest::qWaitFor(
            [&] { return peer.has_connection() && probe.iface() && probe.iface()->is_connected(); },
            5000);
    }
};

// Answers the next message box that comes up and keeps its title and text. It looks for the
// box itself: the progress window is modal too while a transfer runs.
struct BoxCatcher
{
    QString title;
    QString text;
    QString details;
    bool seen = false;
    QTimer timer;

    void arm(QMessageBox::StandardButton press = QMessageBox::Ok)
    {
        // Dropping the earlier handler keeps a re-armed catcher from stacking two answers.
        timer.disconnect();
        QObject::connect(&timer, &QTimer::timeout, [this, press] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(w);
                if (box && box->isVisible()) {
                    // The timer stops at the first box found, so each arm answers one box.
                    timer.stop();
                    seen = true;
                    title = box->windowTitle();
                    text = box->text();
                    details = box->detailedText();
                    // press chooses which button answers the box, for example Yes to a question.
                    box->button(press)->click();
                    return;
                }
            }
        });
        timer.start(10);
    }
};

PSET_SUMMARY usedEntry(const char *name, uint8_t lock)
{
    PSET_SUMMARY s;
    s.set_name(name);
    s.used = 1;
    s.lock = lock;
    return s;
}
} // namespace

class tst_presetTransfer : public QObject
{
    Q_OBJECT

private slots:
    void takeFilterFlags_data();
    void takeFilterFlags();
    void defaultSaveSlot_data();
    void defaultSaveSlot();
    void saveLiveLandsInTheProcessor();
    void saveIntoALockedSlotIsRefused();
    void takeSlotChangesTheChannel();
    void takeFileCopiesThroughTheFilter();
    void storeAndFetchAllEightyWithProgress();
    void progressWindowRepaintsAtItsOwnPace();
    void aFetchWhenTheProcessorStops_data();
    void aFetchWhenTheProcessorStops();
    void cancelEndsAFetch();
    void pasteFromSlot78StoresTwo();
    void pasteOntoALockedSlotStoresNothing();
    void lockRules_data();
    void lockRules();
    void deleteRefusesLockedSelections();
    void sendsThatFailAreTold_data();
    void sendsThatFailAreTold();
};

void tst_presetTransfer::takeFilterFlags_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("inputFollows");
    QTest::addColumn<bool>("outputFollows");
    QTest::addColumn<uint32_t>("flags");
    // For channel B, input-follow off alone gives 0x10, and with output-follow also off the flags
    // are 0x12. The A row shows output-follow off alone as 0x02.
    QTest::newRow("B, input off, output on") << 1 << false << true << 0x10u;
    QTest::newRow("B, both off") << 1 << false << false << 0x12u;
    QTest::newRow("D, both on") << 3 << true << true << 0x00u;
    QTest::newRow("A, output off") << 0 << true << false << 0x02u;
}

void tst_presetTransfer::takeFilterFlags()
{
    QFETCH(int, channel);
    QFETCH(bool, inputFollows);
    QFETCH(bool, outputFollows);
    QFETCH(uint32_t, flags);
    GLOBALS globals;
    // Every channel first gets the opposite switches, so only the chosen channel's own pair
    // (0x8021 and 0x8031 plus the channel) can explain the flags.
    for (int c = 0; c < 4; ++c) { // the other channels' switches the other way round
        globals.set_bool(uint16_t(0x8021 + c), !inputFollows, 2);
        globals.set_bool(uint16_t(0x8031 + c), !outputFollows, 2);
    }
    globals.set_bool(uint16_t(0x8021 + channel), inputFollows, 2);
    globals.set_bool(uint16_t(0x8031 + channel), outputFollows, 2);
    QCOMPARE(take_filter_flags(globals, channel), flags);
}

void tst_presetTransfer::defaultSaveSlot_data()
{
    QTest::addColumn<QList<int>>("used");
    QTest::addColumn<QList<int>>("unlocked");
    QTest::addColumn<int>("slot");
    QList<int> all;
    // Indexes 0 to 79; the rows give 0-based slots, and -1 means none.
    for (int s = 0; s < 80; ++s) {
        all.append(s);
    }
    QList<int> allBut12 = all;
    allBut12.removeAll(12);
    QTest::newRow("empty table: the first") << QList<int>{} << QList<int>{} << 0;
    // Slot 12 is the only empty one and wins even though slot 3 is an unlocked used one.
    QTest::newRow("first empty slot wins over unlocked ones") << allBut12 << QList<int>{3} << 12;
    // With every slot used, the first unlocked index 5 is chosen, shown to the user as number 6.
    QTest::newRow("all used, slot 5 first unlocked: number 6") << all << QList<int>{5, 9} << 5;
    QTest::newRow("all used and locked: none") << all << QList<int>{} << -1;
}

void tst_presetTransfer::defaultSaveSlot()
{
    QFETCH(QList<int>, used);
    QFETCH(QList<int>, unlocked);
    QFETCH(int, slot);
    tcPresetTable table;
    for (int s : used) {
        // Each used slot is locked unless it is listed as unlocked.
        table.store_entry(s, usedEntry("P", unlocked.contains(s) ? 0 : 1));
    }
    QCOMPARE(default_save_slot(table), slot);

    // The same table goes through the transfer, which also tells the user when no slot is left.
    Panel panel;
    // The probe's table is emptied first so only the row's entries count.
    panel.probe.presets.clear_all();
    for (int s : used) {
        panel.probe.presets.store_entry(s, usedEntry("P", unlocked.contains(s) ? 0 : 1));
    }
    BoxCatcher box;
    if (slot < 0) {
        box.arm();
    }
    // A result of -1 goes with the box checked below; any other result raises none.
    QCOMPARE(panel.transfer->pset_default_save_slot(nullptr), slot);
    QCOMPARE(box.seen, slot < 0);
    if (slot < 0) {
        QCOMPARE(box.title, QStringLiteral("Save preset"));
        QCOMPARE(box.text, QStringLiteral("Unable to save preset. There are no empty unlocked "
                                          "preset entries available."));
    }
}

void tst_presetTransfer::saveLiveLandsInTheProcessor()
{
    auto sim = startSim();
    QVERIFY(sim);
    Panel panel;
    QVERIFY(panel.openSim(*sim));
    panel.probe.live->set_viewed_channel(2);
    SETTINGS *live = panel.probe.live->settings(2);
    // The channel's setting is changed with tcOrigin::Silent, so the saved preset must take this
    // value from the channel's settings.
    live->set_value(0x0100, 31.0f, tcOrigin::Silent);
    const int changesBefore = panel.summaryChanges;

    // Index 20 and a new name; 0 is success.
    QCOMPARE(panel.transfer->pset_save_live(20, "Late Show"), 0);
    // At once in the table, with the checksums of the channel.
    QCOMPARE(nameOf(panel.probe.presets.entry(20)), QByteArray("Late Show"));
    QCOMPARE(panel.probe.presets.entry(20).crc_plain, live->checksums().crc_plain);
    // One summary change, and the viewed channel 2 is reported as now holding the preset.
    QCOMPARE(panel.summaryChanges, changesBefore + 1);
    QCOMPARE(panel.channelPresets.last(), (QPair<int, QByteArray>{2, "Late Show"}));
    // And in the processor: name, values, and the channel now holds it.
    QTRY_COMPARE(nameOf(sim->unit().preset_summary(20)), QByteArray("Late Show"));
    QVERIFY(samePositions(sim->unit().preset_settings(20), *live));
    QTRY_COMPARE(nameOf(sim->unit().channel_summary(2)), QByteArray("Late Show"));
}

void tst_presetTransfer::saveIntoALockedSlotIsRefused()
{
    auto sim = startSim();
    QVERIFY(sim);
    Panel panel;
    QVERIFY(panel.openSim(*sim));
    // The simulator's stock content has a locked preset at index 6.
    QVERIFY(panel.probe.presets.entry(6).lock != 0); // "Interview Room" is locked
    BoxCatcher box;
    box.arm();
    // A locked slot gives -1 and a box, and the table keeps the old name.
    QCOMPARE(panel.transfer->pset_save_live(6, "Mine"), -1);
    QCOMPARE(box.title, QStringLiteral("Save preset"));
    QCOMPARE(box.text, QStringLiteral("The destination preset is locked."));
    QCOMPARE(nameOf(panel.probe.presets.entry(6)), QByteArray("Interview Room"));

    // Off line, a save is refused without a word.
    panel.probe.close_iface();
    // With the interface closed the save gives -1, and slot 30 stays unused.
    QCOMPARE(panel.transfer->pset_save_live(30, "Mine"), -1);
    QVERIFY(!panel.probe.presets.used(30));
}

void tst_presetTransfer::takeSlotChangesTheChannel()
{
    auto sim = startSim();
    QVERIFY(sim);
    Panel panel;
    QVERIFY(panel.openSim(*sim));
    panel.probe.live->set_viewed_channel(1);
    // The channel first differs from the preset, so a match afterwards shows that the take changed
    // it.
    QVERIFY(!samePositions(*panel.probe.live->settings(1), sim->unit().preset_settings(4)));
    // Follow switches on: everything of the preset comes.
    panel.probe.globals->set_bool(0x8022, 1, 0);
    panel.probe.globals->set_bool(0x8032, 1, 0);
    QCOMPARE(panel.transfer->pset_take_slot(4), 0);
    QTRY_VERIFY(panel.probe.events().contains("info 1 Sports Commentary"));
    QTRY_VERIFY(samePositions(*panel.probe.live->settings(1), sim->unit().preset_settings(4)));
    // The unit's own channel 1 also ends up holding the preset.
    QVERIFY(samePositions(sim->unit().channel(1), sim->unit().preset_settings(4)));
}

void tst_presetTransfer::takeFileCopiesThroughTheFilter()
{
    Panel panel;
    SETTINGS file;
    file.set_value(0x0100, 50.0f, 0); // input gain follows the input switch
    file.set_bool(0x0101, 1, 0);
    PSET_SUMMARY summary;
    summary.set_name("From Disk");
    const QString path = panel.dir.filePath("From Disk.q9");
    QCOMPARE(pset_write(path, summary, file), 0);

    panel.probe.live->set_viewed_channel(0);
    // Channel 0's input-follow switch is off, so the gain from the file must not be taken.
    panel.probe.globals->set_bool(0x8021, 0, 0); // input gain does not follow presets
    SETTINGS *live = panel.probe.live->settings(0);
    const float gainBefore = live->value(0x0100);
    QCOMPARE(panel.transfer->pset_take_file(nullptr, path), 0);
    // The gain keeps its old value while the bool setting comes from the file.
    QCOMPARE(live->value(0x0100), gainBefore);
    QCOMPARE(live->bool_value(0x0101), uint8_t(1));
    QCOMPARE(panel.channelPresets.last(), (QPair<int, QByteArray>{0, "From Disk"}));

    // Not a preset file: the error box, nothing taken.
    const QString junk = panel.dir.filePath("junk.q9");
    // A file that is not a preset file must be refused with the error box and take nothing.
    QFile out(junk);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("hello\n");
    out.close();
    BoxCatcher box;
    box.arm();
    QCOMPARE(panel.transfer->pset_take_file(nullptr, junk), -1);
    QCOMPARE(box.title, QStringLiteral("Error"));
    // The message is "Error taking preset:", the path and "Invalid File Type", one per line.
    QCOMPARE(box.text, "Error taking preset:\n" + junk + "\nInvalid File Type");
}

void tst_presetTransfer::storeAndFetchAllEightyWithProgress()
{
    tcSimOptions options;
    // The unit starts with no presets, so every slot holds only what is pasted here.
    options.empty = true;
    auto sim = startSim(options);
    QVERIFY(sim);
    Panel panel;
    QVERIFY(panel.openSim(*sim));

    // Eighty distinct presets pasted into the empty unit.
    tcPresetList outgoing;
    for (int i = 0; i < 80; ++i) {
        SETTINGS s;
        // i % 60 and i % 2 make the presets' settings vary, and the names "Voice 1" to "Voice 80"
        // make them distinct.
        s.set_pos(0x0100, uint32_t(i % 60), 0);
        s.set_bool(0x0101, uint32_t(i % 2), 0);
        PSET_SUMMARY summary;
        summary.set_name(QByteArray("Voice ").append(QByteArray::number(i + 1)).constData());
        summary.set_checksums(s);
        outgoing.append(summary, s);
    }
    QWidget pane;
    // Pasted from index 0 with the pane as parent; 0 is success.
    QCOMPARE(panel.transfer->pset_store_list(&pane, outgoing, 0), 0);
    QCOMPARE(sim->unit().used_presets(), 80);
    // The first, a middle and the last slot are compared in full.
    for (int slot : {0, 41, 79}) {
        QCOMPARE(nameOf(sim->unit().preset_summary(slot)), nameOf(outgoing.at(slot).summary));
        QVERIFY(samePositions(sim->unit().preset_settings(slot), outgoing.at(slot).settings));
    }

    // And fetched back, with the progress window up and moving meanwhile, and the pane's wait
    // cursor standing throughout.
    QList<int> progressValues;
    QSet<int> paneCursors;
    QTimer watch;
    // The fetch keeps the event loop running, so this 1 ms timer samples the pane's cursor and the
    // progress window while the fetch goes on.
    connect(&watch, &QTimer::timeout, [&] {
        paneCursors.insert(pane.cursor().shape());
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *p = qobject_cast<tcGrabPushProgress *>(w); p && p->isVisible()) {
                progressValues.append(p->value());
                QCOMPARE(p->windowTitle(), QStringLiteral("Preset Transfer"));
                QVERIFY(p->isModal());
            }
        }
    });
    watch.start(1);
    QList<int> all;
    for (int s = 0; s < 80; ++s) {
        all.append(s);
    }
    tcPresetList fetched;
    QCOMPARE(panel.transfer->pset_fetch_list(&pane, all, fetched), 0);
    watch.stop();
    QCOMPARE(fetched.count(), 80);
    for (int i = 0; i < 80; ++i) {
        QCOMPARE(nameOf(fetched.at(i).summary), nameOf(outgoing.at(i).summary));
        QVERIFY(samePositions(fetched.at(i).settings, outgoing.at(i).settings));
        // The list's summaries are record copies: the blocks stay zero.
        QCOMPARE(fetched.at(i).summary.block_a[0], uint8_t(0));
    }
    QVERIFY(!progressValues.isEmpty());
    // The sampled values never go back, and the last one is past half.
    QVERIFY(std::is_sorted(progressValues.begin(), progressValues.end()));
    QVERIFY(progressValues.last() > 50);
    // Only the wait cursor was seen during the fetch, and the arrow is back after it.
    QCOMPARE(paneCursors, QSet<int>{Qt::WaitCursor});
    QCOMPARE(pane.cursor().shape(), Qt::ArrowCursor);
}

// Presets come faster than a window can be repainted for each: the bar and the label show the
// first step at once, then at most one step per ShowEveryMs, and the latest step once its time
// has come; Cancel's text is not overwritten by a step given after it.
void tst_presetTransfer::progressWindowRepaintsAtItsOwnPace()
{
    tcGrabPushProgress progress;
    progress.show();
    QVERIFY(QTest::qWaitForWindowExposed(&progress));
    auto *bar = progress.findChild<QProgressBar *>();
    auto *label = progress.findChild<QLabel *>();
    QVERIFY(bar && label);
    // The filter counts paint events on the bar without stopping them.
    struct PaintCount : QObject
    {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    bar->installEventFilter(&counter);

    QElapsedTimer clock;
    clock.start();
    // The first step is checked with no event processing, so it must be shown at once.
    progress.progress(0, 80, QStringLiteral("Preset 1"));
    QCOMPARE(bar->value(), 0);
    QCOMPARE(label->text(), QStringLiteral("Preset 1"));
    for (int i = 1; i < 80; ++i) {
        progress.progress(i, 80, QStringLiteral("Preset %1").arg(i + 1));
        QCoreApplication::processEvents(); // as the wait for each preset does
    }
    const qint64 took = clock.elapsed();
    // The value is the latest step: 79 of 80 is 79 × 100 / 80 = 98 in whole numbers, while the bar
    // may still lag behind it.
    QCOMPARE(progress.value(), 98);
    QCOMPARE(progress.text(), QStringLiteral("Preset 80"));
    // The bar reaches the latest step once its time has come, so it is polled.
    QTRY_COMPARE(bar->value(), 98);
    QCOMPARE(label->text(), QStringLiteral("Preset 80"));
    // One paint per ShowEveryMs of elapsed time plus three of slack: 250 ms with a 100 ms pace
    // would allow 5.
    const int allowed = int(took / tcGrabPushProgress::ShowEveryMs) + 3;
    QVERIFY2(counter.paints <= allowed,
             qPrintable(QStringLiteral("%1 paints in %2 ms").arg(counter.paints).arg(took)));

    progress.progress(10, 80, QStringLiteral("Preset 11"));
    QTest::mouseClick(progress.cancelButton(), Qt::LeftButton);
    // A step given after Cancel must not replace the "Cancelling..." text, even after two
    // intervals have passed.
    progress.progress(11, 80, QStringLiteral("Preset 12"));
    QTest::qWait(2 * tcGrabPushProgress::ShowEveryMs);
    QVERIFY(progress.cancelled());
    QCOMPARE(label->text(), QStringLiteral("Cancelling..."));
}

void tst_presetTransfer::aFetchWhenTheProcessorStops_data()
{
    QTest::addColumn<bool>("stall");
    QTest::addColumn<QString>("reason");
    QTest::newRow("switched off") << false << "The connection to the processor was lost.";
    QTest::newRow("hung") << true << "The processor did not answer.";
}

void tst_presetTransfer::aFetchWhenTheProcessorStops()
{
    QFETCH(bool, stall);
    QFETCH(QString, reason);
    tcSimOptions options;
    options.full = true;
    auto sim = startSim(options);
    QVERIFY(sim);
    // A 600 ms answer wait, so the hung case gives up within the 8 seconds checked below.
    Panel panel(600);
    QVERIFY(panel.openSim(*sim));
    // A full unit: the last slot is used.
    QVERIFY(panel.probe.presets.used(79));

    // The unit stops answering while the eleventh preset is on its way.
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        // The simulator counts the preset requests; the unit stops once the eleventh has been
        // asked for.
        if (sim->stats().count(PSET_REQ_MSG) >= 11) {
            watch.stop();
            if (stall) {
                sim->mutable_options().stall = true;
            } else {
                sim->stop();
                // As the main window does when the link drops: the table empties at once.
                panel.probe.presets.clear_all();
            }
        }
    });
    // A 0 ms timer runs on every pass of the event loop.
    watch.start(0);
    QList<int> all;
    for (int s = 0; s < 80; ++s) {
        all.append(s);
    }
    BoxCatcher box;
    box.arm();
    tcPresetList fetched;
    QWidget pane;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(panel.transfer->pset_fetch_list(&pane, all, fetched), -1);
    QVERIFY(clock.elapsed() < 8000);
    // What arrived is kept, each preset as the unit holds it; nothing stale and nothing more.
    QVERIFY(fetched.count() >= 9 && fetched.count() <= 11);
    for (int i = 0; i < fetched.count(); ++i) {
        // The fetched presets are slots 0 onward in order, each as the unit holds it.
        QCOMPARE(nameOf(fetched.at(i).summary), nameOf(sim->unit().preset_summary(i)));
        QVERIFY(samePositions(fetched.at(i).settings, sim->unit().preset_settings(i)));
    }
    QCOMPARE(box.title, QStringLiteral("Preset Transfer"));
    QVERIFY2(box.text.startsWith(reason), qPrintable(box.text));
    // The box shows the first presets missing; all of them are in its details, so that it
    // stays on the screen.
    QVERIFY2(box.text.endsWith(
                 QStringLiteral("and %1 more (Show Details...)").arg(80 - fetched.count() - 5)),
             qPrintable(box.text));
    const QStringList lines = box.details.split('\n');
    // The details hold one line per missing preset: 70 lines for 10 fetched.
    QCOMPARE(lines.size(), 80 - fetched.count());
    // Each line is the 1-based number in three digits and the quoted name; slot 79 is "080".
    QCOMPARE(lines.last(), QStringLiteral("080 \"%1\"")
                               .arg(QString::fromLatin1(nameOf(sim->unit().preset_summary(79)))));
    // No progress window is left behind.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        QVERIFY(!(qobject_cast<tcGrabPushProgress *>(w) && w->isVisible()));
    }

    // The program stays usable: once the unit is back a fetch works again.
    if (stall) {
        sim->mutable_options().stall = false;
        // In the hung case the connection is closed so the link reconnects. After a stop, the
        // server listens again instead.
        panel.probe.iface()->close(); // the hung connection is given up; the link reconnects
    } else {
        QCOMPARE(sim->listen(), 0);
    }
    // A second "accepted" event shows that the link was made again.
    QTRY_VERIFY_WITH_TIMEOUT(panel.probe.count_event("accepted") >= 2, 10000);
    QTRY_VERIFY(panel.probe.presets.used(79));
    // The reused list ends with exactly two entries, so a fetch replaces the list's contents
    // rather than adding to them.
    QCOMPARE(panel.transfer->pset_fetch_list(&pane, {78, 79}, fetched), 0);
    QCOMPARE(fetched.count(), 2);
    QVERIFY(samePositions(fetched.at(1).settings, sim->unit().preset_settings(79)));
}

void tst_presetTransfer::cancelEndsAFetch()
{
    tcSimOptions options;
    options.full = true;
    auto sim = startSim(options);
    QVERIFY(sim);
    Panel panel; // the full ten seconds: only Cancel can end this one early
    QVERIFY(panel.openSim(*sim));
    // The unit hangs; the user clicks Cancel in the progress window.
    sim->mutable_options().stall = true;
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        // Cancel is clicked once the first request has gone out and the progress window is
        // visible.
        if (sim->stats().count(PSET_REQ_MSG) >= 1) {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *p = qobject_cast<tcGrabPushProgress *>(w); p && p->isVisible()) {
                    watch.stop();
                    QTest::mouseClick(p->cancelButton(), Qt::LeftButton);
                }
            }
        }
    });
    watch.start(5);
    BoxCatcher box;
    box.arm();
    tcPresetList fetched;
    QWidget pane;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(panel.transfer->pset_fetch_list(&pane, {0, 1, 2, 3, 4, 5}, fetched), -1);
    // The fetch ends well inside the ten-second answer wait.
    QVERIFY(clock.elapsed() < 5000);
    QCOMPARE(fetched.count(), 0);
    QVERIFY(box.text.startsWith(QStringLiteral("The transfer was cancelled.")));
    // The reason, a heading and a blank line, then one line for each of the six presets not
    // fetched.
    QCOMPARE(box.text.split('\n').size(), 3 + 6);
    // After Cancel no further request is sent.
    QCOMPARE(sim->stats().count(PSET_REQ_MSG), 1); // no preset was asked for after the Cancel
}

void tst_presetTransfer::pasteFromSlot78StoresTwo()
{
    auto sim = startSim();
    QVERIFY(sim);
    Panel panel;
    QVERIFY(panel.openSim(*sim));
    tcPresetList list;
    // Three presets pasted at index 78: only 78 and 79 exist, so the third is not stored.
    for (const char *name : {"One", "Two", "Three"}) {
        PSET_SUMMARY s;
        s.set_name(name);
        list.append(s, SETTINGS());
    }
    const int changes = panel.summaryChanges;
    QCOMPARE(panel.transfer->pset_store_list(nullptr, list, 78), 0);
    QCOMPARE(nameOf(sim->unit().preset_summary(78)), QByteArray("One"));
    QCOMPARE(nameOf(sim->unit().preset_summary(79)), QByteArray("Two"));
    QCOMPARE(nameOf(panel.probe.presets.entry(79)), QByteArray("Two"));
    // Two summary messages for the two slots stored, and one summary change for the whole paste.
    QCOMPARE(sim->stats().count(PSET_SUM_MSG), 2);
    QCOMPARE(panel.summaryChanges, changes + 1);
}

void tst_presetTransfer::pasteOntoALockedSlotStoresNothing()
{
    tcRawPeer peer;
    Panel panel;
    QVERIFY(panel.openPeer(peer));
    // The locked entry at 79 lies inside the paste's range, so the paste is refused whole and 78
    // is not written either.
    panel.probe.presets.store_entry(79, usedEntry("Kept", 1));
    tcPresetList list;
    for (int i = 0; i < 3; ++i) {
        list.append(PSET_SUMMARY(), SETTINGS());
    }
    BoxCatcher box;
    box.arm();
    QCOMPARE(panel.transfer->pset_store_list(nullptr, list, 78), -1);
    QCOMPARE(box.title, QStringLiteral("Preset Paste"));
    QCOMPARE(box.text, QStringLiteral("One or more of the destination presets is locked."));
    // The marker goes out after anything the paste could have sent, so once it arrives, no preset
    // message can still be on its way.
    QVERIFY(panel.probe.send_marker());
    QTRY_COMPARE(framesWithId(peer, METER_REQ_MSG).size(), 1);
    QVERIFY(framesWithId(peer, PSET_MSG).isEmpty());
    QVERIFY(framesWithId(peer, PSET_SUM_MSG).isEmpty());
}

void tst_presetTransfer::lockRules_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("lockBefore");
    QTest::addColumn<bool>("technician");
    QTest::addColumn<int>("sentState"); // -1: nothing sent
    QTest::addColumn<QString>("warning");
    // The lock and unlock warnings are worded apart and are compared exactly as written.
    const QString lockText = QStringLiteral("Presets 4 \"Stored\" is factory locked.");
    const QString unlockText = QStringLiteral("Preset 4 \"Stored\" is factory locked.");
    // Lock sends state 1 and unlock state 0. A factory lock (2) cannot be locked again by anyone,
    // and only a technician can unlock it.
    QTest::newRow("lock") << "lock" << 0 << false << 1 << "";
    QTest::newRow("lock a factory lock") << "lock" << 2 << false << -1 << lockText;
    QTest::newRow("lock a factory lock, technician") << "lock" << 2 << true << -1 << lockText;
    QTest::newRow("unlock") << "unlock" << 1 << false << 0 << "";
    QTest::newRow("unlock a factory lock") << "unlock" << 2 << false << -1 << unlockText;
    QTest::newRow("unlock a factory lock, technician") << "unlock" << 2 << true << 0 << "";
    // A factory lock without the technician setting sends nothing and shows no box; with it, state
    // 2 is sent.
    QTest::newRow("factory lock") << "factory" << 0 << false << -1 << "";
    QTest::newRow("factory lock, technician") << "factory" << 0 << true << 2 << "";
}

void tst_presetTransfer::lockRules()
{
    QFETCH(QString, operation);
    QFETCH(int, lockBefore);
    QFETCH(bool, technician);
    QFETCH(int, sentState);
    QFETCH(QString, warning);
    tcRawPeer peer;
    Panel panel;
    QVERIFY(panel.openPeer(peer));
    // The technician setting is read from the store's FACTORY section under TECH.
    panel.store->setInt("FACTORY", "TECH", technician ? 1 : 0);
    panel.probe.presets.store_entry(3, usedEntry("Stored", uint8_t(lockBefore)));
    BoxCatcher box;
    if (!warning.isEmpty()) {
        box.arm();
    }
    if (operation == "lock") {
        panel.transfer->pset_lock_slots(nullptr, {3});
    } else if (operation == "unlock") {
        panel.transfer->pset_unlock_slots(nullptr, {3});
    } else {
        panel.transfer->pset_factory_lock_slots(nullptr, {3});
    }
    QCOMPARE(box.seen, !warning.isEmpty());
    if (box.seen) {
        QCOMPARE(box.title, QStringLiteral("Preset Lock Error"));
        QCOMPARE(box.text, warning);
    }
    if (sentState < 0) {
        QVERIFY(panel.probe.send_marker());
        // With nothing expected, the marker shows that no lock message went out before it.
        QTRY_COMPARE(framesWithId(peer, METER_REQ_MSG).size(), 1);
        QVERIFY(framesWithId(peer, PSET_LOCK_MSG).isEmpty());
    } else {
        QTRY_COMPARE(framesWithId(peer, PSET_LOCK_MSG).size(), 1);
        const QByteArray frame = framesWithId(peer, PSET_LOCK_MSG).first();
        // Byte 6 carries the slot index and byte 7 the new lock state.
        QCOMPARE(uint8_t(frame[6]), uint8_t(3));
        QCOMPARE(int(uint8_t(frame[7])), sentState);
    }
}

void tst_presetTransfer::deleteRefusesLockedSelections()
{
    tcRawPeer peer;
    Panel panel;
    QVERIFY(panel.openPeer(peer));
    panel.probe.presets.store_entry(3, usedEntry("Open", 0));
    panel.probe.presets.store_entry(4, usedEntry("Shut", 1));
    BoxCatcher box;
    box.arm();
    // One locked preset in the selection refuses the whole delete.
    panel.transfer->pset_delete_slots(nullptr, {3, 4});
    QCOMPARE(box.title, QStringLiteral("Preset Delete"));
    QCOMPARE(box.text, QStringLiteral("One or more of the selected presets is locked."));

    // Unlocked ones are deleted after the question is answered with Yes, one message each.
    box.arm(QMessageBox::Yes);
    // Slot 5 was never stored, yet two delete messages go out, one for each selected slot.
    panel.transfer->pset_delete_slots(nullptr, {3, 5});
    QCOMPARE(box.text, QStringLiteral("Are you sure you want to delete the selected presets?"));
    QTRY_COMPARE(framesWithId(peer, PSET_DELETE_MSG).size(), 2);
    // Answering No sends nothing, and the marker shows that the count stays at two.
    box.arm(QMessageBox::No);
    panel.transfer->pset_delete_slots(nullptr, {3});
    QVERIFY(panel.probe.send_marker());
    QTRY_COMPARE(framesWithId(peer, METER_REQ_MSG).size(), 1);
    QCOMPARE(framesWithId(peer, PSET_DELETE_MSG).size(), 2);
}

void tst_presetTransfer::sendsThatFailAreTold_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("text");
    const QString lost = QStringLiteral("The connection to the processor was lost.");
    QTest::newRow("save") << "save"
                          << lost + "\nThese presets were not stored in the processor:\n\n"
                                    "    004 \"Late Show\"";
    QTest::newRow("rename") << "rename"
                            << lost + "\nThese presets were not renamed:\n\n"
                                      "    004 \"Stored\"";
    QTest::newRow("delete") << "delete"
                            << lost + "\nThese presets were not deleted:\n\n"
                                      "    004 \"Stored\"";
    QTest::newRow("lock") << "lock"
                          << lost + "\nThese presets were not locked:\n\n"
                                    "    004 \"Stored\"";
    QTest::newRow("unlock") << "unlock"
                            << lost + "\nThese presets were not unlocked:\n\n"
                                      "    004 \"Stored\"";
}

// The link is gone but the window still counts as connected (the moment between the two): a
// save, rename, delete or lock whose message cannot be sent is told, not passed over, and a
// save leaves the slot as it was.
void tst_presetTransfer::sendsThatFailAreTold()
{
    QFETCH(QString, operation);
    QFETCH(QString, text);
    tcRawPeer peer;
    Panel panel;
    QVERIFY(panel.openPeer(peer));
    // The panel still counts as connected, so the operations try to send and then find that the
    // link is gone.
    panel.stateOnLine = true;
    panel.probe.presets.store_entry(3, usedEntry("Stored", 0));
    // The peer drops the link, and the test waits until the interface sees it.
    peer.drop();
    QTRY_VERIFY(!panel.probe.iface()->is_connected());
    QStringList seen;
    QTimer answer;
    // The timer types a new name into the rename dialog and presses Return. It answers each box
    // with Yes when there is one, so questions go through to the send, and with Ok otherwise.
    connect(&answer, &QTimer::timeout, [&seen] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == "CPresetRenameDlg" && w->isVisible()) {
                auto *edit = w->findChild<QLineEdit *>("editName");
                edit->setText("New Name");
                QTest::keyClick(edit, Qt::Key_Return);
                return;
            }
            auto *box = qobject_cast<QMessageBox *>(w);
            if (box && box->isVisible()) {
                seen.append(box->windowTitle() + "|" + box->text());
                box->button(box->button(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok)
                    ->click();
                return;
            }
        }
    });
    answer.start(5);
    if (operation == "save") {
        // The failed save gives -1, keeps the old name and reports no channel preset.
        QCOMPARE(panel.transfer->pset_save_live(3, "Late Show"), -1);
        QCOMPARE(nameOf(panel.probe.presets.entry(3)), QByteArray("Stored"));
        QVERIFY(panel.channelPresets.isEmpty());
    } else if (operation == "rename") {
        panel.transfer->pset_rename_slots(nullptr, {3});
    } else if (operation == "delete") {
        panel.transfer->pset_delete_slots(nullptr, {3});
    } else if (operation == "lock") {
        panel.transfer->pset_lock_slots(nullptr, {3});
    } else {
        panel.transfer->pset_unlock_slots(nullptr, {3});
    }
    QTRY_VERIFY(!seen.isEmpty());
    // The last box is the failure report, titled "Preset Transfer", with the reason and the
    // affected preset.
    QCOMPARE(seen.last(), "Preset Transfer|" + text);
}

QTEST_MAIN(tst_presetTransfer)
#include "tst_presetTransfer.moc"

// The package actions of the library end to end: factory packages installed into and created
// from the simulated processor (on this thread's event loop), the questions and error boxes,
// and preset packages built and installed through the file choosers.
#include "tcFileSizeLimit.h"
#include "tcGrabPushProgress.h"
#include "tcIniStore.h"
#include "tcLinkProbe.h"
#include "tcMsgIds.h"
#include "tcPackage.h"
#include "tcPackageFlows.h"
#include "tcPackageList.h"
#include "tcPresetFile.h"
#include "tcPresetTransfer.h"
#include "tcRawPeer.h"
#include "tcSimServer.h"
#include "tcSimTestSupport.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>

#include <memory>

namespace {
// Low byte first, like every field of the factory package layout.
QByteArray le16(uint16_t v)
{
    return QByteArray(1, char(v & 0xFF)) + QByteArray(1, char(v >> 8));
}

// Lower half first, so le32(0xAABBCCDD) gives DD CC BB AA.
QByteArray le32(uint32_t v)
{
    return le16(uint16_t(v & 0xFFFF)) + le16(uint16_t(v >> 16));
}

// Flips every bit. Entry names and images are stored this way, and a second pass restores them.
QByteArray inverted(QByteArray data)
{
    for (char &c : data) {
        c = char(~uint8_t(c));
    }
    return data;
}

// A preset whose input gain sits at the given position.
std::unique_ptr<SETTINGS> settingsAt(uint32_t gainPos)
{
    auto settings = std::make_unique<SETTINGS>();
    settings->set_pos(0x0100, gainPos, 0);
    return settings;
}

// One complete entry. The checksums are taken from the settings before encoding, so the reader
// accepts the image. The gain position tells the entries apart when a test checks which preset
// landed where. Another magic can be passed to build a bad entry.
QByteArray fppEntry(int slot, const QByteArray &name, uint32_t gainPos, uint16_t magic = 0xACEF)
{
    PSET_SUMMARY summary;
    summary.set_name(name.constData());
    const auto settings = settingsAt(gainPos);
    summary.set_checksums(*settings);
    const QByteArray image = pset_encode(summary, *settings, 1234);
    return le16(magic) + le16(uint16_t(name.size())) + le32(uint32_t(image.size())) +
           le16(uint16_t(slot)) + le16(0) + inverted(name) + inverted(image);
}

// A 20-byte header with the entry count in its fourth word, then the entries as given. A file
// chopped afterwards no longer matches the count in its header.
QByteArray fppFile(const QList<QByteArray> &entries)
{
    QByteArray file =
        le32(0xAABBCCDD) + le32(0) + le32(0) + le32(uint32_t(entries.size())) + le32(0);
    for (const QByteArray &entry : entries) {
        file += entry;
    }
    return file;
}

// True only when the file opened and every byte was written; a short write counts as a failure.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Reads the message id from bytes 4 and 5 of each frame the peer captured, low byte first. Every
// frame must be at least six bytes long.
int framesWithId(const tcRawPeer &peer, uint16_t id)
{
    int count = 0;
    for (const QByteArray &frame : peer.frames()) {
        count += uint16_t(uint8_t(frame[4]) | uint8_t(frame[5]) << 8) == id ? 1 : 0;
    }
    return count;
}

// Answers every message box that comes up (Yes when it has one, else OK, or the button given)
// and keeps its title and text. It looks for the boxes themselves: the progress window is modal
// too while a transfer runs.
struct BoxLog
{
    // One entry per box answered, in the order the boxes appeared.
    QStringList titles;
    QStringList texts;
    // Changed between flows to answer a question with No.
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    // Polls every 5 ms. A modal box runs its own event loop, so the timer still fires while a flow
    // is blocked on the box.
    QTimer timer;

    BoxLog()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(w);
                if (box && box->isVisible()) {
                    titles.append(box->windowTitle());
                    texts.append(box->text());
                    QAbstractButton *button = box->button(answer);
                    (button ? button : box->button(QMessageBox::Ok))->click();
                    // Only one box per tick. A box opened by another box is answered on a later
                    // tick.
                    return;
                }
            }
        });
        // Starts in the constructor, so the log must exist before the flow it should answer is
        // called.
        timer.start(5);
    }
};

// A panel's part: the probe as the main window, a main store, the preset operations, and the
// file chooser that returns the given file and keeps what it was asked.
struct Panel
{
    // Declared first, so it is created before the store that lives in it and removed after every
    // other member.
    QTemporaryDir dir;
    tcLinkProbe probe;
    std::unique_ptr<tcIniStore> store;
    std::unique_ptr<tcPresetTransfer> transfer;
    bool online = true; // the main window's state is "connected"
    // Counted by the context's summaryChanged callback, so a test can tell whether the table was
    // reported changed.
    int summaryChanges = 0;
    // The path the chooser returns. An empty string stands for the user choosing nothing.
    QString chosen;
    // Every request the chooser received, so a test can check its title, filter, parent, save flag
    // and starting folder.
    QList<tcPackageFileRequest> requests;

    // The timeout goes into the transfer context. Tests against a peer that never answers pass a
    // few hundred ms to keep the wait short.
    explicit Panel(int timeoutMs = 10000)
    {
        // Only the meter request that send_marker sends appears on the link, which is why tests
        // expect exactly one.
        probe.requestMeters = false;
        store = std::make_unique<tcIniStore>(dir.filePath("q9.ini"), tcIniStore::XmlMode);
        tcPresetContext c;
        c.table = &probe.presets;
        c.grabber = &probe.grabber;
        c.pusher = &probe.pusher;
        c.live = probe.live.get();
        c.globals = probe.globals.get();
        c.store = store.get();
        // The interface is looked up on each call, so the transfer always sees the current link.
        c.iface = [this] { return probe.iface(); };
        // Also requires the online flag, so a test can make the panel report offline while the
        // link is still up.
        c.connected = [this] { return online && probe.iface() && probe.iface()->is_connected(); };
        c.summaryChanged = [this] { ++summaryChanges; };
        c.timeoutMs = timeoutMs;
        transfer = std::make_unique<tcPresetTransfer>(c);
        // Replaces the global chooser for the panel's lifetime, so no real file dialog opens.
        set_package_file_chooser([this](const tcPackageFileRequest &request) {
            requests.append(request);
            return chosen;
        });
    }
    // Clears the global chooser, so a later flow cannot call a lambda that captured a destroyed
    // panel.
    ~Panel() { set_package_file_chooser({}); }

    bool openSim(const tcSimServer &sim)
    {
        probe.open(sim.port());
        // Waits up to five seconds for both events. On timeout it returns false, so the caller's
        // QVERIFY fails.
        return QTest::qWaitFor(
            [this] { return probe.count_event("accepted") >= 1 && probe.count_event("mac ") >= 1; },
            5000);
    }

    bool openPeer(const tcRawPeer &peer)
    {
        // The raw peer never answers a login, so auto-login is off and the link counts as
        // connected once the socket is up.
        probe.autoLogin = false;
        probe.open(peer.port());
        return QTest::qWaitFor(
            [&] { return peer.has_connection() && probe.iface() && probe.iface()->is_connected(); },
            5000);
    }
};

// The last line of every install question, with or without an overwrite warning before it.
const QString PlainQuestion =
    QStringLiteral("Are you sure you want to install new factory presets?");
} // namespace

class tst_packageFlows : public QObject
{
    Q_OBJECT

private slots:
    void installQuestion_data();
    void installQuestion();
    void installIntoTheSimulator();
    void aPackageThatCannotBeInstalledSendsNothing_data();
    void aPackageThatCannotBeInstalledSendsNothing();
    void aStoreTheProcessorRefusesIsReported();
    void aLockedSlotGetsItsLockBackWhenTheStoreFails();
    void createFromSlotsAndInstallBack();
    void createWhenTheProcessorDoesNotAnswer();
    void createWhenTheLinkDropsBetweenTwoPresets();
    void presetPackageRoundTrip();
    void presetPackageFailures_data();
    void presetPackageFailures();
    void aFullDiskIsToldWhenInstalling();
    void packageDialogsRememberTheirFolder();
};

void tst_packageFlows::installQuestion_data()
{
    QTest::addColumn<QList<int>>("packageSlots");
    QTest::addColumn<QList<int>>("lockStates"); // per slot 0 to 9: -1 empty, else the lock state
    QTest::addColumn<QString>("text");
    const QList<int> allEmpty(10, -1);
    const QString overwrite = QStringLiteral(
        "The new factory presets will overwrite %1.\nAre you sure you want to install new "
        "factory presets?");
    // No used slot is hit, so only the plain question appears.
    QTest::newRow("empty slots") << QList<int>{0, 1, 2} << allEmpty << PlainQuestion;
    // Lock state 2 counts as a factory preset, so overwriting it needs no warning.
    QTest::newRow("only factory presets")
        << QList<int>{0, 1} << QList<int>{2, 2, -1, -1, -1, -1, -1, -1, -1, -1} << PlainQuestion;
    // Slot 0 is empty and slot 5 is a factory preset, so only slot 2 (shown as 3) is named, in the
    // singular.
    QTest::newRow("one slot") << QList<int>{0, 2, 5}
                              << QList<int>{-1, -1, 0, -1, -1, 2, -1, -1, -1, -1}
                              << overwrite.arg("a non-factory preset in slot 3");
    // Lock states 0 and 1 both count as non-factory, so slots 0,1,2,4,6,7 give 1-3,5,7,8.
    QTest::newRow("several, locked ones too")
        << QList<int>{0, 1, 2, 4, 6, 7} << QList<int>{0, 1, 0, -1, 0, -1, 1, 0, -1, -1}
        << overwrite.arg("non-factory presets in slots 1-3,5,7,8");
    // Two neighbouring slots are joined with a comma, not a range.
    QTest::newRow("two neighbours")
        << QList<int>{8, 9} << QList<int>{-1, -1, -1, -1, -1, -1, -1, -1, 0, 0}
        << overwrite.arg("non-factory presets in slots 9,10");
}

void tst_packageFlows::installQuestion()
{
    QFETCH(QList<int>, packageSlots);
    QFETCH(QList<int>, lockStates);
    QFETCH(QString, text);
    tcPresetTable table;
    // Only states of 0 or more become used entries; the other slots stay empty.
    for (int slot = 0; slot < lockStates.size(); ++slot) {
        if (lockStates[slot] >= 0) {
            PSET_SUMMARY s;
            s.set_name("P");
            s.used = 1;
            s.lock = uint8_t(lockStates[slot]);
            table.store_entry(slot, s);
        }
    }
    QCOMPARE(fpp_install_question(packageSlots, table), text);
}

void tst_packageFlows::installIntoTheSimulator()
{
    auto sim = startSim();
    QVERIFY(sim);
    Panel panel;
    QVERIFY(panel.openSim(*sim));
    // Slot 2 holds an ordinary preset, 6 a locked one, 7 a factory preset, 20 nothing.
    QCOMPARE(int(panel.probe.presets.lock_state(6)), 1);
    QCOMPARE(int(panel.probe.presets.lock_state(7)), 2);
    QVERIFY(!panel.probe.presets.used(20));
    // The chooser returns this path to the flow.
    panel.chosen = panel.dir.filePath("factory.fpp");
    QVERIFY(writeFile(panel.chosen,
                      fppFile({fppEntry(2, "Studio A", 11), fppEntry(6, "Studio B", 12),
                               fppEntry(7, "Studio C", 13), fppEntry(20, "Studio D", 14)})));

    // The progress window follows the presets one by one.
    QStringList labels;
    QTimer watch;
    // With an interval of 0 this runs on every pass of the event loop, also inside the install's
    // own waiting, and records a label only when it changes.
    connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *p = qobject_cast<tcGrabPushProgress *>(w); p && p->isVisible()) {
                if (labels.isEmpty() || labels.last() != p->text()) {
                    labels.append(p->text());
                }
            }
        }
    });
    watch.start(0);
    BoxLog boxes;
    QWidget dialog;
    auto *pane = new QWidget(&dialog);
    const int changes = panel.summaryChanges;
    // Returns only after the whole install, so the checks below see the final state.
    fpp_install_flow(pane, *panel.transfer);
    watch.stop();

    QCOMPARE(panel.requests.size(), 1);
    QCOMPARE(panel.requests[0].title, QStringLiteral("Install Factory Preset Package"));
    QCOMPARE(panel.requests[0].filter, QStringLiteral("Factory Preset Packages (*.fpp)"));
    // The chooser gets the pane passed to the flow as its parent.
    QCOMPARE(panel.requests[0].parent, pane);
    QVERIFY(!panel.requests[0].save);
    QCOMPARE(boxes.titles, QStringList{"Install Factory Preset Package"});
    // Slots 2 and 6 are named one-based as 3 and 7. Slot 7 is already a factory preset and slot 20
    // is empty, so neither is named.
    QCOMPARE(boxes.texts.first(),
             QStringLiteral("The new factory presets will overwrite non-factory presets in slots "
                            "3,7.\n") +
                 PlainQuestion);
    const QList<QPair<int, QByteArray>> expected = {
        {2, "Studio A"}, {6, "Studio B"}, {7, "Studio C"}, {20, "Studio D"}};
    for (int i = 0; i < expected.size(); ++i) {
        const int slot = expected[i].first;
        // Waits until the unit has stored the preset as a factory preset, with lock 2.
        QTRY_COMPARE(int(sim->unit().preset_summary(slot).lock), 2);
        QCOMPARE(nameOf(sim->unit().preset_summary(slot)), expected[i].second);
        // The i-th entry carries the gain position 11 + i.
        QVERIFY(samePositions(sim->unit().preset_settings(slot), *settingsAt(11 + uint32_t(i))));
        // The panel's own table follows what the unit now holds.
        QTRY_COMPARE(int(panel.probe.presets.lock_state(slot)), 2);
        QCOMPARE(nameOf(panel.probe.presets.entry(slot)), expected[i].second);
    }
    QCOMPARE(sim->unit().used_presets(), 9);
    // The summary callback fired at least once during the install.
    QVERIFY(panel.summaryChanges > changes);
    // The progress window showed the first and last preset names; the joined labels are printed on
    // failure.
    QVERIFY2(labels.contains("Studio A") && labels.contains("Studio D"),
             qPrintable(labels.join('|')));
    // The progress window is hidden once the flow returns.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        QVERIFY(!(qobject_cast<tcGrabPushProgress *>(w) && w->isVisible()));
    }

    // Answering No installs nothing.
    QVERIFY(writeFile(panel.chosen, fppFile({fppEntry(3, "Not Wanted", 5)})));
    boxes.answer = QMessageBox::No;
    // The number of preset stores so far, to compare after the refused install.
    const int stores = sim->stats().count(PSET_MSG);
    // The same question is shown again and answered No, which makes two texts in all.
    fpp_install_flow(pane, *panel.transfer);
    QCOMPARE(boxes.texts.size(), 2);
    const int requests = sim->stats().meterRequests;
    // The marker goes out after anything the flow could have sent. Once the simulator has counted
    // its meter request, an earlier store would already be counted too.
    QVERIFY(panel.probe.send_marker());
    QTRY_COMPARE(sim->stats().meterRequests, requests + 1);
    QCOMPARE(sim->stats().count(PSET_MSG), stores);
    // Slot 3 keeps the simulator's own preset.
    QCOMPARE(nameOf(sim->unit().preset_summary(3)), QByteArray("Newsreader"));
}

void tst_packageFlows::aPackageThatCannotBeInstalledSendsNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("online");
    QTest::addColumn<QString>("text"); // after the file's path
    // A valid entry for slot 1, first in most rows, so a later bad entry must still stop
    // everything.
    const QByteArray good = fppEntry(1, "Good", 3);
    const QString corrupt =
        QStringLiteral("The specified factory preset package file appears to be corrupt.");
    // The bad magic on the second entry gives two lines of text; the third entry is never reached.
    QTest::newRow("second entry with a wrong magic")
        << fppFile({good, fppEntry(2, "Bad", 4, 0xACEE), fppEntry(3, "Later", 5)}) << true
        << "This is not an Q9 factory preset.\n" + corrupt;
    // chopped(30) cuts into the second entry's image.
    QTest::newRow("second entry cut short")
        << fppFile({good, fppEntry(2, "Short", 4)}).chopped(30) << true << corrupt;
    // Slot 80 is out of range even though the entry itself is well formed.
    QTest::newRow("entry for slot 80")
        << fppFile({good, fppEntry(80, "Beyond", 4)}) << true << corrupt;
    // Forty bytes without the signature.
    QTest::newRow("bad signature") << QByteArray(40, 'x') << true
                                   << "This is not an Q9 factory preset package. (bad signature)";
    // Ten bytes are fewer than the 20-byte header.
    QTest::newRow("too short") << QByteArray(10, '\0') << true
                               << "File is too short to be a factory preset package file.";
    // A good file while the panel reports offline gives only the connection message and the path.
    QTest::newRow("off line") << fppFile({good}) << false << QString();
}

// The file is checked before anything is asked: one box names it and says why, no question
// comes first, and nothing is sent.
void tst_packageFlows::aPackageThatCannotBeInstalledSendsNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, online);
    QFETCH(QString, text);
    tcRawPeer peer;
    Panel panel;
    QVERIFY(panel.openPeer(peer));
    // The link stays up, and only the connected callback reports offline, so the flow must refuse
    // on that callback.
    panel.online = online;
    panel.chosen = panel.dir.filePath("broken.fpp");
    QVERIFY(writeFile(panel.chosen, bytes));
    BoxLog boxes;
    QWidget pane;
    fpp_install_flow(&pane, *panel.transfer);
    // The box title lacks the "Package" of the question's title.
    QCOMPARE(boxes.titles, QStringList{"Install Factory Preset"});
    const QString head = online ? QStringLiteral("Unable to install factory preset package\n")
                                : QStringLiteral("Must be connected to install a factory preset "
                                                 "package\n");
    // The whole list is compared, so exactly one box came up and no question came before it.
    QCOMPARE(boxes.texts,
             QStringList{head + panel.chosen + (text.isEmpty() ? QString() : "\n" + text)});
    QVERIFY(panel.probe.send_marker());
    // Once the marker's meter request has arrived, anything sent before it has too.
    QTRY_COMPARE(framesWithId(peer, METER_REQ_MSG), 1);
    // No preset, summary or lock frame went out.
    QCOMPARE(framesWithId(peer, PSET_MSG), 0);
    QCOMPARE(framesWithId(peer, PSET_SUM_MSG), 0);
    QCOMPARE(framesWithId(peer, PSET_LOCK_MSG), 0);
}

void tst_packageFlows::aStoreTheProcessorRefusesIsReported()
{
    auto sim = startSim();
    QVERIFY(sim);
    Panel panel;
    QVERIFY(panel.openSim(*sim));
    // The panel's table has slot 6 unlocked while the unit keeps it locked: the unit answers the
    // store with the old preset, which must not pass for an installed one.
    PSET_SUMMARY stale = panel.probe.presets.entry(6);
    stale.lock = 0;
    panel.probe.presets.store_entry(6, stale);
    const QString file = panel.dir.filePath("factory.fpp");
    QVERIFY(writeFile(file, fppFile({fppEntry(5, "First", 3), fppEntry(6, "Refused", 4),
                                     fppEntry(9, "After", 5)})));
    BoxLog boxes;
    // Null parent and null last argument. It returns false because a store failed.
    QVERIFY(!fpp_install(nullptr, *panel.transfer, file, nullptr));
    QCOMPARE(boxes.titles, QStringList{"Install Factory Preset"});
    // Presets are named by one-based three-digit slot. Slot 5 is absent because it was stored, and
    // slot 9 is listed although it was never sent.
    QCOMPARE(boxes.texts[0],
             QStringLiteral("The processor did not take the preset.\nThese presets were not stored "
                            "in the processor:\n\n    007 \"Refused\"\n    010 \"After\""));
    // The first preset was stored as a factory preset.
    QTRY_COMPARE(int(sim->unit().preset_summary(5).lock), 2);
    // Slot 6 keeps the unit's own preset and its lock 1.
    QCOMPARE(nameOf(sim->unit().preset_summary(6)), QByteArray("Interview Room"));
    QCOMPARE(int(sim->unit().preset_summary(6).lock), 1); // not made a factory preset
    // Slot 9 is still empty: the install stops at the first refusal.
    QVERIFY(!sim->unit().preset_summary(9).used);
}

void tst_packageFlows::aLockedSlotGetsItsLockBackWhenTheStoreFails()
{
    tcRawPeer peer; // takes everything, never answers
    // A 300 ms timeout, because the peer will never answer.
    Panel panel(300);
    QVERIFY(panel.openPeer(peer));
    PSET_SUMMARY mine;
    mine.set_name("Mine");
    mine.used = 1;
    mine.lock = 1;
    // The table holds slot 6 locked, so the install must unlock it before storing.
    panel.probe.presets.store_entry(6, mine);
    const QString file = panel.dir.filePath("factory.fpp");
    QVERIFY(writeFile(file, fppFile({fppEntry(6, "New", 3), fppEntry(7, "Next", 4)})));
    BoxLog boxes;
    QVERIFY(!fpp_install(nullptr, *panel.transfer, file, nullptr));
    // "New" went out whole: the processor may have stored it; "Next" was never sent.
    QCOMPARE(boxes.texts,
             QStringList{"The processor did not answer.\nThis preset may not have been stored in "
                         "the processor: 007 \"New\"\nThese presets were not stored in the "
                         "processor:\n\n    008 \"Next\""});
    // Unlocked for the store, locked again when it did not come; nothing more was sent.
    QTRY_COMPARE(framesWithId(peer, PSET_LOCK_MSG), 2);
    // The lock state sent in each lock frame, in order.
    QList<int> states;
    for (const QByteArray &frame : peer.frames()) {
        if (uint16_t(uint8_t(frame[4]) | uint8_t(frame[5]) << 8) == PSET_LOCK_MSG) {
            // Byte 6 holds the slot and byte 7 the lock state.
            QCOMPARE(int(uint8_t(frame[6])), 6);
            states.append(uint8_t(frame[7]));
        }
    }
    // Unlocked for the store, then set back to its old lock.
    QCOMPARE(states, (QList<int>{0, 1}));
    // Only one summary frame went out: the install stopped before the second preset.
    QCOMPARE(framesWithId(peer, PSET_SUM_MSG), 1);
}

void tst_packageFlows::createFromSlotsAndInstallBack()
{
    auto sim = startSim();
    QVERIFY(sim);
    Panel panel;
    QVERIFY(panel.store);
    QVERIFY(panel.openSim(*sim));
    QVERIFY(!panel.probe.presets.used(12));
    panel.chosen = panel.dir.filePath("made.fpp");
    QWidget pane;
    BoxLog boxes;
    // Slots in the order given. Slot 12 is empty on this unit.
    fpp_create_flow(&pane, *panel.transfer, {4, 12, 0});
    QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('|')));
    QCOMPARE(panel.requests.size(), 1);
    QCOMPARE(panel.requests[0].title, QStringLiteral("Build Factory Preset Package"));
    QCOMPARE(panel.requests[0].filter, QStringLiteral("Factory Preset Packages (*.fpp)"));
    QVERIFY(panel.requests[0].save);
    // A save chooser with no suggested name.
    QVERIFY(panel.requests[0].defaultName.isEmpty());

    // The package keeps the slots in the requested order.
    QCOMPARE(fpp_list_slots(panel.chosen), (QList<int>{4, 12, 0}));
    std::vector<tcFppEntry> entries;
    QCOMPARE(fpp_read(panel.chosen, entries), tcFppReadResult::Ok);
    QCOMPARE(int(entries.size()), 3);
    QCOMPARE(entries[0].name, QByteArray("Sports Commentary"));
    // The empty slot 12 becomes a reserved entry whose name is its one-based number, 013.
    QCOMPARE(entries[1].name, QByteArray("Factory Reserved 013"));
    QCOMPARE(entries[2].name, QByteArray("Announcer Warm"));
    QVERIFY(samePositions(*entries[0].settings, sim->unit().preset_settings(4)));
    // The reserved entry carries default settings.
    QVERIFY(samePositions(*entries[1].settings, SETTINGS()));
    QVERIFY(samePositions(*entries[2].settings, sim->unit().preset_settings(0)));

    // Installed into a unit without presets, every slot becomes a factory preset.
    tcSimOptions options;
    // A simulator that starts with no presets, so every slot the package holds is new to it.
    options.empty = true;
    auto fresh = startSim(options);
    QVERIFY(fresh);
    Panel other;
    QVERIFY(other.openSim(*fresh));
    // Returns true when every preset was stored.
    QVERIFY(fpp_install(nullptr, *other.transfer, panel.chosen, nullptr));
    QTRY_COMPARE(int(fresh->unit().preset_summary(0).lock), 2);
    for (int slot : {4, 12, 0}) {
        QTRY_COMPARE(int(fresh->unit().preset_summary(slot).lock), 2);
        PSET_SUMMARY made;
        // A checksum computed from the source unit's settings matches what the fresh unit stored.
        made.set_checksums(sim->unit().preset_settings(slot));
        QCOMPARE(fresh->unit().preset_summary(slot).crc_plain, made.crc_plain);
        QVERIFY(
            samePositions(fresh->unit().preset_settings(slot), sim->unit().preset_settings(slot)));
    }
    QCOMPARE(nameOf(fresh->unit().preset_summary(12)), QByteArray("Factory Reserved 013"));
    // Only the three package slots are used on the fresh unit.
    QCOMPARE(fresh->unit().used_presets(), 3);
}

void tst_packageFlows::createWhenTheProcessorDoesNotAnswer()
{
    tcRawPeer peer; // takes the requests, never answers
    // A 300 ms timeout, because the peer will never answer.
    Panel panel(300);
    QVERIFY(panel.openPeer(peer));
    PSET_SUMMARY used;
    used.set_name("Held");
    used.used = 1;
    // Slot 3 is used and slot 1 is empty, so only slot 3 must be fetched.
    panel.probe.presets.store_entry(3, used);
    panel.chosen = panel.dir.filePath("never.fpp");
    BoxLog boxes;
    QWidget pane;
    fpp_create_flow(&pane, *panel.transfer, {1, 3});
    // One box: the preset that did not arrive is the reason.
    QCOMPARE(boxes.titles, (QStringList{"Preset Transfer"}));
    // Only "Held" is named. The empty slot needs no fetch, so it is not missing.
    QCOMPARE(boxes.texts[0], QStringLiteral("The processor did not answer.\nThese presets were not "
                                            "fetched from the processor:\n\n    004 \"Held\""));
    QVERIFY(!QFileInfo::exists(panel.chosen));
    // The patterns also match hidden or suffixed names, so no partial or work file of the package
    // remains.
    QCOMPARE(QDir(panel.dir.path()).entryList({"*.fpp*", ".*fpp*"}, QDir::Files | QDir::Hidden),
             QStringList());
}

// The processor goes silent just after it sent the first preset, and the table empties as the
// main window empties it when the link drops: the presets still to come were used slots and
// must not go into the package as reserved defaults. No package is written and the user is
// told which preset did not arrive.
void tst_packageFlows::createWhenTheLinkDropsBetweenTwoPresets()
{
    auto sim = startSim();
    QVERIFY(sim);
    Panel panel(500);
    QVERIFY(panel.openSim(*sim));
    // Both slots are used before the link drops.
    QVERIFY(panel.probe.presets.used(1) && panel.probe.presets.used(2));
    QTimer watch;
    // Runs on every pass of the event loop. As soon as the simulator has counted one preset
    // request, it stalls the simulator and empties the table.
    connect(&watch, &QTimer::timeout, [&] {
        if (sim->stats().count(PSET_REQ_MSG) >= 1) {
            watch.stop();
            sim->mutable_options().stall = true; // the first answer is already on its way
            // Empties the table the way the main window does when the link drops.
            panel.probe.presets.clear_all();
        }
    });
    watch.start(0);
    panel.chosen = panel.dir.filePath("cut.fpp");
    BoxLog boxes;
    QWidget pane;
    fpp_create_flow(&pane, *panel.transfer, {0, 1, 2});
    QVERIFY(!QFileInfo::exists(panel.chosen));
    QCOMPARE(boxes.titles, (QStringList{"Preset Transfer"}));
    // The box ends with slot 1, shown as 002, named by the unit, although the table now calls it
    // empty.
    QVERIFY2(boxes.texts[0].endsWith(
                 QStringLiteral("\n    002 \"%1\"")
                     .arg(QString::fromLatin1(nameOf(sim->unit().preset_summary(1))))),
             qPrintable(boxes.texts[0]));
}

void tst_packageFlows::presetPackageRoundTrip()
{
    Panel panel;
    const QString studio = panel.dir.filePath("source/Studio");
    QVERIFY(QDir().mkpath(studio + "/sub"));
    PSET_SUMMARY summary;
    summary.set_name("Morning");
    // Two presets with the same name but different positions, one of them in a sub-folder.
    QCOMPARE(pset_write(studio + "/Morning.q9", summary, *settingsAt(7)), 0);
    QCOMPARE(pset_write(studio + "/sub/Late.q9", summary, *settingsAt(9)), 0);
    // An index file naming one preset, which must come back unchanged.
    QVERIFY(writeFile(studio + "/q9_pset_idx.txt", "Morning.q9\n"));

    QWidget dialog;
    panel.chosen = panel.dir.filePath("Studio.pkg");
    BoxLog boxes;
    // The suggested name is the folder name plus ".pkg".
    QVERIFY(pkg_build_flow(&dialog, studio));
    QCOMPARE(panel.requests.last().title, QStringLiteral("Build Preset Package"));
    QCOMPARE(panel.requests.last().defaultName, QStringLiteral("Studio.pkg"));
    QCOMPARE(panel.requests.last().filter, QStringLiteral("Preset Packages (*.pkg)"));
    QVERIFY(panel.requests.last().save);

    const QString favorites = panel.dir.filePath("favorites");
    QVERIFY(QDir().mkpath(favorites + "/Studio")); // the name is taken: " (2)"
    // The chooser returns the package just built.
    QVERIFY(pkg_install_flow(&dialog, *panel.store, favorites));
    QCOMPARE(panel.requests.last().title, QStringLiteral("Install Preset Package"));
    QVERIFY(panel.requests.last().defaultName.isEmpty());
    QVERIFY(!panel.requests.last().save);
    QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('|')));
    const QString installed = favorites + "/Studio (2)";
    // Each file comes back byte for byte, the index included.
    for (const char *file : {"/Morning.q9", "/sub/Late.q9", "/q9_pset_idx.txt"}) {
        QFile a(studio + file), b(installed + file);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(b.readAll(), a.readAll());
    }
    // Recorded, and on disk: a store read afresh knows the package.
    tcIniStore reread(panel.dir.filePath("q9.ini"), tcIniStore::XmlMode);
    // A store read again from the same file knows the installed name.
    QVERIFY(pkg_list_contains(reread, "Studio (2)"));

    // Choosing nothing does nothing and tells the caller so.
    panel.chosen.clear();
    // With an empty path from the chooser, both flows return false and show no box.
    QVERIFY(!pkg_install_flow(&dialog, *panel.store, favorites));
    QVERIFY(!pkg_build_flow(&dialog, studio));
    QVERIFY(boxes.texts.isEmpty());
}

void tst_packageFlows::presetPackageFailures_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text"); // with %1 for the package file
    // Thirty-two bytes of 0x11 carry no signature.
    QTest::newRow("not a package")
        << "install" << QByteArray(32, '\x11')
        << "Unable to install preset package\n%1\nThis is not an Q9 preset package.";
    // A valid header, then one entry built by hand with a "../" path and three inverted bytes.
    QByteArray escape = le32(0xAAAABBBB) + QByteArray(12, '\0');
    const QByteArray path = "../outside.q9";
    escape += le16(0xABCD) + le16(uint16_t(path.size())) + le32(3) + path + inverted("abc");
    // The message quotes the path that leaves the folder.
    QTest::newRow("entry leaving the folder")
        << "install" << escape
        << "Unable to install preset package\n%1\nIt holds a file whose path leaves its "
           "folder: \"../outside.q9\"";
    // The same layout with a rooted path.
    QByteArray absolute = le32(0xAAAABBBB) + QByteArray(12, '\0');
    const QByteArray rooted = "/etc/x.q9";
    absolute += le16(0xABCD) + le16(uint16_t(rooted.size())) + le32(3) + rooted + inverted("abc");
    QTest::newRow("absolute entry")
        << "install" << absolute
        << "Unable to install preset package\n%1\nIt holds a file with an absolute path or a "
           "drive, which would be written outside its folder: \"/etc/x.q9\"";
    // Building into a folder that does not exist fails with the system's ENOENT text.
    QTest::newRow("unwritable package file")
        << "build" << QByteArray()
        << "Unable to build preset package\n%1\n" + QString::fromLocal8Bit(std::strerror(ENOENT));
}

void tst_packageFlows::presetPackageFailures()
{
    QFETCH(QString, operation);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    Panel panel;
    const QString favorites = panel.dir.filePath("favorites");
    QVERIFY(QDir().mkpath(favorites));
    BoxLog boxes;
    QWidget dialog;
    if (operation == "install") {
        panel.chosen = panel.dir.filePath("Live.pkg");
        QVERIFY(writeFile(panel.chosen, bytes));
        // The install flow returns true here even though the install fails and its error box
        // shows.
        QVERIFY(pkg_install_flow(&dialog, *panel.store, favorites));
        // Nothing is recorded under the package's name.
        QVERIFY(!pkg_list_contains(*panel.store, "Live"));
        QCOMPARE(QDir(favorites).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
        // This is where "../outside.q9" would land from the favorites folder.
        QVERIFY(!QFileInfo::exists(panel.dir.filePath("outside.q9")));
    } else {
        panel.chosen = panel.dir.filePath("missing/folder/Live.pkg");
        // The build flow returns false when the package cannot be written.
        QVERIFY(!pkg_build_flow(&dialog, favorites));
    }
    // One box, naming the file and saying why.
    QCOMPARE(boxes.titles, QStringList{"Error"});
    // %1 is replaced by the chosen path.
    QCOMPARE(boxes.texts, QStringList{text.arg(panel.chosen)});
}

// A package that cannot be installed because the disk is full says so, and leaves nothing.
void tst_packageFlows::aFullDiskIsToldWhenInstalling()
{
    Panel panel;
    const QString source = panel.dir.filePath("source/Big");
    QVERIFY(QDir().mkpath(source));
    PSET_SUMMARY summary;
    summary.set_name("Big");
    // Ten presets of the same name in separate files, so the package has files after the first.
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(pset_write(source + QStringLiteral("/P%1.q9").arg(i), summary, *settingsAt(3)), 0);
    }
    panel.chosen = panel.dir.filePath("Big.pkg");
    // Built before the limit applies, so the package itself is whole.
    QCOMPARE(pkg_build(panel.chosen, source), 0);
    const QString favorites = panel.dir.filePath("favorites");
    QVERIFY(QDir().mkpath(favorites));
    BoxLog boxes;
    QWidget dialog;
    {
        // Limits written files to 200 bytes while this object lives; the message below shows EFBIG
        // as the cause.
        tcFileSizeLimit full(200);
        QVERIFY(full.isActive());
        // The scope ends before the checks, so the limit is lifted by then.
        QVERIFY(pkg_install_flow(&dialog, *panel.store, favorites));
    }
    // The first preset file is named, with the system's text for EFBIG.
    QCOMPARE(boxes.texts, QStringList{"Unable to install preset package\n" + panel.chosen +
                                      "\n\"P0.q9\" cannot be written: " +
                                      QString::fromLocal8Bit(std::strerror(EFBIG))});
    // The favorites folder stays empty: no partly written package folder remains.
    QCOMPARE(QDir(favorites).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

// The package dialogs open in the data folder the first time, then where the last package was
// built or installed, also after a restart.
void tst_packageFlows::packageDialogsRememberTheirFolder()
{
    Panel panel;
    const QString data = panel.dir.filePath("data");
    const QString elsewhere = panel.dir.filePath("packages");
    QVERIFY(QDir().mkpath(data) && QDir().mkpath(elsewhere));
    const QString studio = panel.dir.filePath("Studio");
    QVERIFY(QDir().mkpath(studio));
    QWidget dialog;
    panel.chosen = elsewhere + "/Studio.pkg";
    // With a store and a data folder given, the first chooser opens in the data folder.
    QVERIFY(pkg_build_flow(&dialog, studio, panel.store.get(), data));
    QCOMPARE(panel.requests.last().folder, data);
    // A new store read from the same file proves the remembered folder was written to disk.
    tcIniStore again(panel.dir.filePath("q9.ini"), tcIniStore::XmlMode);
    QVERIFY(pkg_build_flow(&dialog, studio, &again, data));
    // The folder of the package chosen last time.
    QCOMPARE(panel.requests.last().folder, elsewhere);
    // The install chooser uses the same remembered folder.
    QVERIFY(pkg_install_flow(&dialog, again, panel.dir.filePath("favorites"), data));
    QCOMPARE(panel.requests.last().folder, elsewhere);
    QVERIFY(!panel.requests.last().save);
}

QTEST_MAIN(tst_packageFlows)
#include "tst_packageFlows.moc"

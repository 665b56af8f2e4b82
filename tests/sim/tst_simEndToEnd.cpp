/*
 * Starts the processor simulator, either in this process or as the command-line program, and
 * drives it through tcLinkProbe panels over TCP. Each test compares what a panel ends up holding
 * with the simulator's unit and statistics. The areas covered are login and full sync, edits
 * forwarded between panels, preset fetch, store and recall, and the simulator's fault options.
 * Those options are an empty unit, cut connections, garbage bytes, stalling and restarts. All
 * waits go through QTRY macros or QTest::qWaitFor, which keep the event loop turning that serves
 * both sides, so timing matters only through their timeouts.
 */
#include "tcCrc32.h"
#include "tcLinkProbe.h"
#include "tcMsgIds.h"
#include "tcSimServer.h"
#include "tcSimTestSupport.h"
#include "tcVersion.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {
// The simulator (startSim) is served by this thread's event loop: the QTRY macros and the
// preset waits keep it turning.

// Waits until a probe is logged in and has heard everything the unit sends after a login.
bool synced(const tcLinkProbe &probe, int logins = 1)
{
    // The mac event is the last one after a login, so its count marks a finished sync. Counting
    // lets logins = 2 wait for the sync after a reconnection, and the wait gives up after 5000 ms.
    return QTest::qWaitFor(
        [&probe, logins] {
            return probe.count_event("accepted") >= logins && probe.count_event("mac ") >= logins;
        },
        5000);
}

QStringList eventsStartingWith(const tcLinkProbe &probe, const QString &prefix)
{
    // Collects, in arrival order, every event with the prefix, for example all the per-channel
    // info lines.
    QStringList found;
    for (const QString &e : probe.events()) {
        if (e.startsWith(prefix)) {
            found.append(e);
        }
    }
    return found;
}

uint32_t passwordNumber(const QByteArray &text)
{
    // CRC-32 of the raw bytes, which is the number the simulator accepts for the same password
    // text.
    return crc_final(crc_block(crc_init(), text.constData(), size_t(text.size())));
}
} // namespace

class tst_simEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void acceptedLoginBringsTheWholeUnit();
    void rejectedLogin_data();
    void rejectedLogin();
    void valuesTravelBothWaysAndReachTheOtherPanel();
    void presetFetchAndStore();
    void recallReportsTheChannel();
    void aUnitWithoutPresetsOffersFactoryPresets();
    void processorRestartIsFollowedByReconnection();
    void aConnectionCutMidFrameLeavesNoTrace();
    void garbageBetweenFramesIsSkipped();
    void aStalledUnitAnswersNothing();
    void aUnitThatHangsUpAtOnceIsNotFlooded();
    void commandLineProgram();
};

void tst_simEndToEnd::acceptedLoginBringsTheWholeUnit()
{
    auto sim = startSim();
    QVERIFY(sim);
    tcLinkProbe probe;
    probe.open(sim->port());
    QVERIFY(synced(probe));

    tcSimUnit &unit = sim->unit();
    // All 80 slots are compared, used or not, so an unused slot must also match the unit's name
    // and checksum.
    for (int slot = 0; slot < 80; ++slot) {
        QCOMPARE(probe.presets.used(slot), unit.preset_summary(slot).used != 0);
        QCOMPARE(probe.presets.entry(slot).name_text(), unit.preset_summary(slot).name_text());
        QCOMPARE(probe.presets.entry(slot).crc_plain, unit.preset_summary(slot).crc_plain);
    }
    // Compares the live settings of channels 0 to 7 with the unit's.
    for (uint16_t c = 0; c < 8; ++c) {
        QVERIFY(samePositions(*probe.live->settings(c), unit.channel(c)));
    }
    // The global item 0x8000 must carry the unit's password number.
    QCOMPARE(probe.globals->int_value(0x8000), unit.password_number());
    QVERIFY(probe.events().contains("info 0 Announcer Warm"));
    QVERIFY(probe.events().contains("sgmap 0103"));
    QVERIFY(probe.events().contains("mac 02:51:39:00:00:01"));
    // A unit with presets sends no install event; the empty-unit test expects exactly one.
    QCOMPARE(probe.count_event("install"), 0);
    // The summaries came before the first channel information.
    QVERIFY(probe.events().indexOf("summary") < probe.events().indexOf("info 0 Announcer Warm"));

    // Meters stream after the one request, and every block is acknowledged.
    QTRY_VERIFY(probe.meters.count() >= 5);
    QTRY_VERIFY(sim->stats().meterAcks >= 5);
    // A single meter request started the stream. At the moment of checking, at most three sent
    // blocks may still be unacknowledged.
    QCOMPARE(sim->stats().meterRequests, 1);
    QVERIFY(sim->stats().metersSent - sim->stats().meterAcks <= 3);
}

void tst_simEndToEnd::rejectedLogin_data()
{
    QTest::addColumn<bool>("rejectAll");
    QTest::newRow("wrong password") << false;
    QTest::newRow("a unit that rejects everyone") << true;
}

void tst_simEndToEnd::rejectedLogin()
{
    QFETCH(bool, rejectAll);
    tcSimOptions options;
    options.password = QStringLiteral("secret");
    options.rejectLogin = rejectAll;
    auto sim = startSim(options);
    QVERIFY(sim);
    tcLinkProbe probe;
    // With meters off, only login traffic reaches the probe.
    probe.requestMeters = false;
    tcApIface *iface = probe.open(sim->port());
    // The probe's own first login does not carry the CRC of "secret", so it is rejected once.
    QTRY_COMPARE(probe.count_event("rejected"), 1);
    QVERIFY(iface->is_connected()); // a rejection keeps the connection for another try

    // A second login with the right number. The reject-all unit refuses it as well, while the
    // other unit accepts it and syncs.
    iface->send_login(passwordNumber("secret"));
    if (rejectAll) {
        QTRY_COMPARE(probe.count_event("rejected"), 2);
        QCOMPARE(probe.count_event("accepted"), 0);
        // No summaries follow a rejection, so slot 0 stays unknown to the probe.
        QVERIFY(!probe.presets.used(0));
    } else {
        QVERIFY(synced(probe));
        QVERIFY(probe.presets.used(0));
    }
}

void tst_simEndToEnd::valuesTravelBothWaysAndReachTheOtherPanel()
{
    auto sim = startSim();
    QVERIFY(sim);
    tcLinkProbe a;
    tcLinkProbe b;
    a.requestMeters = false;
    b.requestMeters = false;
    a.open(sim->port());
    b.open(sim->port());
    QVERIFY(synced(a));
    QVERIFY(synced(b));
    // This is the baseline count of processor-originated changes on A's channel 1, compared after
    // the edits.
    const int echoesBefore = a.processorChanges(1);

    // An edit on panel A goes to the unit and from there to panel B, not back to A.
    a.live->settings(1)->set_value(0x1603, -30.0f, tcOrigin::Panel);
    a.live->settings(1)->set_bool(0x1500, 0, tcOrigin::Panel);
    // Each value is awaited first on the unit and then on B, which can only learn it from the
    // unit.
    QTRY_COMPARE(sim->unit().channel(1).value(0x1603), -30.0f);
    QTRY_COMPARE(b.live->settings(1)->value(0x1603), -30.0f);
    QTRY_COMPARE(b.live->settings(1)->bool_value(0x1500), uint8_t(0));

    // The same path in the other direction, for a global switch.
    b.globals->set_bool(0x8004, 1, tcOrigin::Panel);
    QTRY_COMPARE(a.globals->bool_value(0x8004), uint8_t(1));
    QCOMPARE(sim->unit().globals().bool_value(0x8004), uint8_t(1));

    // Anything the unit had sent back to A would have arrived before this answer.
    a.iface()->send_version_request();
    QTRY_COMPARE(a.count_event("version"), 1);
    // An unchanged count shows that the unit did not echo A's own edits back to A.
    QCOMPARE(a.processorChanges(1), echoesBefore);
    QCOMPARE(a.version().major, 1);
    QCOMPARE(QByteArray(a.version().text1), QByteArray("Q9 Processor Simulator"));
}

void tst_simEndToEnd::presetFetchAndStore()
{
    auto sim = startSim();
    QVERIFY(sim);
    tcLinkProbe probe;
    tcLinkProbe other;
    probe.requestMeters = false;
    other.requestMeters = false;
    probe.open(sim->port());
    other.open(sim->port());
    QVERIFY(synced(probe));
    QVERIFY(synced(other));
    // Resolves the probe's interface each time the grabber or pusher calls it.
    const tcIfaceSource iface = [&probe] { return probe.iface(); };

    SETTINGS fetched;
    // The fetch of slot 3 returns 0 with the values filled in and leaves the grabber idle.
    QCOMPARE(probe.grabber.grab_preset(iface, 3, &fetched), 0);
    QVERIFY(samePositions(fetched, sim->unit().preset_settings(3)));
    QCOMPARE(probe.grabber.slot(), tcPresetGrabber::Idle);
    // Slots run from 0 to 79, so slot 80 gives -1.
    QCOMPARE(probe.grabber.grab_preset(iface, 80, &fetched), -1);

    fetched.set_value(0x0100, 52.0f, tcOrigin::PresetBuffer);
    PSET_SUMMARY summary = probe.presets.entry(3);
    summary.set_name("Pushed");
    // Checksums are recomputed from the edited values, so the stored summary matches them.
    summary.set_checksums(fetched);
    // The push returns once the unit's summary reply has arrived, so the probe's entry is already
    // updated. The other panel is only awaited.
    QCOMPARE(probe.pusher.push_preset(iface, 30, fetched, summary), 0);
    QVERIFY(probe.pusher.done());
    QCOMPARE(QByteArray(probe.presets.entry(30).name_text().c_str()), QByteArray("Pushed"));
    QVERIFY(samePositions(sim->unit().preset_settings(30), fetched));
    QCOMPARE(sim->unit().preset_summary(30).crc_plain, summary.crc_plain);
    QTRY_COMPARE(QByteArray(other.presets.entry(30).name_text().c_str()), QByteArray("Pushed"));

    // A store into a locked slot is refused, and the wait still ends with the slot's summary.
    QCOMPARE(probe.pusher.push_preset(iface, 6, fetched, summary), 0);
    QCOMPARE(QByteArray(probe.presets.entry(6).name_text().c_str()), QByteArray("Interview Room"));
}

void tst_simEndToEnd::recallReportsTheChannel()
{
    auto sim = startSim();
    QVERIFY(sim);
    tcLinkProbe probe;
    probe.requestMeters = false;
    tcApIface *iface = probe.open(sim->port());
    QVERIFY(synced(probe));
    // Recalls slot 4 into channel 2, as the checks that follow show.
    QCOMPARE(iface->recall_preset(2, 4, 0), 0);
    QTRY_VERIFY(probe.events().contains("info 2 Sports Commentary"));
    QVERIFY(samePositions(*probe.live->settings(2), sim->unit().preset_settings(4)));
}

void tst_simEndToEnd::aUnitWithoutPresetsOffersFactoryPresets()
{
    tcSimOptions options;
    options.empty = true;
    auto sim = startSim(options);
    QVERIFY(sim);
    tcLinkProbe probe;
    probe.requestMeters = false;
    probe.open(sim->port());
    QVERIFY(synced(probe));
    const QStringList events = probe.events();
    // An empty unit sends exactly one install, before the first channel info, and no summaries.
    QCOMPARE(events.count("install"), 1);
    QVERIFY(events.indexOf("install") < events.indexOf("info 0 Default"));
    QCOMPARE(events.count("summary"), 0);
    // Channel info still arrives for all eight channels.
    QCOMPARE(eventsStartingWith(probe, "info ").size(), 8);
}

void tst_simEndToEnd::processorRestartIsFollowedByReconnection()
{
    auto sim = startSim();
    QVERIFY(sim);
    tcLinkProbe probe;
    probe.open(sim->port());
    QVERIFY(synced(probe));
    QTRY_VERIFY(probe.meters.count() >= 1);

    sim->stop(); // switched off: the panel keeps trying
    // While the unit is off there are at least three failed attempts, and Connected stays at its
    // first count.
    QTRY_VERIFY(probe.count_code(tcQTcpCode::Disconnected) >= 3);
    QCOMPARE(probe.count_code(tcQTcpCode::Connected), 1);
    QVERIFY(probe.count_code(tcQTcpCode::Connecting) >= 3);

    const int metersBefore = probe.meters.count();
    // listen reopens the port the probe keeps dialling, so the probe's next attempt logs in again.
    QCOMPARE(sim->listen(), 0); // switched on again, on the same port
    QVERIFY(synced(probe, 2));
    QCOMPARE(probe.count_code(tcQTcpCode::Connected), 2);
    // The meter count grows past the one taken before the restart, so meters flow again after the
    // reconnection.
    QTRY_VERIFY(probe.meters.count() > metersBefore);
}

void tst_simEndToEnd::aConnectionCutMidFrameLeavesNoTrace()
{
    // Login reply, two summary frames, channel 0: the fifth frame (channel 1) is always cut.
    tcSimOptions options;
    // Every connection is cut at the same frame, so three connections and two logins show the cut
    // repeating.
    options.closeAfter = 4;
    auto sim = startSim(options);
    QVERIFY(sim);
    tcLinkProbe probe;
    probe.requestMeters = false;
    probe.open(sim->port());
    QTRY_VERIFY(probe.count_code(tcQTcpCode::Connected) >= 3);
    QVERIFY(probe.count_event("accepted") >= 2);
    // Channel 0 arrived whole before each cut, so it matches the unit.
    QVERIFY(samePositions(*probe.live->settings(0), sim->unit().channel(0)));
    QCOMPARE(probe.processorChanges(1), 0); // nothing of a cut frame was taken

    // Once the fault is lifted, the next connection finishes the sync and channel 1 matches too.
    sim->mutable_options().closeAfter = 0;
    QTRY_VERIFY(probe.count_event("mac ") >= 1);
    QVERIFY(samePositions(*probe.live->settings(1), sim->unit().channel(1)));
}

void tst_simEndToEnd::garbageBetweenFramesIsSkipped()
{
    tcSimOptions options;
    options.garbage = true;
    // A fixed seed makes the garbage the same on every run.
    options.seed = 99;
    auto sim = startSim(options);
    QVERIFY(sim);
    tcLinkProbe probe;
    probe.open(sim->port());
    QVERIFY(synced(probe));
    // There was a single connection, so the garbage never forced a reconnection.
    QCOMPARE(probe.count_code(tcQTcpCode::Connected), 1);
    QVERIFY(probe.presets.used(7));
    // Channel 7 is the last channel sent, and it still arrives intact.
    QVERIFY(samePositions(*probe.live->settings(7), sim->unit().channel(7)));
    QTRY_VERIFY(probe.meters.count() >= 3);
}

void tst_simEndToEnd::aStalledUnitAnswersNothing()
{
    tcSimOptions options;
    options.stall = true;
    auto sim = startSim(options);
    QVERIFY(sim);
    tcLinkProbe probe;
    tcApIface *iface = probe.open(sim->port());
    // The stalled unit counts the login and the version request it receives, but it answers
    // neither.
    QTRY_COMPARE(sim->stats().count(LOGIN_MSG), 1);
    iface->send_version_request();
    QTRY_COMPARE(sim->stats().count(VERSION_REQ_MSG), 1);

    sim->mutable_options().stall = false;
    iface->send_version_request();
    QTRY_COMPARE(probe.count_event("version"), 1);
    // Answers to the earlier requests would have come first on the same connection.
    QCOMPARE(probe.count_event("accepted"), 0);
    // The panel keeps its connection through the silence.
    QCOMPARE(probe.count_event("rejected"), 0);
    QVERIFY(iface->is_connected());
}

void tst_simEndToEnd::aUnitThatHangsUpAtOnceIsNotFlooded()
{
    // Accepts, answers the login and cuts the connection a few frames later, again and again.
    tcSimOptions options;
    options.closeAfter = 5;
    auto sim = startSim(options);
    QVERIFY(sim);
    tcLinkProbe probe;
    QElapsedTimer clock;
    clock.start();
    probe.open(sim->port());
    // Spaced reconnections whose pause doubles up to a few seconds: the sixth connection comes
    // no sooner than the five pauses before it add up to (250 + 500 + 1000 + 2000 + 3000 ms).
    QTRY_VERIFY_WITH_TIMEOUT(sim->stats().connections >= 6, 30000);
    // The five pauses add up to 6750 ms.
    QVERIFY2(clock.elapsed() >= 6750, qPrintable(QString::number(clock.elapsed())));
    // There is at most one login per connection.
    QVERIFY(sim->stats().count(LOGIN_MSG) <= sim->stats().connections);

    // A connection that lasts resets the pause: the next loss is followed at once.
    sim->mutable_options().closeAfter = 0;
    QTRY_VERIFY_WITH_TIMEOUT(probe.count_event("mac ") >= 1, 5000);
    // Waits past the lasting-connection threshold, so this connection counts as lasting.
    QTest::qWait(tcQTcp::LastingConnectionMs + 200);
    const int before = probe.count_code(tcQTcpCode::Connected);
    sim->stop();
    QCOMPARE(sim->listen(), 0);
    // The reconnection comes within 1500 ms, far under the later pauses, which shows the pause was
    // reset.
    QTRY_VERIFY_WITH_TIMEOUT(probe.count_code(tcQTcpCode::Connected) == before + 1, 1500);
}

void tst_simEndToEnd::commandLineProgram()
{
    QProcess help;
    // Q9SIM_PATH is a build-time string that names the program, and each run may take up to ten
    // seconds.
    help.start(QStringLiteral(Q9SIM_PATH), {QStringLiteral("--help")});
    QVERIFY(help.waitForFinished(10000));
    QCOMPARE(help.exitCode(), 0);
    const QString text = QString::fromLocal8Bit(help.readAllStandardOutput());
    for (const char *option :
         {"--help", "--address", "--port", "--password", "--empty", "--reject-login",
          "--close-after", "--stall", "--garbage", "--verbose", "--seed"}) {
        QVERIFY2(text.contains(QLatin1String(option)), option);
    }

    QProcess version;
    version.start(QStringLiteral(Q9SIM_PATH), {QStringLiteral("--version")});
    QVERIFY(version.waitForFinished(10000));
    QCOMPARE(version.exitCode(), 0);
    // The output must match exactly, including the version text and a single newline.
    QCOMPARE(version.readAllStandardOutput(), QByteArray("q9sim (q9-panel) " Q9_VERSION_TEXT "\n"));

    QProcess bad;
    bad.start(QStringLiteral(Q9SIM_PATH), {QStringLiteral("--port"), QStringLiteral("x")});
    QVERIFY(bad.waitForFinished(10000));
    // A non-numeric port ends the program with exit code 2.
    QCOMPARE(bad.exitCode(), 2);

    QProcess sim;
    // With port 0 the program takes a free port and reports it in its first line of output.
    sim.start(QStringLiteral(Q9SIM_PATH), {QStringLiteral("--port"), QStringLiteral("0"),
                                           QStringLiteral("--password"), QStringLiteral("pw")});
    QVERIFY(sim.waitForReadyRead(10000));
    const QString line = QString::fromLocal8Bit(sim.readLine());
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)")).match(line);
    // The port is parsed from that line and then dialled.
    QVERIFY2(match.hasMatch(), qPrintable(line));
    tcLinkProbe probe;
    // The probe logs in with the CRC of the password given on the command line.
    probe.passwordNumber = passwordNumber("pw");
    probe.open(uint16_t(match.captured(1).toUInt()));
    QVERIFY(synced(probe));
    QTRY_VERIFY(probe.meters.count() >= 2);

    sim.kill(); // the processor is gone: the panel reports it and keeps trying
    sim.waitForFinished(10000);
    QTRY_VERIFY(probe.count_code(tcQTcpCode::Disconnected) >= 2);
}

QTEST_GUILESS_MAIN(tst_simEndToEnd)
#include "tst_simEndToEnd.moc"

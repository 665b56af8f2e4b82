#include "ZR5Widget.h"
#include "tcGlobals.h"
#include "tcGrabPushProgress.h"
#include "tcLinkProbe.h"
#include "tcLittleEndian.h"
#include "tcLiveSettings.h"
#include "tcOfflineEdits.h"
#include "tcParamValue.h"
#include "tcPresetTable.h"
#include "tcSettings.h"
#include "tcSimServer.h"
#include "tcSnapshot.h"
#include "tcSnapshotCompare.h"
#include "tcSnapshotWork.h"

#include "tcModalHelper.h"
#include "tcPanelWindowSupport.h"

#include <QtTest>
#include <QtWidgets>

#include <memory>

namespace {
constexpr uint16_t InputGain = 0x0100;
constexpr uint16_t Ratio = 0x1604;
constexpr uint16_t PhantomB = 0x8002;
} // namespace

// Snapshots of a unit (the simulator): saved, shown off line, compared and restored, with the
// unit's state read back through a second client.
class tst_SnapshotsOnUnit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void saveOpenCompareShowsNoDifference();
    void shownSnapshotIsEditableAndSavableOffLine();
    void restoreBringsBackEveryValueAndPreset();
    void cancelledRestoreReportsWhatWasSent();

private:
    std::unique_ptr<ZR5Widget> startOnLine();
    // A second panel's view of the unit, logged in and with everything the unit sends on login.
    std::unique_ptr<tcLinkProbe> secondClient();
    // Changes through the second client: values of two channels, a global, and presets renamed,
    // deleted and stored with other settings, and an empty slot filled; the filled slot.
    int changeTheUnit(tcLinkProbe &probe, const tcSnapshot &snapshot);
    QString snapshotPath(const char *name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<tcSimServer> m_sim;
    uint16_t m_port = 0;
};

void tst_SnapshotsOnUnit::initTestCase()
{
    m_port = reserveProcessorPort();
    QVERIFY(m_port != 0);
}

void tst_SnapshotsOnUnit::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QDir().mkpath(m_dir->filePath("work"));
    tcSimOptions options;
    options.port = m_port;
    options.address = QStringLiteral("127.0.0.1");
    m_sim = std::make_unique<tcSimServer>(options);
    QCOMPARE(m_sim->listen(), 0);
}

void tst_SnapshotsOnUnit::cleanup()
{
    QTRY_COMPARE(m_sim->session_count(), 0);
    m_sim.reset();
    m_dir.reset();
}

std::unique_ptr<ZR5Widget> tst_SnapshotsOnUnit::startOnLine()
{
    auto window = startPanelWindow(*m_dir);
    [&] {
        QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
        QTRY_COMPARE(window->presetTable()->used(0), m_sim->unit().preset_summary(0).used != 0);
        QTRY_VERIFY(window->presetText() != QStringLiteral("--------"));
    }();
    return window;
}

std::unique_ptr<tcLinkProbe> tst_SnapshotsOnUnit::secondClient()
{
    auto probe = std::make_unique<tcLinkProbe>();
    probe->open(m_port);
    [&] {
        QTRY_VERIFY(probe->count_event("accepted") == 1);
        QTRY_VERIFY(probe->count_event("mac ") >= 1); // the last thing sent after the login
    }();
    return probe;
}

int tst_SnapshotsOnUnit::changeTheUnit(tcLinkProbe &probe, const tcSnapshot &snapshot)
{
    probe.live->settings(0)->set_value(InputGain, 55.0f, 2);
    probe.live->settings(3)->set_value(Ratio, 9.0f, 2);
    probe.iface()->send_channel_values(0);
    probe.iface()->send_channel_values(3);
    probe.globals->set_bool(PhantomB, probe.globals->bool_value(PhantomB) ? 0 : 1, 2);
    probe.iface()->send_global_values(probe.globalsDirty);
    int changed = 0;
    for (int slot = 0; slot < tcSnapshot::SlotCount && changed < 3; ++slot) {
        if (!snapshot.presets[slot].used || snapshot.presets[slot].lock) {
            continue;
        }
        if (changed == 0) {
            probe.iface()->rename_preset(uint8_t(slot), "Renamed Elsewhere");
        } else if (changed == 1) {
            probe.iface()->delete_presets(uint16_t(slot), 1);
        } else {
            SETTINGS other;
            snapshot.presetSettings(slot, other);
            other.set_value(Ratio, 12.0f, 0);
            PSET_SUMMARY summary = snapshot.presetSummary(slot);
            summary.set_checksums(other);
            probe.iface()->store_preset_values(uint8_t(slot), other);
            probe.iface()->store_preset_summary(uint8_t(slot), summary);
        }
        ++changed;
    }
    // An empty slot filled, the last thing sent.
    int filled = -1;
    for (int slot = 0; slot < tcSnapshot::SlotCount && filled < 0; ++slot) {
        if (!snapshot.presets[slot].used) {
            SETTINGS values;
            PSET_SUMMARY summary;
            summary.set_name("Intruder");
            summary.set_checksums(values);
            probe.iface()->store_preset_values(uint8_t(slot), values);
            probe.iface()->store_preset_summary(uint8_t(slot), summary);
            filled = slot;
        }
    }
    [&] {
        QTRY_COMPARE(m_sim->unit().channel(0).value(InputGain), 55.0f);
        QTRY_COMPARE(m_sim->unit().channel(3).value(Ratio), 9.0f);
        QTRY_COMPARE(QByteArray(m_sim->unit().preset_summary(filled).name_text().text()),
                     QByteArray("Intruder"));
    }();
    return filled;
}

void tst_SnapshotsOnUnit::saveOpenCompareShowsNoDifference()
{
    auto window = startOnLine();
    tcSnapshotWork *work = window->snapshots();
    const QString path = snapshotPath("unit.q9snap");
    QString why;
    QCOMPARE(work->saveTo(path, &why), 0);
    tcSnapshot saved;
    QCOMPARE(saved.load(path, &why), 0);
    QCOMPARE(saved.usedSlotCount(), m_sim->unit().used_presets());
    QCOMPARE(saved.device, QStringLiteral("Sim"));
    for (int slot = 0; slot < tcSnapshot::SlotCount; ++slot) {
        QCOMPARE(saved.presets[slot].hasSettings, saved.presets[slot].used);
    }
    // Against the unit it came from: nothing differs, neither values nor presets.
    const tcSnapshotComparison same = tcCompareSnapshot(saved, *window->liveSettings(),
                                                        *window->globals(), *window->presetTable());
    QVERIFY2(same.isEmpty(), qPrintable(same.presets.join('\n')));

    // Opened: the panel leaves the unit and shows the snapshot.
    QCOMPARE(work->open(path, &why), 0);
    QVERIFY(!window->onLineFlag());
    QTRY_COMPARE(window->statusText(), QStringLiteral("Snapshot: unit"));
    QVERIFY(work->isShown());
    // On line again, the unit is compared with the snapshot read back from the file.
    window->setOnLineMode(true);
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    QTRY_COMPARE(window->statusText(), QStringLiteral("Online"));
    QTRY_VERIFY(window->presetTable()->used(0));
    QVERIFY(!work->isShown());
    const tcSnapshotComparison again = tcCompareSnapshot(
        *work->current(), *window->liveSettings(), *window->globals(), *window->presetTable());
    QVERIFY(again.isEmpty());
    window->close();
}

void tst_SnapshotsOnUnit::shownSnapshotIsEditableAndSavableOffLine()
{
    auto window = startOnLine();
    tcSnapshotWork *work = window->snapshots();
    const QString path = snapshotPath("show.q9snap");
    QCOMPARE(work->saveTo(path), 0);
    const int framesBefore = m_sim->stats().count(0x4000);
    QCOMPARE(work->open(path), 0);
    QTRY_COMPARE(m_sim->session_count(), 0);
    // The preset display names the preset each viewed channel came from in the snapshot.
    for (int channel : {0, 2}) {
        window->slot_view_channel(channel);
        const QByteArray preset = work->current()->channels[size_t(channel)].preset;
        QVERIFY(!preset.isEmpty());
        QTRY_COMPARE(window->presetText(), QString::fromLatin1(preset));
    }
    // Prepared at home: an edit changes the snapshot, is neither sent nor held for the unit.
    window->liveSettings()->settings(1)->set_value(Ratio, 6.0f, 2);
    QTRY_VERIFY(work->edited());
    QCOMPARE(window->offlineEdits()->count(), 0);
    QCOMPARE(window->statusText(), QStringLiteral("Snapshot: show"));
    const QString prepared = snapshotPath("prepared.q9snap");
    QCOMPARE(work->saveTo(prepared), 0);
    QCOMPARE(window->statusText(), QStringLiteral("Snapshot: prepared"));
    tcSnapshot read;
    QCOMPARE(read.load(prepared), 0);
    const int ratioIndex = tcParamCatalogue::settings().index_of(Ratio);
    QCOMPARE(float_of_bits(read.channels[1].values[size_t(ratioIndex)]), 6.0f);
    QCOMPARE(read.usedSlotCount(), m_sim->unit().used_presets());
    QCOMPARE(m_sim->stats().count(0x4000), framesBefore);
    window->close();
}

void tst_SnapshotsOnUnit::restoreBringsBackEveryValueAndPreset()
{
    auto window = startOnLine();
    tcSnapshotWork *work = window->snapshots();
    const QString path = snapshotPath("before.q9snap");
    QCOMPARE(work->saveTo(path), 0);
    tcSnapshot snapshot;
    QCOMPARE(snapshot.load(path), 0);
    int filled = -1;
    {
        auto probe = secondClient();
        filled = changeTheUnit(*probe, snapshot);
        probe->close_iface();
    }
    QVERIFY(filled >= 0);
    QTRY_COMPARE(window->liveSettings()->settings(0)->value(InputGain), 55.0f);
    // The restore works from what the panel knows of the unit: it waits until the panel has
    // heard of the last change, the filled slot (a restore cannot empty a slot it thinks empty).
    QTRY_VERIFY(window->presetTable()->used(filled));
    QVERIFY(!tcCompareSnapshot(snapshot, *window->liveSettings(), *window->globals(),
                               *window->presetTable())
                 .isEmpty());

    tcRestoreChoice choice;
    for (bool &channel : choice.channels) {
        channel = true;
    }
    choice.globals = true;
    for (int slot = 0; slot < tcSnapshot::SlotCount; ++slot) {
        choice.presetSlots.push_back(slot);
    }
    bool phantomAsked = false;
    onNextModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        phantomAsked = box->windowTitle() == QStringLiteral("Set Phantom Power");
        box->button(QMessageBox::Ok)->click();
    });
    tcRestoreReport report;
    QCOMPARE(work->restore(snapshot, choice, report), 0);
    QVERIFY(phantomAsked);
    QVERIFY(!report.cancelled);
    QVERIFY2(report.notRestored.isEmpty(), qPrintable(report.text()));

    // A second client that connects now sees the unit as the snapshot had it. A slot is
    // emptied without an answer from the unit, so the filled slot's emptying may still be on its
    // way when the restore returns.
    QTRY_COMPARE(m_sim->unit().channel(0).value(InputGain),
                 float_of_bits(snapshot.channels[0].values[0]));
    QTRY_VERIFY(!m_sim->unit().preset_summary(filled).used);
    auto probe = secondClient();
    const tcSnapshotComparison after =
        tcCompareSnapshot(snapshot, *probe->live, *probe->globals, probe->presets);
    QVERIFY2(after.isEmpty(),
             qPrintable(after.presets.join('\n') + QString::number(after.values.size())));
    probe->close_iface();
    window->close();
}

void tst_SnapshotsOnUnit::cancelledRestoreReportsWhatWasSent()
{
    auto window = startOnLine();
    tcSnapshotWork *work = window->snapshots();
    tcSnapshot snapshot;
    QCOMPARE(work->saveTo(snapshotPath("all.q9snap")), 0);
    QCOMPARE(snapshot.load(snapshotPath("all.q9snap")), 0);
    // Every unlocked used slot emptied on the unit but the first, which is locked there.
    std::vector<int> used;
    for (int slot = 0; slot < tcSnapshot::SlotCount; ++slot) {
        if (snapshot.presets[slot].used && !snapshot.presets[slot].lock) {
            used.push_back(slot);
        }
    }
    const int remaining = m_sim->unit().used_presets() - int(used.size()) + 1;
    QVERIFY(used.size() >= 6);
    {
        auto probe = secondClient();
        for (size_t i = 1; i < used.size(); ++i) {
            probe->iface()->delete_presets(uint16_t(used[i]), 1);
        }
        probe->iface()->set_preset_lock(uint8_t(used[0]), 1);
        QTRY_COMPARE(m_sim->unit().used_presets(), remaining);
        probe->close_iface();
    }
    QTRY_COMPARE(window->presetTable()->lock_state(used[0]), uint8_t(1));
    tcRestoreChoice choice;
    choice.presetSlots = used;
    // Cancel once the third preset is on its way.
    QTimer watch;
    watch.setInterval(1);
    connect(&watch, &QTimer::timeout, [&] {
        auto *progress = qobject_cast<tcGrabPushProgress *>(QApplication::activeModalWidget());
        if (progress && progress->value() >= 200 / int(used.size())) {
            progress->cancelButton()->click();
            watch.stop();
        }
    });
    watch.start();
    tcRestoreReport report;
    QCOMPARE(work->restore(snapshot, choice, report), -1);
    QVERIFY(report.cancelled);
    const QString text = report.text();
    QVERIFY2(text.startsWith("The restore was cancelled."), qPrintable(text));
    QCOMPARE(report.skippedLocked.size(), 1);
    QCOMPARE(report.skippedLocked[0], tcSlotLabel(used[0], snapshot.presets[used[0]].name));
    QVERIFY(report.restored.size() >= 1);
    QVERIFY(!report.notRestored.isEmpty());
    QCOMPARE(report.restored.size() + report.notRestored.size() + report.skippedLocked.size(),
             int(used.size()));
    // What the report names as restored is on the unit; what it names as not sent is not.
    for (size_t i = 1; i < used.size(); ++i) {
        const QString label = tcSlotLabel(used[i], snapshot.presets[used[i]].name);
        if (report.restored.contains(label)) {
            QTRY_VERIFY(m_sim->unit().preset_summary(used[i]).used);
            QCOMPARE(QByteArray(m_sim->unit().preset_summary(used[i]).name_text().text()),
                     snapshot.presets[used[i]].name);
        } else if (report.notRestored.contains(label)) {
            QVERIFY(!m_sim->unit().preset_summary(used[i]).used);
        }
    }
    window->close();
}

QTEST_MAIN(tst_SnapshotsOnUnit)
#include "tst_snapshotsOnUnit.moc"

/*
 * Tests a two-slot quick-save store that swaps the live channel's settings with one of two buffers
 * kept as preset files in a given folder. Selecting the other slot writes the live settings into
 * the current slot's buffer and file, then loads the chosen slot's buffer into the live channel.
 * The Changes handler counts every change those loads report and how many carry the preset-copy
 * origin. A store opened over existing files reads them back and starts on slot A. A failed write
 * still switches slot, keeps the buffer and reports the path that failed.
 */
#include "tcPresetFile.h"
#include "tcQuickSaveStore.h"

#include <QtTest>

namespace {

// A change handler that counts the changes and their origins.
struct Changes
{
    // count takes every reported change, presetCopies only those with origin PresetCopy, so equal
    // counts show no other origin was used.
    int count = 0;
    int presetCopies = 0;
    // Matches the settings change callback; user is the Changes object given to the SETTINGS
    // constructor, and the id and channel are ignored.
    static void handler(void *user, uint16_t, uint16_t, uint8_t origin)
    {
        auto *self = static_cast<Changes *>(user);
        ++self->count;
        self->presetCopies += origin == tcOrigin::PresetCopy ? 1 : 0;
    }
};

// Reads one parameter from a preset file; any nonzero pset_read result gives -1000, which no test
// expects, so a missing or unreadable file fails the comparison.
float fileValue(const QString &path, uint16_t id)
{
    SETTINGS read;
    PSET_SUMMARY summary;
    if (pset_read(path, summary, read) != 0) {
        return -1000.0f;
    }
    return read.value(id);
}

} // namespace

class tst_QuickSave : public QObject
{
    Q_OBJECT

private slots:
    void selectingTheCurrentSlotDoesNothing();
    void selectingTheOtherSlotSavesAndLoads();
    void copyFillsBothSlots();
    void startUpReadsBothFiles();
    void failedWriteKeepsTheBufferAndSaysSo();
};

void tst_QuickSave::selectingTheCurrentSlotDoesNothing()
{
    QTemporaryDir dir;
    tcQuickSaveStore store(dir.path());
    Changes changes;
    SETTINGS live(&Changes::handler, &changes, 0);
    live.set_value(0x0100, 33.0f, tcOrigin::Panel);
    // Reset after setup, because the set_value above already reached the handler; only changes
    // caused by select are counted from here.
    changes = {};
    // The store starts on slot A, so this select targets the current slot and returns 0 without
    // writing or loading anything.
    QCOMPARE(store.select(tcQuickSaveStore::SlotA, live), 0);
    QCOMPARE(store.current(), int(tcQuickSaveStore::SlotA));
    QCOMPARE(changes.count, 0);
    QVERIFY(!QFile::exists(store.file_path(tcQuickSaveStore::SlotA)));
}

void tst_QuickSave::selectingTheOtherSlotSavesAndLoads()
{
    QTemporaryDir dir;
    tcQuickSaveStore store(dir.path());
    Changes changes;
    SETTINGS live(&Changes::handler, &changes, 0);
    live.set_value(0x0100, 33.0f, tcOrigin::Panel);
    live.set_value(0x0180, -6.0f, tcOrigin::Panel);
    changes = {};

    QCOMPARE(store.select(tcQuickSaveStore::SlotB, live), 0);
    QCOMPARE(store.current(), int(tcQuickSaveStore::SlotB));
    // A was written from the live channel, as a preset named "QSAVE" with its checksums.
    const QString a = dir.filePath(QStringLiteral("qsave_a.q9"));
    QCOMPARE(fileValue(a, 0x0100), 33.0f);
    PSET_SUMMARY summary;
    QCOMPARE(pset_read_summary(a, summary), 0);
    QCOMPARE(QByteArray(summary.name_text().text()), QByteArray("QSAVE"));
    QCOMPARE(store.buffer(tcQuickSaveStore::SlotA).value(0x0100), 33.0f);
    // B (defaults) went into the live channel, gains included, as preset copies.
    QCOMPARE(live.value(0x0100), SETTINGS().value(0x0100));
    QCOMPARE(live.value(0x0180), SETTINGS().value(0x0180));
    // At least two changes, since 0x0100 and 0x0180 both move back to their defaults.
    QVERIFY(changes.count >= 2);
    QCOMPARE(changes.presetCopies, changes.count);

    // Back to A: B is saved from the live channel and A's values return.
    live.set_value(0x1603, -20.0f, tcOrigin::Panel);
    QCOMPARE(store.select(tcQuickSaveStore::SlotA, live), 0);
    QCOMPARE(live.value(0x0100), 33.0f);
    // 0x1603 was never set while A was live, so A's buffer restores the default.
    QCOMPARE(live.value(0x1603), SETTINGS().value(0x1603));
    QCOMPARE(fileValue(dir.filePath(QStringLiteral("qsave_b.q9")), 0x1603), -20.0f);
}

void tst_QuickSave::copyFillsBothSlots()
{
    QTemporaryDir dir;
    tcQuickSaveStore store(dir.path());
    SETTINGS live;
    live.set_value(0x1286, 9.0f, tcOrigin::Panel);
    // Writes the live settings into both buffers and both files; the current slot stays A.
    QCOMPARE(store.copy_to_both(live), 0);
    QCOMPARE(store.current(), int(tcQuickSaveStore::SlotA));
    for (int slot : {0, 1}) {
        QCOMPARE(store.buffer(slot).value(0x1286), 9.0f);
        QCOMPARE(fileValue(store.file_path(slot), 0x1286), 9.0f);
    }
}

void tst_QuickSave::startUpReadsBothFiles()
{
    QTemporaryDir dir;
    {
        tcQuickSaveStore store(dir.path());
        SETTINGS live;
        live.set_value(0x0202, 8000.0f, tcOrigin::Panel);
        QCOMPARE(store.save(tcQuickSaveStore::SlotB, live), 0);
    }
    tcQuickSaveStore again(dir.path());
    QCOMPARE(again.buffer(tcQuickSaveStore::SlotB).value(0x0202), 8000.0f);
    // No file was written for A, so its buffer stays at defaults.
    QCOMPARE(again.buffer(tcQuickSaveStore::SlotA).value(0x0202), SETTINGS().value(0x0202));
    QCOMPARE(again.current(), int(tcQuickSaveStore::SlotA));
}

void tst_QuickSave::failedWriteKeepsTheBufferAndSaysSo()
{
    QTemporaryDir dir;
    // A folder where the file should be: the file cannot be written.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("qsave_a.q9")));
    tcQuickSaveStore store(dir.path());
    SETTINGS live;
    live.set_value(0x0100, 40.0f, tcOrigin::Panel);
    // On a failed write select returns -1, yet the slot still moves to B and A's buffer still
    // receives the live values.
    QCOMPARE(store.select(tcQuickSaveStore::SlotB, live), -1);
    QCOMPARE(store.failed_path(), dir.filePath(QStringLiteral("qsave_a.q9")));
    QCOMPARE(store.current(), int(tcQuickSaveStore::SlotB));
    QCOMPARE(store.buffer(tcQuickSaveStore::SlotA).value(0x0100), 40.0f);
    // Returning to A loads its buffer, so the live values survive even though A's file was never
    // written.
    QCOMPARE(store.select(tcQuickSaveStore::SlotA, live), 0);
    QCOMPARE(live.value(0x0100), 40.0f);
}

QTEST_GUILESS_MAIN(tst_QuickSave)
#include "tst_quickSave.moc"

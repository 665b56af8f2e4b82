/*
 * Runs each preset writer under a temporary byte limit that leaves less room than its new content
 * needs. The four writers are a single preset file, a preset rename, the preset index and the
 * package list, each tried with four amounts of room. Each test first writes a known file and
 * keeps its bytes. It then makes the limited call inside a brace block, so the limit covers only
 * that call. Afterwards it checks the result code, the unchanged bytes and, where checked, that no
 * extra file was left, then repeats the call unlimited and reads the result back.
 */
#include "tcFileSizeLimit.h"
#include "tcIniStore.h"
#include "tcPackageList.h"
#include "tcPresetFile.h"
#include "tcPresetIndex.h"

#include <QTemporaryDir>
#include <QtTest>

// The preset writers on a disk that fills up while they write: each call reports the failure
// and leaves the old file exactly as it was, and the same call succeeds once there is room.
class tst_PresetsFullDisk : public QObject
{
    Q_OBJECT

private slots:
    void presetFile_data();
    void presetFile();
    void renamedPresetFile_data();
    void renamedPresetFile();
    void index_data();
    void index();
    void packageList_data();
    void packageList();
};

namespace {

// Room as a share of the new content: none, one byte, half, all but the last byte.
void addRoomRows()
{
    QTest::addColumn<int>("share");
    QTest::newRow("no room") << 0;
    QTest::newRow("one byte") << 1;
    QTest::newRow("half") << 50;
    // Share 100 does not mean all of the content: room() maps it to one byte short.
    QTest::newRow("all but the last byte") << 100;
}

// Turns a row's share into bytes, and only 50 goes through the percentage. For a 300-byte content
// the rows give 0, 1, 150 and 299 bytes, so every row falls at least one byte short.
qint64 room(int share, qint64 size)
{
    switch (share) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 100:
        return size - 1;
    default:
        return size * share / 100;
    }
}

void writePreset(const QString &path, const char *name)
{
    SETTINGS settings;
    // Sets the item to its minimum position, while the tests later write their new content at the
    // maximum.
    settings.set_pos(0x0100, settings.min_pos(0x0100), tcOrigin::PresetBuffer);
    PSET_SUMMARY summary;
    summary.set_name(name);
    // QCOMPARE returns only from this helper, so a failure here is logged while the calling test
    // goes on.
    QCOMPARE(pset_write(path, summary, settings), 0);
}

} // namespace

void tst_PresetsFullDisk::presetFile_data()
{
    addRoomRows();
}

void tst_PresetsFullDisk::presetFile()
{
    QFETCH(int, share);
    QTemporaryDir dir;
    const QString path = dir.filePath("Lead Vocal.q9");
    writePreset(path, "Lead Vocal");
    // These are the bytes that every failed write must leave behind.
    const QByteArray old = tcReadWholeFile(path);

    SETTINGS settings;
    const uint32_t gain = settings.max_pos(0x0100);
    settings.set_pos(0x0100, gain, tcOrigin::PresetBuffer);
    PSET_SUMMARY summary;
    summary.set_name("A much longer preset name");
    // Encoding the same summary and settings gives the exact length the write needs, and the room
    // for this row is sized from it.
    const qint64 size = pset_encode(summary, settings, 0).size();
    {
        tcFileSizeLimit limit(room(share, size));
        // Unless the limit is active, the failure expected below would say nothing about running
        // out of room.
        QVERIFY(limit.isActive());
        QCOMPARE(pset_write(path, summary, settings), -1);
    }
    QCOMPARE(tcReadWholeFile(path), old);
    // Hidden files are listed too, so any partial or temporary file left by the failed write fails
    // the test.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Lead Vocal.q9"});

    // The same call, now outside the limit's block, must succeed.
    QCOMPARE(pset_write(path, summary, settings), 0);
    PSET_SUMMARY read;
    SETTINGS readSettings;
    QCOMPARE(pset_read(path, read, readSettings), 0);
    QCOMPARE(read.name_text(), tcString("A much longer preset name"));
    QCOMPARE(readSettings.pos(0x0100), gain);
}

void tst_PresetsFullDisk::renamedPresetFile_data()
{
    addRoomRows();
}

void tst_PresetsFullDisk::renamedPresetFile()
{
    QFETCH(int, share);
    QTemporaryDir dir;
    const QString path = dir.filePath("Talk.q9");
    writePreset(path, "Talk");
    const QByteArray old = tcReadWholeFile(path);
    // The renamed size is measured on a throwaway copy, renamed without a limit and then removed.
    // The room for the limited rename is then taken from that real output size.
    const QString copy = dir.filePath("copy.q9");
    QVERIFY(QFile::copy(path, copy));
    QCOMPARE(pset_rename_file(copy, "Talk renamed"), 0);
    const qint64 size = QFileInfo(copy).size();
    QVERIFY(QFile::remove(copy));
    {
        tcFileSizeLimit limit(room(share, size));
        QVERIFY(limit.isActive());
        // Here any nonzero result counts as failure, whereas the other writers must return exactly
        // -1.
        QVERIFY(pset_rename_file(path, "Talk renamed") != 0);
    }
    QCOMPARE(tcReadWholeFile(path), old);
    QCOMPARE(pset_rename_file(path, "Talk renamed"), 0);
}

void tst_PresetsFullDisk::index_data()
{
    addRoomRows();
}

void tst_PresetsFullDisk::index()
{
    QFETCH(int, share);
    QTemporaryDir dir;
    // The names come unsorted and include a non-ASCII one, so the index holds multi-byte UTF-8.
    const QStringList names{"b.q9", "a.q9", "Ünïcode.q9"};
    QCOMPARE(idx_write(dir.path(), names), 0);
    const QString path = dir.filePath(PsetIndexFileName);
    const QByteArray old = tcReadWholeFile(path);
    const QString added = QStringLiteral("a new preset with a long name.q9");
    {
        // The room is sized from the old index, plus the added name's UTF-8 length, plus one more
        // byte.
        tcFileSizeLimit limit(room(share, old.size() + added.toUtf8().size() + 1));
        QVERIFY(limit.isActive());
        QCOMPARE(idx_add(dir.path(), added), -1);
    }
    QCOMPARE(tcReadWholeFile(path), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{PsetIndexFileName});
    QCOMPARE(idx_add(dir.path(), added), 0);
    // The added name reads back as the last entry.
    QCOMPARE(idx_read(dir.path()).last(), added);
}

void tst_PresetsFullDisk::packageList_data()
{
    addRoomRows();
}

void tst_PresetsFullDisk::packageList()
{
    QFETCH(int, share);
    QTemporaryDir dir;
    const QString path = dir.filePath("q9.ini");
    {
        // This first store lives only in the block, and the bytes read after it are the baseline.
        tcIniStore store(path, tcIniStore::XmlMode);
        QCOMPARE(pkg_list_add(store, "Old package"), 0);
    }
    const QByteArray old = tcReadWholeFile(path);
    tcIniStore store(path, tcIniStore::XmlMode);
    QCOMPARE(pkg_list_add(store, "Second package with a longer name"), 0);
    {
        // 34 is the new name's 33 characters plus one, added to the old file's size. The file
        // still equals old after the failed flush, so the add itself wrote nothing.
        tcFileSizeLimit limit(room(share, old.size() + 34));
        QVERIFY(limit.isActive());
        QCOMPARE(store.flush(), -1);
    }
    QCOMPARE(tcReadWholeFile(path), old);
    // The list is kept for the next flush.
    QVERIFY(store.isDirty());
    // The in-memory list still holds both names, in the order they were added.
    QCOMPARE(pkg_list(store), (QStringList{"Old package", "Second package with a longer name"}));
    QCOMPARE(store.flush(), 0);
    const tcIniStore reread(path, tcIniStore::XmlMode);
    QCOMPARE(pkg_list(reread), (QStringList{"Old package", "Second package with a longer name"}));
}

QTEST_MAIN(tst_PresetsFullDisk)
#include "tst_presetsFullDisk.moc"

/*
 * Checks tcSnapshot's JSON file using a sample built from live settings, globals and two presets.
 * One test saves and loads the sample and compares it field by field. Another reads the raw JSON
 * to check its layout and that the password is absent. Data-driven rows break one field of the
 * sample's JSON through edited() and expect fromJson to refuse it with a given phrase and leave
 * the snapshot unchanged. The last tests cover a file from another settings map version and a save
 * cut short by a file size limit.
 */
#include "tcGlobals.h"
#include "tcLittleEndian.h"
#include "tcLiveSettings.h"
#include "tcSettings.h"
#include "tcSnapshot.h"

#include "tcFileSizeLimit.h"

#include <QtTest>

// The snapshot file: what it holds, how it reads back, and what it refuses.
class tst_SnapshotFile : public QObject
{
    Q_OBJECT

private slots:
    void roundTripKeepsEverything();
    void fileIsReadableInCatalogueOrderWithoutThePassword();
    void badFilesAreRefusedWithAClearMessage_data();
    void badFilesAreRefusedWithAClearMessage();
    void anotherMapVersionIsReadWithDefaultsAndSaysSo();
    void aFailedSaveLeavesTheOldFile();

private:
    // Sets one value in channel 0, one bool in channel 3, two globals (one of them the password),
    // a label on channel 1, a preset with settings in slot 4, and a summary-only preset in slot
    // 79.
    static tcSnapshot sample();
    // Parses json, lets edit change the root object, and writes it out again, so a bad file can be
    // made from a good one by changing one field.
    static QByteArray edited(const QByteArray &json,
                             const std::function<void(QJsonObject &)> &edit);
};

tcSnapshot tst_SnapshotFile::sample()
{
    tcLiveSettings live;
    GLOBALS globals;
    live.settings(0)->set_value(0x0100, 42.0f, 1);
    live.settings(3)->set_bool(0x1600, 1, 1);
    globals.set_bool(0x8002, 1, 1);
    globals.set_int(0x8000, 0xDEADBEEF, 1); // the password
    tcSnapshot snapshot;
    snapshot.device = QStringLiteral("Studio Ä");
    snapshot.address = QStringLiteral("127.0.0.1");
    snapshot.firmware = QStringLiteral("1.2.3 Q9SIM");
    // A fixed UTC time, so the saved time can be compared exactly after the round trip.
    snapshot.saved = QDateTime(QDate(2026, 12, 16), QTime(1, 2, 3), Qt::UTC);
    snapshot.sgmapVersion = 0x0103;
    snapshot.takeLive(live, globals);
    snapshot.channels[1].label = QStringLiteral("Guest");
    SETTINGS preset;
    preset.set_value(0x1604, 4.0f, 0);
    PSET_SUMMARY summary;
    summary.set_name("Vocal Warm");
    summary.lock = 1;
    // The checksums are taken from the preset's settings before the preset is handed to the
    // snapshot.
    summary.set_checksums(preset);
    snapshot.takePreset(4, summary, &preset);
    PSET_SUMMARY onlyName;
    onlyName.set_name("Summary Only");
    onlyName.crc_plain = 0x12345678;
    // No settings are passed, so slot 79 holds only its summary and the checksum set by hand.
    snapshot.takePreset(79, onlyName, nullptr);
    return snapshot;
}

QByteArray tst_SnapshotFile::edited(const QByteArray &json,
                                    const std::function<void(QJsonObject &)> &edit)
{
    QJsonObject root = QJsonDocument::fromJson(json).object();
    edit(root);
    return QJsonDocument(root).toJson();
}

void tst_SnapshotFile::roundTripKeepsEverything()
{
    const tcSnapshot written = sample();
    QTemporaryDir dir;
    const QString path = dir.filePath("a.q9snap");
    QCOMPARE(written.save(path), 0);
    tcSnapshot read;
    QString why;
    QCOMPARE(read.load(path, &why), 0);
    // A clean file must load without any notes; if there are notes, they become the failure
    // message.
    QVERIFY2(read.notes().isEmpty(), qPrintable(read.notes().join('\n')));
    QCOMPARE(read.device, written.device);
    QCOMPARE(read.address, written.address);
    QCOMPARE(read.firmware, written.firmware);
    QCOMPARE(read.saved, written.saved);
    QCOMPARE(read.sgmapVersion, written.sgmapVersion);
    for (int c = 0; c < tcSnapshot::ChannelCount; ++c) {
        QCOMPARE(read.channels[c].values, written.channels[c].values);
        QCOMPARE(read.channels[c].label, written.channels[c].label);
    }
    // Values are stored as bits. Input gain (0x0100) is the first setting, so the 42 set in
    // sample() comes back at index 0.
    QCOMPARE(float_of_bits(read.channels[0].values[0]), 42.0f);
    QCOMPARE(read.globals, written.globals);
    // Two used slots: 4 and 79.
    QCOMPARE(read.usedSlotCount(), 2);
    QCOMPARE(read.presets[4].name, QByteArray("Vocal Warm"));
    QCOMPARE(read.presets[4].lock, uint8_t(1));
    QCOMPARE(read.presets[4].values, written.presets[4].values);
    QCOMPARE(read.presetSummary(4).crc_plain, written.presetSummary(4).crc_plain);
    QVERIFY(!read.presets[79].hasSettings);
    // Slot 79 comes back without settings but keeps its checksum.
    QCOMPARE(read.presets[79].crcPlain, 0x12345678u);
}

void tst_SnapshotFile::fileIsReadableInCatalogueOrderWithoutThePassword()
{
    const QByteArray json = sample().toJson();
    QVERIFY(!json.contains("RemotePw"));
    // Neither the setting's name nor the password's value, printed as a decimal number, may appear
    // anywhere in the file.
    QVERIFY(!json.contains(QByteArray::number(0xDEADBEEFu)));
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    QCOMPARE(root["format"].toString(), QStringLiteral("q9-snapshot"));
    QCOMPARE(root["version"].toInt(), 1);
    const QJsonArray settings = root["channels"].toArray()[0].toObject()["settings"].toArray();
    QCOMPARE(settings.size(), 37);
    QCOMPARE(settings[0].toObject()["id"].toString(), QStringLiteral("0x0100"));
    QCOMPARE(settings[0].toObject()["name"].toString(), QStringLiteral("Input Gain"));
    QCOMPARE(settings[0].toObject()["value"].toDouble(), 42.0);
    QCOMPARE(settings[1].toObject()["id"].toString(), QStringLiteral("0x0101"));
    QCOMPARE(root["globals"].toArray().size(), 16);
    // Slots are written one-based: slot 4 in the snapshot appears in the file as 5, and it is the
    // first preset entry.
    QCOMPARE(root["presets"].toArray()[0].toObject()["slot"].toInt(), 5);
}

void tst_SnapshotFile::badFilesAreRefusedWithAClearMessage_data()
{
    const QByteArray good = sample().toJson();
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("reason");
    // Half of a good file: the JSON breaks off in the middle.
    QTest::newRow("cut short") << good.left(good.size() / 2) << "cut short";
    QTest::newRow("empty") << QByteArray() << "not complete JSON";
    QTest::newRow("a pending-edits file")
        << QByteArray(R"({"format":"q9-pending-edits","version":1})") << "not a Q9 snapshot";
    QTest::newRow("newer version")
        << edited(good, [](QJsonObject &r) { r["version"] = 2; }) << "format version 2";
    QTest::newRow("no channels") << edited(good, [](QJsonObject &r) { r.remove("channels"); })
                                 << "no list of \"channels\"";
    QTest::newRow("channel missing") << edited(good, [](QJsonObject &r) {
        QJsonArray list = r["channels"].toArray();
        list.removeLast();
        r["channels"] = list;
    }) << "no entry for Mic 4";
    QTest::newRow("text for a number") << edited(good, [](QJsonObject &r) {
        QJsonArray list = r["channels"].toArray();
        QJsonObject channel = list[0].toObject();
        QJsonArray settings = channel["settings"].toArray();
        QJsonObject gain = settings[0].toObject();
        gain["value"] = "loud";
        settings[0] = gain;
        channel["settings"] = settings;
        list[0] = channel;
        r["channels"] = list;
    }) << "Mic 1, 0x0100 (Input Gain): a number is expected";
    QTest::newRow("slot 81") << edited(good, [](QJsonObject &r) {
        QJsonArray list = r["presets"].toArray();
        QJsonObject preset = list[0].toObject();
        // A slot number the file may not use.
        preset["slot"] = 81;
        list[0] = preset;
        r["presets"] = list;
    }) << "valid \"slot\"";
    QTest::newRow("name not ASCII") << edited(good, [](QJsonObject &r) {
        QJsonArray list = r["presets"].toArray();
        QJsonObject preset = list[0].toObject();
        preset["name"] = QStringLiteral("Stimme \u00e4");
        list[0] = preset;
        r["presets"] = list;
    }) << "valid \"name\"";
    QTest::newRow("checksum below zero") << edited(good, [](QJsonObject &r) {
        QJsonArray list = r["presets"].toArray();
        // Changes the second preset entry, the summary-only one, which has checksums but no
        // settings.
        QJsonObject preset = list[1].toObject();
        preset["checksums"] = QJsonObject{{"plain", -5}, {"follow", 0}, {"secret", 0}};
        list[1] = preset;
        r["presets"] = list;
    }) << "valid \"checksums\"";
    QTest::newRow("unknown lock") << edited(good, [](QJsonObject &r) {
        QJsonArray list = r["presets"].toArray();
        QJsonObject preset = list[0].toObject();
        preset["lock"] = "sealed";
        list[0] = preset;
        r["presets"] = list;
    }) << "unknown \"lock\"";
}

void tst_SnapshotFile::badFilesAreRefusedWithAClearMessage()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, reason);
    // Starts from the full sample rather than an empty snapshot, so an unchanged toJson shows that
    // no part of the bad file was taken in.
    tcSnapshot snapshot = sample();
    const QByteArray before = snapshot.toJson();
    QString why;
    // -1 marks a refused file, and why says what was wrong with it.
    QCOMPARE(snapshot.fromJson(json, &why), -1);
    QVERIFY2(why.contains(reason), qPrintable(why));
    QCOMPARE(snapshot.toJson(), before); // a refused file changes nothing
}

void tst_SnapshotFile::anotherMapVersionIsReadWithDefaultsAndSaysSo()
{
    const QByteArray json = edited(sample().toJson(), [](QJsonObject &r) {
        QJsonObject unit = r["unit"].toObject();
        // 0x0102 is 258, the number the note is expected to give.
        unit["settingsMapVersion"] = 0x0102;
        r["unit"] = unit;
        QJsonArray list = r["channels"].toArray();
        QJsonObject channel = list[0].toObject();
        QJsonArray settings = channel["settings"].toArray();
        settings.removeAt(0); // this map version had no input gain
        // An id this build does not know; it must be named in the notes, not refused.
        settings.append(QJsonObject{{"id", "0x0999"}, {"name", "Future"}, {"value", 1}});
        channel["settings"] = settings;
        list[0] = channel;
        r["channels"] = list;
    });
    tcSnapshot snapshot;
    // The file is accepted (0) despite the older map version and the changed settings.
    QCOMPARE(snapshot.fromJson(json), 0);
    SETTINGS defaults;
    // The input gain missing from the file takes its default value.
    QCOMPARE(float_of_bits(snapshot.channels[0].values[0]), defaults.value(0x0100));
    const QString notes = snapshot.notes().join('\n');
    QVERIFY2(notes.contains("settings map version 258"), qPrintable(notes));
    QVERIFY2(notes.contains("Input Gain (0x0100)"), qPrintable(notes));
    QVERIFY2(notes.contains("0x0999"), qPrintable(notes));
}

void tst_SnapshotFile::aFailedSaveLeavesTheOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("b.q9snap");
    tcSnapshot small;
    QCOMPARE(small.save(path), 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // A bigger snapshot on a disk that fills up half-way.
    const tcSnapshot big = sample();
    QString why;
    int result = 0;
    {
        // Limits file writes to half of the small file's size, so the bigger snapshot cannot be
        // written in full; the scope ends the limit before the old file is read back.
        tcFileSizeLimit limit(before.size() / 2);
        QVERIFY(limit.isActive());
        result = big.save(path, &why);
    }
    QCOMPARE(result, -1);
    QVERIFY(!why.isEmpty());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    // The folder holds only the original file, with no leftover partial or temporary file next to
    // it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"b.q9snap"});
}

QTEST_GUILESS_MAIN(tst_SnapshotFile)
#include "tst_snapshotFile.moc"

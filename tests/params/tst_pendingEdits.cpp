/*
 * Tests tcPendingEdits, a set of values keyed by channel and parameter id, each stored as raw 32
 * bits; floats go in through bits_of_float. set replaces an earlier value for the same key and
 * refuses ids that do not belong to the given channel. edits returns channels in order, in
 * catalogue order within each, with the globals last. toJson and fromJson convert the set to and
 * from a readable JSON document, and save and load do the same through a file, returning 0 on
 * success and -1 with a reason on refusal.
 */
#include "tcLittleEndian.h"
#include "tcParamJson.h"
#include "tcPendingEdits.h"
#include "tcSettings.h"

#include <QtTest>

#include <clocale>

// The edits held while the processor cannot take them, and their file.
class tst_PendingEdits : public QObject
{
    Q_OBJECT

private slots:
    void keepsTheNewestValuePerParameterInOrder();
    void refusesParametersWithoutAPlace_data();
    void refusesParametersWithoutAPlace();
    void fileRoundTripKeepsEveryValue();
    void fileIsReadableAndNamesTheParameters();
    void badFilesAreRefusedWithAReason_data();
    void badFilesAreRefusedWithAReason();
    void unknownParametersAreSkipped();
    void floatsAreWrittenAsShortAsTheyRead_data();
    void floatsAreWrittenAsShortAsTheyRead();
    void emptySetRemovesTheFile();
    void symbolicLinkIsNeverWrittenThrough();
};

void tst_PendingEdits::keepsTheNewestValuePerParameterInOrder()
{
    tcPendingEdits pending;
    // Globals is the channel value for global parameters. Values are plain bits, so 1 means "In"
    // for a bool.
    QVERIFY(pending.set(tcPendingEdits::Globals, 0x8001, 1));
    QVERIFY(pending.set(2, 0x1604, bits_of_float(4.0f)));
    QVERIFY(pending.set(0, 0x0180, bits_of_float(-3.0f)));
    QVERIFY(pending.set(0, 0x0100, bits_of_float(30.0f)));
    QVERIFY(pending.set(0, 0x0100, bits_of_float(42.0f))); // the newer value wins
    // Four entries, not five: the second 0x0100 on channel 0 replaced the first.
    QCOMPARE(pending.count(), 4);
    const auto edits = pending.edits();
    // Channels in order, each in catalogue order, the globals last.
    QCOMPARE(edits[0].channel, 0);
    QCOMPARE(edits[0].id, uint16_t(0x0100));
    QCOMPARE(edits[0].value, bits_of_float(42.0f));
    QCOMPARE(edits[1].id, uint16_t(0x0180));
    QCOMPARE(edits[2].channel, 2);
    QCOMPARE(edits[3].channel, int(tcPendingEdits::Globals));
    // remove reports whether an entry was there, so the second remove finds nothing.
    QVERIFY(pending.remove(0, 0x0100));
    QVERIFY(!pending.contains(0, 0x0100));
    QVERIFY(!pending.remove(0, 0x0100));
    // countText uses the singular only for 1.
    QCOMPARE(tcPendingEdits::countText(1), QStringLiteral("1 change not sent"));
    QCOMPARE(tcPendingEdits::countText(3), QStringLiteral("3 changes not sent"));
}

void tst_PendingEdits::refusesParametersWithoutAPlace_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("id");
    // A global id is valid only on Globals, and a setting id only on channels 0 to 3. Channels 4
    // and -2 are out of range, and 0x7777 is in neither catalogue.
    QTest::newRow("a global on a channel") << 0 << 0x8001;
    QTest::newRow("a setting on the globals") << int(tcPendingEdits::Globals) << 0x0100;
    QTest::newRow("channel 4") << 4 << 0x0100;
    QTest::newRow("channel -2") << -2 << 0x0100;
    QTest::newRow("unknown identifier") << 1 << 0x7777;
}

void tst_PendingEdits::refusesParametersWithoutAPlace()
{
    QFETCH(int, channel);
    QFETCH(int, id);
    tcPendingEdits pending;
    QVERIFY(!pending.set(channel, uint16_t(id), 1));
    // A refused set adds nothing.
    QVERIFY(pending.isEmpty());
}

void tst_PendingEdits::fileRoundTripKeepsEveryValue()
{
    QTemporaryDir dir;
    // The pending subfolder does not exist yet, so save must create it; the space in the file name
    // is part of the test.
    const QString path = dir.filePath("pending/Studio A.json");
    tcPendingEdits pending;
    pending.set(0, 0x0100, bits_of_float(-10.0f));
    pending.set(1, 0x1602, 0);
    pending.set(3, 0x128B, bits_of_float(0.5f));
    pending.set(tcPendingEdits::Globals, 0x8004, 1);
    QCOMPARE(pending.save(path, "Studio A"), 0);

    tcPendingEdits read;
    read.set(2, 0x0100, 5); // replaced by the file's content
    QCOMPARE(read.load(path), 0);
    QCOMPARE(read.count(), 4);
    const auto a = pending.edits();
    const auto b = read.edits();
    // Both sets order their edits the same way, so the rows can be compared by index.
    for (size_t i = 0; i < a.size(); ++i) {
        QCOMPARE(b[i].channel, a[i].channel);
        QCOMPARE(b[i].id, a[i].id);
        QCOMPARE(b[i].value, a[i].value);
    }
    // A missing file is no edits at all.
    QCOMPARE(read.load(dir.filePath("none.json")), 0);
    QVERIFY(read.isEmpty());
}

void tst_PendingEdits::fileIsReadableAndNamesTheParameters()
{
    tcPendingEdits pending;
    pending.set(0, 0x0100, bits_of_float(32.5f));
    pending.set(tcPendingEdits::Globals, 0x8001, 1);
    const QJsonObject root = QJsonDocument::fromJson(pending.toJson("Sim")).object();
    // The root holds a format name, a version, the device as passed to toJson, and the edits
    // array.
    QCOMPARE(root["format"].toString(), QStringLiteral("q9-pending-edits"));
    QCOMPARE(root["version"].toInt(), 1);
    QCOMPARE(root["device"].toString(), QStringLiteral("Sim"));
    const QJsonArray edits = root["edits"].toArray();
    QCOMPARE(edits[0]["channel"].toInt(), 1); // counted as the panel names them, from Mic 1
    QCOMPARE(edits[0]["id"].toString(), QStringLiteral("0x0100"));
    QCOMPARE(edits[0]["name"].toString(), QStringLiteral("Input Gain"));
    QCOMPARE(edits[0]["value"].toDouble(), 32.5);
    // A globals entry writes its channel as the string "globals" and a bool value as a JSON
    // boolean, while the float edit above is a JSON number.
    QCOMPARE(edits[1]["channel"].toString(), QStringLiteral("globals"));
    QCOMPARE(edits[1]["value"].toBool(), true);
}

void tst_PendingEdits::badFilesAreRefusedWithAReason_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("reason");
    QTest::newRow("cut short") << QByteArray(R"({"format":"q9-pending-edits","version":1,"ed)")
                               << "not complete JSON";
    QTest::newRow("another format")
        << QByteArray(R"({"format":"q9-snapshot","version":1})") << "not a file of pending edits";
    QTest::newRow("newer version")
        << QByteArray(R"({"format":"q9-pending-edits","version":9})") << "format version 9";
    QTest::newRow("an array") << QByteArray("[1,2]") << "not a file of pending edits";
}

void tst_PendingEdits::badFilesAreRefusedWithAReason()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, reason);
    tcPendingEdits pending;
    pending.set(0, 0x0100, 1);
    QString why;
    // fromJson returns -1 on refusal and writes the reason to why; each row looks for its phrase
    // inside that reason.
    QCOMPARE(pending.fromJson(json, &why), -1);
    QVERIFY2(why.contains(reason), qPrintable(why));
    QCOMPARE(pending.count(), 1); // a refused file changes nothing
}

void tst_PendingEdits::unknownParametersAreSkipped()
{
    // Of the six entries, the first and fifth are valid. The others name an unknown id, give a
    // string for a bool, use channel 7, or give null. Each of those is skipped, and the file as a
    // whole is still accepted.
    const QByteArray json = R"({"format":"q9-pending-edits","version":1,"edits":[
        {"channel":1,"id":"0x0100","value":30},
        {"channel":1,"id":"0x0999","value":1},
        {"channel":2,"id":"0x0101","value":"yes"},
        {"channel":7,"id":"0x0101","value":true},
        {"channel":"globals","id":"0x8002","value":true},
        {"channel":3,"id":"0x1604","value":null}]})";
    tcPendingEdits pending;
    QCOMPARE(pending.fromJson(json), 0);
    QCOMPARE(pending.count(), 2);
    uint32_t value = 0;
    // value reports whether the entry exists and writes it into value; channel 1 in the file is
    // channel 0 here.
    QVERIFY(pending.value(0, 0x0100, value));
    QCOMPARE(float_of_bits(value), 30.0f);
    QVERIFY(pending.value(tcPendingEdits::Globals, 0x8002, value));
    QCOMPARE(value, 1u);
}

void tst_PendingEdits::floatsAreWrittenAsShortAsTheyRead_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("ratio") << 3.22f << QByteArray("3.22");
    QTest::newRow("tenth") << 0.1f << QByteArray("0.1");
    QTest::newRow("negative") << -79.5f << QByteArray("-79.5");
    QTest::newRow("bandwidth") << 0.67f << QByteArray("0.67");
}

void tst_PendingEdits::floatsAreWrittenAsShortAsTheyRead()
{
    QFETCH(float, value);
    QFETCH(QByteArray, text);
    // A comma-decimal locale must not change the file.
    const QByteArray saved = setlocale(LC_NUMERIC, nullptr);
    // A German locale uses a decimal comma. If it is not installed, setlocale fails and the test
    // runs under the old locale.
    setlocale(LC_NUMERIC, "de_DE.UTF-8");
    tcPendingEdits pending;
    pending.set(0, 0x1604, bits_of_float(value));
    const QByteArray json = pending.toJson("Sim");
    // The locale is restored before any check. A failing check returns from the slot, so it cannot
    // leave the locale changed for later slots.
    setlocale(LC_NUMERIC, saved.constData());
    // The value must appear as the shortest text that reads back to the same float, written with a
    // point, at the end of its line.
    QVERIFY2(json.contains("\"value\": " + text + "\n"), json.constData());
    tcPendingEdits read;
    QCOMPARE(read.fromJson(json), 0);
    uint32_t back = 0;
    QVERIFY(read.value(0, 0x1604, back));
    // Reading the text back must give the identical bit pattern, not just a nearby float.
    QCOMPARE(back, bits_of_float(value));
}

void tst_PendingEdits::emptySetRemovesTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Sim.json");
    tcPendingEdits pending;
    pending.set(0, 0x0100, 1);
    QCOMPARE(pending.save(path, "Sim"), 0);
    QVERIFY(QFile::exists(path));
    pending.clear();
    // Saving an empty set deletes the existing file and still returns 0.
    QCOMPARE(pending.save(path, "Sim"), 0);
    QVERIFY(!QFile::exists(path));
}

void tst_PendingEdits::symbolicLinkIsNeverWrittenThrough()
{
    QTemporaryDir dir;
    const QString target = dir.filePath("target.txt");
    QFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("keep");
    file.close();
    const QString path = dir.filePath("Sim.json");
    // Sim.json is made a link to target.txt before saving.
    QVERIFY(QFile::link(target, path));
    tcPendingEdits pending;
    pending.set(0, 0x0100, 1);
    QString why;
    // save must refuse with -1 and a reason rather than follow the link, and target.txt must still
    // hold "keep".
    QCOMPARE(pending.save(path, "Sim", &why), -1);
    QVERIFY(!why.isEmpty());
    QFile check(target);
    QVERIFY(check.open(QIODevice::ReadOnly));
    QCOMPARE(check.readAll(), QByteArray("keep"));
}

// QTEST_GUILESS_MAIN creates a QCoreApplication without GUI support before running the slots.
QTEST_GUILESS_MAIN(tst_PendingEdits)
#include "tst_pendingEdits.moc"

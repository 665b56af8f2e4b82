/*
 * Checks the two parameter catalogues against hand-written expectations: settings() with 37 rows
 * and globals() with 17. Each row is checked both in its catalogue descriptor and through a
 * default-built SETTINGS or GLOBALS container. Names, kinds, follow flags, limit rows, default
 * rows and fixed-width texts must therefore agree end to end. Further slots walk each catalogue
 * with first_id and next_id, look up kind and follow flags for listed, unlisted and foreign ids,
 * and check how passes_filter treats the follow-in and follow-out rows.
 */
#include "tcGlobals.h"
#include "tcParamCatalogue.h"
#include "tcSettings.h"

#include <QtTest>

class tst_ParamCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void settingsRows_data();
    void settingsRows();
    void globalsRows_data();
    void globalsRows();
    void walkFollowsTableOrder();
    void nextId_data();
    void nextId();
    void kindAndFlags_data();
    void kindAndFlags();
    void passesFilter_data();
    void passesFilter();
};

void tst_ParamCatalogue::settingsRows_data()
{
    // seq is the 1-based place in catalogue order, and kind is the tcParamKind value as an int;
    // settingsRows treats 1 as Float and any other kind as bool. The three row columns are
    // positions, and the three text columns are what those positions print.
    QTest::addColumn<int>("seq");
    QTest::addColumn<uint>("id");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<uint>("minRow");
    QTest::addColumn<uint>("maxRow");
    QTest::addColumn<uint>("defRow");
    QTest::addColumn<QByteArray>("minText");
    QTest::addColumn<QByteArray>("maxText");
    QTest::addColumn<QByteArray>("defText");
    QTest::addColumn<int>("flags"); // 1 follow-in, 2 follow-out

    // Mirrors the columns one to one, so the expected catalogue can be written as one
    // brace-initialised line per row and fed to addRow in column order.
    struct Row
    {
        int seq;
        uint id;
        const char *name;
        int kind;
        uint minRow, maxRow, defRow;
        const char *minText, *maxText, *defText;
        int flags;
    };
    // Bool rows: positions 0 to 1, the default in defRow.
    const Row rows[] = {
        {1, 0x0100, "Input Gain", 1, 10, 90, 40, "-10.0 dB", "+70.0 dB", "+20.0 dB", 1},
        {2, 0x0101, "Phase Rotator", 3, 0, 1, 0, "Out", "In", "Out", 0},
        {3, 0x0102, "Phase Invert", 3, 0, 1, 0, "Out", "In", "Out", 0},
        {4, 0x0103, "Phantom Power", 3, 0, 1, 0, "Out", "In", "Out", 0},
        {5, 0x0180, "Output Gain", 1, 0, 176, 140, "OFF     ", "+18.0 dB", "  0.0 dB", 2},
        {6, 0x0181, "Limiter", 3, 0, 1, 0, "Out", "In", "Out", 0},
        {7, 0x0203, "Highpass In", 3, 0, 1, 0, "Out", "In", "Out", 0},
        {8, 0x0204, "Lowpass In", 3, 0, 1, 0, "Out", "In", "Out", 0},
        {9, 0x0201, "Higpass", 1, 8, 145, 57, " 20.0 Hz", "1.00 kHz", " 80.0 Hz", 0},
        {10, 0x0202, "Lowpass", 1, 145, 249, 193, "1.00 kHz", "20.0 kHz", "4.00 kHz", 0},
        {11, 0x1400, "In", 3, 0, 1, 0, "Out", "In", "Out", 0},
        {12, 0x1401, "Depth", 1, 80, 140, 140, "-30.0 dB", "  0.0 dB", "  0.0 dB", 0},
        {13, 0x1402, "Threshold", 1, 20, 140, 140, "-60.0 FS", "  0.0 FS", "  0.0 FS", 0},
        {14, 0x1403, "Close", 1, 115, 225, 160, " 50.0 mS", "3.000 S ", "300.0 mS", 0},
        {15, 0x1500, "In", 3, 0, 1, 0, "Out", "In", "Out", 0},
        {16, 0x1501, "Frequency", 1, 8, 249, 193, " 20.0 Hz", "20.0 kHz", "4.00 kHz", 0},
        {17, 0x1502, "Threshold", 1, 20, 120, 60, "-60.0 FS", "-10.0 FS", "-40.0 FS", 0},
        {18, 0x1503, "Release", 1, 115, 180, 140, " 50.0 mS", "500.0 mS", "100.0 mS", 0},
        {19, 0x1600, "In", 3, 0, 1, 0, "Out", "In", "Out", 0},
        {20, 0x1601, "Lookahead Limiter", 3, 0, 1, 0, "Out", "In", "Out", 0},
        {21, 0x1602, "Low Latency", 3, 0, 1, 1, "Out", "In", "In", 0},
        {22, 0x1603, "Threshold", 1, 40, 120, 60, "-50.0 FS", "-10.0 FS", "-40.0 FS", 0},
        {23, 0x1604, "Ratio", 1, 0, 151, 35, "1.00 : 1", "20.0 : 1", "2.00 : 1", 0},
        {24, 0x1605, "Attack", 1, 20, 180, 20, "  2.0 mS", "500.0 mS", "  2.0 mS", 0},
        {25, 0x1606, "Release", 1, 98, 205, 145, " 33.0 mS", "1.000 S ", "150.0 mS", 0},
        {26, 0x1280, "EQ Enable", 3, 0, 1, 0, "Out", "In", "Out", 0},
        {27, 0x1281, "EQ Pre Compressor", 3, 0, 1, 1, "Out", "In", "In", 0},
        {28, 0x1282, "Para EQ 1 Freq", 1, 8, 249, 137, " 20.0 Hz", "20.0 kHz", " 800  Hz", 0},
        {29, 0x1283, "Para EQ 2 Freq", 1, 8, 249, 181, " 20.0 Hz", "20.0 kHz", "2.80 kHz", 0},
        {30, 0x1284, "Para EQ 1 BW", 1, 10, 97, 40, "0.20 oct", "3.00 oct", "0.50 oct", 0},
        {31, 0x1285, "Para EQ 2 BW", 1, 10, 97, 48, "0.20 oct", "3.00 oct", "0.66 oct", 0},
        {32, 0x1286, "Para EQ 1 Lift", 1, 112, 168, 132, "-14.0 dB", "+14.0 dB", "- 4.0 dB", 0},
        {33, 0x1287, "Para EQ 2 Lift", 1, 112, 168, 146, "-14.0 dB", "+14.0 dB", "+ 3.0 dB", 0},
        {34, 0x1288, "Shelf EQ 3 Freq", 1, 8, 89, 40, " 20.0 Hz", " 198  Hz", " 50.0 Hz", 0},
        {35, 0x1289, "Shelf EQ 4 Freq", 1, 169, 249, 217, "2.00 kHz", "20.0 kHz", "8.00 kHz", 0},
        {36, 0x128A, "Shelf EQ 3 Lift", 1, 112, 168, 152, "-14.0 dB", "+14.0 dB", "+ 6.0 dB", 0},
        {37, 0x128B, "Shelf EQ 4 Lift", 1, 112, 168, 156, "-14.0 dB", "+14.0 dB", "+ 8.0 dB", 0},
    };
    // Row names carry the sequence number because several names repeat, such as "In" and
    // "Threshold", and QTest needs distinct data row names.
    for (const Row &r : rows) {
        QTest::addRow("%d %s", r.seq, r.name)
            << r.seq << r.id << QByteArray(r.name) << r.kind << r.minRow << r.maxRow << r.defRow
            << QByteArray(r.minText) << QByteArray(r.maxText) << QByteArray(r.defText) << r.flags;
    }
}

void tst_ParamCatalogue::settingsRows()
{
    QFETCH(int, seq);
    QFETCH(uint, id);
    QFETCH(QByteArray, name);
    QFETCH(int, kind);
    QFETCH(uint, minRow);
    QFETCH(uint, maxRow);
    QFETCH(uint, defRow);
    QFETCH(QByteArray, minText);
    QFETCH(QByteArray, maxText);
    QFETCH(QByteArray, defText);
    QFETCH(int, flags);

    const tcParamCatalogue &table = tcParamCatalogue::settings();
    // count is checked in every row, so a catalogue that grows or shrinks fails each row, not just
    // one.
    QCOMPARE(table.count(), 37);
    // index_of is zero-based, hence seq - 1. The ids are not sorted, so this pins the table order
    // itself.
    QCOMPARE(table.index_of(uint16_t(id)), seq - 1);
    const tcParamDescriptor *row = table.descriptor(uint16_t(id));
    QVERIFY(row);
    QCOMPARE(QByteArray(row->name), name);
    QCOMPARE(int(row->kind), kind);
    // Bit 0 of flags is follow_in and bit 1 is follow_out; only Input Gain and Output Gain set
    // either one.
    QCOMPARE(int(row->follow_in), flags & 1);
    QCOMPARE(int(row->follow_out), (flags >> 1) & 1);
    QCOMPARE(int(row->secret), 0);
    // No settings row is an Int, so all three int fields stay zero; OR-ing them checks all three
    // at once.
    QCOMPARE(row->int_default | row->int_min | row->int_max, 0u);

    // A default-built container holds every parameter at its default position, so pos must equal
    // defRow and current_text the default text.
    const SETTINGS settings;
    const auto pid = uint16_t(id);
    QCOMPARE(settings.name(pid), tcString(name.constData()));
    QCOMPARE(settings.min_pos(pid), minRow);
    QCOMPARE(settings.max_pos(pid), maxRow);
    QCOMPARE(settings.pos(pid), defRow);
    // All the texts are eight characters wide and padded with spaces, such as "OFF     " at Output
    // Gain's lowest row.
    QCOMPARE(settings.value_text(pid, minRow), tcString(minText.constData()));
    QCOMPARE(settings.value_text(pid, maxRow), tcString(maxText.constData()));
    QCOMPARE(settings.current_text(pid), tcString(defText.constData()));
    // Float rows must have a float entry and no bool entry. Bool rows must have a bool entry whose
    // default is defRow, 0 or 1. Neither kind may have an int entry.
    if (kind == tcParamKind::Float) {
        QVERIFY(settings.float_entry(pid));
        QVERIFY(!settings.bool_entry(pid));
    } else {
        QVERIFY(settings.bool_entry(pid));
        QCOMPARE(uint(settings.bool_default(pid)), defRow);
    }
    QVERIFY(!settings.int_entry(pid));
}

void tst_ParamCatalogue::globalsRows_data()
{
    QTest::addColumn<int>("seq");
    QTest::addColumn<uint>("id");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<uint>("def");
    // The channel letters A to D build the names, and the ids step by one per channel.
    const char *channels = "ABCD";
    // RemotePw is the only Int global (kind 2) and the first row.
    QTest::newRow("RemotePw") << 1 << 0x8000u << QByteArray("RemotePw") << 2 << 0u;
    // Each pass adds one channel's four bools. The ids step by 0x10 between groups, and seq places
    // each group of four together: phantom 2 to 5, phantom follow 6 to 9, gain follow 10 to 13,
    // output follow 14 to 17. Only the two gain follow groups default to 1.
    for (int c = 0; c < 4; ++c) {
        const QByteArray ch(1, channels[c]);
        QTest::addRow("phantom %c", channels[c])
            << 2 + c << 0x8001u + c << "PhantomPower" + ch << 3 << 0u;
        QTest::addRow("ppwr follow %c", channels[c])
            << 6 + c << 0x8011u + c << "Inp" + ch + "_PPwrFollowPset" << 3 << 0u;
        QTest::addRow("gain follow %c", channels[c])
            << 10 + c << 0x8021u + c << "Inp" + ch + "_GainFollowPset" << 3 << 1u;
        QTest::addRow("out follow %c", channels[c])
            << 14 + c << 0x8031u + c << "Out" + ch + "_GainFollowPset" << 3 << 1u;
    }
}

void tst_ParamCatalogue::globalsRows()
{
    QFETCH(int, seq);
    QFETCH(uint, id);
    QFETCH(QByteArray, name);
    QFETCH(int, kind);
    QFETCH(uint, def);
    const tcParamCatalogue &table = tcParamCatalogue::globals();
    // 17 rows: RemotePw plus four groups of four.
    QCOMPARE(table.count(), 17);
    const auto pid = uint16_t(id);
    QCOMPARE(table.index_of(pid), seq - 1);
    QCOMPARE(int(table.kind(pid)), kind);

    const GLOBALS globals;
    QCOMPARE(globals.name(pid), tcString(name.constData()));
    // int_value gives the default for both kinds: 0 for RemotePw, and 0 or 1 for the bools.
    QCOMPARE(globals.int_value(pid), def);
    if (kind == tcParamKind::Int) {
        // The Int global spans the whole unsigned range and prints as eight hex digits, so its
        // default 0 reads "00000000".
        QCOMPARE(globals.int_min(pid), 0u);
        QCOMPARE(globals.int_max(pid), 0xFFFFFFFFu);
        QCOMPARE(globals.current_text(pid), tcString("00000000"));
    } else {
        QCOMPARE(globals.bool_default(pid), uint8_t(def));
        QCOMPARE(globals.current_text(pid), tcString(def ? "In" : "Out"));
        // Bool globals report 0 for both int limits; those limits carry a range only for the Int
        // row.
        QCOMPARE(globals.int_min(pid), 0u);
        QCOMPARE(globals.int_max(pid), 0u);
    }
}

void tst_ParamCatalogue::walkFollowsTableOrder()
{
    for (const tcParamCatalogue *table :
         {&tcParamCatalogue::settings(), &tcParamCatalogue::globals()}) {
        int seen = 0;
        // next_id must reach ParamIdNone after the last row, or the loop would not end.
        for (uint16_t id = table->first_id(); id != ParamIdNone; id = table->next_id(id)) {
            // Stops the check before at(seen) could read past the table if the walk revisits ids
            // or runs on.
            QVERIFY(seen < table->count());
            // Each id of the walk must be the row at the same index, so the walk follows table
            // order and not id order.
            QCOMPARE(table->at(seen).id, id);
            ++seen;
        }
        QCOMPARE(seen, table->count());
    }
    // The first ids are the first rows: Input Gain and RemotePw.
    QCOMPARE(tcParamCatalogue::settings().first_id(), uint16_t(0x0100));
    QCOMPARE(tcParamCatalogue::globals().first_id(), uint16_t(0x8000));
}

void tst_ParamCatalogue::nextId_data()
{
    QTest::addColumn<bool>("globals");
    QTest::addColumn<uint>("id");
    QTest::addColumn<uint>("next");
    // next_id returns the next row of the table, so 0x0103 is followed by 0x0180, not 0x0104.
    QTest::newRow("0x0103") << false << 0x0103u << 0x0180u;
    // Table order can go back in id: 0x0204 (Lowpass In) is followed by 0x0201.
    QTest::newRow("table order") << false << 0x0204u << 0x0201u;
    // After the last row, for an id not in the catalogue, and for the end value itself, next_id
    // returns 0xFFFF. A walk started from a bad id therefore ends at once.
    QTest::newRow("last") << false << 0x128Bu << 0xFFFFu;
    QTest::newRow("unlisted") << false << 0x0999u << 0xFFFFu;
    QTest::newRow("end marker") << false << 0xFFFFu << 0xFFFFu;
    // The last phantom switch leads on to the first phantom follow switch, the start of the next
    // group.
    QTest::newRow("global") << true << 0x8004u << 0x8011u;
    QTest::newRow("global last") << true << 0x8034u << 0xFFFFu;
    // A settings id is unknown to the globals catalogue, so its walk ends at once.
    QTest::newRow("setting in globals") << true << 0x0100u << 0xFFFFu;
}

void tst_ParamCatalogue::nextId()
{
    QFETCH(bool, globals);
    QFETCH(uint, id);
    QFETCH(uint, next);
    const tcParamCatalogue &table =
        globals ? tcParamCatalogue::globals() : tcParamCatalogue::settings();
    QCOMPARE(uint(table.next_id(uint16_t(id))), next);
}

void tst_ParamCatalogue::kindAndFlags_data()
{
    QTest::addColumn<bool>("globals");
    QTest::addColumn<uint>("id");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("followIn");
    QTest::addColumn<int>("followOut");
    // Kind 255 marks an id the catalogue does not hold, and for those ids both follow flags read
    // 0.
    QTest::newRow("int global") << true << 0x8000u << 2 << 0 << 0;
    QTest::newRow("setting in globals") << true << 0x0100u << 255 << 0 << 0;
    QTest::newRow("input gain") << false << 0x0100u << 1 << 1 << 0;
    QTest::newRow("output gain") << false << 0x0180u << 1 << 0 << 1;
    QTest::newRow("bool setting") << false << 0x1600u << 3 << 0 << 0;
    QTest::newRow("unlisted") << false << 0x0999u << 255 << 0 << 0;
    // Ids of the other catalogue count as unknown, in both directions.
    QTest::newRow("global in settings") << false << 0x8021u << 255 << 0 << 0;
}

void tst_ParamCatalogue::kindAndFlags()
{
    QFETCH(bool, globals);
    QFETCH(uint, id);
    QFETCH(int, kind);
    QFETCH(int, followIn);
    QFETCH(int, followOut);
    const tcParamCatalogue &table =
        globals ? tcParamCatalogue::globals() : tcParamCatalogue::settings();
    const auto pid = uint16_t(id);
    QCOMPARE(int(table.kind(pid)), kind);
    QCOMPARE(int(table.follow_in(pid)), followIn);
    QCOMPARE(int(table.follow_out(pid)), followOut);
    QCOMPARE(int(table.secret(pid)), 0);
    // descriptor returns null exactly for the ids whose kind is 255.
    QCOMPARE(table.descriptor(pid) != nullptr, kind != 255);
}

void tst_ParamCatalogue::passesFilter_data()
{
    QTest::addColumn<uint>("id");
    QTest::addColumn<uint>("flags");
    QTest::addColumn<bool>("passes");
    // Flag bit 0x10 skips the follow-in row (Input Gain) and bit 0x02 the follow-out row (Output
    // Gain). Rows without a follow flag pass whatever the flags.
    QTest::newRow("no flags") << 0x0100u << 0u << true;
    QTest::newRow("in skipped") << 0x0100u << 0x10u << false;
    QTest::newRow("in kept by out bit") << 0x0100u << 0x02u << true;
    QTest::newRow("out skipped") << 0x0180u << 0x02u << false;
    QTest::newRow("out kept by in bit") << 0x0180u << 0x10u << true;
    QTest::newRow("plain with both") << 0x1604u << 0x12u << true;
    // Bits 0x04 and 0x01 on their own skip nothing.
    QTest::newRow("quick recall flag") << 0x0100u << 0x04u << true;
    QTest::newRow("refuse bit alone") << 0x0100u << 0x01u << true;
}

void tst_ParamCatalogue::passesFilter()
{
    QFETCH(uint, id);
    QFETCH(uint, flags);
    QFETCH(bool, passes);
    QCOMPARE(tcParamCatalogue::settings().passes_filter(uint16_t(id), flags), passes);
}

// Runs the slots without an application object; the moc include builds the Q_OBJECT class declared
// in this file.
QTEST_APPLESS_MAIN(tst_ParamCatalogue)
#include "tst_paramCatalogue.moc"

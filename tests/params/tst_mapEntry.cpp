/*
 * Tests the three map entry kinds. MAP_FLOAT stores a row position into a shared value table and
 * snaps values to the nearest row within its limits. MAP_INT stores a clamped unsigned value with
 * an optional printf format, and MAP_BOOL stores a position of 0 or 1. Float checks build entries
 * through entryOn and compare pos_of against nearestByScan, a brute-force nearest-row search, on
 * every meaningful row and around each midpoint. Each data-driven slot has a _data twin that adds
 * QTest rows, and the body fetches those columns by name and type.
 */
#include "tcMapEntry.h"

#include <QtTest>

#include <cmath>
#include <limits>

// Lets tcValueTableId serve as a QTest column type; addColumn and QFETCH need it registered as a
// metatype.
Q_DECLARE_METATYPE(tcValueTableId)

namespace {

// Builds a float entry with id 1 and name "test" over all t.size rows of the table, which
// floatValueAndTexts checks; the arguments go in as default, then min, then max.
MAP_FLOAT entryOn(tcValueTableId id, float def, float min, float max)
{
    const tcValueTable &t = value_table(id);
    return MAP_FLOAT(1, def, min, max, t.rows, t.size, "test");
}

// Reference: the nearest of all rows by a plain scan, the lower row winning a tie of the
// single-precision differences.
uint32_t nearestByScan(const tcValueTable &t, uint32_t lo, uint32_t hi, float x)
{
    // The best row is replaced only on a strictly smaller difference, which is what lets the
    // lowest row keep a tie. A NaN x makes every difference NaN, so no comparison succeeds and lo
    // is returned. Both bounds are inclusive rows.
    uint32_t best = lo;
    float bestDistance = std::fabs(x - t.rows[lo].value);
    for (uint32_t r = lo + 1; r <= hi; ++r) {
        const float d = std::fabs(x - t.rows[r].value);
        if (d < bestDistance) {
            best = r;
            bestDistance = d;
        }
    }
    return best;
}

} // namespace

class tst_MapEntry : public QObject
{
    Q_OBJECT

private slots:
    void posOfEdgeCases_data();
    void posOfEdgeCases();
    void posOfMatchesScanOnEveryRow_data();
    void posOfMatchesScanOnEveryRow();
    void floatLimitsSnapToRows();
    void floatSetPosAndReset();
    void floatValueAndTexts();
    void sizeBits_data();
    void sizeBits();
    void oddSizedTableStaysOnRowZero();
    void intAcceptsEveryUnsignedValue();
    void intClampsAndFormats_data();
    void intClampsAndFormats();
    void boolEntry();
};

// Each entry is built with its default equal to min, so the default plays no part; row is the
// position pos_of must return for x.
void tst_MapEntry::posOfEdgeCases_data()
{
    QTest::addColumn<tcValueTableId>("table");
    QTest::addColumn<float>("min");
    QTest::addColumn<float>("max");
    QTest::addColumn<float>("x");
    QTest::addColumn<uint>("row");
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    using T = tcValueTableId;
    // Bandwidth 0.67 lies between rows 0.66 and 0.68; both differences round to the same
    // single-precision number and the lower row wins.
    QTest::newRow("tie keeps lower") << T::Bandwidth << 0.2f << 3.0f << 0.67f << 48u;
    QTest::newRow("just above tie") << T::Bandwidth << 0.2f << 3.0f << 0.6701f << 49u;
    // The InputGain rows run from row 10 at -10 dB to row 90 at +70 dB, one dB a row. So 12 dB is
    // row 32 and 19.9 dB rounds to row 40 (20 dB). 12.5 dB lies exactly between rows 32 and 33 and
    // keeps the lower one.
    QTest::newRow("exact row") << T::InputGain << -10.0f << 70.0f << 12.0f << 32u;
    QTest::newRow("19.9 dB") << T::InputGain << -10.0f << 70.0f << 19.9f << 40u;
    QTest::newRow("12.2 dB") << T::InputGain << -10.0f << 70.0f << 12.2f << 32u;
    QTest::newRow("half dB tie") << T::InputGain << -10.0f << 70.0f << 12.5f << 32u;
    // Values outside the limits are clamped to the limit rows 90 and 10 before the nearest row is
    // chosen.
    QTest::newRow("above max") << T::InputGain << -10.0f << 70.0f << 100.0f << 90u;
    QTest::newRow("below min") << T::InputGain << -10.0f << 70.0f << -50.0f << 10u;
    // With limits of 0 and 30000 Hz, 1 Hz lands on row 0 and 29000 Hz on row 255, the table's two
    // ends.
    QTest::newRow("below first row") << T::Frequency << 0.0f << 30000.0f << 1.0f << 0u;
    QTest::newRow("above last row") << T::Frequency << 0.0f << 30000.0f << 29000.0f << 255u;
    // With 200 Hz as max, the entry's highest row is 89; floatLimitsSnapToRows shows that row
    // reads 198 Hz.
    QTest::newRow("200 Hz") << T::Frequency << 20.0f << 200.0f << 200.0f << 89u;
    // Infinities clamp like any other out-of-range value, to rows 176 and 0 for limits of -80 and
    // +18.
    QTest::newRow("+inf") << T::Level << -80.0f << 18.0f << inf << 176u;
    QTest::newRow("-inf") << T::Level << -80.0f << 18.0f << -inf << 0u;
    // A NaN of either sign lands on the minimum row, 112 for -14.
    QTest::newRow("NaN to minimum") << T::Level << -14.0f << 14.0f << nan << 112u;
    QTest::newRow("-NaN to minimum") << T::Level << -14.0f << 14.0f << -nan << 112u;
    // A value far above the 0 max still gives row 140, the max row, and never a row beyond it.
    QTest::newRow("filler never reached") << T::Threshold << -60.0f << 0.0f << 99.0f << 140u;
}

void tst_MapEntry::posOfEdgeCases()
{
    QFETCH(tcValueTableId, table);
    QFETCH(float, min);
    QFETCH(float, max);
    QFETCH(float, x);
    QFETCH(uint, row);
    const MAP_FLOAT e = entryOn(table, min, min, max);
    QCOMPARE(e.pos_of(x), row);
}

void tst_MapEntry::posOfMatchesScanOnEveryRow_data()
{
    QTest::addColumn<tcValueTableId>("table");
    QTest::newRow("input gain") << tcValueTableId::InputGain;
    QTest::newRow("level") << tcValueTableId::Level;
    QTest::newRow("threshold") << tcValueTableId::Threshold;
    QTest::newRow("time") << tcValueTableId::Time;
    QTest::newRow("ratio") << tcValueTableId::Ratio;
    QTest::newRow("bandwidth") << tcValueTableId::Bandwidth;
    QTest::newRow("frequency") << tcValueTableId::Frequency;
}

void tst_MapEntry::posOfMatchesScanOnEveryRow()
{
    QFETCH(tcValueTableId, table);
    const tcValueTable &t = value_table(table);
    // Only the meaningful rows are compared; the entry itself is built over t.size rows.
    const uint32_t last = t.meaningful - 1;
    // Putting the limits at the first and last meaningful row values makes every meaningful row
    // reachable, which the min_pos and max_pos checks confirm.
    const MAP_FLOAT e = entryOn(table, t.rows[0].value, t.rows[0].value, t.rows[last].value);
    QCOMPARE(e.min_pos(), 0u);
    QCOMPARE(e.max_pos(), last);
    for (uint32_t r = 0; r <= last; ++r) {
        const float v = t.rows[r].value;
        // Each row's own value must snap back to that row, and value_of must return the stored
        // value unchanged.
        QCOMPARE(e.pos_of(v), r);
        QCOMPARE(e.value_of(r), v);
        if (r == last) {
            break;
        }
        // The midpoint and its neighbouring floats probe the tie rule.
        const float mid = v + (t.rows[r + 1].value - v) / 2.0f;
        // nextafter toward -1e9 and toward 1e9 gives the float just below and just above the
        // midpoint. A tie rule that leans the wrong way, or a comparison that is off by one float,
        // then fails on one of the three probes.
        for (float x : {mid, std::nextafter(mid, -1e9f), std::nextafter(mid, 1e9f)}) {
            QCOMPARE(e.pos_of(x), nearestByScan(t, 0, last, x));
        }
    }
}

void tst_MapEntry::floatLimitsSnapToRows()
{
    // A nominal 200 Hz limit ends at 198.4 Hz: 204.2 Hz is farther away.
    const MAP_FLOAT shelf = entryOn(tcValueTableId::Frequency, 50.0f, 20.0f, 200.0f);
    // The 20 Hz min is row 8 and the 50 Hz default is row 40.
    QCOMPARE(shelf.min_pos(), 8u);
    QCOMPARE(shelf.max_pos(), 89u);
    QCOMPARE(shelf.pos(), 40u);
    QCOMPARE(shelf.pos_text(shelf.max_pos()), tcString(" 198  Hz"));

    // The default is clamped into the limits before it is snapped.
    const MAP_FLOAT high = entryOn(tcValueTableId::InputGain, 95.0f, -10.0f, 70.0f);
    // 95 dB is first clamped to the 70 dB max. So pos is row 90, and default_value reports 70, not
    // 95.
    QCOMPARE(high.pos(), 90u);
    QCOMPARE(high.default_value(), 70.0f);
    const MAP_FLOAT low = entryOn(tcValueTableId::InputGain, -95.0f, -10.0f, 70.0f);
    QCOMPARE(low.pos(), 10u);
    const MAP_FLOAT nanDefault =
        entryOn(tcValueTableId::InputGain, std::numeric_limits<float>::quiet_NaN(), -10.0f, 70.0f);
    // A NaN default is taken as the minimum: row 10, -10 dB.
    QCOMPARE(nanDefault.pos(), 10u);
    QCOMPARE(nanDefault.default_value(), -10.0f);
}

void tst_MapEntry::floatSetPosAndReset()
{
    MAP_FLOAT e = entryOn(tcValueTableId::InputGain, 20.0f, -10.0f, 70.0f);
    QCOMPARE(e.type_code(), tcParamKind::Float);
    QCOMPARE(e.pos(), 40u);
    // set_pos returns true only when the stored position changes, and 40 is already the default
    // position.
    QVERIFY(!e.set_pos(40));
    QVERIFY(e.set_pos(41));
    QCOMPARE(e.pos(), 41u);
    // 1000 is clamped to the max row 90, which is a change. 0xFFFFFFFF also clamps to 90, and
    // since that equals the stored row it returns false.
    QVERIFY(e.set_pos(1000));
    QCOMPARE(e.pos(), 90u);
    QVERIFY(!e.set_pos(0xFFFFFFFFu));
    // Position 0 clamps up to the min row 10.
    QVERIFY(e.set_pos(0));
    QCOMPARE(e.pos(), 10u);
    // reset returns to the default row 40 and, like set_pos, reports whether anything changed.
    QVERIFY(e.reset());
    QCOMPARE(e.pos(), 40u);
    QVERIFY(!e.reset());
    // -3.4 dB snaps to row 17 (row 10 plus 7 dB), whose value is -3.0. Setting -3.4 again lands on
    // the same row and reports no change.
    QVERIFY(e.set_value(-3.4f));
    QCOMPARE(e.pos(), 17u);
    QCOMPARE(e.value(), -3.0f);
    QVERIFY(!e.set_value(-3.4f));
}

void tst_MapEntry::floatValueAndTexts()
{
    const MAP_FLOAT e = entryOn(tcValueTableId::Threshold, -40.0f, -50.0f, -10.0f);
    // pos_text and value_of clamp positions into the limits too: 0 reads as the -50 min, and 200
    // and 255 as the -10 max.
    QCOMPARE(e.pos_text(0), tcString("-50.0 FS"));
    QCOMPARE(e.pos_text(200), tcString("-10.0 FS"));
    QCOMPARE(e.value_of(0), -50.0f);
    QCOMPARE(e.value_of(255), -10.0f);
    // text formats the current position, still the -40 default.
    QCOMPARE(e.text(), tcString("-40.0 FS"));
    QCOMPARE(e.name(), tcString("test"));
    QCOMPARE(e.id(), uint16_t(1));
}

void tst_MapEntry::sizeBits_data()
{
    QTest::addColumn<uint>("size");
    QTest::addColumn<int>("bits");
    // size_bits_of gives the base-2 logarithm for the power-of-two sizes 4 to 4096 listed here. It
    // gives 0 for 2, for 100 (not a power of two) and for 8192.
    QTest::newRow("4") << 4u << 2;
    QTest::newRow("128") << 128u << 7;
    QTest::newRow("256") << 256u << 8;
    QTest::newRow("4096") << 4096u << 12;
    QTest::newRow("2") << 2u << 0;
    QTest::newRow("100") << 100u << 0;
    QTest::newRow("8192") << 8192u << 0;
}

void tst_MapEntry::sizeBits()
{
    QFETCH(uint, size);
    QFETCH(int, bits);
    QCOMPARE(MAP_FLOAT::size_bits_of(size), bits);
}

void tst_MapEntry::oddSizedTableStaysOnRowZero()
{
    const tcValueTable &t = value_table(tcValueTableId::InputGain);
    // Passes 100 as the table size while reusing the InputGain rows. A size of zero bits pins
    // every lookup and the stored position to row 0, whatever the 20 dB default would select.
    const MAP_FLOAT e(7, 20.0f, -10.0f, 70.0f, t.rows, 100, "odd");
    QCOMPARE(e.size_bits(), 0);
    QCOMPARE(e.pos_of(50.0f), 0u);
    QCOMPARE(e.pos(), 0u);
}

void tst_MapEntry::intAcceptsEveryUnsignedValue()
{
    // Limits of 0 and 0xFFFFFFFF cover the whole unsigned range, so no value is clamped.
    MAP_INT e(0x8000, 0, 0, 0xFFFFFFFFu, "RemotePw");
    e.set_format("%08X");
    QCOMPARE(e.type_code(), tcParamKind::Int);
    // Values on both sides of 0x80000000 check that the high bit prints as part of an unsigned hex
    // number. The expected text is upper-case hex padded to eight digits, as "%08X" gives.
    for (uint32_t v : {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xDEADBEEFu, 0xFFFFFFFFu}) {
        e.set_pos(v);
        QCOMPARE(e.pos(), v);
        QCOMPARE(e.text(), tcString(QByteArray::number(v, 16).toUpper().rightJustified(8, '0')));
    }
}

void tst_MapEntry::intClampsAndFormats_data()
{
    // format is the text given to set_format, position the argument to pos_text and set_pos, and
    // text the expected output for an entry limited to 5 to 50.
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<uint>("position");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("no format") << QByteArray() << 7u << QByteArray("7");
    // pos_text clamps like set_pos: 0 prints as 5 and 900 as 50.
    QTest::newRow("clamped low") << QByteArray() << 0u << QByteArray("5");
    QTest::newRow("clamped high") << QByteArray() << 900u << QByteArray("50");
    // A single integer conversion is used as given, with width, flags or literal text around it,
    // including an escaped percent sign.
    QTest::newRow("width") << QByteArray("%3d dB") << 9u << QByteArray("  9 dB");
    QTest::newRow("percent") << QByteArray("%u%%") << 40u << QByteArray("40%");
    // Formats that would read a missing or foreign argument are refused.
    QTest::newRow("string refused") << QByteArray("%s") << 7u << QByteArray("7");
    QTest::newRow("two refused") << QByteArray("%d%d") << 7u << QByteArray("7");
    QTest::newRow("length refused") << QByteArray("%lld") << 7u << QByteArray("7");
    QTest::newRow("dangling refused") << QByteArray("7%") << 7u << QByteArray("7");
}

void tst_MapEntry::intClampsAndFormats()
{
    QFETCH(QByteArray, format);
    QFETCH(uint, position);
    QFETCH(QByteArray, text);
    // The default of 100 lies above the max of 50, so the entry starts at 50.
    MAP_INT e(2, 100, 5, 50, "n");
    QCOMPARE(e.pos(), 50u); // default clamped
    // A null QByteArray stands for making no set_format call at all.
    if (!format.isNull()) {
        e.set_format(format.constData());
    }
    QCOMPARE(e.pos_text(position), tcString(text.constData()));
    e.set_pos(position);
    QCOMPARE(e.pos(), std::clamp(position, 5u, 50u));
    // Passing nullptr clears the format, after which format() returns a null pointer.
    e.set_format(nullptr);
    QCOMPARE(e.format(), static_cast<const char *>(nullptr));
}

void tst_MapEntry::boolEntry()
{
    // MAP_BOOL takes an id, a default position and a name; 1 reads as "In" and 0 as "Out".
    MAP_BOOL e(0x0101, 1, "Phase Rotator");
    QCOMPARE(e.type_code(), tcParamKind::Bool);
    QCOMPARE(e.pos(), 1u);
    QCOMPARE(e.min_pos(), 0u);
    QCOMPARE(e.max_pos(), 1u);
    // Any non-zero position is taken as 1. So 7 on an entry already at 1 is no change, while 7
    // after 0 is a change.
    QVERIFY(!e.set_pos(7));
    QVERIFY(e.set_pos(0));
    QCOMPARE(e.text(), tcString("Out"));
    QVERIFY(e.set_pos(7));
    QCOMPARE(e.pos(), 1u);
    // pos_text maps any non-zero position to "In" in the same way.
    QCOMPARE(e.pos_text(5), tcString("In"));
    QCOMPARE(e.pos_text(0), tcString("Out"));
    // reset brings back the default 1 after the entry was set to 0.
    e.set_pos(0);
    QVERIFY(e.reset());
    QCOMPARE(e.pos(), 1u);
}

// QTEST_APPLESS_MAIN runs the slots without creating an application object. The moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_APPLESS_MAIN(tst_MapEntry)
#include "tst_mapEntry.moc"

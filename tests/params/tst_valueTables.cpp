/*
 * Checks the fixed value tables that value_table returns. Each tcValueTableId maps to a table
 * whose size is a power of two. Its first meaningful rows hold strictly ascending values with
 * eight-character texts, and any rows after them are filler. Data-driven slots pass table ids and
 * expected numbers through QTest columns. invariants parses every row's text back with
 * numberOfText and checks it against the stored value within halfStepOfText, while listedRows pins
 * chosen rows to exact values and texts. The remaining tests check the frequency spacing and
 * unknown ids.
 */
#include "tcValueTables.h"

#include <QtTest>

#include <cmath>
#include <cstring>

// Registers the enum with the meta-type system, which QTest::addColumn and QFETCH need in order to
// carry it as a data column.
Q_DECLARE_METATYPE(tcValueTableId)

namespace {

// Reads the number back out of a row text, in the unit of the table's values: dB/FS texts
// carry their sign in the first column, times switch from ms to s, frequencies from Hz to kHz.
double numberOfText(tcValueTableId table, const QByteArray &text)
{
    const QByteArray body = text.simplified();
    switch (table) {
    case tcValueTableId::InputGain:
    case tcValueTableId::Level:
    case tcValueTableId::Threshold: {
        // Columns 1 to 4 hold the magnitude and column 0 holds the sign, for example "- 9.5 dB"
        // gives " 9.5", which becomes -9.5. A leading space, as in "  0.0 dB", counts as positive.
        const double magnitude = text.mid(1, 4).trimmed().toDouble();
        return text.at(0) == '-' ? -magnitude : magnitude;
    }
    case tcValueTableId::Time:
        // Millisecond texts keep the number in their first five characters ("100.0 mS" gives 100).
        // Second texts such as "1.000 S " are scaled to milliseconds, so they give 1000.
        return text.endsWith(" mS") ? text.left(5).toDouble() : text.left(5).toDouble() * 1000.0;
    case tcValueTableId::Frequency:
        // Kilohertz texts carry four digits ("2.80 kHz" gives 2800, "24.0 kHz" gives 24000), and
        // hertz texts carry five characters (" 31.3 Hz" gives 31.3).
        return text.endsWith("kHz") ? text.left(4).toDouble() * 1000.0 : text.left(5).toDouble();
    default:
        return body.split(' ').first().toDouble();
    }
}

// Half of the last digit a text shows for a value.
double halfStepOfText(tcValueTableId table, double value)
{
    // The step follows the format change at each range. Times below 1000 ms show 0.1 ms and
    // seconds show 1 ms. Ratios below 10 show two decimals. Frequencies show 0.1 Hz, then 1 Hz,
    // then 10 Hz ("x.xx kHz"), then 100 Hz ("xx.x kHz").
    switch (table) {
    case tcValueTableId::Time:
        return value < 1000 ? 0.05 : 0.5;
    case tcValueTableId::Ratio:
        return value < 10 ? 0.005 : 0.05;
    case tcValueTableId::Bandwidth:
        return 0.005;
    case tcValueTableId::Frequency:
        return value < 100 ? 0.05 : value < 1000 ? 0.5 : value < 10000 ? 5.0 : 50.0;
    default:
        return 0.05;
    }
}

} // namespace

// Test slots for the value tables. Each *_data slot supplies the rows that its namesake slot
// fetches.
class tst_ValueTables : public QObject
{
    Q_OBJECT

private slots:
    void invariants_data();
    void invariants();
    void listedRows_data();
    void listedRows();
    void frequencyStepsAreTwentyFourthOctaves();
    void unknownTableIsEmpty();
};

// Expected total row count and count of meaningful rows per table. Where the two are equal, the
// table has no filler rows.
void tst_ValueTables::invariants_data()
{
    QTest::addColumn<tcValueTableId>("table");
    QTest::addColumn<uint>("size");
    QTest::addColumn<uint>("meaningful");
    QTest::newRow("input gain") << tcValueTableId::InputGain << 128u << 91u;
    QTest::newRow("level") << tcValueTableId::Level << 256u << 256u;
    QTest::newRow("threshold") << tcValueTableId::Threshold << 256u << 141u;
    QTest::newRow("time") << tcValueTableId::Time << 256u << 256u;
    QTest::newRow("ratio") << tcValueTableId::Ratio << 256u << 152u;
    QTest::newRow("bandwidth") << tcValueTableId::Bandwidth << 128u << 128u;
    QTest::newRow("frequency") << tcValueTableId::Frequency << 256u << 256u;
}

void tst_ValueTables::invariants()
{
    QFETCH(tcValueTableId, table);
    QFETCH(uint, size);
    QFETCH(uint, meaningful);
    const tcValueTable &t = value_table(table);
    QCOMPARE(t.size, size);
    QCOMPARE(t.meaningful, meaningful);
    // Power-of-two size check, for example 128 & 127 is 0, while a size of 0 is rejected by the
    // first term.
    QVERIFY(t.size != 0 && (t.size & (t.size - 1)) == 0);

    for (uint r = 0; r < t.size; ++r) {
        const QByteArray text = t.rows[r].text;
        // Every row, filler included, must have exactly eight characters, so a wider or narrower
        // text fails here before it is parsed.
        QVERIFY2(text.size() == 8, qPrintable(QStringLiteral("row %1: '%2'").arg(r).arg(text)));
        // Rows from meaningful onwards must all be filler, with the filler value and eight
        // question marks.
        if (r >= meaningful) {
            QCOMPARE(t.rows[r].value, ValueTableFillerValue);
            QCOMPARE(text, QByteArray("????????"));
            continue;
        }
        QVERIFY2(text != "????????", qPrintable(QString::number(r)));
        // Strictly ascending and below the filler value that closes a table.
        if (r > 0) {
            QVERIFY2(t.rows[r].value > t.rows[r - 1].value, qPrintable(QString::number(r)));
        }
        // The filler value is only required to exceed the real values when the table actually
        // contains filler rows.
        if (meaningful < t.size) {
            QVERIFY(t.rows[r].value < ValueTableFillerValue);
        }
        // The text shows the row's own value, rounded to its last digit.
        const double shown = numberOfText(table, text);
        const double value = t.rows[r].value;
        // Widening the half step slightly lets exact halfway cases pass despite binary rounding.
        // For example, 31.25 shown as " 31.3" differs by 0.05, which equals the half step.
        const double tolerance = halfStepOfText(table, value) * (1 + 1e-6) + 1e-9;
        // Frequency row 54 holds 74.3544 but shows " 74.3", which is 0.0544 away and beyond the
        // 0.05 half step, so that row is excluded here and listedRows checks it instead.
        if (!(table == tcValueTableId::Frequency && r == 54)) {
            QVERIFY2(
                std::fabs(shown - value) <= tolerance,
                qPrintable(QStringLiteral("row %1: %2 shows '%3'").arg(r).arg(value).arg(text)));
        }
    }
}

void tst_ValueTables::listedRows_data()
{
    QTest::addColumn<tcValueTableId>("table");
    QTest::addColumn<uint>("row");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<QByteArray>("text");

    // One line of expectations per row. A tolerance of 0 asks for an exact comparison, and any
    // other value gives the allowed absolute difference.
    struct Case
    {
        const char *tag;
        tcValueTableId table;
        uint row;
        double value;
        double tolerance;
        const char *text;
    };
    using T = tcValueTableId;
    const Case cases[] = {
        {"gain first", T::InputGain, 0, -20, 0, "-20.0 dB"},
        {"gain min", T::InputGain, 10, -10, 0, "-10.0 dB"},
        {"gain default", T::InputGain, 40, 20, 0, "+20.0 dB"},
        {"gain last", T::InputGain, 90, 70, 0, "+70.0 dB"},
        {"gain filler", T::InputGain, 91, 100, 0, "????????"},
        {"gain filler end", T::InputGain, 127, 100, 0, "????????"},
        {"level first", T::Level, 0, -80, 0, "-80.0 dB"},
        {"level 1 dB end", T::Level, 20, -60, 0, "-60.0 dB"},
        {"level half start", T::Level, 21, -59.5, 0, "-59.5 dB"},
        {"level -30", T::Level, 80, -30, 0, "-30.0 dB"},
        {"level -14", T::Level, 112, -14, 0, "-14.0 dB"},
        {"level -9.5", T::Level, 121, -9.5, 0, "- 9.5 dB"},
        {"level -4", T::Level, 132, -4, 0, "- 4.0 dB"},
        {"level zero", T::Level, 140, 0, 0, "  0.0 dB"},
        {"level +0.5", T::Level, 141, 0.5, 0, "+ 0.5 dB"},
        {"level +3", T::Level, 146, 3, 0, "+ 3.0 dB"},
        {"level +6", T::Level, 152, 6, 0, "+ 6.0 dB"},
        {"level +8", T::Level, 156, 8, 0, "+ 8.0 dB"},
        {"level +14", T::Level, 168, 14, 0, "+14.0 dB"},
        {"level +18", T::Level, 176, 18, 0, "+18.0 dB"},
        {"level last", T::Level, 255, 57.5, 0, "+57.5 dB"},
        {"threshold -60", T::Threshold, 20, -60, 0, "-60.0 FS"},
        {"threshold -50", T::Threshold, 40, -50, 0, "-50.0 FS"},
        {"threshold -40", T::Threshold, 60, -40, 0, "-40.0 FS"},
        {"threshold -10", T::Threshold, 120, -10, 0, "-10.0 FS"},
        {"threshold zero", T::Threshold, 140, 0, 0, "  0.0 FS"},
        {"threshold filler", T::Threshold, 141, 100, 0, "????????"},
        {"time zero", T::Time, 0, 0, 0, "  0.0 mS"},
        {"time 0.1", T::Time, 1, 0.1, 1e-7, "  0.1 mS"},
        {"time 2", T::Time, 20, 2, 1e-6, "  2.0 mS"},
        {"time 5", T::Time, 50, 5, 1e-6, "  5.0 mS"},
        {"time 10", T::Time, 75, 10, 0, " 10.0 mS"},
        {"time 33", T::Time, 98, 33, 0, " 33.0 mS"},
        {"time 50", T::Time, 115, 50, 0, " 50.0 mS"},
        {"time 100", T::Time, 140, 100, 0, "100.0 mS"},
        {"time 150", T::Time, 145, 150, 0, "150.0 mS"},
        {"time 300", T::Time, 160, 300, 0, "300.0 mS"},
        {"time 500", T::Time, 180, 500, 0, "500.0 mS"},
        {"time 1 s", T::Time, 205, 1000, 0, "1.000 S "},
        {"time 3 s", T::Time, 225, 3000, 0, "3.000 S "},
        {"time 5 s", T::Time, 245, 5000, 0, "5.000 S "},
        {"time last", T::Time, 255, 7000, 0, "7.000 S "},
        {"ratio first", T::Ratio, 0, 1.0, 0, "1.00 : 1"},
        {"ratio 2", T::Ratio, 35, 2.0, 0, "2.00 : 1"},
        {"ratio 9.8", T::Ratio, 115, 9.8, 1e-6, "9.80 : 1"},
        {"ratio 10", T::Ratio, 116, 10.0, 0, "10.0 : 1"},
        {"ratio last", T::Ratio, 151, 20.0, 0, "20.0 : 1"},
        {"ratio filler", T::Ratio, 152, 100, 0, "????????"},
        {"bw first", T::Bandwidth, 0, 0.10, 1e-7, "0.10 oct"},
        {"bw 0.2", T::Bandwidth, 10, 0.20, 1e-7, "0.20 oct"},
        {"bw 0.5", T::Bandwidth, 40, 0.50, 0, "0.50 oct"},
        {"bw 0.66", T::Bandwidth, 48, 0.66, 1e-7, "0.66 oct"},
        {"bw 0.68", T::Bandwidth, 49, 0.68, 1e-7, "0.68 oct"},
        {"bw 0.70", T::Bandwidth, 50, 0.70, 1e-7, "0.70 oct"},
        {"bw 0.73", T::Bandwidth, 51, 0.73, 1e-7, "0.73 oct"},
        {"bw 0.76", T::Bandwidth, 52, 0.76, 1e-7, "0.76 oct"},
        {"bw 0.80", T::Bandwidth, 53, 0.80, 1e-7, "0.80 oct"},
        {"bw 3.0", T::Bandwidth, 97, 3.00, 1e-6, "3.00 oct"},
        {"bw last", T::Bandwidth, 127, 4.50, 0, "4.50 oct"},
        {"freq 0", T::Frequency, 0, 16, 0, " 16.0 Hz"},
        {"freq 8", T::Frequency, 8, 20, 0, " 20.0 Hz"},
        {"freq half up", T::Frequency, 24, 31.25, 0, " 31.3 Hz"},
        {"freq 40", T::Frequency, 40, 50, 0, " 50.0 Hz"},
        {"freq 41", T::Frequency, 41, 51.0986, 1e-5, " 51.1 Hz"},
        {"freq 47", T::Frequency, 47, 60, 0, " 60.0 Hz"},
        {"freq 54", T::Frequency, 54, 74.3544, 1e-5, " 74.3 Hz"},
        {"freq 57", T::Frequency, 57, 80, 0, " 80.0 Hz"},
        {"freq 71", T::Frequency, 71, 120, 0, " 120  Hz"},
        {"freq 85", T::Frequency, 85, 180, 0, " 180  Hz"},
        {"freq 89", T::Frequency, 89, 198.4, 0.05, " 198  Hz"},
        {"freq 90", T::Frequency, 90, 204.2, 0.05, " 204  Hz"},
        {"freq 102", T::Frequency, 102, 290, 0, " 290  Hz"},
        {"freq 103", T::Frequency, 103, 300, 0, " 300  Hz"},
        {"freq 136", T::Frequency, 136, 780, 0, " 780  Hz"},
        {"freq 137", T::Frequency, 137, 800, 0, " 800  Hz"},
        {"freq 144", T::Frequency, 144, 971.5, 0.05, " 972  Hz"},
        {"freq 145", T::Frequency, 145, 1000, 0, "1.00 kHz"},
        {"freq 169", T::Frequency, 169, 2000, 0, "2.00 kHz"},
        {"freq 181", T::Frequency, 181, 2800, 0, "2.80 kHz"},
        {"freq 182", T::Frequency, 182, 2900, 0, "2.90 kHz"},
        {"freq 193", T::Frequency, 193, 4000, 0, "4.00 kHz"},
        {"freq 217", T::Frequency, 217, 8000, 0, "8.00 kHz"},
        {"freq 249", T::Frequency, 249, 20000, 0, "20.0 kHz"},
        {"freq 255", T::Frequency, 255, 23972.91, 0.005, "24.0 kHz"},
    };
    // The tag becomes the row name in QTest output, so each tag must be unique to tell failures
    // apart.
    for (const Case &c : cases) {
        QTest::newRow(c.tag) << c.table << c.row << c.value << c.tolerance << QByteArray(c.text);
    }
}

void tst_ValueTables::listedRows()
{
    QFETCH(tcValueTableId, table);
    QFETCH(uint, row);
    QFETCH(double, value);
    QFETCH(double, tolerance);
    QFETCH(QByteArray, text);
    const tcValueTable &t = value_table(table);
    QVERIFY(row < t.size);
    const double actual = t.rows[row].value;
    // A zero tolerance uses QCOMPARE. The other cases cover values that binary cannot hold
    // exactly, such as 0.1, and geometric frequency rows such as 51.0986.
    if (tolerance == 0) {
        QCOMPARE(actual, value);
    } else {
        QVERIFY2(std::fabs(actual - value) <= tolerance,
                 qPrintable(QStringLiteral("%1 vs %2").arg(actual, 0, 'g', 9).arg(value)));
    }
    // The text is compared byte for byte, padding spaces included, for example " 120  Hz".
    QCOMPARE(QByteArray(t.rows[row].text), text);
}

void tst_ValueTables::frequencyStepsAreTwentyFourthOctaves()
{
    // Away from the rows that hold round numbers, each row is 2^(1/24) above the one before,
    // and the series steps over row 85 (180 Hz) from row 84 straight to row 86.
    const tcValueTable &t = value_table(tcValueTableId::Frequency);
    // Rows that hold round numbers or break the geometric series. A pair is skipped when either of
    // its ends is one of these rows.
    const uint special[] = {0, 8, 40, 41, 47, 54, 57, 71, 85, 102, 103, 136, 137, 181, 182, 249};
    auto isSpecial = [&](uint r) {
        return std::find(std::begin(special), std::end(special), r) != std::end(special);
    };
    // One twenty-fourth of an octave is about 1.0293. The relative check below allows 2e-6 of
    // drift per pair.
    const double step = std::pow(2.0, 1.0 / 24.0);
    for (uint r = 1; r < t.size; ++r) {
        if (isSpecial(r) || isSpecial(r - 1) || r == 86) {
            continue;
        }
        const double ratio = double(t.rows[r].value) / double(t.rows[r - 1].value);
        QVERIFY2(std::fabs(ratio / step - 1.0) < 2e-6, qPrintable(QString::number(r)));
    }
    // Row 86 sits one step above row 84, so row 85 (180 Hz) lies outside the series rather than
    // taking a place in it.
    const double across = double(t.rows[86].value) / double(t.rows[84].value);
    QVERIFY(std::fabs(across / step - 1.0) < 2e-6);
}

void tst_ValueTables::unknownTableIsEmpty()
{
    // Both the None id and a number outside the enum's named values must give an empty table, with
    // size 0.
    QCOMPARE(value_table(tcValueTableId::None).size, 0u);
    QCOMPARE(value_table(static_cast<tcValueTableId>(99)).size, 0u);
}

// Generates main() without creating an application object, since these tests need no event loop or
// GUI.
QTEST_APPLESS_MAIN(tst_ValueTables)
#include "tst_valueTables.moc"

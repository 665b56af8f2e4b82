/*
 * Qt Test cases for the preset file format. A written preset is a header line holding a tag, the
 * name and a colon, followed by a body enciphered with tcRc4 under the current tcPresetKey. The
 * body holds a 92-byte head (time, two zero words, two 40-byte blocks) and then one 6-byte
 * id/value record per catalogue setting. pset_decode also accepts a text form whose first line
 * starts with a colon and whose later lines are id:value pairs. The helpers build, write and
 * compare settings. init() restores the default key before each test, so a key that
 * keyFromTheMainStore loads never reaches the tests that run after it.
 */
#include "tcFileSizeLimit.h"
#include "tcIniStore.h"
#include "tcLittleEndian.h"
#include "tcPresetError.h"
#include "tcPresetFile.h"
#include "tcRc4.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <cstring>

#include <limits>

namespace {

QByteArray readAll(const QString &path)
{
    // An unopenable path gives an empty array, so a missing file simply compares unequal to any
    // expected content.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &data)
{
    QFile file(path);
    // Success needs both the open and a write of every byte; a short write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Every setting away from its default (at its highest row, or its lowest where the default is
// the highest).
void moveAwayFromDefaults(tcSettings &settings)
{
    const tcParamCatalogue &table = tcParamCatalogue::settings();
    for (int i = 0; i < table.count(); ++i) {
        // A setting already at its highest row moves to its lowest, and any other moves to its
        // highest, so every setting differs from a freshly built one whose default is not at one
        // of those ends.
        const uint16_t id = table.at(i).id;
        const uint32_t target =
            settings.pos(id) == settings.max_pos(id) ? settings.min_pos(id) : settings.max_pos(id);
        settings.set_pos(id, target, tcOrigin::PresetBuffer);
    }
}

void compareAll(const tcSettings &a, const tcSettings &b)
{
    const tcParamCatalogue &table = tcParamCatalogue::settings();
    for (int i = 0; i < table.count(); ++i) {
        // QCOMPARE returns from this helper only, so a mismatch fails the calling test but leaves
        // the caller's remaining statements to run.
        QCOMPARE(a.pos(table.at(i).id), b.pos(table.at(i).id));
    }
}

// A binary file built by hand: the given name, zero fields, and raw 6-byte records.
QByteArray binaryFile(const QByteArray &name, const QList<QPair<uint16_t, uint32_t>> &records)
{
    // The zeroed head makes the time, both reserved words and both blocks zero before enciphering;
    // records start right after it, as in a written file.
    QByteArray body(PsetBodyHeaderSize, '\0');
    for (const auto &[id, value] : records) {
        uint8_t record[6];
        // Each record is a little-endian 16-bit id followed by a little-endian 32-bit raw value, 6
        // bytes in all.
        le_put_u16(record, id);
        le_put_u32(record + 2, value);
        body.append(reinterpret_cast<const char *>(record), 6);
    }
    const tcPresetKey::Key key = tcPresetKey::key();
    tcRc4 cipher(key.data(), key.size());
    // The whole body is enciphered in one pass from a fresh cipher, matching how a reader
    // deciphers from the start of the body.
    cipher.apply(reinterpret_cast<uint8_t *>(body.data()), size_t(body.size()));
    // No length limit or character replacement is applied to the name here, so tests can feed
    // over-long names straight to the reader.
    return "BRANTHOLME Q9 PRESET:" + name + ": \n" + body;
}

} // namespace

class tst_PresetFile : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before every test function, so each test starts from the default key.
    void init() { tcPresetKey::reset(); }

    void rc4KnownVectors_data();
    void rc4KnownVectors();
    void layoutOfAWrittenFile();
    void blocksAreInvertedBeforeEnciphering();
    void writeReadRoundTrip();
    void fortyCharacterNames_data();
    void fortyCharacterNames();
    void namesThatWouldEndTheHeader_data();
    void namesThatWouldEndTheHeader();
    void headerTags_data();
    void headerTags();
    void textForm_data();
    void textForm();
    void textFormLongLines();
    void binaryRecords_data();
    void binaryRecords();
    void truncatedAtEveryLength();
    void randomBytesNeverEscapeTheLimits();
    void readSummaryOnly();
    void unreadablePaths();
    void writeFailureIsReported();
    void failuresSayWhy();
    void writeStreamMatchesFile();
    void renameKeepsValues();
    void renameLeavesForeignFilesAlone();
    void keyFromTheMainStore();
    void errorTexts_data();
    void errorTexts();
    void errorBox();
};

void tst_PresetFile::rc4KnownVectors_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("cipher");
    QTest::newRow("Key") << QByteArray("Key") << QByteArray("Plaintext")
                         << QByteArray::fromHex("BBF316E8D940AF0AD3");
    QTest::newRow("Wiki") << QByteArray("Wiki") << QByteArray("pedia")
                          << QByteArray::fromHex("1021BF0420");
    QTest::newRow("Secret") << QByteArray("Secret") << QByteArray("Attack at dawn")
                            << QByteArray::fromHex("45A01F645FC35B383552544B9BF5");
}

void tst_PresetFile::rc4KnownVectors()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, cipher);
    // The stream continues across calls: two pieces give the same as one.
    tcRc4 rc4(reinterpret_cast<const uint8_t *>(key.constData()), size_t(key.size()));
    QByteArray data = plain;
    auto *p = reinterpret_cast<uint8_t *>(data.data());
    rc4.apply(p, 2);
    rc4.apply(p + 2, size_t(data.size() - 2));
    QCOMPARE(data, cipher);
}

void tst_PresetFile::layoutOfAWrittenFile()
{
    PSET_SUMMARY summary;
    summary.set_name("Vocal 1");
    const SETTINGS settings;
    const QByteArray file = pset_encode(summary, settings, 0x01020304u);
    // Header length worked out: the 20-character tag, a colon, the 7-character name, a colon, a
    // blank and a newline make 31 bytes.
    QCOMPARE(file.left(31), QByteArray("BRANTHOLME Q9 PRESET:Vocal 1: \n"));
    // The 314-byte body is the 92-byte head plus 37 records of 6 bytes (92 + 222).
    QCOMPARE(file.size(), 31 + 314);

    // Deciphered, the body holds the time, two zeros and one record per setting in order.
    QByteArray body = file.mid(31);
    const tcPresetKey::Key key = tcPresetKey::key();
    tcRc4 rc4(key.data(), key.size());
    auto *p = reinterpret_cast<uint8_t *>(body.data());
    rc4.apply(p, size_t(body.size()));
    // The time argument given to pset_encode is stored verbatim as the first little-endian word.
    QCOMPARE(le_get_u32(p), 0x01020304u);
    QCOMPARE(le_get_u32(p + 4), 0u);
    QCOMPARE(le_get_u32(p + 8), 0u);
    const tcParamCatalogue &table = tcParamCatalogue::settings();
    for (int i = 0; i < table.count(); ++i) {
        // Records follow catalogue order, record i starting at body offset 92 + 6 × i.
        const uint8_t *record = p + 92 + 6 * i;
        QCOMPARE(le_get_u16(record), table.at(i).id);
    }
    // Input Gain carries its value (+20 dB as a float), a bool carries 0 or 1.
    QCOMPARE(float_of_bits(le_get_u32(p + 92 + 2)), 20.0f);
    QCOMPARE(le_get_u32(p + 92 + 6 * 20 + 2), 1u); // Low Latency, default on
}

void tst_PresetFile::blocksAreInvertedBeforeEnciphering()
{
    PSET_SUMMARY summary;
    // block_a starts at body offset 12 and block_b at offset 52, each 40 bytes long, which the
    // checks below rely on.
    summary.block_a[0] = 0x41;
    summary.block_a[1] = 0x00;
    summary.block_b[39] = 0xF0;
    const QByteArray file = pset_encode(summary, SETTINGS(), 0);
    QByteArray body = file.mid(file.indexOf('\n') + 1);
    const tcPresetKey::Key key = tcPresetKey::key();
    tcRc4 rc4(key.data(), key.size());
    rc4.apply(reinterpret_cast<uint8_t *>(body.data()), size_t(body.size()));
    // Each block byte is stored bitwise inverted: 0x41 becomes 0xBE, 0x00 becomes 0xFF and 0xF0
    // becomes 0x0F.
    QCOMPARE(uint8_t(body[12]), uint8_t(0xBE));
    QCOMPARE(uint8_t(body[13]), uint8_t(0xFF));
    QCOMPARE(uint8_t(body[52 + 39]), uint8_t(0x0F));
}

void tst_PresetFile::writeReadRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Lead Vocal.q9");
    SETTINGS written;
    moveAwayFromDefaults(written);
    // 0x1604 gets a value between rows, so the round trip also covers a value that is snapped when
    // it is set.
    written.set_value(0x1604, 3.07f, tcOrigin::PresetBuffer);
    PSET_SUMMARY summary;
    summary.set_name("Lead Vocal");
    summary.reserved3 = 123; // never stored
    for (int i = 0; i < PSET_SUMMARY::BlockSize; ++i) {
        // Distinct patterns in both blocks show that every one of the 80 bytes survives inversion
        // and enciphering in both directions.
        summary.block_a[i] = uint8_t(i * 7);
        summary.block_b[i] = uint8_t(255 - i);
    }
    QCOMPARE(pset_write(path, summary, written), 0);

    PSET_SUMMARY read;
    // A non-zero crc_plain before reading shows that pset_read overwrites it rather than leaving
    // the caller's value.
    read.crc_plain = 1;
    SETTINGS settings;
    QCOMPARE(pset_read(path, read, settings), 0);
    compareAll(settings, written);
    QCOMPARE(read.name_text(), tcString("Lead Vocal"));
    QCOMPARE(read.used, uint8_t(1));
    // Both reserved words come back zero whatever the caller set, since neither is stored.
    QCOMPARE(read.reserved3, 0u);
    QCOMPARE(read.reserved4, 0u);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(read.block_a), 40),
             QByteArray(reinterpret_cast<const char *>(summary.block_a), 40));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(read.block_b), 40),
             QByteArray(reinterpret_cast<const char *>(summary.block_b), 40));
    const tcSettingsChecksums sums = written.checksums();
    QCOMPARE(read.crc_plain, sums.crc_plain);
    QCOMPARE(read.crc_follow, sums.crc_follow);
    QCOMPARE(read.crc_secret, 0u);
    // 35 plain and 2 follow settings match the 37 records a written body holds; no secret settings
    // are counted.
    QCOMPARE(read.count_plain, uint16_t(35));
    QCOMPARE(read.count_follow, uint16_t(2));
    QCOMPARE(read.count_secret, uint16_t(0));
}

void tst_PresetFile::fortyCharacterNames_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("name");
    // Exactly 40 characters, the longest name a summary keeps; the XYZ added below must be
    // dropped.
    const QByteArray forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
    QTest::newRow("text form cut") << ":" + forty + "XYZ:\n" << forty;
    QTest::newRow("binary cut") << binaryFile(forty + "XYZ", {}) << forty;
    // A NUL byte in a text-form name ends the name at that point, giving "Ab".
    QTest::newRow("NUL inside") << QByteArray(":Ab\0cd:\n", 8) << QByteArray("Ab");
}

void tst_PresetFile::fortyCharacterNames()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, name);
    PSET_SUMMARY summary;
    SETTINGS settings;
    QCOMPARE(pset_decode(file, summary, &settings), 0);
    QCOMPARE(QByteArray(summary.name_text().text()), name);

    // Written in full and read back in full.
    PSET_SUMMARY full;
    // Re-encoding the name that was read shows a 40-character name is written whole, with nothing
    // truncated on the way out.
    full.set_name(name.constData());
    const QByteArray written = pset_encode(full, settings, 0);
    QVERIFY(written.startsWith("BRANTHOLME Q9 PRESET:" + name + ": \n"));
    PSET_SUMMARY back;
    // Decoding with a null settings pointer reads only the summary.
    QCOMPARE(pset_decode(written, back, nullptr), 0);
    QCOMPARE(QByteArray(back.name_text().text()), name);
}

void tst_PresetFile::headerTags_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("empty") << QByteArray() << 1 << QByteArray();
    // The tag must be on the very first line; a blank line before it makes the file unrecognised.
    QTest::newRow("blank line") << QByteArray("\nBRANTHOLME Q9 PRESET:x: \n") << 1 << QByteArray();
    QTest::newRow("lower case tag")
        << QByteArray("brantholme q9 preset:Vocal: \n") << 1 << QByteArray();
    // A lower-case tag is not the tag, but a leading colon turns the line into a text-form header
    // whose name runs to the next colon.
    QTest::newRow("lower case text form")
        << QByteArray(":brantholme q9 preset:Vocal: \n") << 0 << QByteArray("brantholme q9 preset");
    QTest::newRow("tag with blank")
        << QByteArray("BRANTHOLME Q9 PRESET :Vocal: \n") << 1 << QByteArray();
    // The bare 20-character tag with nothing after it is still accepted, and the name stays empty.
    QTest::newRow("tag only") << QByteArray("BRANTHOLME Q9 PRESET") << 0 << QByteArray();
    // A CR before the newline is not taken into the name.
    QTest::newRow("CR LF header") << QByteArray("BRANTHOLME Q9 PRESET:Vocal: \r\n") << 0
                                  << QByteArray("Vocal");
    QTest::newRow("garbage") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << 1
                             << QByteArray();
    // With no closing colon the text-form name runs to the end of the line.
    QTest::newRow("text form no second colon")
        << QByteArray(":Only name") << 0 << QByteArray("Only name");
    // The colon that ends the tag must fall within the first 1023 characters, so this line is
    // rejected.
    QTest::newRow("colon after 1023") << QByteArray(1023, 'x') + ":name:\n" << 1 << QByteArray();
}

void tst_PresetFile::headerTags()
{
    QFETCH(QByteArray, file);
    QFETCH(int, code);
    QFETCH(QByteArray, name);
    PSET_SUMMARY summary;
    SETTINGS settings;
    QCOMPARE(pset_decode(file, summary, &settings), code);
    // The name is only checked when decoding succeeds; after code 1 the summary contents are not
    // part of the contract tested.
    if (code == 0) {
        QCOMPARE(QByteArray(summary.name_text().text()), name);
    }
}

void tst_PresetFile::textForm_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<uint>("id");
    QTest::addColumn<QByteArray>("text");
    // The values here show 0x0100 runs from -10 to +70 dB with a default of +20 dB; 12.2 is stored
    // as the row for +12.0 dB.
    QTest::newRow("example") << QByteArray("256:12.2\n") << 0x0100u << QByteArray("+12.0 dB");
    QTest::newRow("trailing field")
        << QByteArray("256:30:dB\n") << 0x0100u << QByteArray("+30.0 dB");
    QTest::newRow("CR LF") << QByteArray("256:31\r\n") << 0x0100u << QByteArray("+31.0 dB");
    QTest::newRow("blanks and plus")
        << QByteArray("  256: +12.2 dB\n") << 0x0100u << QByteArray("+12.0 dB");
    QTest::newRow("exponent") << QByteArray("256:1.5e1\n") << 0x0100u << QByteArray("+15.0 dB");
    // Parsing stops at the comma, so the value read is 12.
    QTest::newRow("comma is no decimal point")
        << QByteArray("256:12,7\n") << 0x0100u << QByteArray("+12.0 dB");
    QTest::newRow("above range") << QByteArray("256:500\n") << 0x0100u << QByteArray("+70.0 dB");
    QTest::newRow("inf") << QByteArray("256:inf\n") << 0x0100u << QByteArray("+70.0 dB");
    QTest::newRow("huge") << QByteArray("256:1e999\n") << 0x0100u << QByteArray("+70.0 dB");
    // Overflowing magnitudes clamp to the ends of the range instead of failing the line.
    QTest::newRow("-huge") << QByteArray("256:-1e999\n") << 0x0100u << QByteArray("-10.0 dB");
    QTest::newRow("beyond float") << QByteArray("256:1e300\n") << 0x0100u << QByteArray("+70.0 dB");
    QTest::newRow("tiny") << QByteArray("256:1e-999\n") << 0x0100u << QByteArray("  0.0 dB");
    // A value that does not parse leaves the setting at its default, unlike nan, which lands on
    // the lowest row.
    QTest::newRow("two signs") << QByteArray("256:--5\n") << 0x0100u << QByteArray("+20.0 dB");
    QTest::newRow("nan") << QByteArray("256:nan\n") << 0x0100u << QByteArray("-10.0 dB");
    QTest::newRow("no value") << QByteArray("256:\n") << 0x0100u << QByteArray("+20.0 dB");
    QTest::newRow("word value") << QByteArray("256:loud\n") << 0x0100u << QByteArray("+20.0 dB");
    QTest::newRow("no colon") << QByteArray("256\n") << 0x0100u << QByteArray("+20.0 dB");
    // 65792 is 0x10100; the id is not cut to 16 bits, so it names no setting and the line is
    // ignored.
    QTest::newRow("id wraps not") << QByteArray("65792:30\n") << 0x0100u << QByteArray("+20.0 dB");
    QTest::newRow("negative id") << QByteArray("-256:30\n") << 0x0100u << QByteArray("+20.0 dB");
    QTest::newRow("huge id") << QByteArray("99999999999999999999999999:30\n") << 0x0100u
                             << QByteArray("+20.0 dB");
    QTest::newRow("id 0") << QByteArray("0:30\n") << 0x0100u << QByteArray("+20.0 dB");
    QTest::newRow("word id") << QByteArray("gain:30\n") << 0x0100u << QByteArray("+20.0 dB");
    // 32768 is 0x8000, an id outside the settings catalogue, so the line changes nothing.
    QTest::newRow("global id") << QByteArray("32768:5\n") << 0x0100u << QByteArray("+20.0 dB");
    QTest::newRow("bool on") << QByteArray("257:2\n") << 0x0101u << QByteArray("In");
    QTest::newRow("bool negative") << QByteArray("257:-1\n") << 0x0101u << QByteArray("In");
    // 5634 is 0x1602, a bool; its default shows as In, and the test expects 0.7 to give Out.
    QTest::newRow("bool fraction") << QByteArray("5634:0.7\n") << 0x1602u << QByteArray("Out");
    QTest::newRow("bool word") << QByteArray("5634:no\n") << 0x1602u << QByteArray("In");
    QTest::newRow("later line wins")
        << QByteArray("256:1\n256:2\n") << 0x0100u << QByteArray("+ 2.0 dB");
    QTest::newRow("CR ends content")
        << QByteArray("256:3\r256:4\n") << 0x0100u << QByteArray("+ 3.0 dB");
    QTest::newRow("blank lines") << QByteArray("\n\n\r\n256:5\n") << 0x0100u
                                 << QByteArray("+ 5.0 dB");
    QTest::newRow("output gain off")
        << QByteArray("384:-80\n") << 0x0180u << QByteArray("OFF     ");
}

void tst_PresetFile::textForm()
{
    QFETCH(QByteArray, lines);
    QFETCH(uint, id);
    QFETCH(QByteArray, text);
    PSET_SUMMARY summary;
    SETTINGS settings;
    // The leading colon on the first line selects the text form; the lines under test follow that
    // header.
    QCOMPARE(pset_decode(":Old Preset:\n" + lines, summary, &settings), 0);
    QCOMPARE(summary.name_text(), tcString("Old Preset"));
    QCOMPARE(settings.current_text(uint16_t(id)), tcString(text.constData()));
    // Nothing else moved.
    const SETTINGS defaults;
    const tcParamCatalogue &table = tcParamCatalogue::settings();
    for (int i = 0; i < table.count(); ++i) {
        // Every setting other than the one under test must keep its default, so a line for one id
        // never moves another.
        if (table.at(i).id != id) {
            QCOMPARE(settings.pos(table.at(i).id), defaults.pos(table.at(i).id));
        }
    }
}

void tst_PresetFile::textFormLongLines()
{
    // A line longer than 1023 characters counts as several lines: the first piece is read on its
    // own, and what follows is a line of its own.
    SETTINGS settings;
    PSET_SUMMARY summary;
    // "256:" plus 1019 blanks fills exactly 1023 characters, so that piece holds no value and "45"
    // forms a line without a colon, which is ignored.
    QByteArray text = ":long:\n256:" + QByteArray(1019, ' ') + "45\n";
    QCOMPARE(pset_decode(text, summary, &settings), 0);
    QCOMPARE(settings.current_text(0x0100), tcString("+20.0 dB")); // "256:" and blanks: no value

    SETTINGS second;
    // The 1023 x characters fill one piece, so "256:33" starts a fresh line and is applied.
    text = ":long:\n" + QByteArray(1023, 'x') + "256:33\n";
    QCOMPARE(pset_decode(text, summary, &second), 0);
    QCOMPARE(second.current_text(0x0100), tcString("+33.0 dB"));

    SETTINGS third;
    // The first piece holds "256:" and 1019 zeros, read as 0; the trailing "7" is a line without a
    // colon.
    text = ":long:\n256:" + QByteArray(1019, '0') + "7\n";
    QCOMPARE(pset_decode(text, summary, &third), 0);
    QCOMPARE(third.current_text(0x0100), tcString("  0.0 dB"));
}

void tst_PresetFile::binaryRecords_data()
{
    using Records = QList<QPair<uint16_t, uint32_t>>;
    QTest::addColumn<Records>("records");
    QTest::addColumn<uint>("id");
    QTest::addColumn<QByteArray>("text");
    // Raw bit patterns let the records carry NaN and infinities exactly as the reader would meet
    // them in a file.
    const uint32_t nan = bits_of_float(std::numeric_limits<float>::quiet_NaN());
    const uint32_t inf = bits_of_float(std::numeric_limits<float>::infinity());
    QTest::newRow("float") << Records{{0x0100, bits_of_float(12.2f)}} << 0x0100u
                           << QByteArray("+12.0 dB");
    // A value that is not a number is not applied: the parameter keeps its default instead of
    // the lowest or highest row.
    QTest::newRow("NaN") << Records{{0x0100, nan}} << 0x0100u << QByteArray("+20.0 dB");
    // Setting the sign bit gives a negative NaN; it is skipped like a positive one, so 0x1604
    // keeps its default ratio.
    QTest::newRow("negative NaN") << Records{{0x1604, nan | 0x80000000u}} << 0x1604u
                                  << QByteArray("2.00 : 1");
    QTest::newRow("+inf") << Records{{0x0180, inf}} << 0x0180u << QByteArray("  0.0 dB");
    QTest::newRow("-inf") << Records{{0x0180, inf | 0x80000000u}} << 0x0180u
                          << QByteArray("  0.0 dB");
    // Raw value 1 is the smallest positive denormal float, which the test expects to show as the
    // 0.0 dB row.
    QTest::newRow("denormal") << Records{{0x1401, 1u}} << 0x1401u << QByteArray("  0.0 dB");
    QTest::newRow("bool 2") << Records{{0x0101, 2u}} << 0x0101u << QByteArray("In");
    // A record with id 0 is skipped without stopping the scan, so the 0x0100 record after it is
    // still applied.
    QTest::newRow("id 0 skipped") << Records{{0x0000, 0u}, {0x0100, bits_of_float(3.0f)}} << 0x0100u
                                  << QByteArray("+ 3.0 dB");
    QTest::newRow("unknown skipped")
        << Records{{0x0999, 1u}, {0x8000, 5u}} << 0x0100u << QByteArray("+20.0 dB");
    // With no records at all the body ends right after the head and every setting keeps its
    // default.
    QTest::newRow("no records") << Records{} << 0x1603u << QByteArray("-40.0 FS");
}

void tst_PresetFile::binaryRecords()
{
    using Records = QList<QPair<uint16_t, uint32_t>>;
    QFETCH(Records, records);
    QFETCH(uint, id);
    QFETCH(QByteArray, text);
    PSET_SUMMARY summary;
    SETTINGS settings;
    // The decoder deciphers with the same default key that binaryFile used, since init reset it.
    QCOMPARE(pset_decode(binaryFile("Hand Made", records), summary, &settings), 0);
    QCOMPARE(settings.current_text(uint16_t(id)), tcString(text.constData()));
    QCOMPARE(summary.name_text(), tcString("Hand Made"));
}

void tst_PresetFile::truncatedAtEveryLength()
{
    SETTINGS written;
    moveAwayFromDefaults(written);
    PSET_SUMMARY summary;
    summary.set_name("Cut");
    summary.block_b[0] = 0x5A;
    // Settings away from their defaults and a non-zero block byte let each prefix length show
    // exactly which fields were applied.
    const QByteArray full = pset_encode(summary, written, 77);
    // For the name Cut the header is 27 bytes: 21 for the tag and colon, 3 for the name, then a
    // colon, a blank and a newline.
    const int header = int(full.indexOf('\n')) + 1;
    const SETTINGS defaults;
    const tcParamCatalogue &table = tcParamCatalogue::settings();

    for (int length = 0; length <= full.size(); ++length) {
        PSET_SUMMARY read;
        SETTINGS settings;
        const int code = pset_decode(full.left(length), read, &settings);
        // Until the tag is complete the first line is no header at all.
        QCOMPARE(code, length < 20 ? 1 : 0);
        // Only complete records count: with the 27-byte header, length 125 (27 + 92 + 6) gives one
        // record and length 124 gives none.
        const int records = length < header + 92 ? 0 : (length - header - 92) / 6;
        for (int i = 0; i < table.count(); ++i) {
            const uint16_t id = table.at(i).id;
            QCOMPARE(settings.pos(id), i < records ? written.pos(id) : defaults.pos(id));
        }
        // The blocks are taken only once the whole 92-byte head is present; a partial head leaves
        // block_b[0] at zero.
        QCOMPARE(read.block_b[0], uint8_t(length >= header + 92 ? 0x5A : 0));
    }
}

void tst_PresetFile::randomBytesNeverEscapeTheLimits()
{
    // A fixed seed makes every run decode the same 600 inputs, so a failure can be reproduced.
    QRandomGenerator random(20240611);
    // The three prefixes are cycled: no header, a tagged binary header and a text-form header.
    const QByteArray prefixes[] = {QByteArray(), "BRANTHOLME Q9 PRESET:x:\n", ":x:\n"};
    const tcParamCatalogue &table = tcParamCatalogue::settings();
    for (int round = 0; round < 600; ++round) {
        QByteArray data = prefixes[round % 3];
        const int length = int(random.bounded(2000));
        for (int i = 0; i < length; ++i) {
            // Text rounds favour digits, colons and line ends so that lines get parsed.
            data +=
                round % 3 == 2 ? "0123456789:.-e\n"[random.bounded(15)] : char(random.bounded(256));
        }
        PSET_SUMMARY summary;
        SETTINGS settings;
        const int code = pset_decode(data, summary, &settings);
        // Random bytes may be rejected but must never yield any code other than 0 or 1.
        QVERIFY(code == 0 || code == 1);
        QVERIFY(summary.name_length() <= 40);
        for (int i = 0; i < table.count(); ++i) {
            const uint16_t id = table.at(i).id;
            QVERIFY(settings.pos(id) >= settings.min_pos(id));
            QVERIFY(settings.pos(id) <= settings.max_pos(id));
            // A position outside any row would show as question marks, so this checks that every
            // stored position maps to a displayable row.
            QVERIFY(settings.current_text(id) != "????????");
        }
    }
}

void tst_PresetFile::readSummaryOnly()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("s.q9");
    PSET_SUMMARY summary;
    summary.set_name("Summary");
    summary.block_a[3] = 9;
    QVERIFY(writeAll(path, pset_encode(summary, SETTINGS(), 5)));

    PSET_SUMMARY read;
    // Both fields are preset to non-zero values to tell apart what the summary read overwrites
    // from what it leaves alone.
    read.crc_plain = 0x77;
    read.reserved3 = 0x55;
    QCOMPARE(pset_read_summary(path, read), 0);
    QCOMPARE(read.name_text(), tcString("Summary"));
    QCOMPARE(read.block_a[3], uint8_t(9));
    // reserved3 is cleared even by the summary-only read.
    QCOMPARE(read.reserved3, 0u);
    QCOMPARE(read.crc_plain, 0x77u); // not a field of the summary read

    // The summary read also accepts the text form and takes the name from its first line.
    QVERIFY(writeAll(path, ":Text Preset:\n256:1\n"));
    QCOMPARE(pset_read_summary(path, read), 0);
    QCOMPARE(read.name_text(), tcString("Text Preset"));

    QVERIFY(writeAll(path, "NOT A PRESET\n"));
    QCOMPARE(pset_read_summary(path, read), 1);
}

void tst_PresetFile::namesThatWouldEndTheHeader_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("written"); // in the header, and read back
    // A colon in the name is written as an underscore so that it cannot end the name early in the
    // header.
    QTest::newRow("colon") << QByteArray("Vox: Live") << QByteArray("Vox_ Live");
    QTest::newRow("colons at both ends") << QByteArray(":Mid:") << QByteArray("_Mid_");
    // A newline becomes a blank, keeping the header on one line.
    QTest::newRow("line break") << QByteArray("Two\nLines") << QByteArray("Two Lines");
    QTest::newRow("forty with a colon last")
        << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklm:")
        << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklm_");
}

// A processor name is never checked: a colon in it must not cut the name when the preset
// goes through a file, and must not shift anything after it.
void tst_PresetFile::namesThatWouldEndTheHeader()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, written);
    PSET_SUMMARY summary;
    summary.set_name(name.constData(), size_t(name.size()));
    SETTINGS settings;
    // A value written after the name lets the round trip show that nothing after the header
    // shifted.
    settings.set_value(0x0100, 12.0f, 0);
    const QByteArray file = pset_encode(summary, settings, 0);
    // The header is built from the replaced name, not from the raw bytes given to set_name.
    QVERIFY(file.startsWith("BRANTHOLME Q9 PRESET:" + written + ": \n"));
    PSET_SUMMARY back;
    SETTINGS values;
    QCOMPARE(pset_decode(file, back, &values), 0);
    QCOMPARE(QByteArray(back.name_text().text()), written);
    QCOMPARE(values.value(0x0100), settings.value(0x0100));
}

void tst_PresetFile::unreadablePaths()
{
    QTemporaryDir dir;
    PSET_SUMMARY summary;
    SETTINGS settings;
    // -1 marks a path that cannot be opened, as opposed to 1 for a file that is not a preset.
    QCOMPARE(pset_read(dir.filePath("missing.q9"), summary, settings), -1);
    QCOMPARE(pset_read_summary(dir.filePath("missing.q9"), summary), -1);
    // A directory path is refused by the reader as well.
    QCOMPARE(pset_read(dir.path(), summary, settings), -1); // a folder
}

void tst_PresetFile::writeFailureIsReported()
{
    QTemporaryDir dir;
    const SETTINGS settings;
    const PSET_SUMMARY summary;
    QCOMPARE(pset_write(dir.filePath("no/such/folder/x.q9"), summary, settings), -1);
    // A failed write must not leave a file behind at the target path.
    QVERIFY(!QFile::exists(dir.filePath("no/such/folder/x.q9")));
    QCOMPARE(pset_write(dir.path(), summary, settings), -1);

    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    // A device open only for reading makes the stream writer fail with -1.
    QCOMPARE(pset_write_stream(readOnly, summary, settings), -1);
}

// The readers and the writer give the system's reason, for the boxes that name the file.
void tst_PresetFile::failuresSayWhy()
{
    QTemporaryDir dir;
    PSET_SUMMARY summary;
    SETTINGS settings;
    QString reason;
    QCOMPARE(pset_read(dir.filePath("missing.q9"), summary, settings, &reason), -1);
    // The reason is the system's own message for the error number, converted from the local
    // encoding.
    QCOMPARE(reason, QString::fromLocal8Bit(std::strerror(ENOENT)));
    reason.clear();
    QCOMPARE(pset_write(dir.filePath("no/such/folder/x.q9"), summary, settings, &reason), -1);
    QCOMPARE(reason, QString::fromLocal8Bit(std::strerror(ENOENT)));
    {
        // The limit applies only inside this block, so later writes in the test are not capped at
        // 64 bytes.
        tcFileSizeLimit full(64);
        QVERIFY(full.isActive());
        reason.clear();
        QCOMPARE(pset_write(dir.filePath("big.q9"), summary, settings, &reason), -1);
        // A preset is larger than 64 bytes, so the write exceeds the limit and reports EFBIG.
        QCOMPARE(reason, QString::fromLocal8Bit(std::strerror(EFBIG)));
    }
    // Checked after the limit is lifted: the failed oversized write leaves no partial file.
    QVERIFY(!QFile::exists(dir.filePath("big.q9")));
    // The link points at a file that does not exist; writing must refuse the link rather than
    // create that file.
    QVERIFY(QFile::link(dir.filePath("elsewhere.q9"), dir.filePath("link.q9")));
    reason.clear();
    QCOMPARE(pset_write(dir.filePath("link.q9"), summary, settings, &reason), -1);
    QCOMPARE(reason, QStringLiteral("It is a symbolic link, which is never written through."));
}

void tst_PresetFile::writeStreamMatchesFile()
{
    QTemporaryDir dir;
    SETTINGS settings;
    moveAwayFromDefaults(settings);
    PSET_SUMMARY summary;
    summary.set_name("Stream");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The stream writer is called first and the file writer second, so the time each one stamps
    // may differ.
    QCOMPARE(pset_write_stream(buffer, summary, settings), 0);
    QCOMPARE(pset_write(dir.filePath("f.q9"), summary, settings), 0);
    const QByteArray file = readAll(dir.filePath("f.q9"));
    QCOMPARE(buffer.data().size(), file.size());
    // Same bytes apart from the time (the first four body bytes).
    const int body = int(file.indexOf('\n')) + 1;
    QCOMPARE(buffer.data().left(body), file.left(body));
    // Skipping the 4 time bytes, every remaining body byte must match, which also shows both
    // writers encipher from the same key stream position.
    QCOMPARE(buffer.data().mid(body + 4), file.mid(body + 4));
}

void tst_PresetFile::renameKeepsValues()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Old.q9");
    SETTINGS settings;
    moveAwayFromDefaults(settings);
    PSET_SUMMARY summary;
    summary.set_name("Old");
    summary.block_a[0] = 0x33;
    QCOMPARE(pset_write(path, summary, settings), 0);

    // Renaming changes the name held in the file, not the file's name on disk.
    QCOMPARE(pset_rename_file(path, "New Name"), 0);
    QVERIFY(readAll(path).startsWith("BRANTHOLME Q9 PRESET:New Name: \n"));
    PSET_SUMMARY read;
    SETTINGS back;
    QCOMPARE(pset_read(path, read, back), 0);
    QCOMPARE(read.name_text(), tcString("New Name"));
    // Block bytes and settings come through the rewrite unchanged, so only the header differs.
    QCOMPARE(read.block_a[0], uint8_t(0x33));
    compareAll(back, settings);
    QCOMPARE(read.crc_plain, settings.crc_plain());
    // Only the original file remains in the folder, so the rewrite leaves no temporary or renamed
    // file behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"Old.q9"});
}

void tst_PresetFile::renameLeavesForeignFilesAlone()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("notes.q9");
    QVERIFY(writeAll(path, "shopping list\n"));
    // 1 means the file is not a preset; it is left byte for byte as it was.
    QCOMPARE(pset_rename_file(path, "x"), 1);
    QCOMPARE(readAll(path), QByteArray("shopping list\n"));
    // A missing file gives -1, and the rename does not create it.
    QCOMPARE(pset_rename_file(dir.filePath("missing.q9"), "x"), -1);
    QVERIFY(!QFile::exists(dir.filePath("missing.q9")));
}

void tst_PresetFile::keyFromTheMainStore()
{
    QTemporaryDir dir;
    tcIniStore store(dir.filePath("q9.ini"), tcIniStore::XmlMode);
    // An empty store holds no key text; load still returns 0 and keeps the default key.
    QCOMPARE(tcPresetKey::load(store), 0);
    QVERIFY(tcPresetKey::key() == tcPresetKey::DefaultKey);
    // The key's text form is 14 hex characters, the length the valid and invalid texts below are
    // measured against.
    QCOMPARE(tcPresetKey::text_of(tcPresetKey::DefaultKey).size(), size_t(14));

    SETTINGS settings;
    moveAwayFromDefaults(settings);
    const QByteArray withDefault = pset_encode(PSET_SUMMARY(), settings, 1);

    // A valid 14-character hex text replaces the key for every later encode and decode.
    store.setText("PRESETS", "file_key", "00112233445566");
    QCOMPARE(tcPresetKey::load(store), 0);
    QVERIFY(tcPresetKey::key() != tcPresetKey::DefaultKey);
    const QByteArray withOther = pset_encode(PSET_SUMMARY(), settings, 1);
    QVERIFY(withOther != withDefault);
    PSET_SUMMARY summary;
    SETTINGS back;
    // Decoding under the same loaded key recovers the settings, so the body depends only on the
    // key in use.
    QCOMPARE(pset_decode(withOther, summary, &back), 0);
    compareAll(back, settings);

    // Too short, too long, a non-hex character and an empty text are each refused with -1.
    for (const char *bad : {"0011223344556", "001122334455667", "00112233445G66", ""}) {
        store.setText("PRESETS", "file_key", bad);
        QCOMPARE(tcPresetKey::load(store), -1);
        // A refused key text does not keep the previous loaded key; the default comes back.
        QVERIFY(tcPresetKey::key() == tcPresetKey::DefaultKey);
    }
    // Encoding after the default is restored gives exactly the earlier bytes, since the time
    // argument is the same.
    QCOMPARE(pset_encode(PSET_SUMMARY(), settings, 1), withDefault);
}

void tst_PresetFile::errorTexts_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("take") << QByteArray("Error taking preset:\n%s") << 1
                          << QString("Error taking preset:\nInvalid File Type");
    QTest::newRow("success") << QByteArray("%s") << 0 << QString("Success");
    QTest::newRow("unknown") << QByteArray("Read: %s") << -1 << QString("Read: Unknown Error");
    QTest::newRow("other code") << QByteArray("%s") << 7 << QString("Unknown Error");
    // %% becomes a single percent sign and only the first %s is filled; the second %s and %d stay
    // as literal text.
    QTest::newRow("percent") << QByteArray("100%% %s %s %d") << 1
                             << QString("100% Invalid File Type %s %d");
}

void tst_PresetFile::errorTexts()
{
    QFETCH(QByteArray, format);
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(pset_error_text(format.constData(), code), text);
}

void tst_PresetFile::errorBox()
{
    QString title;
    QString text;
    int buttons = 0;
    // The zero-delay timer fires only once the message box's own event loop is running, so the box
    // is the active modal widget by then.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        buttons = int(box->buttons().size());
        QCOMPARE(box->icon(), QMessageBox::Warning);
        // Clicking OK ends the modal loop so pset_report_error returns; without it the test would
        // block.
        box->button(QMessageBox::Ok)->click();
    });
    // A null parent is passed, so the box is found through the active modal widget rather than a
    // known parent.
    pset_report_error(nullptr, "Error taking preset:\n%s", 1);
    QCOMPARE(title, QString("Error"));
    QCOMPARE(text, QString("Error taking preset:\nInvalid File Type"));
    QCOMPARE(buttons, 1);
}

QTEST_MAIN(tst_PresetFile)
#include "tst_presetFile.moc"

/*
 * Tests the parameter containers: SETTINGS holds one channel's settings catalogue and GLOBALS the
 * globals catalogue, each built at defaults. Setters return true only on a real change and then
 * call the handler given at construction with the id, the channel where there is one, and an
 * origin. Recorder stores those calls for checking. Other slots cover the CRC-32 helpers and the
 * three checksum groups, follow matching, unknown ids, copy_settings with filter flags, assign and
 * reset_defaults, PARAM_VALUE items in wire and file form, and two threads changing one container.
 */
#include "tcCrc32.h"
#include "tcGlobals.h"
#include "tcLittleEndian.h"
#include "tcParamValue.h"
#include "tcSettings.h"

#include <QtTest>

#include <limits>
#include <thread>
#include <vector>

namespace {

// One handler call as recorded. user is kept so the test can check that the handler gets back the
// pointer given at construction.
struct Change
{
    void *user;
    uint16_t id;
    uint16_t channel;
    uint8_t origin;
};

struct Recorder
{
    std::vector<Change> changes;
    // Matches the settings handler signature; user must point to a Recorder.
    static void onSettings(void *user, uint16_t id, uint16_t channel, uint8_t origin)
    {
        static_cast<Recorder *>(user)->changes.push_back({user, id, channel, origin});
    }
    // The globals handler has no channel, so the record stores 0.
    static void onGlobals(void *user, uint16_t id, uint8_t origin)
    {
        static_cast<Recorder *>(user)->changes.push_back({user, id, 0, origin});
    }
};

// Wraps n bytes of a raw buffer for comparison with QByteArray::fromHex.
QByteArray bytes(const uint8_t *p, int n)
{
    return QByteArray(reinterpret_cast<const char *>(p), n);
}

} // namespace

class tst_Settings : public QObject
{
    Q_OBJECT

private slots:
    void crcEngine_data();
    void crcEngine();
    void crcOfDefaultContainer_data();
    void crcOfDefaultContainer();
    void crcFollowsPositions();
    void followMatchesWhatTheSwitchesTake_data();
    void followMatchesWhatTheSwitchesTake();
    void setPosReportsRealChangesOnce();
    void setValueSnapsAndClamps_data();
    void setValueSnapsAndClamps();
    void settersIgnoreOtherKinds();
    void outputGainOffText();
    void unknownIdentifierFallbacks();
    void copyTextCutsToBuffer();
    void copySettingsFilter_data();
    void copySettingsFilter();
    void copySettingsRefused();
    void assignAndResetDefaults();
    void paramValueItems_data();
    void paramValueItems();
    void paramValueWriteByKind();
    void globalsContainer();
    void twoThreadsChangeOneContainer();
};

void tst_Settings::crcEngine_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<uint>("crc");
    // An empty input gives 0, since nothing is fed between init and final.
    QTest::newRow("empty") << QByteArray() << 0u;
    QTest::newRow("check value") << QByteArray("123456789") << 0xCBF43926u;
    QTest::newRow("one zero byte") << QByteArray(1, '\0') << 0xD202EF8Du;
    QTest::newRow("fox") << QByteArray("The quick brown fox jumps over the lazy dog")
                         << 0x414FA339u;
}

void tst_Settings::crcEngine()
{
    QFETCH(QByteArray, data);
    QFETCH(uint, crc);
    // The block path and the byte-by-byte path must agree on every row.
    QCOMPARE(crc_final(crc_block(crc_init(), data.constData(), size_t(data.size()))), crc);
    uint32_t bytewise = crc_init();
    for (char c : data) {
        bytewise = crc_byte(bytewise, uint8_t(c));
    }
    QCOMPARE(crc_final(bytewise), crc);
}

void tst_Settings::crcOfDefaultContainer_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<uint>("crc");
    QTest::addColumn<int>("count");
    // CRC-32 (zlib) of the default rows of the catalogue, four bytes each, high byte first.
    QTest::newRow("plain") << 0 << 0xA6DCE52Bu << 35;
    QTest::newRow("follow") << 1 << 0x709D74A7u << 2;
    QTest::newRow("secret") << 2 << 0u << 0;
}

void tst_Settings::crcOfDefaultContainer()
{
    QFETCH(int, group);
    QFETCH(uint, crc);
    QFETCH(int, count);
    const SETTINGS settings;
    // 999 is not a valid count, so a function that never wrote the count would fail.
    uint16_t n = 999;
    const uint32_t actual = group == 0   ? settings.crc_plain(&n)
                            : group == 1 ? settings.crc_follow(&n)
                                         : settings.crc_secret(&n);
    QCOMPARE(actual, crc);
    QCOMPARE(int(n), count);
    // checksums returns the same three values together in one struct.
    const tcSettingsChecksums sums = settings.checksums();
    QCOMPARE(group == 0 ? sums.crc_plain : group == 1 ? sums.crc_follow : sums.crc_secret, crc);
}

void tst_Settings::crcFollowsPositions()
{
    // crc_u32 feeds the high byte first.
    const uint8_t order[4] = {0x00, 0x00, 0x01, 0x02};
    QCOMPARE(crc_u32(crc_init(), 0x00000102u), crc_block(crc_init(), order, 4));

    SETTINGS settings;
    const uint32_t plain = settings.crc_plain();
    const uint32_t follow = settings.crc_follow();
    // Input Gain belongs to the follow group, so only crc_follow moves.
    settings.set_pos(0x0100, 41, tcOrigin::Panel); // follow group only
    QCOMPARE(settings.crc_plain(), plain);
    QVERIFY(settings.crc_follow() != follow);
    // 0x1600 is a plain bool, so switching it on moves crc_plain.
    settings.set_bool(0x1600, 1, tcOrigin::Panel);
    QVERIFY(settings.crc_plain() != plain);
    // reset_defaults(0) returns every parameter in both groups to its default, so both CRCs come
    // back.
    settings.reset_defaults(0);
    QCOMPARE(settings.crc_plain(), plain);
    QCOMPARE(settings.crc_follow(), follow);
}

void tst_Settings::followMatchesWhatTheSwitchesTake_data()
{
    QTest::addColumn<float>("inputGain");  // the channel's, against the preset's +20 dB
    QTest::addColumn<float>("outputGain"); // the channel's, against the preset's -3 dB
    QTest::addColumn<bool>("inputFollows");
    QTest::addColumn<bool>("outputFollows");
    QTest::addColumn<bool>("matches");

    QTest::newRow("both follow, both as taken") << 20.0f << -3.0f << true << true << true;
    QTest::newRow("both follow, output moved") << 20.0f << -6.0f << true << true << false;
    QTest::newRow("input follows, channel keeps its output")
        << 20.0f << -6.0f << true << false << true;
    QTest::newRow("input follows, input moved") << 25.0f << -6.0f << true << false << false;
    QTest::newRow("output follows, channel keeps its input")
        << 35.0f << -3.0f << false << true << true;
    QTest::newRow("output follows, output moved") << 35.0f << 0.0f << false << true << false;
    QTest::newRow("neither follows") << 35.0f << 0.0f << false << false << true;
}

void tst_Settings::followMatchesWhatTheSwitchesTake()
{
    QFETCH(float, inputGain);
    QFETCH(float, outputGain);
    QFETCH(bool, inputFollows);
    QFETCH(bool, outputFollows);
    QFETCH(bool, matches);
    // The preset holds +20 dB input gain and -3 dB output gain. Only the gains whose switch is on
    // must equal the preset's, and a gain that does not follow may differ freely. With neither
    // switch on, any channel matches.
    SETTINGS preset;
    // Origin 0 is given as a plain number; these containers have no handler.
    preset.set_value(0x0100, 20.0f, 0);
    preset.set_value(0x0180, -3.0f, 0);
    SETTINGS channel;
    channel.set_value(0x0100, inputGain, 0);
    channel.set_value(0x0180, outputGain, 0);
    QCOMPARE(channel.follow_matches(preset.crc_follow(), inputFollows, outputFollows), matches);
}

void tst_Settings::setPosReportsRealChangesOnce()
{
    Recorder rec;
    // Passes the handler, the user pointer and channel 3, which every change report carries.
    SETTINGS settings(&Recorder::onSettings, &rec, 3);
    QCOMPARE(settings.channel(), uint16_t(3));
    // 40 is Input Gain's default row, so nothing changes and no report is made.
    QVERIFY(!settings.set_pos(0x0100, 40, tcOrigin::Panel));
    QVERIFY(rec.changes.empty());
    QVERIFY(settings.set_pos(0x0100, 55, tcOrigin::Processor));
    QCOMPARE(rec.changes.size(), size_t(1));
    QCOMPARE(rec.changes[0].id, uint16_t(0x0100));
    QCOMPARE(rec.changes[0].channel, uint16_t(3));
    QCOMPARE(rec.changes[0].origin, tcOrigin::Processor);
    QCOMPARE(rec.changes[0].user, static_cast<void *>(&rec));
    // Above the highest row: stored as the highest; the same again is no change.
    QVERIFY(settings.set_pos(0x0100, 500, tcOrigin::Panel));
    QCOMPARE(settings.pos(0x0100), 90u);
    // 91 also clamps to 90, which is already stored, so this is no change.
    QVERIFY(!settings.set_pos(0x0100, 91, tcOrigin::Panel));
    QCOMPARE(rec.changes.size(), size_t(2));
    // A bool takes any non-zero position as 1.
    QVERIFY(settings.set_pos(0x0101, 7, tcOrigin::Silent));
    QCOMPARE(settings.pos(0x0101), 1u);
    // set_int on a bool takes 2 as 1, the current value, so no change.
    QVERIFY(!settings.set_int(0x0101, 2, tcOrigin::Silent));
    QVERIFY(settings.set_int(0x0101, 0, tcOrigin::PresetCopy));
    // Four reports: rows 55 and 90, then the bool set to 1 and then to 0. The change made with
    // origin Silent is reported too.
    QCOMPARE(rec.changes.size(), size_t(4));
    QCOMPARE(rec.changes.back().origin, tcOrigin::PresetCopy);
}

void tst_Settings::setValueSnapsAndClamps_data()
{
    QTest::addColumn<uint>("id");
    QTest::addColumn<float>("value");
    QTest::addColumn<QByteArray>("text");
    const float inf = std::numeric_limits<float>::infinity();
    // The expected texts are the snapped rows. 19.9 dB gives the 20 dB row, 100 dB and +inf give
    // the top row, and -inf gives the bottom row.
    QTest::newRow("19.9 dB") << 0x0100u << 19.9f << QByteArray("+20.0 dB");
    QTest::newRow("100 dB") << 0x0100u << 100.0f << QByteArray("+70.0 dB");
    QTest::newRow("+inf") << 0x0100u << inf << QByteArray("+70.0 dB");
    QTest::newRow("-inf") << 0x0100u << -inf << QByteArray("-10.0 dB");
    // A NaN (from a damaged file or frame) is clamped to the lowest row like any value out of
    // range, so it can never select a filler row.
    QTest::newRow("NaN") << 0x1604u << std::numeric_limits<float>::quiet_NaN()
                         << QByteArray("1.00 : 1");
    // 0x1288 and 0x1285 are Shelf EQ 3 Freq and Para EQ 2 BW, which repeat the 200 Hz and 0.67 tie
    // cases of the map entry tests through the container.
    QTest::newRow("200 Hz shelf") << 0x1288u << 200.0f << QByteArray(" 198  Hz");
    QTest::newRow("bandwidth tie") << 0x1285u << 0.67f << QByteArray("0.66 oct");
}

void tst_Settings::setValueSnapsAndClamps()
{
    QFETCH(uint, id);
    QFETCH(float, value);
    QFETCH(QByteArray, text);
    SETTINGS settings;
    settings.set_value(uint16_t(id), value, tcOrigin::Processor);
    QCOMPARE(settings.current_text(uint16_t(id)), tcString(text.constData()));
    // Whatever the input, the stored position must stay inside the parameter's own limits.
    QVERIFY(settings.pos(uint16_t(id)) >= settings.min_pos(uint16_t(id)));
    QVERIFY(settings.pos(uint16_t(id)) <= settings.max_pos(uint16_t(id)));
}

void tst_Settings::settersIgnoreOtherKinds()
{
    Recorder rec;
    SETTINGS settings(&Recorder::onSettings, &rec, 0);
    // Each setter refuses a parameter of another kind, leaves it at its default and makes no
    // report.
    QVERIFY(!settings.set_value(0x1600, 1.0f, tcOrigin::Panel)); // bool
    QVERIFY(!settings.set_bool(0x0100, 1, tcOrigin::Panel));     // float
    QVERIFY(!settings.set_int(0x0100, 70, tcOrigin::Panel));     // float
    QVERIFY(rec.changes.empty());
    QCOMPARE(settings.pos(0x1600), 0u);
    QCOMPARE(settings.pos(0x0100), 40u);
    // pos_of on a bool gives 0. On a float it snaps, so 12.2 dB gives row 32.
    QCOMPARE(settings.pos_of(0x1600, 1.0f), 0u);
    QCOMPARE(settings.pos_of(0x0100, 12.2f), 32u);
    // Low Latency defaults to 1, but value reads 0.0 for a bool, while int_value returns its
    // position 1.
    QCOMPARE(settings.value(0x1602), 0.0f);
    QCOMPARE(settings.int_value(0x1602), 1u);
    QCOMPARE(settings.default_value(0x0100), 20.0f);
    QCOMPARE(settings.min_value(0x0100), -10.0f);
    QCOMPARE(settings.max_value(0x0100), 70.0f);
    QCOMPARE(settings.value(0x0100), 20.0f);
}

void tst_Settings::outputGainOffText()
{
    SETTINGS settings;
    // -80 dB is row 0 of Output Gain and shows as the word "OFF". -79 dB is row 1 and prints as a
    // number.
    settings.set_value(0x0180, -80.0f, tcOrigin::Panel);
    QCOMPARE(settings.current_text(0x0180), tcString("OFF     "));
    settings.set_value(0x0180, -79.0f, tcOrigin::Panel);
    QCOMPARE(settings.current_text(0x0180), tcString("-79.0 dB"));
    QCOMPARE(settings.value_text(0x0180, 0), tcString("OFF     "));
    QCOMPARE(settings.value_text(0x0180, 1), tcString("-79.0 dB"));
    // Only Output Gain has the word; Depth uses the same table.
    QCOMPARE(settings.value_text(0x1401, 0), tcString("-30.0 dB"));
}

void tst_Settings::unknownIdentifierFallbacks()
{
    Recorder rec;
    SETTINGS settings(&Recorder::onSettings, &rec, 0);
    GLOBALS globals(&Recorder::onGlobals, &rec);
    const tcSettings bare(nullptr, nullptr, 0); // a base container has no entries at all
    for (const tcParamContainer *c :
         std::initializer_list<const tcParamContainer *>{&settings, &globals, &bare}) {
        // Every container answers an unknown id without failing: question-mark placeholder texts,
        // position 0, limits 0 to 255, zero values and no entry.
        QCOMPARE(c->name(0x0999), tcString("???"));
        QCOMPARE(c->current_text(0x0999), tcString("????????"));
        QCOMPARE(c->value_text(0x0999, 3), tcString("????????"));
        QCOMPARE(c->pos(0x0999), 0u);
        QCOMPARE(c->min_pos(0x0999), 0u);
        QCOMPARE(c->max_pos(0x0999), 255u);
        QCOMPARE(c->value(0x0999), 0.0f);
        QCOMPARE(c->int_value(0x0999), 0u);
        QCOMPARE(c->bool_value(0x0999), uint8_t(0));
        QVERIFY(!c->entry(0x0999));
    }
    QCOMPARE(bare.name(0x0100), tcString("???"));
    QCOMPARE(bare.max_pos(0x0100), 255u);
    // Setters refuse unknown ids and make no report.
    QVERIFY(!settings.set_pos(0x0999, 1, tcOrigin::Panel));
    QVERIFY(!globals.set_int(0x0999, 1, tcOrigin::Panel));
    QVERIFY(!settings.set_pos(0x8000, 1, tcOrigin::Panel)); // a global is no setting
    QVERIFY(rec.changes.empty());
}

void tst_Settings::copyTextCutsToBuffer()
{
    SETTINGS settings;
    char buffer[16];
    settings.copy_text(0x0100, buffer, sizeof buffer);
    QCOMPARE(QByteArray(buffer), QByteArray("+20.0 dB"));
    settings.copy_name(0x1601, buffer, sizeof buffer);
    QCOMPARE(QByteArray(buffer), QByteArray("Lookahead Limit"));
    settings.copy_name(0x0999, buffer, 3);
    QCOMPARE(QByteArray(buffer), QByteArray("??"));
}

void tst_Settings::copySettingsFilter_data()
{
    // flags is passed to copy_settings, and the two booleans say whether Input Gain and Output
    // Gain are taken from the source.
    QTest::addColumn<uint>("flags");
    QTest::addColumn<bool>("inputCopied");
    QTest::addColumn<bool>("outputCopied");
    QTest::newRow("everything") << 0u << true << true;
    QTest::newRow("quick recall") << 4u << true << true;
    // 0x10 keeps the destination's Input Gain and 0x02 its Output Gain, while 4 changes nothing.
    QTest::newRow("keep input") << 0x10u << false << true;
    QTest::newRow("keep output") << 0x02u << true << false;
    QTest::newRow("keep both") << 0x12u << false << false;
}

void tst_Settings::copySettingsFilter()
{
    QFETCH(uint, flags);
    QFETCH(bool, inputCopied);
    QFETCH(bool, outputCopied);
    SETTINGS source;
    const tcParamCatalogue &table = tcParamCatalogue::settings();
    for (int i = 0; i < table.count(); ++i) {
        // Every source parameter is set to its highest row, so most of them differ from the
        // destination's defaults.
        source.set_pos(table.at(i).id, source.max_pos(table.at(i).id), tcOrigin::PresetBuffer);
    }
    Recorder rec;
    SETTINGS destination(&Recorder::onSettings, &rec, 2);
    // copy_settings returns 0 on success.
    QCOMPARE(copy_settings(&destination, &source, flags), 0);

    const SETTINGS defaults;
    int changed = 0;
    for (int i = 0; i < table.count(); ++i) {
        const uint16_t id = table.at(i).id;
        const bool expected = id == 0x0100 ? inputCopied : id == 0x0180 ? outputCopied : true;
        // A copied parameter equals the source, while a kept one stays at its default.
        QCOMPARE(destination.pos(id), expected ? source.pos(id) : defaults.pos(id));
        // Only parameters that were copied and differ from the default are counted, because an
        // unchanged value is not reported; the bool adds 0 or 1.
        changed += expected && defaults.pos(id) != source.pos(id);
    }
    // Every real change reached the handler once, in catalogue order, with origin 4.
    QCOMPARE(int(rec.changes.size()), changed);
    int last = -1;
    for (const Change &c : rec.changes) {
        QCOMPARE(c.origin, tcOrigin::PresetCopy);
        QCOMPARE(c.channel, uint16_t(2));
        // index_of must rise strictly, so the reports come in catalogue order with no duplicates.
        QVERIFY(table.index_of(c.id) > last);
        last = table.index_of(c.id);
    }
    rec.changes.clear();
    // A second, identical copy changes nothing and reports nothing.
    QCOMPARE(copy_settings(&destination, &source, flags), 0);
    QVERIFY(rec.changes.empty());
}

void tst_Settings::copySettingsRefused()
{
    SETTINGS source;
    source.set_pos(0x1604, 100, tcOrigin::PresetBuffer);
    SETTINGS destination;
    // Flag bit 0x01 makes copy_settings refuse, alone or with other bits; a null destination or
    // source is refused too.
    QCOMPARE(copy_settings(&destination, &source, 0x01), -1);
    QCOMPARE(copy_settings(&destination, &source, 0x13), -1);
    QCOMPARE(copy_settings(nullptr, &source, 0), -1);
    QCOMPARE(copy_settings(&destination, nullptr, 0), -1);
    // The refused copies leave the destination at Ratio's default row 35.
    QCOMPARE(destination.pos(0x1604), 35u);
}

void tst_Settings::assignAndResetDefaults()
{
    SETTINGS source;
    source.set_pos(0x0100, 60, tcOrigin::PresetBuffer);
    source.set_pos(0x0180, 10, tcOrigin::PresetBuffer);
    source.set_bool(0x1602, 0, tcOrigin::PresetBuffer);
    source.set_pos(0x1606, 200, tcOrigin::PresetBuffer);

    Recorder rec;
    SETTINGS destination(&Recorder::onSettings, &rec, 1);
    // assign copies every position at once without calling the handler, and the checksums then
    // match.
    destination.assign(source);
    QVERIFY(rec.changes.empty());
    QCOMPARE(destination.checksums().crc_plain, source.checksums().crc_plain);
    QCOMPARE(destination.pos(0x0180), 10u);
    // Assigning a container to itself keeps its values.
    destination.assign(destination);
    QCOMPARE(destination.pos(0x1606), 200u);

    // reset_defaults takes the same bits as the copy filter. 0x12 keeps follow-in and follow-out,
    // so the two gains keep 60 and 10, while Low Latency returns to 1 and 0x1606 to 145.
    destination.reset_defaults(0x12);
    QCOMPARE(destination.pos(0x0100), 60u); // follow-in kept
    QCOMPARE(destination.pos(0x0180), 10u); // follow-out kept
    QCOMPARE(destination.pos(0x1602), 1u);
    QCOMPARE(destination.pos(0x1606), 145u);
    // With 0 the follow group is reset too, matching a new container; neither reset call reports
    // any change.
    destination.reset_defaults(0);
    QCOMPARE(destination.checksums().crc_follow, SETTINGS().checksums().crc_follow);
    QVERIFY(rec.changes.empty());
}

void tst_Settings::paramValueItems_data()
{
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<uint>("id");
    QTest::addColumn<uint>("pos");
    // result is param_value_apply's return: 0 when applied, ParamValueNotANumber for a NaN or
    // infinite float, and -1 for an id the container does not hold. pos is the position
    // afterwards.
    QTest::addColumn<int>("result");
    // id LE, two ignored bytes, value LE.
    QTest::newRow("float 12.2 dB")
        << QByteArray::fromHex("00 01 00 00 33 33 43 41") << 0x0100u << 32u << 0;
    // Non-zero bytes in the ignored field do not stop the item from being applied.
    QTest::newRow("reserved ignored")
        << QByteArray::fromHex("00 01 ff ff 00 00 40 41") << 0x0100u << 32u << 0;
    // A bool takes any non-zero value as on.
    QTest::newRow("bool 2 is on") << QByteArray::fromHex("01 01 00 00 02 00 00 00") << 0x0101u << 1u
                                  << 0;
    QTest::newRow("bool high bit")
        << QByteArray::fromHex("01 01 00 00 00 00 00 80") << 0x0101u << 1u << 0;
    // Not a number is not applied: its nearest row would be the lowest one, Output Gain "OFF".
    QTest::newRow("NaN bits") << QByteArray::fromHex("80 01 00 00 00 00 c0 7f") << 0x0180u << 140u
                              << ParamValueNotANumber;
    // Infinity is refused the same way, leaving Output Gain at its default row 140.
    QTest::newRow("inf bits") << QByteArray::fromHex("80 01 00 00 00 00 80 7f") << 0x0180u << 140u
                              << ParamValueNotANumber;
    QTest::newRow("unknown id") << QByteArray::fromHex("99 09 00 00 01 00 00 00") << 0x0999u << 0u
                                << -1;
}

void tst_Settings::paramValueItems()
{
    QFETCH(QByteArray, wire);
    QFETCH(uint, id);
    QFETCH(uint, pos);
    QFETCH(int, result);
    // read_wire splits the eight bytes into an id and a raw value; the id must come out as listed
    // before apply is tried.
    const PARAM_VALUE item =
        PARAM_VALUE::read_wire(reinterpret_cast<const uint8_t *>(wire.constData()));
    QCOMPARE(uint(item.id), id);
    Recorder rec;
    SETTINGS settings(&Recorder::onSettings, &rec, 0);
    QCOMPARE(param_value_apply(settings, item, tcOrigin::Processor), result);
    QCOMPARE(settings.pos(uint16_t(id)), pos);
    // Any change apply makes is reported with the origin apply was given.
    for (const Change &c : rec.changes) {
        QCOMPARE(c.origin, tcOrigin::Processor);
    }
}

void tst_Settings::paramValueWriteByKind()
{
    SETTINGS settings;
    settings.set_value(0x0100, 12.2f, tcOrigin::Panel);
    settings.set_bool(0x1602, 1, tcOrigin::Panel);
    uint8_t out[8];
    param_value_of(settings, 0x0100).write_wire(out);
    QCOMPARE(bytes(out, 8), QByteArray::fromHex("0001000000004041")); // 12.0f, the row's value
    param_value_of(settings, 0x1602).write_wire(out);
    QCOMPARE(bytes(out, 8), QByteArray::fromHex("0216000001000000"));
    uint8_t file[6];
    // The file form is six bytes against the wire form's eight, and read_file gives back the same
    // value bits.
    param_value_of(settings, 0x0100).write_file(file);
    QCOMPARE(bytes(file, 6), QByteArray::fromHex("000100004041"));
    QCOMPARE(PARAM_VALUE::read_file(file).value, bits_of_float(12.0f));

    GLOBALS globals;
    // An Int global is written with its full 32-bit value.
    globals.set_int(0x8000, 0xA1B2C3D4u, tcOrigin::Panel);
    param_value_of(globals, 0x8000).write_wire(out);
    QCOMPARE(bytes(out, 8), QByteArray::fromHex("00800000d4c3b2a1"));
    // A setting is not a global: the globals container skips it.
    const PARAM_VALUE foreign{0x0100, bits_of_float(12.0f)};
    QCOMPARE(param_value_apply(globals, foreign, tcOrigin::Processor), -1);
}

void tst_Settings::globalsContainer()
{
    Recorder rec;
    GLOBALS globals(&Recorder::onGlobals, &rec);
    QVERIFY(rec.changes.empty()); // building resets without reporting
    // Each set_* on a global reports through the globals handler with its origin.
    QVERIFY(globals.set_int(0x8000, 0x0000BEEFu, tcOrigin::Panel));
    QCOMPARE(globals.current_text(0x8000), tcString("0000BEEF"));
    // value_text formats any unsigned position as eight hex digits.
    QCOMPARE(globals.value_text(0x8000, 0xFFFFFFFFu), tcString("FFFFFFFF"));
    QCOMPARE(globals.int_default(0x8000), 0u);
    QCOMPARE(globals.max_pos(0x8000), 0xFFFFFFFFu);
    // Setting 0x8023 to 0 is a change from its default 1; the same call again is not.
    QVERIFY(globals.set_bool(0x8023, 0, tcOrigin::Processor));
    QVERIFY(!globals.set_bool(0x8023, 0, tcOrigin::Processor));
    // set_int on a bool global takes 5 as 1 and reports the change.
    QVERIFY(globals.set_int(0x8001, 5, tcOrigin::Panel));
    QCOMPARE(globals.bool_value(0x8001), uint8_t(1));
    QVERIFY(!globals.float_entry(0x8000));
    QVERIFY(globals.int_entry(0x8000));
    // A bool global is not an int entry.
    QVERIFY(!globals.int_entry(0x8001));
    // Three reports in call order: 0x8000, 0x8023 and 0x8001.
    QCOMPARE(rec.changes.size(), size_t(3));
    QCOMPARE(rec.changes[0].id, uint16_t(0x8000));
    QCOMPARE(rec.changes[0].origin, tcOrigin::Panel);
    QCOMPARE(rec.changes[1].id, uint16_t(0x8023));
    QCOMPARE(rec.changes[1].origin, tcOrigin::Processor);
    QCOMPARE(rec.changes[1].user, static_cast<void *>(&rec));
    // The globals and settings locks must be different objects.
    QVERIFY(&tcGlobals::globals_lock() != &tcSettings::settings_lock());
}

// Two threads hammer one container: one from the panel, one from the processor. Every real
// change must reach the handler exactly once with the origin of the thread that made it, and
// the handler must see the container as that change left it.
void tst_Settings::twoThreadsChangeOneContainer()
{
    struct Counter
    {
        // One counter per origin, indexed by the origin value, so every origin used must be below
        // 5.
        int calls[5] = {};
        // Counts handler calls that saw a position outside the parameter's limits, which would
        // mean a change seen half made.
        int inconsistent = 0;
        SETTINGS *settings = nullptr;
        static void onChange(void *user, uint16_t id, uint16_t, uint8_t origin)
        {
            auto *self = static_cast<Counter *>(user);
            ++self->calls[origin];                        // safe: runs inside the settings lock
            const uint32_t pos = self->settings->pos(id); // re-entrant lock
            if (pos < self->settings->min_pos(id) || pos > self->settings->max_pos(id)) {
                ++self->inconsistent;
            }
        }
    };
    Counter counter;
    SETTINGS settings(&Counter::onChange, &counter, 0);
    // The handler reads the container through this pointer, so it must be set before the threads
    // start.
    counter.settings = &settings;

    constexpr int Rounds = 20000;
    int changed[2] = {0, 0};
    auto worker = [&](int which, uint8_t origin) {
        const tcParamCatalogue &table = tcParamCatalogue::settings();
        for (int i = 0; i < Rounds; ++i) {
            // Each thread steps through the catalogue seven rows at a time from a different start,
            // so both often touch the same parameters.
            const uint16_t id = table.at((i * 7 + which * 3) % table.count()).id;
            // Positions 0 to 299 exceed most limits, so the clamping path runs too, and repeated
            // positions make many calls no change.
            const uint32_t pos = uint32_t((i * 13 + which * 5) % 300);
            if (settings.set_pos(id, pos, origin)) {
                ++changed[which];
            }
            // Every 64 rounds, a checksum read takes the lock in between the writes.
            if (i % 64 == 0) {
                settings.checksums();
            }
        }
    };
    std::thread panel(worker, 0, tcOrigin::Panel);
    std::thread processor(worker, 1, tcOrigin::Processor);
    panel.join();
    processor.join();

    QVERIFY(changed[0] > 0 && changed[1] > 0);
    // The counts from the return values and from the handler must agree for each origin: each true
    // return is reported once, and each false one not at all.
    QCOMPARE(counter.calls[tcOrigin::Panel], changed[0]);
    QCOMPARE(counter.calls[tcOrigin::Processor], changed[1]);
    QCOMPARE(counter.inconsistent, 0);
    // The container ends consistent: a copy through the wire form gives the same checksums.
    SETTINGS copy;
    const tcParamCatalogue &table = tcParamCatalogue::settings();
    for (int i = 0; i < table.count(); ++i) {
        // Each parameter goes through param_value_of and param_value_apply into a default
        // container. Equal checksums then show that the final positions survive the wire form.
        param_value_apply(copy, param_value_of(settings, table.at(i).id), tcOrigin::PresetCopy);
    }
    QCOMPARE(copy.crc_plain(), settings.crc_plain());
    QCOMPARE(copy.crc_follow(), settings.crc_follow());
}

// Runs the slots without an application object; the moc include builds the Q_OBJECT class declared
// in this file.
QTEST_APPLESS_MAIN(tst_Settings)
#include "tst_settings.moc"

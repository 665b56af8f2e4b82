/*
 * Reads and writes preset files: a plain header line with the preset's name, then a body
 * enciphered with tcRc4 under the preset key. pset_encode lays out a fixed 92-byte head (time, two
 * reserved words, two bit-inverted blocks) followed by one record per catalogue entry, and
 * enciphers the whole body in one call. pset_decode deciphers the head and then the records with
 * one cipher object, in the same order. Decoding also accepts a text form, whose header starts
 * with ':' and whose later lines each set one parameter. The path-level functions add bounded
 * reading of regular files and writing through tcSafeFile::writeFile.
 */
#include "tcPresetFile.h"

#include "tcLittleEndian.h"
#include "tcLogMessage.h"
#include "tcParamValue.h"
#include "tcRc4.h"
#include "tcRegularFile.h"
#include "tcSafeFile.h"

#include <QDateTime>
#include <QFile>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// ---- lines -----------------------------------------------------------------------------------

// A line as the readers see it: at most PsetLineLimit bytes, ending after its line feed; its
// content ends at the first carriage return or line feed.
struct Line
{
    const char *text;
    int length; // content length
};

// Takes the next line from data at *offset; false at the end of the data.
bool nextLine(const QByteArray &data, qsizetype *offset, Line *line)
{
    const qsizetype start = *offset;
    if (start >= data.size()) {
        return false;
    }
    // A line with no line feed within PsetLineLimit bytes is cut at that limit. For a 2000-byte
    // line, the first call returns 1023 bytes and leaves the offset at the cut, since there is no
    // line feed to skip. The next call returns the rest as a new line.
    const qsizetype limit = std::min<qsizetype>(data.size(), start + PsetLineLimit);
    qsizetype end = start;
    while (end < limit && data[end] != '\n') {
        ++end;
    }
    *offset = (end < limit) ? end + 1 : end;
    int content = 0;
    while (start + content < end && data[start + content] != '\r') {
        ++content;
    }
    line->text = data.constData() + start;
    line->length = content;
    return true;
}

// Splits "tag:name:rest" (missing parts are empty).
struct HeaderFields
{
    QByteArray tag;
    QByteArray name;
    bool startsWithColon = false;
};

HeaderFields splitHeader(const Line &line)
{
    const QByteArray text(line.text, line.length);
    HeaderFields fields;
    const qsizetype first = text.indexOf(':');
    // A header with no tag, such as ":Old name", marks the text form. For "TAG:My preset: " the
    // tag is "TAG" and the name is "My preset"; the trailing blank lies outside the name.
    fields.startsWithColon = first == 0;
    if (first < 0) {
        fields.tag = text;
        return fields;
    }
    fields.tag = text.left(first);
    const qsizetype second = text.indexOf(':', first + 1);
    fields.name = second < 0 ? text.mid(first + 1) : text.mid(first + 1, second - first - 1);
    return fields;
}

// ---- numbers of the text form ------------------------------------------------------------------

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

const char *skipBlanks(const char *p, const char *end)
{
    while (p < end && (*p == ' ' || *p == '\t')) {
        ++p;
    }
    return p;
}

// Leading decimal integer, saturated to the range of long long; false when there is none.
bool readInteger(const char *p, const char *end, long long *value)
{
    p = skipBlanks(p, end);
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    if (p >= end || !isDigit(*p)) {
        return false;
    }
    long long magnitude = 0;
    // Once the magnitude reaches this cap, further digits are still consumed but no longer added,
    // so the multiplication cannot overflow on a long run of digits.
    const long long cap = std::numeric_limits<long long>::max() / 10 - 10;
    for (; p < end && isDigit(*p); ++p) {
        if (magnitude < cap) {
            magnitude = magnitude * 10 + (*p - '0');
        }
    }
    *value = negative ? -magnitude : magnitude;
    return true;
}

// Leading decimal floating-point number in the C locale, whatever the program's locale; values
// beyond the float range become infinities, values too small become 0. False when there is none.
bool readFloat(const char *p, const char *end, float *value)
{
    p = skipBlanks(p, end);
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // std::from_chars accepts a leading minus but never a plus, so the sign is handled here. A
    // second sign, as in "--3" or "+-3", is refused rather than passed on to from_chars.
    if (p < end && (*p == '+' || *p == '-')) {
        return false;
    }
    double magnitude = 0.0;
    const auto [stop, error] = std::from_chars(p, end, magnitude, std::chars_format::general);
    if (stop == p) {
        return false;
    }
    if (error == std::errc::result_out_of_range) {
        // Out of range of a double: decide overflow or underflow from the decimal exponent.
        long long exponent = 0;
        const char *q = p;
        while (q < stop && *q == '0') {
            ++q;
        }
        long long leading = 0;
        for (; q < stop && isDigit(*q); ++q) {
            ++leading;
        }
        // Counts the digits before the decimal point, or for a number like "0.0001e-400" subtracts
        // the zeros after the point (here giving -3). Adding the exponent, "1e400" gives 1 + 400 >
        // 0 and becomes infinity, while "0.0001e-400" gives -403 and becomes 0.
        if (leading == 0 && q < stop && *q == '.') {
            ++q;
            while (q < stop && *q == '0') {
                ++q;
                --leading;
            }
        }
        const char *e = p;
        while (e < stop && *e != 'e' && *e != 'E') {
            ++e;
        }
        if (e < stop) {
            readInteger(e + 1, stop, &exponent);
        }
        magnitude = (exponent + leading > 0) ? std::numeric_limits<double>::infinity() : 0.0;
    }
    // A double beyond the float range must not be converted directly.
    float result;
    if (std::isnan(magnitude)) {
        result = std::numeric_limits<float>::quiet_NaN();
    } else if (magnitude > double(std::numeric_limits<float>::max())) {
        result = std::numeric_limits<float>::infinity();
    } else {
        result = float(magnitude);
    }
    *value = negative ? -result : result;
    return true;
}

// One line "<id>:<value>[:anything]" of the text form.
void applyTextLine(const Line &line, tcSettings &settings)
{
    const char *begin = line.text;
    const char *end = line.text + line.length;
    const char *colon = static_cast<const char *>(std::memchr(begin, ':', size_t(line.length)));
    if (!colon) {
        return;
    }
    long long id = 0;
    // Ids run from 1 to ParamIdNone - 1. A line with any other id, or with no number before the
    // colon, is skipped, and the rest of the file still applies.
    if (!readInteger(begin, colon, &id) || id <= 0 || id >= ParamIdNone) {
        return;
    }
    const char *valueEnd =
        static_cast<const char *>(std::memchr(colon + 1, ':', size_t(end - colon - 1)));
    if (!valueEnd) {
        valueEnd = end;
    }
    const auto pid = uint16_t(id);
    switch (settings.catalogue().kind(pid)) {
    case tcParamKind::Float: {
        float value = 0.0f;
        if (readFloat(colon + 1, valueEnd, &value)) {
            settings.set_value(pid, value, tcOrigin::PresetCopy);
        }
        break;
    }
    case tcParamKind::Int: {
        long long value = 0;
        if (readInteger(colon + 1, valueEnd, &value)) {
            // Out-of-range values are clamped to 32 bits: "-5" stores 0 and "5000000000" stores
            // 4294967295.
            const uint32_t stored = value < 0              ? 0u
                                    : value > 0xFFFFFFFFll ? 0xFFFFFFFFu
                                                           : uint32_t(value);
            settings.set_int(pid, stored, tcOrigin::PresetCopy);
        }
        break;
    }
    case tcParamKind::Bool: {
        long long value = 0;
        if (readInteger(colon + 1, valueEnd, &value)) {
            settings.set_bool(pid, value != 0 ? 1 : 0, tcOrigin::PresetCopy);
        }
        break;
    }
    // A parameter of any other kind is not set from the text form.
    default:
        break;
    }
}

// ---- binary body -------------------------------------------------------------------------------

void invert(uint8_t *bytes, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        bytes[i] = uint8_t(~bytes[i]);
    }
}

// Deciphers the body's leading fields into the summary; fields the data lacks read as 0.
// Returns the number of body bytes consumed.
qsizetype readBodyHeader(const uint8_t *body, qsizetype length, tcRc4 &cipher,
                         PSET_SUMMARY &summary)
{
    summary.reserved3 = 0;
    summary.reserved4 = 0;
    std::memset(summary.block_a, 0, sizeof summary.block_a);
    std::memset(summary.block_b, 0, sizeof summary.block_b);

    uint8_t head[PsetBodyHeaderSize];
    // Each threshold below is where a field ends: reserved3 at 8, reserved4 at 12, block_a at 52
    // and block_b at 92. A field is taken only when the data holds all of it. The first four
    // bytes, the time, are deciphered with the rest but not stored.
    const qsizetype available = std::min<qsizetype>(length, PsetBodyHeaderSize);
    std::memcpy(head, body, size_t(available));
    cipher.apply(head, size_t(available));
    if (available >= 8) {
        summary.reserved3 = le_get_u32(head + 4);
    }
    if (available >= 12) {
        summary.reserved4 = le_get_u32(head + 8);
    }
    if (available >= 52) {
        std::memcpy(summary.block_a, head + 12, sizeof summary.block_a);
        invert(summary.block_a, sizeof summary.block_a);
    }
    if (available >= 92) {
        std::memcpy(summary.block_b, head + 52, sizeof summary.block_b);
        invert(summary.block_b, sizeof summary.block_b);
    }
    return available;
}

void readRecords(const uint8_t *body, qsizetype length, tcRc4 &cipher, tcSettings &settings)
{
    // A trailing piece shorter than one record is ignored, and a record whose id reads as 0 sets
    // nothing.
    for (qsizetype at = 0; length - at >= qsizetype(PARAM_VALUE::FileSize);
         at += PARAM_VALUE::FileSize) {
        uint8_t record[PARAM_VALUE::FileSize];
        std::memcpy(record, body + at, sizeof record);
        cipher.apply(record, sizeof record);
        const PARAM_VALUE item = PARAM_VALUE::read_file(record);
        if (item.id != 0) {
            param_value_apply(settings, item, tcOrigin::PresetCopy);
        }
    }
}

QByteArray readFile(const QString &path, bool *ok, QString *reason)
{
    // A pipe or a device under a preset's name (a link in the favorites can point anywhere)
    // must not block the program on opening or reading it.
    QString error;
    const std::unique_ptr<QFile> opened = tcOpenRegularFile(path, -1, &error);
    if (!opened) {
        *ok = false;
        if (reason) {
            *reason = error;
        }
        return {};
    }
    QFile &file = *opened;
    // Preset files are a few hundred bytes; anything beyond the limit is not read at all, as if
    // the file ended there. Reading in blocks keeps a small file from costing a large buffer.
    QByteArray data;
    char block[4096];
    // For a 20 MiB file the loop stops after 16 MiB with ok set to true, and the rest stays
    // unread.
    while (data.size() < PsetFileSizeLimit) {
        const qint64 got =
            file.read(block, std::min<qint64>(sizeof block, PsetFileSizeLimit - data.size()));
        // A read of 0 means end of file and counts as success. A negative result is an error,
        // whose text goes to *reason.
        if (got <= 0) {
            *ok = got == 0;
            if (!*ok && reason) {
                *reason = file.errorString();
            }
            return data;
        }
        data.append(block, qsizetype(got));
    }
    *ok = true;
    return data;
}

} // namespace

// ---- writing -----------------------------------------------------------------------------------

QByteArray pset_header_name(const PSET_SUMMARY &summary)
{
    QByteArray name(summary.name, qsizetype(summary.name_length()));
    for (char &c : name) {
        // A line break would end the header early and shift the body; a colon would end the
        // name there for every reader.
        if (c == '\r' || c == '\n') {
            c = ' ';
        } else if (c == ':') {
            c = PsetColonStandIn;
        }
    }
    return name;
}

QByteArray pset_encode(const PSET_SUMMARY &summary, const tcSettings &settings, uint32_t time,
                       const tcPresetKey::Key &key)
{
    // The header is not enciphered. It ends with ": " and a line feed, and pset_decode expects the
    // body right after that line feed.
    QByteArray header(PsetHeaderTag);
    header += ':';
    header += pset_header_name(summary);
    header += ": \n";

    const tcParamCatalogue &table = settings.catalogue();
    QByteArray body(PsetBodyHeaderSize + qsizetype(PARAM_VALUE::FileSize) * table.count(), '\0');
    auto *p = reinterpret_cast<uint8_t *>(body.data());
    le_put_u32(p, time);
    // reserved3 and reserved4 are always written as 0, whatever the summary holds.
    le_put_u32(p + 4, 0);
    le_put_u32(p + 8, 0);
    std::memcpy(p + 12, summary.block_a, sizeof summary.block_a);
    invert(p + 12, sizeof summary.block_a);
    std::memcpy(p + 52, summary.block_b, sizeof summary.block_b);
    invert(p + 52, sizeof summary.block_b);
    uint8_t *record = p + PsetBodyHeaderSize;
    // Records follow catalogue order, one per entry, each PARAM_VALUE::FileSize bytes long, so the
    // body size is fixed by the catalogue count.
    for (int i = 0; i < table.count(); ++i) {
        param_value_of(settings, table.at(i).id).write_file(record);
        record += PARAM_VALUE::FileSize;
    }
    tcRc4 cipher(key.data(), key.size());
    // The whole body is enciphered in one call, head fields and records alike. The reader
    // deciphers it piece by piece with a single cipher object.
    cipher.apply(p, size_t(body.size()));
    return header + body;
}

int pset_write_stream(QIODevice &out, const PSET_SUMMARY &summary, const tcSettings &settings)
{
    const auto now = uint32_t(QDateTime::currentSecsSinceEpoch() & 0xFFFFFFFF);
    const QByteArray data = pset_encode(summary, settings, now);
    return out.write(data) == data.size() ? 0 : -1;
}

int pset_write(const QString &path, const PSET_SUMMARY &summary, const tcSettings &settings,
               QString *reason)
{
    const auto now = uint32_t(QDateTime::currentSecsSinceEpoch() & 0xFFFFFFFF);
    QString error;
    // On failure, the path and the error text go to the presets log before -1 is returned.
    if (tcSafeFile::writeFile(path, pset_encode(summary, settings, now),
                              tcSafeFile::DefaultPermissions, &error, reason) != 0) {
        tcLogMessage(LogPresets, LogError, "PRESET WRITE FAILED: %s (%s)\n", qPrintable(path),
                     qPrintable(error));
        return -1;
    }
    return 0;
}

// ---- reading -----------------------------------------------------------------------------------

int pset_decode(const QByteArray &data, PSET_SUMMARY &summary, tcSettings *settings,
                const tcPresetKey::Key &key)
{
    qsizetype offset = 0;
    Line first{};
    if (!nextLine(data, &offset, &first)) {
        return tcPsetCode::InvalidFileType;
    }
    const HeaderFields header = splitHeader(first);
    if (header.tag == PsetHeaderTag) {
        summary.set_name(header.name.constData(), size_t(header.name.size()));
        const auto *body = reinterpret_cast<const uint8_t *>(data.constData()) + offset;
        const qsizetype length = data.size() - offset;
        tcRc4 cipher(key.data(), key.size());
        const qsizetype used = readBodyHeader(body, length, cipher, summary);
        if (settings) {
            readRecords(body + used, length - used, cipher, *settings);
        }
        return tcPsetCode::Ok;
    }
    // A first line that neither carries the binary tag nor starts with ':' means the data is not a
    // preset file.
    if (!header.startsWithColon) {
        return tcPsetCode::InvalidFileType;
    }
    // The text form sets only the name in the summary; its reserved fields and blocks are left as
    // they were.
    summary.set_name(header.name.constData(), size_t(header.name.size()));
    if (settings) {
        Line line{};
        while (nextLine(data, &offset, &line)) {
            applyTextLine(line, *settings);
        }
    }
    return tcPsetCode::Ok;
}

int pset_read_summary(const QString &path, PSET_SUMMARY &summary, QString *reason)
{
    bool ok = false;
    const QByteArray data = readFile(path, &ok, reason);
    if (!ok) {
        return tcPsetCode::Unreadable;
    }
    // Passing no container reads only the name and head fields. Unlike in pset_read, the summary
    // is not cleared first.
    return pset_decode(data, summary, nullptr);
}

int pset_read(const QString &path, PSET_SUMMARY &summary, tcSettings &settings, QString *reason)
{
    summary.clear();
    bool ok = false;
    const QByteArray data = readFile(path, &ok, reason);
    if (!ok) {
        return tcPsetCode::Unreadable;
    }
    const int code = pset_decode(data, summary, &settings);
    if (code != tcPsetCode::Ok) {
        return code;
    }
    // The checksums are taken from the container after the file's values went in, so they describe
    // the settings as loaded.
    summary.set_checksums(settings);
    summary.used = 1;
    return tcPsetCode::Ok;
}

int pset_rename_file(const QString &path, const char *newName, QString *reason)
{
    PSET_SUMMARY summary;
    SETTINGS settings;
    // The whole file goes through a fresh container so every parameter is written back; the
    // rewritten file gets a new time.
    const int code = pset_read(path, summary, settings, reason);
    if (code != tcPsetCode::Ok) {
        return code;
    }
    summary.set_name(newName);
    return pset_write(path, summary, settings, reason);
}

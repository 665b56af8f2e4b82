/*
 * Converts parameter values between their 32 wire bits and readable JSON, and checks the outer
 * object of the program's JSON files. to_json and from_json choose the conversion by the kind the
 * given catalogue reports, so callers must pass the catalogue that lists the identifier, which
 * catalogue_of finds.
 */
#include "tcParamJson.h"

#include "tcLittleEndian.h"
#include "tcMapEntry.h"

#include <QJsonDocument>

#include <charconv>
#include <cmath>

namespace tcParamJson {

QJsonValue to_json(const tcParamCatalogue &catalogue, uint16_t id, uint32_t wire)
{
    switch (catalogue.kind(id)) {
    case tcParamKind::Float: {
        // The shortest text that reads back as the same float: 3.22, not 3.2200000286102295.
        char text[32];
        // With no precision given, to_chars writes the shortest digits that read back as the same
        // float; reading those digits into a double makes the JSON number show them.
        const auto end = std::to_chars(text, text + sizeof text, float_of_bits(wire)).ptr;
        double value = 0; // from_chars, unlike strtod, does not follow the user's locale
        std::from_chars(text, end, value);
        return value;
    }
    case tcParamKind::Bool:
        return wire != 0;
    default:
        return double(wire);
    }
}

bool from_json(const tcParamCatalogue &catalogue, uint16_t id, const QJsonValue &value,
               uint32_t &wire, QString *reason)
{
    const auto refuse = [reason](const char *why) {
        if (reason) {
            *reason = QString::fromLatin1(why);
        }
        return false;
    };
    switch (catalogue.kind(id)) {
    case tcParamKind::Float: {
        // NaN and infinity are refused before the value is narrowed to a float.
        if (!value.isDouble() || !std::isfinite(value.toDouble())) {
            return refuse("a number is expected");
        }
        wire = bits_of_float(float(value.toDouble()));
        return true;
    }
    case tcParamKind::Bool:
        if (value.isBool()) {
            wire = value.toBool() ? 1 : 0;
            return true;
        }
        // Numbers 0 and 1 are accepted too, so a hand-edited file may write the flag either way; 2
        // or 0.5 is refused.
        if (value.isDouble() && (value.toDouble() == 0 || value.toDouble() == 1)) {
            wire = value.toDouble() != 0 ? 1 : 0;
            return true;
        }
        return refuse("true or false is expected");
    case tcParamKind::Int: {
        const double number = value.toDouble(-1);
        // 7 passes; 7.5 fails the floor test and 4294967296 fails the range test.
        if (!value.isDouble() || number < 0 || number > 4294967295.0 ||
            number != std::floor(number)) {
            return refuse("a whole number from 0 to 4294967295 is expected");
        }
        wire = uint32_t(number);
        return true;
    }
    default:
        return refuse("the parameter is not known");
    }
}

QString id_text(uint16_t id)
{
    // Padded to four hex digits: 31 gives "0x001F".
    return QStringLiteral("0x%1").arg(id, 4, 16, QLatin1Char('0'));
}

bool parse_id(const QJsonValue &value, uint16_t &id)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // 256.0 gives 0x0100; 256.5 and 70000 are refused.
        if (number < 0 || number > 0xFFFF || number != std::floor(number)) {
            return false;
        }
        id = uint16_t(number);
        return true;
    }
    const QString text = value.toString();
    bool ok = false;
    const uint number = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                            ? text.mid(2).toUInt(&ok, 16)
                            : text.toUInt(&ok, 10);
    // The length limit also refuses padded forms such as "0x00100", which parse to 256 but run
    // past the six characters of "0xFFFF".
    if (!ok || number > 0xFFFF || text.size() > 6) {
        return false;
    }
    id = uint16_t(number);
    return true;
}

const tcParamCatalogue *catalogue_of(uint16_t id)
{
    // The settings are searched first, so an identifier listed in both catalogues resolves to the
    // settings.
    if (tcParamCatalogue::settings().index_of(id) >= 0) {
        return &tcParamCatalogue::settings();
    }
    if (tcParamCatalogue::globals().index_of(id) >= 0) {
        return &tcParamCatalogue::globals();
    }
    return nullptr;
}

int read_document(const QByteArray &json, const char *format, int newest, const QString &kind,
                  QJsonObject &root, QString *reason)
{
    const auto refuse = [reason](const QString &why) {
        if (reason) {
            *reason = why;
        }
        return -1;
    };
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        return refuse(QStringLiteral("The file is not complete JSON: %1 at character %2. It may "
                                     "have been cut short or edited by hand.")
                          .arg(error.errorString())
                          .arg(error.offset));
    }
    // A document that is not an object yields an empty object here, and its missing "format" then
    // fails the test below; root is overwritten even when the file is refused.
    root = document.object();
    if (!document.isObject() ||
        root.value(QStringLiteral("format")).toString() != QLatin1String(format)) {
        return refuse(QStringLiteral("The file is not %1 (its \"format\" is not \"%2\").")
                          .arg(kind, QString::fromLatin1(format)));
    }
    // A missing or non-numeric version reads as 0 and is refused as below 1.
    const int version = root.value(QStringLiteral("version")).toInt(0);
    if (version < 1) {
        return refuse(QStringLiteral("The file has no valid \"version\"."));
    }
    if (version > newest) {
        return refuse(QStringLiteral("The file is of format version %1; this program reads "
                                     "version %2 and older.")
                          .arg(version)
                          .arg(newest));
    }
    return 0;
}

} // namespace tcParamJson

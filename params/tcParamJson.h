#pragma once

#include "tcParamCatalogue.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cstdint>

// Parameter values in the program's JSON files, as the wire carries them but readable: a float
// parameter as its real value (12.5), an int as its number, a bool as true or false. The value
// goes in and out as the 32 wire bits of PARAM_VALUE.
namespace tcParamJson {

QJsonValue to_json(const tcParamCatalogue &catalogue, uint16_t id, uint32_t wire);

// Reads a value of the identifier's kind into wire bits. False, with the reason, for a value of
// the wrong type, a float that is not finite, or an int outside 0 to 4294967295.
bool from_json(const tcParamCatalogue &catalogue, uint16_t id, const QJsonValue &value,
               uint32_t &wire, QString *reason = nullptr);

// "0x0100" for 0x0100; read back with parse_id, which also takes plain decimal numbers.
QString id_text(uint16_t id);
bool parse_id(const QJsonValue &value, uint16_t &id);

// The catalogue that lists the identifier, the settings' or the globals', or none.
const tcParamCatalogue *catalogue_of(uint16_t id);

// The top object of one of the program's files: complete JSON, an object whose "format" is the
// one named and whose "version" is from 1 to newest. -1 with the reason otherwise; kind names
// the file for the user ("a Q9 snapshot").
int read_document(const QByteArray &json, const char *format, int newest, const QString &kind,
                  QJsonObject &root, QString *reason);

} // namespace tcParamJson

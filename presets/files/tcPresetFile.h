#pragma once

#include "tcPresetKey.h"
#include "tcPsetSummary.h"
#include "tcSettings.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class QIODevice;

// Preset files (".q9"): a plain header line "BRANTHOLME Q9 PRESET:<name>: " and an RC4
// enciphered body (time, reserved3, reserved4, both blocks bit-inverted, then one 6-byte record
// per setting in catalogue order). The reader also accepts the older text form, whose first line
// starts with ':' and whose further lines are "<decimal id>:<value>".

// Result codes of the readers.
namespace tcPsetCode {
inline constexpr int Ok = 0;
inline constexpr int InvalidFileType = 1;
inline constexpr int Unreadable = -1; // the path could not be opened or read
} // namespace tcPsetCode

inline constexpr const char *PsetHeaderTag = "BRANTHOLME Q9 PRESET";
inline constexpr int PsetLineLimit = 1023;    // characters of one line the readers look at
inline constexpr int PsetBodyHeaderSize = 92; // time, reserved3, reserved4, block_a, block_b
inline constexpr qint64 PsetFileSizeLimit = 16 * 1024 * 1024;

// A colon ends the name in the header line, so a name holding one (processor names are never
// checked) is written with this character in its place; the processor keeps the full name.
inline constexpr char PsetColonStandIn = '_';

// The name as the header line carries it: line breaks become blanks and colons the stand-in.
QByteArray pset_header_name(const PSET_SUMMARY &summary);

// The whole file as bytes. The time is the moment of writing in seconds since 1970 (low 32 bits).
QByteArray pset_encode(const PSET_SUMMARY &summary, const tcSettings &settings, uint32_t time,
                       const tcPresetKey::Key &key = tcPresetKey::key());

// Parses a file's bytes. With settings none only the summary part is read (as
// pset_read_summary); otherwise as pset_read.
int pset_decode(const QByteArray &data, PSET_SUMMARY &summary, tcSettings *settings,
                const tcPresetKey::Key &key = tcPresetKey::key());

// Name, reserved3, reserved4 and both blocks from the header and the start of the body (the
// body fields a truncated file lacks read as 0). 0, 1 (not a preset file) or -1 (unreadable,
// with the system's reason in *reason when given).
int pset_read_summary(const QString &path, PSET_SUMMARY &summary, QString *reason = nullptr);

// Full read into a summary (cleared first; used = 1 and the checksums of the container after
// the read) and a container, which should be fresh: parameters the file lacks keep their
// values. Values go in with origin 4 and are clamped like any value. 0, 1 or -1 (the reason in
// *reason when given).
int pset_read(const QString &path, PSET_SUMMARY &summary, tcSettings &settings,
              QString *reason = nullptr);

// Writes a binary preset file atomically, replacing any file of that name. 0, or -1 when the
// file could not be written (the old file, if any, is then left as it was; the reason in plain
// words, such as "No space left on device", goes to *reason when given).
int pset_write(const QString &path, const PSET_SUMMARY &summary, const tcSettings &settings,
               QString *reason = nullptr);

// The same bytes into an open device. 0, or -1 when not every byte could be written.
int pset_write_stream(QIODevice &out, const PSET_SUMMARY &summary, const tcSettings &settings);

// Reads the file, gives it the new name and writes it back to the same path (the file keeps its
// file name). A file that does not read as a preset file is left alone and its code returned;
// -1 when it cannot be read or written (the reason in *reason when given).
int pset_rename_file(const QString &path, const char *newName, QString *reason = nullptr);

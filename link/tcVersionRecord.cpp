/*
 * Moves a version record between its fields and a 116-byte frame image at fixed little-endian
 * offsets. from_frame and write_frame touch only bytes 6 to 115 and leave the header to the frame
 * code. Each text is a fixed 32-byte field on the wire, while the record keeps a 33rd byte for the
 * terminator.
 */
#include "tcVersionRecord.h"

#include "tcLittleEndian.h"

#include <cstring>

namespace {
constexpr int NumbersOffset = 6;
constexpr int Text1Offset = 12;
constexpr int Text2Offset = 44;
constexpr int Text3Offset = 76;
constexpr int Value32Offset = 108;
constexpr int Value8aOffset = 112;
constexpr int Value8bOffset = 113;
constexpr int Value16Offset = 114;

void read_text(char *field, const uint8_t *in)
{
    // The wire text need not end in a NUL, so all 32 bytes are copied and the 33rd byte terminates
    // it.
    std::memcpy(field, in, tcVersionRecord::TextSize);
    field[tcVersionRecord::TextSize] = '\0';
}

void write_text(uint8_t *out, const char *field)
{
    std::memset(out, 0, tcVersionRecord::TextSize);
    // strnlen stops at 32, so a longer text is cut, and the memset leaves the rest zero: "abc"
    // gives 3 bytes, then 29 zeros.
    std::memcpy(out, field, strnlen(field, tcVersionRecord::TextSize));
}
} // namespace

tcVersionRecord tcVersionRecord::from_frame(const uint8_t *frame)
{
    tcVersionRecord record;
    record.major = le_get_u16(frame + NumbersOffset);
    record.minor = le_get_u16(frame + NumbersOffset + 2);
    record.build = le_get_u16(frame + NumbersOffset + 4);
    read_text(record.text1, frame + Text1Offset);
    read_text(record.text2, frame + Text2Offset);
    read_text(record.text3, frame + Text3Offset);
    record.value32 = le_get_u32(frame + Value32Offset);
    record.value8a = frame[Value8aOffset];
    record.value8b = frame[Value8bOffset];
    record.value16 = le_get_u16(frame + Value16Offset);
    return record;
}

void tcVersionRecord::write_frame(uint8_t *frame) const
{
    // Only the low 16 bits of each number are written, and from_frame reads them back unsigned,
    // from 0 to 65535.
    le_put_u16(frame + NumbersOffset, uint16_t(major));
    le_put_u16(frame + NumbersOffset + 2, uint16_t(minor));
    le_put_u16(frame + NumbersOffset + 4, uint16_t(build));
    write_text(frame + Text1Offset, text1);
    write_text(frame + Text2Offset, text2);
    write_text(frame + Text3Offset, text3);
    le_put_u32(frame + Value32Offset, value32);
    frame[Value8aOffset] = value8a;
    frame[Value8bOffset] = value8b;
    le_put_u16(frame + Value16Offset, value16);
}

void tcVersionRecord::set_text(char *field, const char *text)
{
    // Clears all 33 bytes so the field stays terminated even after a 32-character text; a null
    // text leaves it empty.
    std::memset(field, 0, TextSize + 1);
    if (text) {
        std::memcpy(field, text, strnlen(text, TextSize));
    }
}

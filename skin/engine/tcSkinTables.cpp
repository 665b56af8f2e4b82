/*
 * Sets up the default skin font and reads hexadecimal colour texts into QRgb values.
 */
#include "tcSkinTables.h"

tcSkinFont::tcSkinFont()
{
    font.setFamily(face);
    font.setPixelSize(11);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
}

QRgb tcHexColour(const char *text)
{
    if (!text || !*text) {
        return 0xFF000000;
    }
    uint32_t value = 0;
    int length = 0;
    for (const char *c = text; *c; ++c) {
        ++length;
    }
    // Reading stops at the first character that is not hexadecimal, while length above counts the
    // whole text.
    for (const char *c = text; *c; ++c) {
        int digit;
        if (*c >= '0' && *c <= '9') {
            digit = *c - '0';
        } else if (*c >= 'a' && *c <= 'f') {
            digit = *c - 'a' + 10;
        } else if (*c >= 'A' && *c <= 'F') {
            digit = *c - 'A' + 10;
        } else {
            break;
        }
        value = (value << 4) | uint32_t(digit);
    }
    if (length < 7) {
        return 0xFF000000u | (value & 0x00FFFFFFu);
    }
    // Seven or more characters read as RRGGBBAA, the alpha moved to the top: "FF000080" gives
    // 0x80FF0000.
    return ((value & 0xFFu) << 24) | (value >> 8);
}

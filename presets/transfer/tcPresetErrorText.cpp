/*
 * Turns a preset reader's result code into text and copies a caller's format byte by byte, filling
 * in that text.
 */
#include "tcPresetError.h"

const char *pset_code_text(int code)
{
    switch (code) {
    case 0:
        return "Success";
    case 1:
        return "Invalid File Type";
    default:
        return "Unknown Error";
    }
}

QString pset_error_text(const char *format, int code)
{
    QString text;
    bool substituted = false;
    // A null format is read as an empty one, so the result is empty.
    for (const char *p = format ? format : ""; *p; ++p) {
        if (p[0] == '%' && p[1] == '%') {
            text += QLatin1Char('%');
            ++p;
        } else if (p[0] == '%' && p[1] == 's' && !substituted) {
            text += QLatin1String(pset_code_text(code));
            substituted = true;
            ++p;
        } else {
            text += QLatin1Char(*p);
        }
    }
    return text;
}

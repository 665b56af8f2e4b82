/*
 * Tests names that come from outside the program before they are joined to a folder.
 */
#include "tcFileName.h"

bool tcIsPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        return false;
    }
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('\n') ||
            c == QLatin1Char('\r') || c == QChar(0)) {
            return false;
        }
    }
#ifdef Q_OS_WIN
    // On Windows a colon can name a drive or a stream, so "C:x" is refused there but accepted
    // elsewhere.
    if (name.contains(QLatin1Char(':'))) {
        return false;
    }
#endif
    return true;
}

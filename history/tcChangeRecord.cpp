/*
 * Turns the record's enums and channel numbers into the short texts the history shows, and a
 * source text back into its number. Each table is indexed by the enum's integer value.
 */
#include "tcChangeRecord.h"

namespace {
const char *const SourceTexts[] = {"this panel", "processor", "another panel"};
const char *const KindTexts[] = {"value", "preset", "connection", "login"};
} // namespace

QString tcChangeRecord::sourceText(Source source)
{
    const int i = int(source);
    // A value outside 0 to 2 gives an empty text instead of reading past the table.
    return i >= 0 && i < 3 ? QString::fromLatin1(SourceTexts[i]) : QString();
}

int tcChangeRecord::sourceFromText(QStringView text)
{
    // The match is exact, so "Processor" with a capital letter finds nothing and gives -1.
    for (int i = 0; i < 3; ++i) {
        if (text == QLatin1String(SourceTexts[i])) {
            return i;
        }
    }
    return -1;
}

QString tcChangeRecord::kindText(Kind kind)
{
    const int i = int(kind);
    return i >= 0 && i < 4 ? QString::fromLatin1(KindTexts[i]) : QString();
}

QString tcChangeRecord::channelText(int channel)
{
    return channel >= 0 ? QStringLiteral("Mic %1").arg(channel + 1) : QString();
}

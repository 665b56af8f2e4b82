/*
 * Checks typed names against the preset and folder character rules. The byte-array preset check
 * does the work; the QString overload maps each character to one byte and hands it over. The
 * folder check works on the characters directly and reports the first rule broken: empty, then a
 * blank at an end, then a bad character.
 */
#include "tcPresetNames.h"

#include <cstring>

namespace {
// A fixed ASCII range, so the answer never depends on the locale as isalnum's can.
bool isAsciiLetterOrDigit(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

QString validCharactersText()
{
    return QStringLiteral("A-Z a-z space ") + QString::fromLatin1(PsetNameExtraChars);
}
} // namespace

bool pset_name_check(const QByteArray &name, QString *reason)
{
    // Stores the reason when one was asked for and returns false, so each rule ends in one return.
    const auto fail = [reason](const QString &why) {
        if (reason) {
            *reason = why;
        }
        return false;
    };
    // The size counts bytes, which the QString overload makes equal to characters.
    if (name.isEmpty() || name.size() > PsetNameMaxLength) {
        return fail(QStringLiteral("Invalid length"));
    }
    if (name.front() == ' ' || name.back() == ' ') {
        return fail(QStringLiteral("Can not start or end with a space"));
    }
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        // strchr finds the terminator when asked for 0, so without the c != 0 test an embedded NUL
        // byte would pass as an extra character.
        if (c == ' ' || isAsciiLetterOrDigit(c) || (c != 0 && std::strchr(PsetNameExtraChars, c))) {
            continue;
        }
        return fail(QStringLiteral("There are invalid characters in the name\nValid characters: ") +
                    validCharactersText());
    }
    if (reason) {
        *reason = QStringLiteral("Okay");
    }
    return true;
}

bool pset_name_check(const QString &name, QString *reason)
{
    // Each character outside Latin-1 becomes one byte that is not in the set, so the length
    // test counts characters and the character test refuses it.
    QByteArray bytes;
    bytes.reserve(name.size());
    for (const QChar c : name) {
        bytes.append(c.unicode() < 0x80 ? char(c.unicode()) : char(0x80));
    }
    return pset_name_check(bytes, reason);
}

tcFolderNameResult folder_name_check(const QString &name)
{
    if (name.isEmpty()) {
        return tcFolderNameResult::Empty;
    }
    if (name.front() == QLatin1Char(' ') || name.back() == QLatin1Char(' ')) {
        return tcFolderNameResult::EndBlank;
    }
    for (const QChar c : name) {
        const ushort u = c.unicode();
        // uchar(u) is only reached when u is below 0x80, so the narrowing loses nothing.
        if (u >= 0x80 || !(isAsciiLetterOrDigit(uchar(u)) || u == ' ' || u == '#' || u == '_')) {
            return tcFolderNameResult::InvalidCharacters;
        }
    }
    return tcFolderNameResult::Ok;
}

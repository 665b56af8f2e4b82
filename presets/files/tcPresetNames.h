#pragma once

#include <QByteArray>
#include <QString>

// The rules for names typed into the preset dialogs.

// The 20 punctuation characters a preset name may hold besides blanks, digits and letters.
inline constexpr const char *PsetNameExtraChars = "~!@#$%^&()_-+={}[];,";
inline constexpr int PsetNameMaxLength = 40;
inline constexpr int FolderNameMaxLength = 100;

// A preset name: 1 to 40 characters, no blank at either end, only blanks, digits 0-9, letters
// A-Z and a-z and the 20 extra characters. The name is taken as 8-bit text; anything outside
// that set (every non-ASCII character among them) fails. reason gets "Okay" or the first
// failing rule's text.
bool pset_name_check(const QByteArray &name, QString *reason = nullptr);
// The same for text from an input: non-ASCII characters are kept as such, so they fail.
bool pset_name_check(const QString &name, QString *reason = nullptr);

// The new-folder dialog's rule: not empty, no blank at either end, only letters A-Z and a-z,
// digits, blanks, "#" and "_".
enum class tcFolderNameResult { Ok, Empty, EndBlank, InvalidCharacters };
tcFolderNameResult folder_name_check(const QString &name);

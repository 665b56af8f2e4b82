#pragma once

#include <QString>

// True for a name that can only ever mean a file directly inside a given folder: not empty, not
// "." or "..", and without folder separators, line ends or NUL (nor a drive colon on Windows).
// Every name that comes from outside the program (index files, packs, lists in the settings)
// passes this test before it is joined to a folder path.
bool tcIsPlainFileName(const QString &name);

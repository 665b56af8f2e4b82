#pragma once

#include <vector>

// One key of an on-screen keyboard: its place in the grid and what it types.
struct tcKeyEntry
{
    int row;
    int rowSpan;
    int column;
    int columnSpan;
    char shiftedCode;
    char plainCode;
    const char *shiftedText;
    const char *plainText;
};

// Key codes that are not characters.
enum : char { KeyShift = 0, KeyBackspace = 1, KeyClear = 2, KeySpace = 32 };

// Character classes: the accepted characters of a field and the keyboard layout that goes with
// them. Any class not listed behaves as class 0.
namespace tcKeyboardLayouts {
constexpr int ClassCount = 8;
// The regular expression of the whole text accepted by the class.
const char *pattern(int characterClass);
// The keys of the class's layout.
const std::vector<tcKeyEntry> &layout(int characterClass);
} // namespace tcKeyboardLayouts

/*
 * Builds the on-screen keyboard key tables and the matching whole-text regular expressions for
 * each character class. addRow appends character keys two grid columns wide, and addControl
 * appends the shift, backspace, clear and space keys. The layouts and patterns live in
 * function-local static arrays indexed by class, built on first use and returned by reference.
 * normalised sends any class outside the arrays to class 0, so both lookups follow the same rule.
 */
#include "tcKeyboardLayouts.h"

#include <deque>
#include <string>

namespace {

using Keys = std::vector<tcKeyEntry>;

// Keys that type one character, written as pairs of shifted and plain characters.
void addRow(Keys &keys, int row, int firstColumn, const char *shifted, const char *plain)
{
    // Key captions live as long as the layouts; a deque never moves what it holds.
    static std::deque<std::string> captions;
    // Stops at the end of the shorter string. Each key spans two columns, so key i starts at
    // firstColumn + 2 * i: row 1 of the full layout starts at 1, which puts q at 1, w at 3 and [
    // at 21.
    for (int i = 0; shifted[i] && plain[i]; ++i) {
        captions.emplace_back(1, shifted[i]);
        const char *shiftedText = captions.back().c_str();
        captions.emplace_back(1, plain[i]);
        const char *plainText = captions.back().c_str();
        keys.push_back({row, 1, firstColumn + 2 * i, 2, shifted[i], plain[i], shiftedText, plainText});
    }
}

// A control key types the same code and shows the same caption whether shifted or not.
void addControl(Keys &keys, int row, int column, int span, char code, const char *text)
{
    keys.push_back({row, 1, column, span, code, code, text, text});
}

// Makes a 24-column grid. Row 0 fills columns 0 to 23. In row 3, clear and backspace take three
// columns each at the two ends. In row 4, the two shift keys sit either side of an 18-column space
// bar.
Keys fullLayout(bool withSpace)
{
    Keys keys;
    addRow(keys, 0, 0, "!@#$%^&~()_+", "1234567890-=");
    // A single ampersand in a button caption marks a shortcut; doubled it shows one.
    keys[6].shiftedText = "&&";
    addRow(keys, 1, 1, "QWERTYUIOP{", "qwertyuiop[");
    addRow(keys, 2, 2, "ASDFGHJKL}", "asdfghjkl]");
    addControl(keys, 3, 0, 3, KeyClear, "clear");
    addRow(keys, 3, 3, "ZXCVBNM,;", "zxcvbnm#_");
    addControl(keys, 3, 21, 3, KeyBackspace, "bksp");
    addControl(keys, 4, 0, 3, KeyShift, "shift");
    if (withSpace) {
        addControl(keys, 4, 3, 18, KeySpace, "s p a c e");
    }
    addControl(keys, 4, 21, 3, KeyShift, "shift");
    return keys;
}

// Without the digit row, every other row moves up by one. The grid is 21 columns wide: backspace
// and the right shift take columns 18 to 20, and the space bar, when present, takes columns 3 to
// 17.
Keys alphanumericLayout(bool withDigits, bool withSpace)
{
    Keys keys;
    const int top = withDigits ? 1 : 0;
    if (withDigits) {
        addRow(keys, 0, 0, "1234567890", "1234567890");
    }
    addRow(keys, top, 1, "QWERTYUIOP", "qwertyuiop");
    addRow(keys, top + 1, 2, "ASDFGHJKL", "asdfghjkl");
    addControl(keys, top + 2, 0, 3, KeyClear, "clear");
    addRow(keys, top + 2, 3, "ZXCVBNM", "zxcvbnm");
    addControl(keys, top + 2, 18, 3, KeyBackspace, "bksp");
    addControl(keys, top + 3, 0, 3, KeyShift, "shift");
    if (withSpace) {
        addControl(keys, top + 3, 3, 15, KeySpace, "s p a c e");
    }
    addControl(keys, top + 3, 18, 3, KeyShift, "shift");
    return keys;
}

Keys numericLayout()
{
    Keys keys;
    addRow(keys, 0, 0, "123", "123");
    addRow(keys, 1, 0, "456", "456");
    addRow(keys, 2, 0, "789", "789");
    addControl(keys, 3, 0, 2, KeyBackspace, "bksp");
    addRow(keys, 3, 2, "0", "0");
    addControl(keys, 3, 4, 2, KeyClear, "clear");
    return keys;
}

Keys hexadecimalLayout()
{
    Keys keys;
    addRow(keys, 0, 0, "1234", "1234");
    addRow(keys, 1, 0, "5678", "5678");
    addRow(keys, 2, 0, "9ABC", "9ABC");
    addRow(keys, 3, 0, "DEF0", "DEF0");
    addControl(keys, 4, 0, 2, KeyBackspace, "bksp");
    addControl(keys, 4, 6, 2, KeyClear, "clear");
    return keys;
}

// For example, -1 and 8 both give class 0.
int normalised(int characterClass)
{
    return characterClass >= 0 && characterClass < tcKeyboardLayouts::ClassCount ? characterClass : 0;
}

} // namespace

const char *tcKeyboardLayouts::pattern(int characterClass)
{
    static const char *const patterns[ClassCount] = {
        "[ a-zA-Z0-9-=\\[\\]#_!@#$%^&~()+{},;]*",
        "[a-zA-Z0-9-=\\[\\]#_!@#$%^&~()+{},;]*",
        "[ a-zA-Z0-9]*",
        "[a-zA-Z0-9]*",
        "[ a-zA-Z]*",
        "[a-zA-Z]*",
        "[0-9]*",
        "[a-fA-F0-9]*",
    };
    return patterns[normalised(characterClass)];
}

const std::vector<tcKeyEntry> &tcKeyboardLayouts::layout(int characterClass)
{
    static const Keys layouts[ClassCount] = {
        fullLayout(true),
        fullLayout(false),
        alphanumericLayout(true, true),
        alphanumericLayout(true, false),
        alphanumericLayout(false, true),
        alphanumericLayout(false, false),
        numericLayout(),
        hexadecimalLayout(),
    };
    return layouts[normalised(characterClass)];
}

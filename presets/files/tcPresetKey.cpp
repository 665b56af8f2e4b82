/*
 * Keeps the single process-wide preset key behind a mutex, turns a key into 14 hex digits and
 * back, and loads it from the main store. Every reader and writer goes through key() and
 * set_key(), which take the same lock, and reset() goes through set_key(). load() parses the
 * stored text and sets the key only when the whole text parses; otherwise it restores the
 * constant.
 */
#include "tcPresetKey.h"

#include "tcIniStore.h"
#include "tcLogMessage.h"

#include <mutex>

namespace {

// Guards g_key, so key() returns a whole copy even while set_key() runs on another thread.
std::mutex g_keyLock;
tcPresetKey::Key g_key = tcPresetKey::DefaultKey;

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

tcPresetKey::Key tcPresetKey::key()
{
    std::lock_guard<std::mutex> hold(g_keyLock);
    return g_key;
}

void tcPresetKey::set_key(const Key &key)
{
    std::lock_guard<std::mutex> hold(g_keyLock);
    g_key = key;
}

void tcPresetKey::reset()
{
    set_key(DefaultKey);
}

int tcPresetKey::parse(const char *text, Key &key)
{
    if (!text) {
        return -1;
    }
    Key parsed{};
    for (int i = 0; i < Size; ++i) {
        const int high = hexDigit(text[2 * i]);
        // When the high digit fails, the low one is never read, so a string that ends early (for
        // example "A") never has its terminator passed; "4F" gives 4 * 16 + 15 = 79.
        const int low = high < 0 ? -1 : hexDigit(text[2 * i + 1]);
        if (low < 0) {
            return -1;
        }
        parsed[size_t(i)] = uint8_t(high * 16 + low);
    }
    // After exactly 14 digits the text must end, so 16 digits are refused; key stays untouched on
    // any failure.
    if (text[2 * Size] != '\0') {
        return -1;
    }
    key = parsed;
    return 0;
}

std::string tcPresetKey::text_of(const Key &key)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (uint8_t byte : key) {
        // High nibble first, upper case: the byte 0x3C gives "3C".
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

int tcPresetKey::load(const tcIniStore &store)
{
    // The default is the constant's own text, so a store without the entry parses cleanly.
    const std::string text = store.getText(Section, Name, text_of(DefaultKey).c_str());
    Key key{};
    if (parse(text.c_str(), key) != 0) {
        tcLogMessage(LogPresets, LogError,
                     "PRESET KEY: \"%s\" is not 14 hex digits; using the built-in key\n",
                     text.c_str());
        // Even a key set by an earlier load gives way to the constant here.
        reset();
        return -1;
    }
    set_key(key);
    return 0;
}

#pragma once

#include <array>
#include <cstdint>
#include <string>

class tcIniStore;

// The 7-byte key under which preset file bodies are enciphered. It is one constant shared by
// every reader and writer; the program reads it at start-up from the main store, whose default
// is that constant, so tests, tools and the program always agree.
class tcPresetKey
{
public:
    static constexpr int Size = 7;
    using Key = std::array<uint8_t, Size>;

    static constexpr Key DefaultKey = {0x42, 0x51, 0x39, 0x70, 0x73, 0x65, 0x74};
    static constexpr const char *Section = "PRESETS";
    static constexpr const char *Name = "file_key";

    static Key key();
    static void set_key(const Key &key);
    // Back to the constant.
    static void reset();

    // 14 hexadecimal digits (either case, nothing else) → 0 and the key; -1 otherwise.
    static int parse(const char *text, Key &key);
    static std::string text_of(const Key &key);

    // Reads "PRESETS"/"file_key" (default: the constant). A text that is not a key leaves the
    // constant in force, logs the problem and answers -1.
    static int load(const tcIniStore &store);
};

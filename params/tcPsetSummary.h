#pragma once

#include "tcString.h"

#include <cstddef>
#include <cstdint>

class tcSettings;

// One preset's summary: its name, lock state and checksums, shared by the processor preset
// table, the live state, the preset files, the packages and the reports.
struct PSET_SUMMARY
{
    static constexpr int NameSize = 40;
    static constexpr int BlockSize = 40;
    static constexpr uint16_t SgmapUnknown = 0xFFFF;

    char name[NameSize]; // NUL-padded; a name of exactly 40 characters has no NUL
    uint8_t used;        // 1: the record describes a preset
    uint8_t lock;        // 0 unlocked, 1 locked, 2 factory locked, 3 as the processor reports
    uint16_t spare;      // in memory only
    uint32_t crc_plain;
    uint32_t crc_follow;
    uint32_t crc_secret;
    uint32_t reserved1;
    uint16_t count_plain;
    uint16_t count_follow;
    uint16_t count_secret;
    uint16_t reserved2;
    uint32_t reserved3;
    uint32_t reserved4;
    uint8_t block_a[BlockSize]; // opaque, carried unchanged
    uint8_t block_b[BlockSize];
    uint16_t sgmap_version;

    // Every byte zero, then used 1, lock 0, spare 1 and sgmap_version unknown.
    PSET_SUMMARY();

    // Every field zero: the state of an empty processor slot.
    void clear();
    // Copies everything except reserved3, reserved4 and the two blocks, which stay as they are.
    void copy_from(const PSET_SUMMARY &source);
    // Equal names (at most 40 characters, up to a NUL) and equal copied fields; reserved3,
    // reserved4 and the blocks do not take part.
    bool equals(const PSET_SUMMARY &other) const;
    bool operator==(const PSET_SUMMARY &other) const { return equals(other); }

    // Clears the 40 bytes, then copies at most 40 bytes of the text.
    void set_name(const char *text);
    void set_name(const char *text, size_t length);
    // The name up to its first NUL, at most 40 characters.
    tcString name_text() const;
    size_t name_length() const;

    // The three checksums and counts of a settings container.
    void set_checksums(const tcSettings &settings);
};

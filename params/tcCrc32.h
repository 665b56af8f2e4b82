#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// CRC-32 as in IEEE 802.3 and zlib, shared by the preset checksums and the password number.
// The table is computed by the compiler, so it is ready before any caller runs.

using tcCrc32Table = std::array<uint32_t, 256>;

// Table of the polynomial 0x04C11DB7 in its reflected (least significant bit first) form.
constexpr tcCrc32Table crc_build_table()
{
    tcCrc32Table table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit) {
            c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
        }
        table[n] = c;
    }
    return table;
}

inline constexpr tcCrc32Table kCrc32Table = crc_build_table();

inline const tcCrc32Table &crc_table()
{
    return kCrc32Table;
}

constexpr uint32_t crc_init()
{
    return 0xFFFFFFFFu;
}

inline uint32_t crc_byte(uint32_t crc, uint8_t byte)
{
    return (crc >> 8) ^ kCrc32Table[(crc ^ byte) & 0xFF];
}

uint32_t crc_block(uint32_t crc, const void *bytes, size_t length);

// Feeds the value most significant byte first.
inline uint32_t crc_u32(uint32_t crc, uint32_t value)
{
    crc = crc_byte(crc, uint8_t(value >> 24));
    crc = crc_byte(crc, uint8_t(value >> 16));
    crc = crc_byte(crc, uint8_t(value >> 8));
    return crc_byte(crc, uint8_t(value));
}

constexpr uint32_t crc_final(uint32_t crc)
{
    return ~crc;
}

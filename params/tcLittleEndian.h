/*
 * Reads and writes 16- and 32-bit values low byte first through shifts, so the byte order stays
 * fixed on any host, and moves float bit patterns to and from integers unchanged.
 */
#pragma once

#include <bit>
#include <cstdint>

// Explicit byte order for the wire and the files, independent of the host.

inline uint16_t le_get_u16(const uint8_t *p)
{
    // Example: bytes 0x34, 0x12 give 0x1234.
    return uint16_t(p[0] | (p[1] << 8));
}

inline uint32_t le_get_u32(const uint8_t *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline void le_put_u16(uint8_t *p, uint16_t value)
{
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
}

inline void le_put_u32(uint8_t *p, uint32_t value)
{
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
    p[2] = uint8_t(value >> 16);
    p[3] = uint8_t(value >> 24);
}

inline float float_of_bits(uint32_t bits)
{
    return std::bit_cast<float>(bits);
}

inline uint32_t bits_of_float(float value)
{
    return std::bit_cast<uint32_t>(value);
}

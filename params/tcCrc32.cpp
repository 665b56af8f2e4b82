/*
 * Folds a byte block into a running CRC-32 with one table lookup per byte; start from crc_init and
 * finish with crc_final.
 */
#include "tcCrc32.h"

uint32_t crc_block(uint32_t crc, const void *bytes, size_t length)
{
    const auto *p = static_cast<const uint8_t *>(bytes);
    for (size_t i = 0; i < length; ++i) {
        crc = (crc >> 8) ^ kCrc32Table[(crc ^ p[i]) & 0xFF];
    }
    return crc;
}

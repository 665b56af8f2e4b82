/*
 * Fills, copies, compares and names one preset summary record, and takes its checksums from a
 * settings container. copy_from and equals cover the same set of fields, so a copied summary
 * compares equal to its source even when their reserved3, reserved4 or blocks differ.
 */
#include "tcPsetSummary.h"

#include "tcSettings.h"

#include <cstring>

PSET_SUMMARY::PSET_SUMMARY()
{
    // clear zeroes every field first, so the values set after it are the only ones that differ
    // from an empty slot.
    clear();
    used = 1;
    lock = 0;
    spare = 1;
    sgmap_version = SgmapUnknown;
}

void PSET_SUMMARY::clear()
{
    std::memset(name, 0, sizeof name);
    used = 0;
    lock = 0;
    spare = 0;
    crc_plain = 0;
    crc_follow = 0;
    crc_secret = 0;
    reserved1 = 0;
    count_plain = 0;
    count_follow = 0;
    count_secret = 0;
    reserved2 = 0;
    reserved3 = 0;
    reserved4 = 0;
    std::memset(block_a, 0, sizeof block_a);
    std::memset(block_b, 0, sizeof block_b);
    sgmap_version = 0;
}

void PSET_SUMMARY::copy_from(const PSET_SUMMARY &source)
{
    if (&source == this) {
        return;
    }
    std::memcpy(name, source.name, sizeof name);
    used = source.used;
    lock = source.lock;
    spare = source.spare;
    crc_plain = source.crc_plain;
    crc_follow = source.crc_follow;
    crc_secret = source.crc_secret;
    reserved1 = source.reserved1;
    count_plain = source.count_plain;
    count_follow = source.count_follow;
    count_secret = source.count_secret;
    reserved2 = source.reserved2;
    sgmap_version = source.sgmap_version;
}

bool PSET_SUMMARY::equals(const PSET_SUMMARY &other) const
{
    // Names compare only up to their first NUL, so bytes after it do not matter; a full
    // 40-character name compares all 40 bytes.
    const size_t length = name_length();
    return length == other.name_length() && std::memcmp(name, other.name, length) == 0 &&
           used == other.used && lock == other.lock && spare == other.spare &&
           crc_plain == other.crc_plain && crc_follow == other.crc_follow &&
           crc_secret == other.crc_secret && reserved1 == other.reserved1 &&
           count_plain == other.count_plain && count_follow == other.count_follow &&
           count_secret == other.count_secret && reserved2 == other.reserved2 &&
           sgmap_version == other.sgmap_version;
}

void PSET_SUMMARY::set_name(const char *text)
{
    set_name(text, text ? std::strlen(text) : 0);
}

void PSET_SUMMARY::set_name(const char *text, size_t length)
{
    std::memset(name, 0, sizeof name);
    if (!text) {
        return;
    }
    size_t n = 0;
    // Copying stops at a NUL, at the given length or at 40 bytes: a 50-character text keeps its
    // first 40 characters with no terminator.
    while (n < length && n < sizeof name && text[n] != '\0') {
        ++n;
    }
    std::memcpy(name, text, n);
}

size_t PSET_SUMMARY::name_length() const
{
    size_t n = 0;
    while (n < sizeof name && name[n] != '\0') {
        ++n;
    }
    return n;
}

tcString PSET_SUMMARY::name_text() const
{
    return tcString(name, int(name_length()));
}

void PSET_SUMMARY::set_checksums(const tcSettings &settings)
{
    // Only the six checksum and count fields change; the name, lock and the other fields stay as
    // they were.
    const tcSettingsChecksums sums = settings.checksums();
    crc_plain = sums.crc_plain;
    crc_follow = sums.crc_follow;
    crc_secret = sums.crc_secret;
    count_plain = sums.count_plain;
    count_follow = sums.count_follow;
    count_secret = sums.count_secret;
}

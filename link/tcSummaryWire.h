#pragma once

#include "tcPsetSummary.h"

#include <cstdint>

// The 160-byte entry that carries a preset summary in PSET_SUM_MSG and SETTINGS_INFO_MSG:
// slot, name (40), used, lock, 0, the three checksums, reserved1, the three counts, reserved2,
// reserved3, reserved4, both opaque blocks with every byte inverted, sgmap_version, 0.
namespace tcSummaryWire {
inline constexpr int Size = 160;
inline constexpr int SlotOffset = 0;
inline constexpr int NameOffset = 1;
inline constexpr int UsedOffset = 41;
inline constexpr int LockOffset = 42;
inline constexpr int CrcPlainOffset = 44;
inline constexpr int CrcFollowOffset = 48;
inline constexpr int CrcSecretOffset = 52;
inline constexpr int Reserved1Offset = 56;
inline constexpr int CountPlainOffset = 60;
inline constexpr int CountFollowOffset = 62;
inline constexpr int CountSecretOffset = 64;
inline constexpr int Reserved2Offset = 66;
inline constexpr int Reserved3Offset = 68;
inline constexpr int Reserved4Offset = 72;
inline constexpr int BlockAOffset = 76;
inline constexpr int BlockBOffset = 116;
inline constexpr int SgmapOffset = 156;
} // namespace tcSummaryWire

// Writes all 160 bytes of the entry (unnamed bytes 0).
void summary_write_wire(const PSET_SUMMARY &summary, uint8_t slot, uint8_t *out);

// Fills a record from an entry: every field cleared first (the in-memory-only field stays 0),
// the name taken up to its first NUL and at most 40 bytes, the blocks inverted back. Answers the
// entry's slot byte.
uint8_t summary_read_wire(const uint8_t *in, PSET_SUMMARY &out);

/*
 * Converts a preset summary record to and from its 160-byte wire entry, using the tcSummaryWire
 * offsets with multi-byte fields little-endian. Writing and reading mirror each other field by
 * field, so a record written and read back keeps every field the entry carries. The slot travels
 * beside the record, not in it.
 */
#include "tcSummaryWire.h"

#include "tcLittleEndian.h"

#include <cstring>

using namespace tcSummaryWire;

void summary_write_wire(const PSET_SUMMARY &summary, uint8_t slot, uint8_t *out)
{
    // Zeroing first leaves the bytes no field covers, such as 43 and 158 to 159, at 0.
    std::memset(out, 0, Size);
    out[SlotOffset] = slot;
    std::memcpy(out + NameOffset, summary.name, PSET_SUMMARY::NameSize);
    out[UsedOffset] = summary.used;
    out[LockOffset] = summary.lock;
    le_put_u32(out + CrcPlainOffset, summary.crc_plain);
    le_put_u32(out + CrcFollowOffset, summary.crc_follow);
    le_put_u32(out + CrcSecretOffset, summary.crc_secret);
    le_put_u32(out + Reserved1Offset, summary.reserved1);
    le_put_u16(out + CountPlainOffset, summary.count_plain);
    le_put_u16(out + CountFollowOffset, summary.count_follow);
    le_put_u16(out + CountSecretOffset, summary.count_secret);
    le_put_u16(out + Reserved2Offset, summary.reserved2);
    le_put_u32(out + Reserved3Offset, summary.reserved3);
    le_put_u32(out + Reserved4Offset, summary.reserved4);
    // Each byte of both opaque blocks goes out inverted: 0x00 becomes 0xFF and 0x5A becomes 0xA5.
    for (int i = 0; i < PSET_SUMMARY::BlockSize; ++i) {
        out[BlockAOffset + i] = uint8_t(~summary.block_a[i]);
        out[BlockBOffset + i] = uint8_t(~summary.block_b[i]);
    }
    le_put_u16(out + SgmapOffset, summary.sgmap_version);
}

uint8_t summary_read_wire(const uint8_t *in, PSET_SUMMARY &out)
{
    // Clearing first keeps the fields the entry does not carry at their cleared values.
    out.clear();
    out.set_name(reinterpret_cast<const char *>(in + NameOffset), PSET_SUMMARY::NameSize);
    out.used = in[UsedOffset];
    out.lock = in[LockOffset];
    out.crc_plain = le_get_u32(in + CrcPlainOffset);
    out.crc_follow = le_get_u32(in + CrcFollowOffset);
    out.crc_secret = le_get_u32(in + CrcSecretOffset);
    out.reserved1 = le_get_u32(in + Reserved1Offset);
    out.count_plain = le_get_u16(in + CountPlainOffset);
    out.count_follow = le_get_u16(in + CountFollowOffset);
    out.count_secret = le_get_u16(in + CountSecretOffset);
    out.reserved2 = le_get_u16(in + Reserved2Offset);
    out.reserved3 = le_get_u32(in + Reserved3Offset);
    out.reserved4 = le_get_u32(in + Reserved4Offset);
    for (int i = 0; i < PSET_SUMMARY::BlockSize; ++i) {
        // Inverting again restores the record's bytes.
        out.block_a[i] = uint8_t(~in[BlockAOffset + i]);
        out.block_b[i] = uint8_t(~in[BlockBOffset + i]);
    }
    out.sgmap_version = le_get_u16(in + SgmapOffset);
    return in[SlotOffset];
}

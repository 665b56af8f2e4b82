/*
 * Builds outgoing frames in a fixed buffer and seals headers; multi-byte values are written low
 * byte first through put_u8, whose range check drops any byte beyond Capacity.
 */
#include "tcFrame.h"

#include "tcLittleEndian.h"

#include <algorithm>
#include <cstring>

tcFrame::tcFrame(uint16_t id, int length)
{
    set_length(length);
    put_u16(tcFrameLayout::IdOffset, id);
}

void tcFrame::set_length(int length)
{
    // A tcFrame never has a length of 5: 0 becomes 6, 5000 becomes 1200.
    m_length = std::clamp(length, tcFrameLayout::HeaderLength, Capacity);
}

uint16_t tcFrame::id() const
{
    return le_get_u16(m_bytes + tcFrameLayout::IdOffset);
}

void tcFrame::put_u8(int offset, uint8_t value)
{
    if (offset >= 0 && offset < Capacity) {
        m_bytes[offset] = value;
    }
}

void tcFrame::put_u16(int offset, uint16_t value)
{
    // A value that straddles the end keeps only what fits: put_u16 at offset 1199 writes the low
    // byte alone.
    put_u8(offset, uint8_t(value));
    put_u8(offset + 1, uint8_t(value >> 8));
}

void tcFrame::put_u32(int offset, uint32_t value)
{
    put_u16(offset, uint16_t(value));
    put_u16(offset + 2, uint16_t(value >> 16));
}

void tcFrame::put_bytes(int offset, const void *bytes, int count)
{
    if (offset < 0 || count <= 0 || offset >= Capacity) {
        return;
    }
    // The copy is cut at the buffer's end: offset 1190 with count 20 copies 10 bytes.
    std::memcpy(m_bytes + offset, bytes, size_t(std::min(count, Capacity - offset)));
}

void tcFrame::seal()
{
    frame_seal(m_bytes, m_length);
}

void frame_seal(uint8_t *frame, int length)
{
    frame[0] = tcFrameLayout::Sync;
    frame[1] = tcFrameLayout::Sync;
    le_put_u16(frame + tcFrameLayout::LengthOffset, uint16_t(length));
}

int tcFrameView::records(int offset, int size, int announced) const
{
    if (size <= 0 || announced <= 0 || offset > m_length) {
        return 0;
    }
    // Length 50, offset 10, size 8 and 7 announced give min(7, 40 / 8) = 5; an offset equal to the
    // length gives 0.
    return std::min(announced, (m_length - offset) / size);
}

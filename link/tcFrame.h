#pragma once

#include <cstddef>
#include <cstdint>

// Frame layout: sync 0xA5 0xA5, u16 total length (header included, 5 to 1200), u16 message
// identifier, body. Little-endian, no padding, no checksum; the length alone delimits a frame.
namespace tcFrameLayout {
inline constexpr uint8_t Sync = 0xA5;
inline constexpr int MinLength = 5;
inline constexpr int MaxLength = 1200;
inline constexpr int HeaderLength = 6;
inline constexpr int LengthOffset = 2;
inline constexpr int IdOffset = 4;
// Most parameter value items in one value list frame.
inline constexpr int MaxItems = 100;
} // namespace tcFrameLayout

// An outgoing frame in a buffer of its own: identifier set, body zero, length as given. Writes
// outside the buffer are dropped, so a builder can never overrun it.
class tcFrame
{
public:
    static constexpr int Capacity = tcFrameLayout::MaxLength;

    explicit tcFrame(uint16_t id, int length = tcFrameLayout::HeaderLength);

    uint8_t *data() { return m_bytes; }
    const uint8_t *data() const { return m_bytes; }
    int length() const { return m_length; }
    // Held to 6 .. Capacity.
    void set_length(int length);
    uint16_t id() const;

    void put_u8(int offset, uint8_t value);
    void put_u16(int offset, uint16_t value);
    void put_u32(int offset, uint32_t value);
    void put_bytes(int offset, const void *bytes, int count);

    // Writes the sync bytes and the length into the header.
    void seal();

private:
    uint8_t m_bytes[Capacity] = {};
    int m_length;
};

// Writes the sync bytes and the length into bytes 0 to 3 of a frame the caller has filled.
void frame_seal(uint8_t *frame, int length);

// Read access to a received frame that never looks past its length: bytes beyond it read as 0.
class tcFrameView
{
public:
    tcFrameView(const uint8_t *frame, int length)
        : m_frame(frame), m_length(length < 0 ? 0 : length)
    {}

    int length() const { return m_length; }
    const uint8_t *data() const { return m_frame; }
    // A frame of length 5 carries only the low byte of its identifier; the high byte reads 0.
    uint16_t id() const { return u16(tcFrameLayout::IdOffset); }

    uint8_t u8(int offset) const
    {
        return offset >= 0 && offset < m_length ? m_frame[offset] : uint8_t(0);
    }
    uint16_t u16(int offset) const { return uint16_t(u8(offset) | (u8(offset + 1) << 8)); }
    uint32_t u32(int offset) const
    {
        return uint32_t(u16(offset)) | (uint32_t(u16(offset + 2)) << 16);
    }
    // True when bytes offset .. offset + size - 1 all lie inside the frame.
    bool holds(int offset, int size) const
    {
        return offset >= 0 && size >= 0 && offset + size <= m_length;
    }
    // How many records of the given size start at offset and lie wholly inside the frame, but
    // no more than announced.
    int records(int offset, int size, int announced) const;

private:
    const uint8_t *m_frame;
    int m_length;
};

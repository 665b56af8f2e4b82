#pragma once

#include <cstdint>
#include <cstring>

// The meter block the processor streams about ten times a second: the body of a METER_MSG from
// its offset 8. The panel reads it and the simulator writes it, both from this layout.
//
// After a 16-byte tag and a type byte come fields of one byte per channel, channels A to D in
// turn. Levels: 255 is full scale and each step down is 0.25 dB. Gain reductions: 255 means
// none and each step down is 0.25 dB more. The status byte carries the limiter bit.
namespace tcMeterBlock {

inline constexpr int Size = 98;
inline constexpr int Channels = 4;

inline constexpr char Tag[16] = "88Q9METERMSG_\0\0"; // all 16 bytes count
inline constexpr int TypeOffset = 16;
inline constexpr uint8_t Type = 3;

inline constexpr int InputLevelOffset = 61;
inline constexpr int InputPeakOffset = 65;
inline constexpr int OutputLevelOffset = 69;
inline constexpr int OutputPeakOffset = 73;
inline constexpr int ExpanderOffset = 77;
inline constexpr int DeesserOffset = 81;
inline constexpr int CompressorOffset = 85;
inline constexpr int StatusOffset = 93;
// In a channel's status byte: its output limiter is acting.
inline constexpr uint8_t LimiterBit = 8;

// The tag and the type of a block of Size bytes.
inline bool valid(const uint8_t *block)
{
    return std::memcmp(block, Tag, sizeof Tag) == 0 && block[TypeOffset] == Type;
}

// A block with the tag and type and every field zero.
inline void start(uint8_t *block)
{
    std::memset(block, 0, Size);
    std::memcpy(block, Tag, sizeof Tag);
    block[TypeOffset] = Type;
}

} // namespace tcMeterBlock

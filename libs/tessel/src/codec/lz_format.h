// The Lempel-Ziv pack format shared by the compressor and the expander: what a
// window code means, when the delta filter is on, and the length code.
//
// A pack is a stream of tokens, bits packed from the least significant bit of
// each byte upward and every field written least significant bit first:
//   literal: flag 1, then 8 bits of the (filtered) byte;
//   match:   flag 0, the length code of m = length - 3, then the position of
//            the match in the ring buffer in P bits.
// The stream ends with 8 zero bits; only complete bytes are kept.
#ifndef TESSEL_CODEC_LZ_FORMAT_H
#define TESSEL_CODEC_LZ_FORMAT_H

#include <cstdint>
#include <optional>

namespace tessel::codec {

struct LzWindow {
    uint32_t size;           // N: bytes in the ring buffer's window
    uint32_t longestMatch;   // F: also the look-ahead length
    uint32_t positionBits;   // P: width of a match position
    uint32_t longLengthBits; // W: width of m in the longest length code
};

// Bits 0-3 of the mode are the window code (2 to 6); any other code is an error.
inline std::optional<LzWindow> lzWindowFor(uint32_t mode)
{
    switch (mode & 0xFu) {
    case 2:
        return LzWindow{4096, 130, 12, 7};
    case 3:
        return LzWindow{8192, 258, 13, 8};
    case 4:
        return LzWindow{16384, 258, 14, 8};
    case 5:
        return LzWindow{32768, 258, 15, 8};
    case 6:
        return LzWindow{65536, 258, 16, 8};
    default:
        return std::nullopt;
    }
}

// Bits 4-11 hold 0x10 to switch the delta filter on; any other value there
// leaves it off (so modes 0x12 to 0x16 filter, 0x22 or 0x112 do not).
inline bool lzDeltaFilterOn(uint32_t mode)
{
    return (mode & 0xFF0u) == 0x10u;
}

constexpr uint32_t kLzShortestMatch = 3;

} // namespace tessel::codec

#endif

// Reading TIFF numbers in the file's byte order (TIFF 6.0, section 2).
#pragma once

#include <cstdint>

namespace kestra {

// Takes the two bytes one at a time, so `p` needs no alignment and the host's own byte order plays
// no part; the caller guarantees that two bytes are there. Bytes 01 02 give 0x0102 big-endian and
// 0x0201 little-endian.
inline uint16_t load16(const uint8_t* p, bool bigEndian)
{
    return bigEndian ? static_cast<uint16_t>(p[0] << 8 | p[1]) : static_cast<uint16_t>(p[1] << 8 | p[0]);
}

inline uint32_t load32(const uint8_t* p, bool bigEndian)
{
    // Each byte is widened before the shift: as a plain int, a first byte of 0x80 or more shifted
    // by 24 would not fit.
    return bigEndian ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3])
                     : (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
}

inline void store16(uint8_t* p, uint16_t v, bool bigEndian)
{
    if (bigEndian) {
        p[0] = uint8_t(v >> 8);
        p[1] = uint8_t(v);
    } else {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
    }
}

inline void store32(uint8_t* p, uint32_t v, bool bigEndian)
{
    if (bigEndian) {
        p[0] = uint8_t(v >> 24);
        p[1] = uint8_t(v >> 16);
        p[2] = uint8_t(v >> 8);
        p[3] = uint8_t(v);
    } else {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v >> 16);
        p[3] = uint8_t(v >> 24);
    }
}

} // namespace kestra

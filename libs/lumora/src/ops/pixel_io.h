// Reading and writing whole rows of colours for the tone, quality, filter and
// colour-reduction operations.
//
// A 16-bit pixel is x1r5g5b5 (little-endian word, red in bits 10-14): it is
// widened to 8-bit channels by repeating the top bits ((c << 3) | (c >> 2), so
// 31 becomes 255) and narrowed again by keeping the top five bits, which gives
// back every unchanged pixel exactly. Treating it as three bytes would mix two
// pixels and read past the end of the last row.
#pragma once

#include <cstdint>

#include "model/picture.h"

namespace lumora::pixels {

inline uint32_t widen5(uint32_t c)
{
    return (c << 3) | (c >> 2);
}

inline uint32_t decode555(uint32_t word)
{
    return packColor(widen5((word >> 10) & 31u), widen5((word >> 5) & 31u), widen5(word & 31u));
}

inline uint16_t encode555(uint32_t color)
{
    return uint16_t(((redOf(color) >> 3) << 10) | ((greenOf(color) >> 3) << 5) | (blueOf(color) >> 3));
}

// Colours 0x00BBGGRR of pixels first ... first + count - 1 of row y.
inline void readRow(const Picture& picture, int32_t y, int32_t first, int32_t count, uint32_t* out)
{
    const uint8_t* line = picture.row(y);
    switch (picture.bitsPerPixel()) {
    case 16:
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t* p = line + size_t(first + i) * 2;
            out[i] = decode555(uint32_t(p[0]) | (uint32_t(p[1]) << 8));
        }
        break;
    case 24:
    case 32: {
        const int32_t bytes = picture.bitsPerPixel() / 8;
        const uint8_t* p = line + size_t(first) * bytes;
        for (int32_t i = 0; i < count; ++i, p += bytes)
            out[i] = packColor(p[2], p[1], p[0]);
        break;
    }
    default: // paletted
        for (int32_t i = 0; i < count; ++i) {
            const PaletteEntry& entry = picture.palette()[picture.indexAt(first + i, y)];
            out[i] = packColor(entry.red, entry.green, entry.blue);
        }
        break;
    }
}

// Writes colours of a deeper-than-8-bit picture; the fourth byte of a 32-bit
// pixel stays as it was.
inline void writeRow(Picture& picture, int32_t y, int32_t first, int32_t count, const uint32_t* in)
{
    uint8_t* line = picture.row(y);
    if (picture.bitsPerPixel() == 16) {
        for (int32_t i = 0; i < count; ++i) {
            uint8_t* p = line + size_t(first + i) * 2;
            const uint16_t word = encode555(in[i]);
            p[0] = uint8_t(word);
            p[1] = uint8_t(word >> 8);
        }
        return;
    }
    const int32_t bytes = picture.bitsPerPixel() / 8;
    uint8_t* p = line + size_t(first) * bytes;
    for (int32_t i = 0; i < count; ++i, p += bytes) {
        p[0] = blueOf(in[i]);
        p[1] = greenOf(in[i]);
        p[2] = redOf(in[i]);
    }
}

inline uint32_t readColor(const Picture& picture, int32_t x, int32_t y)
{
    uint32_t color;
    readRow(picture, y, x, 1, &color);
    return color;
}

inline void writeColor(Picture& picture, int32_t x, int32_t y, uint32_t color)
{
    writeRow(picture, y, x, 1, &color);
}

inline uint32_t paletteColor(const Picture& picture, int32_t index)
{
    const PaletteEntry& entry = picture.palette()[index];
    return packColor(entry.red, entry.green, entry.blue);
}

inline void setPaletteColor(Picture& picture, int32_t index, uint32_t color)
{
    PaletteEntry& entry = picture.palette()[index];
    entry.red = redOf(color);
    entry.green = greenOf(color);
    entry.blue = blueOf(color);
}

} // namespace lumora::pixels

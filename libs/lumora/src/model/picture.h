// The picture every operation works on: a device-independent bitmap held in
// memory, rows top to bottom.
//
// Layout (what the exports show and what operations may rely on):
//   - bitsPerPixel 1, 4, 8 (paletted, 2^bits palette entries blue, green, red, 0),
//     16 (x1r5g5b5), 24 or 32 (blue, green, red[, untouched fourth byte]);
//   - stride = ((bitsPerPixel * width + 31) / 32) * 4 bytes, row 0 is the top row
//     and starts at pixels(); every row starts on a 4-byte boundary;
//   - 1-bit pixels most significant bit first, 4-bit pixels even x in the high nibble;
//   - alpha: created with the alpha option or decoded from a format with alpha
//     (then the fourth byte of each 32-bit pixel holds it, not premultiplied).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace lumora {

struct PaletteEntry {
    uint8_t blue = 0;
    uint8_t green = 0;
    uint8_t red = 0;
    uint8_t reserved = 0;
};
static_assert(sizeof(PaletteEntry) == 4);

// Pictures whose pixel buffer would exceed this are refused like a failed
// allocation: a hostile header must not make the library ask for terabytes.
inline constexpr uint64_t kMaxPixelBytes = uint64_t{1} << 30;

// Bytes per row of a device-independent bitmap, in 64 bits so that no
// width overflows it.
constexpr int64_t strideFor(int32_t bitsPerPixel, int32_t width)
{
    return ((int64_t{bitsPerPixel} * width + 31) / 32) * 4;
}

constexpr bool isSupportedDepth(int32_t bitsPerPixel)
{
    return bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 16 ||
           bitsPerPixel == 24 || bitsPerPixel == 32;
}

// Packed colour 0x00BBGGRR, red in the low byte.
constexpr uint32_t packColor(uint32_t red, uint32_t green, uint32_t blue)
{
    return red | (green << 8) | (blue << 16);
}
constexpr uint8_t redOf(uint32_t color)
{
    return uint8_t(color);
}
constexpr uint8_t greenOf(uint32_t color)
{
    return uint8_t(color >> 8);
}
constexpr uint8_t blueOf(uint32_t color)
{
    return uint8_t(color >> 16);
}

class Picture {
public:
    // A new picture, pixels zeroed (black or index 0) when zeroed is set, palette
    // all black. nullptr for a depth outside 1/4/8/16/24/32, a size below 1, a
    // buffer above kMaxPixelBytes or when memory is short. Never throws.
    static std::unique_ptr<Picture> create(int32_t width, int32_t height, int32_t bitsPerPixel,
                                           bool zeroed = true);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t bitsPerPixel() const { return bitsPerPixel_; }
    int32_t stride() const { return stride_; }
    size_t byteSize() const { return size_t(stride_) * size_t(height_); }
    bool isPaletted() const { return bitsPerPixel_ <= 8; }
    // 2^bits for paletted pictures, 0 otherwise.
    int32_t paletteSize() const { return isPaletted() ? 1 << bitsPerPixel_ : 0; }

    bool hasAlpha() const { return alpha_; }
    void setAlpha(bool alpha) { alpha_ = alpha; }

    uint8_t* pixels() { return pixelMemory_; }
    const uint8_t* pixels() const { return pixelMemory_; }
    uint8_t* row(int32_t y) { return pixelMemory_ + size_t(y) * size_t(stride_); }
    const uint8_t* row(int32_t y) const { return pixelMemory_ + size_t(y) * size_t(stride_); }

    PaletteEntry* palette() { return palette_; }
    const PaletteEntry* palette() const { return palette_; }

    bool contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // Palette index of a paletted picture's pixel; (x, y) must be inside.
    uint32_t indexAt(int32_t x, int32_t y) const
    {
        const uint8_t* line = row(y);
        switch (bitsPerPixel_) {
        case 1:
            return (line[x >> 3] >> (7 - (x & 7))) & 1u;
        case 4:
            return (x & 1) ? (line[x >> 1] & 0x0Fu) : (line[x >> 1] >> 4);
        default:
            return line[x];
        }
    }
    void setIndexAt(int32_t x, int32_t y, uint32_t index)
    {
        uint8_t* line = row(y);
        switch (bitsPerPixel_) {
        case 1: {
            const uint8_t bit = uint8_t(0x80u >> (x & 7));
            line[x >> 3] = uint8_t((index & 1u) ? (line[x >> 3] | bit) : (line[x >> 3] & ~bit));
            break;
        }
        case 4:
            if (x & 1)
                line[x >> 1] = uint8_t((line[x >> 1] & 0xF0u) | (index & 0x0Fu));
            else
                line[x >> 1] = uint8_t((line[x >> 1] & 0x0Fu) | ((index & 0x0Fu) << 4));
            break;
        default:
            line[x] = uint8_t(index);
            break;
        }
    }

    // Colour 0x00BBGGRR of a pixel inside the picture: the palette colour for
    // paletted pictures, blue, green, red at the pixel's byte offset for 24 and
    // 32 bits. 16-bit pixels are decoded as x1r5g5b5 (each 5-bit channel widened
    // by repeating its top bits) rather than read as three bytes, which would
    // mix two pixels and run past the buffer at the last pixel.
    uint32_t colorAt(int32_t x, int32_t y) const
    {
        switch (bitsPerPixel_) {
        case 24:
        case 32: {
            const uint8_t* p = row(y) + size_t(x) * size_t(bitsPerPixel_ / 8);
            return packColor(p[2], p[1], p[0]);
        }
        case 16: {
            const uint8_t* p = row(y) + size_t(x) * 2;
            const uint32_t v = uint32_t(p[0]) | (uint32_t(p[1]) << 8);
            const uint32_t r = (v >> 10) & 31u, g = (v >> 5) & 31u, b = v & 31u;
            return packColor((r << 3) | (r >> 2), (g << 3) | (g >> 2), (b << 3) | (b >> 2));
        }
        default: {
            const PaletteEntry& entry = palette_[indexAt(x, y)];
            return packColor(entry.red, entry.green, entry.blue);
        }
        }
    }
    // Writes the colour of a deeper-than-8-bit pixel: blue, green, red for 24
    // and 32 bits (the fourth byte of a 32-bit pixel is left alone), the top five
    // bits of each channel for 16 bits.
    void setColorAt(int32_t x, int32_t y, uint32_t color)
    {
        if (bitsPerPixel_ == 16) {
            uint8_t* p = row(y) + size_t(x) * 2;
            const uint32_t v = ((uint32_t(redOf(color)) >> 3) << 10) |
                               ((uint32_t(greenOf(color)) >> 3) << 5) | (uint32_t(blueOf(color)) >> 3);
            p[0] = uint8_t(v);
            p[1] = uint8_t(v >> 8);
            return;
        }
        uint8_t* p = row(y) + size_t(x) * size_t(bitsPerPixel_ / 8);
        p[0] = blueOf(color);
        p[1] = greenOf(color);
        p[2] = redOf(color);
    }

    // Exchanges everything with another picture (lumRotate hands the handle a
    // new bitmap this way).
    void swap(Picture& other) noexcept;

    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

private:
    Picture() = default;

    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t bitsPerPixel_ = 0;
    int32_t stride_ = 0;
    bool alpha_ = false;
    // Small buffers come from malloc; large ones are mapped directly, in huge
    // pages where the system offers them (mappedBytes_ is then their size).
    uint8_t* pixelMemory_ = nullptr;
    size_t mappedBytes_ = 0;
    PaletteEntry palette_[256] = {};
};

} // namespace lumora

#include "orientation.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace lumora {

namespace {

using Bytes = std::span<const uint8_t>;

// A TIFF structure (the whole file, or the block after "Exif\0\0"): the
// value of tag 274 in its first directory.
int32_t orientationInTiff(Bytes tiff)
{
    if (tiff.size() < 8)
        return 1;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M'))
        return 1;
    const auto u16 = [&](size_t at) -> uint32_t {
        return little ? uint32_t(tiff[at]) | uint32_t(tiff[at + 1]) << 8
                      : uint32_t(tiff[at]) << 8 | tiff[at + 1];
    };
    const auto u32 = [&](size_t at) -> uint32_t {
        return little ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2);
    };
    if (u16(2) != 42)
        return 1;
    const uint64_t directory = u32(4);
    if (directory + 2 > tiff.size())
        return 1;
    const uint32_t count = u16(size_t(directory));
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t entry = directory + 2 + uint64_t(i) * 12;
        if (entry + 12 > tiff.size())
            return 1;
        if (u16(size_t(entry)) != 274)
            continue;
        // A SHORT, one of them, held in the entry itself.
        if (u16(size_t(entry) + 2) != 3 || u32(size_t(entry) + 4) < 1)
            return 1;
        const uint32_t value = u16(size_t(entry) + 8);
        return value >= 1 && value <= 8 ? int32_t(value) : 1;
    }
    return 1;
}

// An Exif block as PNG and WebP carry it: the TIFF structure itself, or
// (as some writers have it) the structure after JPEG's "Exif\0\0" header.
int32_t orientationInExifBlock(Bytes block)
{
    if (block.size() >= 6 && std::memcmp(block.data(), "Exif\0\0", 6) == 0)
        block = block.subspan(6);
    return orientationInTiff(block);
}

uint32_t bigEndian32(const uint8_t* at)
{
    return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3];
}

uint32_t littleEndian32(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// PNG: the eXIf chunk. Writers put it before or after the image data, so
// every chunk header is walked (lengths only, never the data) up to IEND.
int32_t orientationInPng(Bytes bytes)
{
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const uint64_t length = bigEndian32(&bytes[at]);
        const uint8_t* type = &bytes[at + 4];
        if (length > bytes.size() - at - 12)
            return 1;
        if (std::memcmp(type, "eXIf", 4) == 0)
            return orientationInExifBlock(bytes.subspan(at + 8, size_t(length)));
        if (std::memcmp(type, "IEND", 4) == 0)
            return 1;
        at += 12 + size_t(length);
    }
    return 1;
}

// WebP: the EXIF chunk of the RIFF container (chunks padded to even sizes).
int32_t orientationInWebp(Bytes bytes)
{
    const uint64_t riffEnd = std::min<uint64_t>(bytes.size(), uint64_t(littleEndian32(&bytes[4])) + 8);
    for (uint64_t at = 12; at + 8 <= riffEnd;) {
        const uint64_t length = littleEndian32(&bytes[size_t(at) + 4]);
        if (length > riffEnd - at - 8)
            return 1;
        if (std::memcmp(&bytes[size_t(at)], "EXIF", 4) == 0)
            return orientationInExifBlock(bytes.subspan(size_t(at) + 8, size_t(length)));
        at += 8 + length + (length & 1);
    }
    return 1;
}

int32_t orientationInJpeg(Bytes bytes)
{
    for (size_t i = 2; i + 4 <= bytes.size();) {
        if (bytes[i] != 0xFF)
            return 1;
        const uint8_t marker = bytes[i + 1];
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9)
            return 1;
        const size_t length = size_t(bytes[i + 2]) << 8 | bytes[i + 3];
        if (length < 2 || i + 2 + length > bytes.size())
            return 1;
        if (marker == 0xE1 && length >= 8 && std::memcmp(&bytes[i + 4], "Exif\0\0", 6) == 0)
            return orientationInTiff(bytes.subspan(i + 10, length - 8));
        i += 2 + length;
    }
    return 1;
}

} // namespace

int32_t exifOrientation(Bytes bytes)
{
    static constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= 4 && ((bytes[0] == 'I' && bytes[1] == 'I') || (bytes[0] == 'M' && bytes[1] == 'M')))
        return orientationInTiff(bytes);
    if (bytes.size() >= 4 && bytes[0] == 0xFF && bytes[1] == 0xD8)
        return orientationInJpeg(bytes);
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPngSignature, 8) == 0)
        return orientationInPng(bytes);
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
        std::memcmp(bytes.data() + 8, "WEBP", 4) == 0)
        return orientationInWebp(bytes);
    // HEIF (and anything else): 1. libheif turns and mirrors the picture by
    // the file's irot and imir boxes as it decodes, and a HEIF's Exif
    // orientation, where there is one, repeats them (writers keep the two in
    // step for readers that know only Exif): applied again, a portrait would
    // come turned twice.
    return 1;
}

namespace {

// Where the pixel at (x, y) of the upright picture comes from in the stored
// one (width w, height h).
struct SourceMap {
    int32_t orientation, w, h;
    void at(int32_t x, int32_t y, int32_t& sx, int32_t& sy) const
    {
        switch (orientation) {
        case 2:
            sx = w - 1 - x, sy = y;
            break;
        case 3:
            sx = w - 1 - x, sy = h - 1 - y;
            break;
        case 4:
            sx = x, sy = h - 1 - y;
            break;
        case 5:
            sx = y, sy = x;
            break;
        case 6:
            sx = y, sy = h - 1 - x;
            break;
        case 7:
            sx = w - 1 - y, sy = h - 1 - x;
            break;
        default:
            sx = w - 1 - y, sy = x;
            break; // 8
        }
    }
};

template <int Bytes>
void movePixels(const Picture& from, Picture& to, const SourceMap& map)
{
    // Along an output row the source moves by a fixed step (a pixel across,
    // or a row up or down for a quarter turn), so each row of a tile is a
    // pointer walk. Tiles keep the reads of a quarter turn, which walk down
    // columns of the stored picture, within a few cache lines.
    constexpr int32_t kTile = 32;
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    map.at(0, 0, x0, y0);
    map.at(1, 0, x1, y1);
    const ptrdiff_t step = ptrdiff_t(y1 - y0) * from.stride() + ptrdiff_t(x1 - x0) * Bytes;
    for (int32_t ty = 0; ty < to.height(); ty += kTile)
        for (int32_t tx = 0; tx < to.width(); tx += kTile) {
            const int32_t yEnd = std::min(ty + kTile, to.height()), xEnd = std::min(tx + kTile, to.width());
            for (int32_t y = ty; y < yEnd; ++y) {
                uint8_t* out = to.row(y) + size_t(tx) * Bytes;
                int32_t sx = 0, sy = 0;
                map.at(tx, y, sx, sy);
                const uint8_t* in = from.row(sy) + size_t(sx) * Bytes;
                for (int32_t x = tx; x < xEnd; ++x, out += Bytes, in += step)
                    std::memcpy(out, in, Bytes);
            }
        }
}

// Stored (x, y) to upright (ux, uy): the inverse of SourceMap.
struct PlaceMap {
    int32_t orientation, w, h;
    void at(int32_t x, int32_t y, int32_t& ux, int32_t& uy) const
    {
        switch (orientation) {
        case 2:
            ux = w - 1 - x, uy = y;
            break;
        case 3:
            ux = w - 1 - x, uy = h - 1 - y;
            break;
        case 4:
            ux = x, uy = h - 1 - y;
            break;
        case 5:
            ux = y, uy = x;
            break;
        case 6:
            ux = h - 1 - y, uy = x;
            break;
        case 7:
            ux = h - 1 - y, uy = w - 1 - x;
            break;
        default:
            ux = y, uy = w - 1 - x;
            break; // 8
        }
    }
};

} // namespace

size_t columnFriendlyStride(int32_t width)
{
    constexpr size_t kLine = 64;
    const size_t lines = (size_t(std::max(width, 1)) * 3 + kLine - 1) / kLine;
    return (lines | 1) * kLine;
}

void placeStoredRows(const uint8_t* rows, size_t stride, int32_t y0, int32_t y1, int32_t width,
                     int32_t height, int32_t orientation, Picture& upright)
{
    if (y1 <= y0 || width < 1)
        return;
    const PlaceMap map{orientation, width, height};
    const auto stored = [&](int32_t y) { return rows + size_t(y - y0) * stride; };
    if (!swapsAxes(orientation)) {
        for (int32_t y = y0; y < y1; ++y) {
            int32_t ux = 0, uy = 0;
            map.at(0, y, ux, uy);
            uint8_t* out = upright.row(uy) + size_t(ux) * 3;
            const uint8_t* in = stored(y);
            if (orientation == 4 || orientation < 2 || orientation > 8) {
                std::memcpy(out, in, size_t(width) * 3);
                continue;
            }
            for (int32_t x = 0; x < width; ++x, in += 3, out -= 3)
                std::memcpy(out, in, 3);
        }
        return;
    }
    // Each stored column x of the block is one run along upright row ux: the
    // next stored row sits one pixel to the left (6, 7) or right (5, 8).
    int32_t ux0 = 0, uy0 = 0, ux1 = 0, uy1 = 0;
    map.at(0, y0, ux0, uy0);
    map.at(0, y0 + 1, ux1, uy1);
    const ptrdiff_t along = ptrdiff_t(ux1 - ux0) * 3;
    const int32_t count = y1 - y0;
    for (int32_t x = 0; x < width; ++x) {
        int32_t ux = 0, uy = 0;
        map.at(x, y0, ux, uy);
        uint8_t* out = upright.row(uy) + size_t(ux) * 3;
        const uint8_t* in = stored(y0) + size_t(x) * 3;
        for (int32_t i = 0; i < count; ++i, in += stride, out += along)
            std::memcpy(out, in, 3);
    }
}

std::unique_ptr<Picture> applyOrientation(std::unique_ptr<Picture> picture, int32_t orientation)
{
    if (!picture || orientation < 2 || orientation > 8)
        return picture;
    const Picture& from = *picture;
    const bool swap = swapsAxes(orientation);
    auto to = Picture::create(swap ? from.height() : from.width(), swap ? from.width() : from.height(),
                              from.bitsPerPixel());
    if (!to)
        return nullptr;
    std::memcpy(to->palette(), from.palette(), sizeof(PaletteEntry) * 256);
    to->setAlpha(from.hasAlpha());
    const SourceMap map{orientation, from.width(), from.height()};
    switch (from.bitsPerPixel()) {
    case 32:
        movePixels<4>(from, *to, map);
        break;
    case 24:
        movePixels<3>(from, *to, map);
        break;
    case 16:
        movePixels<2>(from, *to, map);
        break;
    case 8:
        movePixels<1>(from, *to, map);
        break;
    default:
        // 1 and 4 bits: index by index.
        for (int32_t y = 0; y < to->height(); ++y)
            for (int32_t x = 0; x < to->width(); ++x) {
                int32_t sx = 0, sy = 0;
                map.at(x, y, sx, sy);
                to->setIndexAt(x, y, from.indexAt(sx, sy));
            }
        break;
    }
    return to;
}

} // namespace lumora

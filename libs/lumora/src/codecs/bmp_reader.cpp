// Our own bitmap file reader: BITMAPCOREHEADER (12 bytes), the OS/2 2.x
// header, BITMAPINFOHEADER (40) and its V2-V5 extensions (52, 56, 108, 124);
// 1, 2, 4, 8, 16, 24 and 32 bits; BI_RGB, BI_RLE8, BI_RLE4, BI_BITFIELDS and
// BI_ALPHABITFIELDS; bottom-up and top-down rows. Every offset is checked
// against the file before it is read; a truncated pixel array fails the load.
#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

#include "codecs/byte_reader.h"
#include "codecs/codec_table.h"

namespace lumora::codecs {

namespace {

enum Compression : uint32_t {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitfields = 3,
    kAlphaBitfields = 6,
};

// The header in one form for all variants: height is positive once readHeader() succeeds, with the
// row order in topDown, and both offsets count from the start of the file. The masks count only
// when hasMasks is set.
struct Header {
    int32_t width = 0;
    int32_t height = 0;
    bool topDown = false;
    uint32_t bitCount = 0;
    uint32_t compression = kRgb;
    uint32_t colorsUsed = 0;
    uint32_t infoSize = 0;
    uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
    bool hasMasks = false;
    size_t paletteOffset = 0;
    uint32_t paletteEntrySize = 4;
    size_t pixelOffset = 0;
};

// Field offsets include the 14-byte file header, so the info header begins at 14 and its width at
// 18. A field beyond the end of the file comes back empty and fails the load.
std::optional<Header> readHeader(const ByteReader& in)
{
    Header h;
    auto pixelOffset = in.u32(10);
    auto infoSize = in.u32(14);
    if (!pixelOffset || !infoSize)
        return std::nullopt;
    h.infoSize = *infoSize;
    h.pixelOffset = *pixelOffset;
    if (h.infoSize == 12) {
        // OS/2 1.x core header: 16-bit sizes, three-byte palette entries.
        auto w = in.u16(18), hh = in.u16(20), bits = in.u16(24);
        if (!w || !hh || !bits)
            return std::nullopt;
        h.width = *w;
        h.height = *hh;
        h.bitCount = *bits;
        h.paletteEntrySize = 3;
    } else if (h.infoSize >= 16 && h.infoSize <= 124) {
        auto w = in.i32(18), hh = in.i32(22);
        auto bits = in.u16(28);
        if (!w || !hh || !bits)
            return std::nullopt;
        h.width = *w;
        h.height = *hh;
        h.bitCount = *bits;
        // Shorter headers end before this field and keep kRgb. A value that cannot be read becomes
        // one that the checks below refuse.
        if (h.infoSize >= 20)
            h.compression = in.u32(30).value_or(0xFFFFFFFFu);
        if (h.infoSize >= 36)
            h.colorsUsed = in.u32(46).value_or(0);
        // The OS/2 2.x header reuses 3 and 4 for Huffman and RLE24 codings.
        if (h.infoSize == 64 && (h.compression == 3 || h.compression == 4))
            return std::nullopt;
    } else {
        return std::nullopt;
    }

    // INT32_MIN has no positive counterpart, so negating it below would overflow.
    if (h.width <= 0 || h.height == 0 || h.height == INT32_MIN)
        return std::nullopt;
    // A negative height marks rows stored from the top: -480 becomes 480 with topDown set.
    if (h.height < 0) {
        h.topDown = true;
        h.height = -h.height;
    }

    size_t afterHeader = 14 + size_t(h.infoSize);
    if (h.compression == kBitfields || h.compression == kAlphaBitfields) {
        if (h.bitCount != 16 && h.bitCount != 32)
            return std::nullopt;
        // Masks live inside a V2+ header, or follow a 40-byte one.
        const size_t maskOffset = 14 + 40;
        // A 52-byte header has room for three masks only; the fourth comes with 56 bytes or with
        // kAlphaBitfields.
        const bool withAlpha = h.compression == kAlphaBitfields || h.infoSize >= 56;
        auto r = in.u32(maskOffset), g = in.u32(maskOffset + 4), b = in.u32(maskOffset + 8);
        if (!r || !g || !b)
            return std::nullopt;
        h.redMask = *r;
        h.greenMask = *g;
        h.blueMask = *b;
        if (withAlpha) {
            auto a = in.u32(maskOffset + 12);
            if (!a)
                return std::nullopt;
            h.alphaMask = *a;
        }
        h.hasMasks = true;
        // Masks behind a 40-byte header push the palette offset on, from 54 to 66 with three masks
        // or 70 with four. In longer headers they are already part of infoSize.
        if (h.infoSize == 40)
            afterHeader += h.compression == kAlphaBitfields ? 16 : 12;
    } else if (h.compression == kRle8) {
        // Run-length data is placed from the bottom row up, so top-down files with it are refused.
        if (h.bitCount != 8 || h.topDown)
            return std::nullopt;
    } else if (h.compression == kRle4) {
        if (h.bitCount != 4 || h.topDown)
            return std::nullopt;
    } else if (h.compression != kRgb) {
        return std::nullopt;
    }
    h.paletteOffset = afterHeader;
    return h;
}

// The depth of the picture to create, or 0 for a bit count that is not supported. Two-bit pixels
// widen to 4. Sixteen bits stay as they are only in the 5-5-5 layout; 5-6-5, for one, becomes 32
// so that its sixth green bit is not lost.
int32_t outputDepth(const Header& h)
{
    switch (h.bitCount) {
    case 1:
    case 4:
    case 8:
        return int32_t(h.bitCount);
    case 2:
        return 4;
    case 16:
        if (!h.hasMasks ||
            (h.redMask == 0x7C00 && h.greenMask == 0x03E0 && h.blueMask == 0x001F && h.alphaMask == 0))
            return 16;
        return 32;
    case 24:
        return 24;
    case 32:
        return 32;
    default:
        return 0;
    }
}

bool readPalette(const ByteReader& in, const Header& h, Picture& picture)
{
    const uint32_t full = 1u << h.bitCount;
    // Zero colours used means a full palette. A 4-bit file that claims 200 entries gets 16, one
    // that claims 300 is refused.
    uint32_t count = h.colorsUsed ? h.colorsUsed : full;
    if (count > 256)
        return false;
    if (count > full)
        count = full;
    const size_t bytes = size_t(count) * h.paletteEntrySize;
    if (!in.has(h.paletteOffset, bytes))
        return false;
    const uint8_t* p = in.at(h.paletteOffset);
    // Entries are stored blue, green, red. The step is 3 or 4 bytes by header type, and a fourth
    // byte is not taken over.
    for (uint32_t i = 0; i < count; ++i, p += h.paletteEntrySize)
        picture.palette()[i] = PaletteEntry{p[0], p[1], p[2], 0};
    return true;
}

// One channel from a masked pixel value, scaled to 0..255.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;
    explicit Channel(uint32_t m) : mask(m)
    {
        if (mask) {
            shift = std::countr_zero(mask);
            // For the green mask 0x07E0 the shift is 5 and max is 63.
            max = mask >> shift;
        }
    }
    uint8_t operator()(uint32_t value) const
    {
        // An empty mask has max 0, so this return also prevents a division by zero.
        if (!mask)
            return 0;
        // 64 bits are needed because a wide mask times 255 overflows 32. Adding half of max rounds
        // to nearest: green 32 of 63 gives (8160 + 31) / 63 = 130.
        const uint64_t v = (value & mask) >> shift;
        return uint8_t((v * 255 + max / 2) / max);
    }
};

// Turns 16- or 32-bit pixels into blue, green, red, alpha at four bytes each, so the picture must
// be 32 bits deep.
bool readMaskedRows(const uint8_t* data, size_t sourceStride, const Header& h, Picture& picture)
{
    const uint32_t red = h.hasMasks ? h.redMask : 0x7C00u;
    const uint32_t green = h.hasMasks ? h.greenMask : 0x03E0u;
    const uint32_t blue = h.hasMasks ? h.blueMask : 0x001Fu;
    const Channel r(red), g(green), b(blue), a(h.alphaMask);
    const int bytesPer = int(h.bitCount / 8);
    for (int32_t row = 0; row < h.height; ++row) {
        const uint8_t* source = data + size_t(row) * sourceStride;
        uint8_t* out = picture.row(h.topDown ? row : h.height - 1 - row);
        for (int32_t x = 0; x < h.width; ++x, source += bytesPer, out += 4) {
            // Bytes are put together in little-endian order whatever the machine's own order, and
            // this also avoids unaligned reads.
            uint32_t v = source[0] | (uint32_t(source[1]) << 8);
            if (bytesPer == 4)
                v |= (uint32_t(source[2]) << 16) | (uint32_t(source[3]) << 24);
            out[0] = b(v);
            out[1] = g(v);
            out[2] = r(v);
            out[3] = h.alphaMask ? a(v) : 0;
        }
    }
    return true;
}

// Run-length coded 8- or 4-bit pixels. Runs that leave the picture are
// clipped; pixels the runs never reach keep index 0.
void readRunLength(const ByteReader& in, const Header& h, Picture& picture)
{
    const bool four = h.compression == kRle4;
    size_t pos = h.pixelOffset;
    int32_t x = 0;
    int32_t y = 0; // counted from the bottom row
    // x never runs past the width, so no sequence of runs can overflow it.
    auto put = [&](uint32_t index) {
        if (x < h.width) {
            picture.setIndexAt(x, h.height - 1 - y, index);
            ++x;
        }
    };
    // y is tested before each code pair, so a line end or delta that moves past the top row stops
    // the loop before a pixel is written there. Data that ends early keeps what was drawn so far.
    while (y < h.height && in.has(pos, 2)) {
        const uint8_t count = *in.at(pos);
        const uint8_t value = *in.at(pos + 1);
        pos += 2;
        if (count > 0) {
            // In 4-bit runs the two halves of the byte alternate, high half first: count 5 with
            // value 0x12 gives 1, 2, 1, 2, 1.
            for (int i = 0; i < count && x < h.width; ++i)
                put(four ? ((i & 1) ? (value & 0x0F) : (value >> 4)) : value);
            continue;
        }
        switch (value) {
        case 0:
            x = 0;
            ++y;
            break; // end of line
        case 1:
            return; // end of bitmap
        case 2:     // delta
            if (!in.has(pos, 2))
                return;
            // Held at the width so that put() drops what follows until the line ends.
            x = std::min(x + *in.at(pos), h.width);
            y += *in.at(pos + 1);
            pos += 2;
            break;
        default: { // absolute run of value pixels
            // Five 4-bit pixels take 3 bytes, and the position then moves on by 4 because of the
            // padding.
            const size_t bytes = four ? (size_t(value) + 1) / 2 : value;
            if (!in.has(pos, bytes))
                return;
            const uint8_t* p = in.at(pos);
            // put() drops pixels past the right edge, but the position still advances over the
            // full run, which keeps the following codes aligned.
            for (int i = 0; i < value; ++i)
                put(four ? ((i & 1) ? (p[i / 2] & 0x0F) : (p[i / 2] >> 4)) : p[i]);
            pos += (bytes + 1) & ~size_t(1); // runs are padded to 16 bits
            break;
        }
        }
    }
}

} // namespace

// 26 bytes are the file header plus the smallest info header, 14 + 12.
bool sniffBmp(Bytes bytes)
{
    return bytes.size() >= 26 && bytes[0] == 'B' && bytes[1] == 'M';
}

// Everything that can be checked from the header comes before the picture is allocated, so a short
// file with huge dimensions costs no memory.
std::unique_ptr<Picture> decodeBmp(Bytes bytes)
{
    const ByteReader in(bytes);
    if (!sniffBmp(bytes))
        return nullptr;
    const auto header = readHeader(in);
    if (!header)
        return nullptr;
    const Header& h = *header;
    const int32_t depth = outputDepth(h);
    if (!depth)
        return nullptr;

    const int64_t sourceStride = strideFor(int32_t(h.bitCount), h.width);
    // The header does not tell how long run-length data is, so for it only the first code pair
    // must be present, and readRunLength() checks the rest as it goes.
    const bool runLength = h.compression == kRle8 || h.compression == kRle4;
    if (!runLength) {
        // Check the whole pixel array is present before allocating for it.
        if (uint64_t(sourceStride) > kMaxPixelBytes / uint64_t(h.height))
            return nullptr;
        // The test above divides instead of multiplying, so the product is known to stay within
        // kMaxPixelBytes before it is formed here.
        if (!in.has(h.pixelOffset, size_t(sourceStride) * size_t(h.height)))
            return nullptr;
    } else if (!in.has(h.pixelOffset, 2)) {
        return nullptr;
    }

    auto picture = Picture::create(h.width, h.height, depth, runLength || h.bitCount == 2);
    if (!picture)
        return nullptr;
    if (h.bitCount <= 8 && !readPalette(in, h, *picture))
        return nullptr;
    if (runLength) {
        readRunLength(in, h, *picture);
        return picture;
    }

    const uint8_t* data = in.at(h.pixelOffset);
    if (h.bitCount == 2) {
        for (int32_t row = 0; row < h.height; ++row)
            expandTwoBitRow(data + size_t(row) * size_t(sourceStride),
                            picture->row(h.topDown ? row : h.height - 1 - row), h.width);
        return picture;
    }
    // Pixels need converting when the depth changes, or when 32-bit masks name another channel
    // order, such as red in the lowest byte. The rest already has the picture's layout.
    if (depth != int32_t(h.bitCount) ||
        (h.hasMasks && h.bitCount == 32 &&
         !(h.redMask == 0xFF0000u && h.greenMask == 0xFF00u && h.blueMask == 0xFFu))) {
        readMaskedRows(data, size_t(sourceStride), h, *picture);
    } else {
        // Same layout: rows are copied as they stand (our stride is the file's).
        for (int32_t row = 0; row < h.height; ++row)
            std::memcpy(picture->row(h.topDown ? row : h.height - 1 - row),
                        data + size_t(row) * size_t(sourceStride), size_t(sourceStride));
    }
    // Without an alpha mask the fourth byte of a 32-bit pixel has no defined meaning, so the
    // picture is not marked as having alpha.
    picture->setAlpha(h.bitCount == 32 && h.hasMasks && h.alphaMask != 0);
    return picture;
}

} // namespace lumora::codecs

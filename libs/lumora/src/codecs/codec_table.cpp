/*
 * Holds the table of formats and picks from it by signature for decoding and by file extension for
 * encoding. decode walks the entries by sniffRank, while encoderForExtension and filterText keep
 * the table's own order, so moving an entry changes the filter text and ties between equal ranks.
 * The rest are helpers for the codecs: palette filling, file writing and unpacking of rows into
 * the layouts encoders take. The table is constant, so lookups share no changing state.
 */
#include "codecs/codec_table.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fcntl.h>
#include <unistd.h>

#include "codecs/jxl_codec.h"
#include "codecs/raw_preview.h"

namespace lumora::codecs {

namespace {

// Descriptions and patterns as picture tools on the desktop list them; the
// viewer's folder scan matches file extensions against these patterns.
constexpr std::array kTable{
    Codec{"BMP", "*.BMP;*.DIB;*.RLE", sniffBmp, decodeBmp, encodeBmp, 9},
    Codec{"JPEG", "*.JPG;*.JPEG;*.JPE;*.JFIF", sniffJpeg, decodeJpeg, encodeJpeg, 0},
    Codec{"GIF", "*.GIF", sniffGif, decodeGif, encodeGif, 1},
    Codec{"TIFF", "*.TIF;*.TIFF", sniffTiff, decodeTiff, encodeTiff, 3},
    Codec{"PNG", "*.PNG", sniffPng, decodePng, encodePng, 0},
    Codec{"WebP", "*.WEBP", sniffWebp, decodeWebp, encodeWebp, 2},
    Codec{"HEIF", "*.HEIC;*.HEIF;*.AVIF", sniffHeif, decodeHeif, nullptr, 4},
    Codec{"JPEG XL", "*.JXL", sniffJxl, decodeJxl, nullptr, 1},
    // Before TIFF: a raw file has a TIFF header too, and libtiff cannot show
    // its sensor data. Its sniff looks for marks plain TIFFs never carry.
    Codec{"Camera raw", "*.DNG;*.NEF;*.CR2;*.ARW;*.PEF;*.SRW;*.ORF;*.RW2", sniffRaw, decodeRaw, nullptr, 2},
};

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    // Sizes are compared first because std::equal reads as many characters from b as a has. The
    // casts keep bytes above 127 from reaching std::tolower as negative values, which it does not
    // accept.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

std::span<const Codec> codecTable()
{
    return kTable;
}

const Codec* encoderForExtension(std::string_view extension)
{
    for (const Codec& codec : kTable) {
        if (!codec.encode)
            continue;
        std::string_view patterns = codec.patterns;
        while (!patterns.empty()) {
            // The last pattern has no semicolon after it, so find gives npos and the minimum turns
            // that into the end of the text. For "*.TIF;*.TIFF" the first end is 5 and the second
            // pass starts at "*.TIFF".
            const size_t end = std::min(patterns.find(';'), patterns.size());
            const std::string_view pattern = patterns.substr(0, end);
            // The compared part includes the dot, so ".jpg" matches "*.JPG" but "jpg" does not.
            const size_t dot = pattern.rfind('.');
            if (dot != std::string_view::npos && equalsIgnoringCase(pattern.substr(dot), extension))
                return &codec;
            // After the last pattern end + 1 lies past the text; the clamp empties the view and so
            // ends the loop.
            patterns.remove_prefix(std::min(end + 1, patterns.size()));
        }
    }
    return nullptr;
}

std::string filterText(bool encoders)
{
    std::string text;
    for (const Codec& codec : kTable) {
        // With encoders true the entries whose encode is null drop out: HEIF, JPEG XL and camera
        // raw. The GIF entry reads "GIF (*.GIF)|*.GIF|".
        if (encoders ? !codec.encode : !codec.decode)
            continue;
        text += codec.description;
        text += " (";
        text += codec.patterns;
        text += ")|";
        text += codec.patterns;
        text += '|';
    }
    return text;
}

std::unique_ptr<Picture> decode(Bytes bytes)
{
    std::array<const Codec*, kTable.size()> order{};
    for (size_t i = 0; i < kTable.size(); ++i)
        order[i] = &kTable[i];
    // Stability matters for equal ranks: JPEG stays before PNG, and WebP before camera raw. Camera
    // raw at 2 comes before TIFF at 3, whose header it shares.
    std::stable_sort(order.begin(), order.end(),
                     [](const Codec* a, const Codec* b) { return a->sniffRank < b->sniffRank; });
    // The first signature that matches decides. If that decoder returns null, so does this
    // function, and no later codec is tried.
    for (const Codec* codec : order) {
        if (codec->decode && codec->sniff(bytes))
            return codec->decode(bytes);
    }
    return nullptr;
}

void setGreyPalette(Picture& picture)
{
    // Spreads the levels evenly from 0 to 255: 16 entries step by 17, and 256 entries give level
    // i. A palette of one entry must not come here, since the divisor would be zero.
    for (int i = 0; i < picture.paletteSize(); ++i) {
        const uint8_t level = uint8_t(i * 255 / (picture.paletteSize() - 1));
        picture.palette()[i] = PaletteEntry{level, level, level, 0};
    }
}

bool writeWholeFile(const char* path, std::span<const uint8_t> bytes)
{
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        // A short write is not a failure, the loop goes on from where it stopped. Zero counts as
        // one, because otherwise the loop might never advance.
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        written += size_t(n);
    }
    // Some file systems report a failed write only on close, so its result decides too.
    return ::close(fd) == 0;
}

void expandTwoBitRow(const uint8_t* source, uint8_t* destination, int32_t width)
{
    for (int32_t x = 0; x < width; ++x) {
        // The first pixel sits in the top two bits: source byte 0x1B holds 0, 1, 2, 3 and becomes
        // 0x01, 0x23. Even pixels assign the whole byte and odd ones add the low half, so pixels
        // must go left to right; an odd width leaves the last low half zero.
        const uint8_t index = (source[x >> 2] >> (6 - 2 * (x & 3))) & 3u;
        if (x & 1)
            destination[x >> 1] = uint8_t(destination[x >> 1] | index);
        else
            destination[x >> 1] = uint8_t(index << 4);
    }
}

void rowAsBgr(const Picture& picture, int32_t y, uint8_t* out)
{
    const int32_t width = picture.width();
    const uint8_t* line = picture.row(y);
    switch (picture.bitsPerPixel()) {
    case 24:
        std::copy(line, line + size_t(width) * 3, out);
        return;
    case 32:
        for (int32_t x = 0; x < width; ++x, out += 3) {
            out[0] = line[4 * x];
            out[1] = line[4 * x + 1];
            out[2] = line[4 * x + 2];
        }
        return;
    case 16:
        for (int32_t x = 0; x < width; ++x, out += 3) {
            const uint32_t v = uint32_t(line[2 * x]) | (uint32_t(line[2 * x + 1]) << 8);
            // Five bits each with blue lowest; the top bit is ignored. Repeating the upper three
            // bits below makes 31 come out as 255 and not 248, and 16 as 132.
            const uint32_t b = v & 31u, g = (v >> 5) & 31u, r = (v >> 10) & 31u;
            out[0] = uint8_t((b << 3) | (b >> 2));
            out[1] = uint8_t((g << 3) | (g >> 2));
            out[2] = uint8_t((r << 3) | (r >> 2));
        }
        return;
    default:
        for (int32_t x = 0; x < width; ++x, out += 3) {
            const PaletteEntry& e = picture.palette()[picture.indexAt(x, y)];
            out[0] = e.blue;
            out[1] = e.green;
            out[2] = e.red;
        }
        return;
    }
}

void rowAsBgra(const Picture& picture, int32_t y, uint8_t* out)
{
    const int32_t width = picture.width();
    if (picture.bitsPerPixel() == 32) {
        const uint8_t* line = picture.row(y);
        std::copy(line, line + size_t(width) * 4, out);
        // Without alpha the fourth byte has no meaning in the picture, so it is made opaque here.
        if (!picture.hasAlpha())
            for (int32_t x = 0; x < width; ++x)
                out[4 * x + 3] = 255;
        return;
    }
    // Expand to three bytes in place from the back, then spread to four.
    rowAsBgr(picture, y, out);
    // Pixel x moves from 3x to 4x, so going backwards never overwrites a pixel still to be read.
    // Within a pixel the highest byte goes first for the same reason: for x = 1, writing out[4]
    // early would destroy the green still needed for out[5]. The buffer needs 4 * width bytes from
    // the start.
    for (int32_t x = width - 1; x >= 0; --x) {
        out[4 * x + 3] = 255;
        out[4 * x + 2] = out[3 * x + 2];
        out[4 * x + 1] = out[3 * x + 1];
        out[4 * x] = out[3 * x];
    }
}

} // namespace lumora::codecs

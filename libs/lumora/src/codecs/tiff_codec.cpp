// TIFF through libtiff (TIFF 6.0), first directory only. Paletted and
// bilevel pictures keep their indices (2 bits widened to 4), greyscale
// becomes 8-bit with a grey palette, 8-bit RGB reads exactly into 24 bits and
// RGBA into 32 bits with the alpha flag; 8-bit CMYK with a CMYK profile is
// drawn through the profile into 32 bits; every other kind (16-bit samples,
// CMYK without a profile, YCbCr, tiles) goes through libtiff's RGBA reader
// into 32 bits.
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "codecs/cmyk_profile.h"
#include "codecs/codec_table.h"
#include "codecs/picture_rows.h"
#include "codecs/tiff_memory.h"
#include "codecs/tiff_samples.h"
#include "load/load_budget.h"
#include "lumora.h"

namespace lumora::codecs {

namespace {

struct Options {
    TIFFOpenOptions* options = quietTiffOptions(tmsize_t(kMaxPixelBytes));
    Options() = default;
    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;
    ~Options() { TIFFOpenOptionsFree(options); }
};

// Copies packed indices row by row into a picture whose palette the caller has already filled.
// False on the first unreadable row, and the caller then drops the whole picture.
bool readIndexedRows(TIFF* tiff, Picture& picture, uint16_t bits)
{
    const tmsize_t lineSize = TIFFScanlineSize(tiff);
    // Rows of 1, 4 and 8 bits are copied whole, so they must fit the picture's stride. Rows of 2
    // bits are widened pixel by pixel instead, so their length is not compared.
    if (lineSize <= 0 || (bits != 2 && lineSize > picture.stride()))
        return false;
    std::vector<uint8_t> line(static_cast<size_t>(lineSize));
    for (int32_t y = 0; y < picture.height(); ++y) {
        if (TIFFReadScanline(tiff, line.data(), uint32_t(y), 0) < 0)
            return false;
        if (bits == 2)
            expandTwoBitRow(line.data(), picture.row(y), picture.width());
        else
            std::memcpy(picture.row(y), line.data(), size_t(lineSize));
    }
    return true;
}

bool readRgbRows(TIFF* tiff, Picture& picture, uint16_t samples)
{
    const tmsize_t lineSize = TIFFScanlineSize(tiff);
    // Guarantees that the last pixel's samples lie inside the line buffer: 10 pixels of 4 samples
    // need at least 40 bytes.
    if (lineSize < tmsize_t(picture.width()) * samples)
        return false;
    std::vector<uint8_t> line(static_cast<size_t>(lineSize));
    const int out = picture.bitsPerPixel() / 8;
    for (int32_t y = 0; y < picture.height(); ++y) {
        if (TIFFReadScanline(tiff, line.data(), uint32_t(y), 0) < 0)
            return false;
        uint8_t* row = picture.row(y);
        for (int32_t x = 0; x < picture.width(); ++x) {
            // Steps by the file's sample count, not the picture's, so extra samples after the
            // fourth are skipped.
            const uint8_t* s = &line[size_t(x) * samples];
            uint8_t* d = row + size_t(x) * size_t(out);
            // The file stores red first and the picture blue first.
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            if (out == 4)
                d[3] = samples >= 4 ? s[3] : 0;
        }
    }
    return true;
}

// How many times a compression can expand its data at most, or 0 where
// there is no useful bound (fax codes spend a bit on a white row, JPEG and
// the modern codecs have run-length modes of their own). LZW emits at most
// 4096 bytes per code of at least 9 bits; deflate at most 1032 bytes per
// byte; PackBits 128 bytes per two.
uint64_t maxExpansion(uint16_t compression)
{
    switch (compression) {
    case COMPRESSION_NONE:
        return 1;
    case COMPRESSION_LZW:
        return 4096 * 8 / 9 + 1;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
        return 1032;
    case COMPRESSION_PACKBITS:
        return 64;
    default:
        return 0;
    }
}

// Whether the picture the directory declares can come out of the file's
// bytes, and whether decoding it (peakBytes held at once) stays within the
// load budget.
bool affordable(TIFF* tiff, uint64_t fileBytes, uint32_t width, uint32_t height, uint16_t bits,
                uint16_t samples, uint64_t peakBytes)
{
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    const uint64_t rawBytes = (uint64_t(width) * bits * samples + 7) / 8 * height;
    const uint64_t ratio = maxExpansion(compression);
    if (ratio != 0 && !plausibleExpansion(rawBytes, fileBytes, ratio))
        return false;
    return withinBudget(uint64_t(width) * height, peakBytes);
}

// A word of libtiff's general reader as blue, green, red: with alpha the
// reader premultiplied the colours, and they are taken back out.
inline void straightColour(uint32_t p, bool alpha, uint8_t* bgr)
{
    uint32_t r = TIFFGetR(p), g = TIFFGetG(p), b = TIFFGetB(p);
    const uint32_t a = TIFFGetA(p);
    if (alpha && a != 0 && a != 255) {
        r = std::min(255u, r * 255 / a);
        g = std::min(255u, g * 255 / a);
        b = std::min(255u, b * 255 / a);
    }
    bgr[0] = uint8_t(b);
    bgr[1] = uint8_t(g);
    bgr[2] = uint8_t(r);
}

// libtiff's general reader: premultiplied ABGR words, bottom row first
// unless asked otherwise. Alpha is taken back out of the colours. The
// reader goes on past a strip or tile that does not decode, leaving the
// previous one's pixels in its place; such a file (an error counted in
// file) is refused, as a damaged file is, and decodeTiffCut shows it.
std::unique_ptr<Picture> readThroughRgba(TIFF* tiff, const TiffMemoryFile& file, int32_t width,
                                         int32_t height, int32_t depth, bool alpha)
{
    // The reader holds the whole raster of words beside the picture, so the
    // two together stay within the size one picture may take: a small file
    // declaring a huge picture must not ask for gigabytes.
    const uint64_t pixels = uint64_t(width) * uint64_t(height);
    if (pixels * 4 + pixels * uint64_t(depth) / 8 > kMaxPixelBytes)
        return nullptr;
    auto picture = Picture::create(width, height, depth);
    if (!picture)
        return nullptr;
    std::vector<uint32_t> raster(size_t(width) * size_t(height));
    // Asked for the file's own orientation, the reader keeps the rows as
    // stored; asked for top-left it would flip them by the entry, and the
    // upright load, which turns by the same entry, would turn them twice.
    uint16_t stored = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &stored);
    const int errors = file.errors;
    if (!TIFFReadRGBAImageOriented(tiff, uint32_t(width), uint32_t(height), raster.data(), stored, 0) ||
        file.errors != errors)
        return nullptr;
    const bool grey = depth == 8;
    if (grey)
        setGreyPalette(*picture);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = picture->row(y);
        const uint32_t* source = &raster[size_t(y) * size_t(width)];
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = source[x];
            if (grey) {
                row[x] = uint8_t(TIFFGetR(p));
                continue;
            }
            uint8_t* d = row + size_t(x) * size_t(depth / 8);
            straightColour(p, alpha, d);
            if (depth == 32)
                d[3] = alpha ? uint8_t(TIFFGetA(p)) : 0;
        }
    }
    picture->setAlpha(alpha);
    return picture;
}

// Four 8-bit inks a pixel, cyan, magenta, yellow and black, and nothing
// beside them.
bool plainCmyk(TIFF* tiff, uint16_t photometric, uint16_t bits, uint16_t samples)
{
    uint16_t inks = INKSET_CMYK;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &inks);
    return photometric == PHOTOMETRIC_SEPARATED && bits == 8 && samples == 4 && inks == INKSET_CMYK;
}

// The inks, read as stored (in the file's own orientation, as the general
// reader is asked for), drawn through the profile. Null, as for any
// damaged file, when a strip or tile does not decode.
std::unique_ptr<Picture> readCmykThroughProfile(TiffSamples& inks, const CmykToSrgb& transform, int32_t width,
                                                int32_t height)
{
    // The inks beside the picture, four bytes a pixel each, and a strip or
    // tile of the file.
    const uint64_t pixels = uint64_t(width) * uint64_t(height);
    if (pixels * 8 > kMaxPixelBytes || inks.pieceBytes() > kMaxPixelBytes ||
        !withinBudget(pixels, pixels * 8 + inks.pieceBytes()))
        return nullptr;
    auto picture = Picture::create(width, height, 32);
    if (!picture)
        return nullptr;
    std::vector<uint8_t> samples;
    try {
        samples.resize(size_t(pixels) * 4);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    std::vector<TiffPiece> damaged;
    if (!inks.read(0, uint32_t(height), samples.data(), damaged) || !damaged.empty())
        return nullptr;
    transform.draw(samples.data(), width, height, picture->pixels(), size_t(picture->stride()));
    return picture;
}

} // namespace

bool sniffTiff(Bytes bytes)
{
    // The byte order mark decides which end of the 16-bit version holds the number: 42 is classic
    // TIFF, 43 BigTIFF.
    return bytes.size() >= 8 &&
           ((bytes[0] == 'I' && bytes[1] == 'I' && (bytes[2] == 42 || bytes[2] == 43) && bytes[3] == 0) ||
            (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && (bytes[3] == 42 || bytes[3] == 43)));
}

std::unique_ptr<Picture> decodeTiff(Bytes bytes)
{
    TiffMemoryFile file{bytes};
    const TiffFile tiff = openTiffInMemory(file, tmsize_t(kMaxPixelBytes));
    if (!tiff)
        return nullptr;
    uint32_t width = 0, height = 0;
    uint16_t bits = 1, samples = 1, photometric = 0, planar = PLANARCONFIG_CONTIG;
    uint16_t extraCount = 0;
    uint16_t* extraTypes = nullptr;
    if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height))
        return nullptr;
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return nullptr;
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
    if (!TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric))
        photometric = samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    const int32_t w = int32_t(width), h = int32_t(height);
    // The general reader holds a raster of words beside a picture of up to
    // four bytes a pixel; the row readers hold the picture alone.
    if (!affordable(tiff.get(), bytes.size(), width, height, bits, samples, uint64_t(width) * height * 8))
        return nullptr;
    const bool strips = !TIFFIsTiled(tiff.get()) && planar == PLANARCONFIG_CONTIG;
    const bool grey = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
    const bool hasAlpha =
        extraCount > 0 && extraTypes &&
        (extraTypes[0] == EXTRASAMPLE_ASSOCALPHA || extraTypes[0] == EXTRASAMPLE_UNASSALPHA);

    if (strips && samples == 1 && (photometric == PHOTOMETRIC_PALETTE || (grey && bits == 1)) &&
        (bits == 1 || bits == 2 || bits == 4 || bits == 8)) {
        auto picture = Picture::create(w, h, bits == 2 ? 4 : bits);
        if (!picture)
            return nullptr;
        if (photometric == PHOTOMETRIC_PALETTE) {
            uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
            if (!TIFFGetField(tiff.get(), TIFFTAG_COLORMAP, &red, &green, &blue))
                return nullptr;
            const int count = 1 << bits;
            // Old writers stored 8-bit values in the 16-bit colour map.
            bool eightBit = true;
            for (int i = 0; i < count; ++i)
                if (red[i] > 255 || green[i] > 255 || blue[i] > 255)
                    eightBit = false;
            const int shift = eightBit ? 0 : 8;
            for (int i = 0; i < count; ++i)
                picture->palette()[i] = PaletteEntry{uint8_t(blue[i] >> shift), uint8_t(green[i] >> shift),
                                                     uint8_t(red[i] >> shift), 0};
        } else {
            const uint8_t zero = photometric == PHOTOMETRIC_MINISWHITE ? 255 : 0;
            picture->palette()[0] = PaletteEntry{zero, zero, zero, 0};
            picture->palette()[1] =
                PaletteEntry{uint8_t(255 - zero), uint8_t(255 - zero), uint8_t(255 - zero), 0};
        }
        if (readIndexedRows(tiff.get(), *picture, bits))
            return picture;
        return nullptr;
    }
    if (strips && photometric == PHOTOMETRIC_RGB && bits == 8 &&
        (samples == 3 || (samples >= 4 && hasAlpha))) {
        auto picture = Picture::create(w, h, samples == 3 ? 24 : 32);
        if (!picture || !readRgbRows(tiff.get(), *picture, samples))
            return nullptr;
        picture->setAlpha(samples >= 4);
        return picture;
    }
    if (plainCmyk(tiff.get(), photometric, bits, samples))
        if (const auto transform = CmykToSrgb::forFile(bytes, false, 4)) {
            TiffSamples inks;
            if (inks.open(tiff.get(), 4))
                return readCmykThroughProfile(inks, *transform, w, h);
        }
    if (grey && samples - extraCount == 1 && !hasAlpha)
        return readThroughRgba(tiff.get(), file, w, h, 8, false);
    const bool plain24 = samples == 3 && bits == 8 && !hasAlpha;
    return readThroughRgba(tiff.get(), file, w, h, plain24 ? 24 : 32, hasAlpha);
}

namespace {

// A first directory read row by row for a picture too large to be held
// whole, held open for the row reader. 8-bit strips of contiguous RGB, grey
// or palette samples are read a scanline at a time, exactly as the whole
// decode reads them; CMYK with a profile and anything else the general
// reader takes (tiles, 16-bit samples, alpha) a band at a time: a row of
// tiles, or strips of at least 64 rows, each tile and strip read once.
struct RowFile {
    TiffMemoryFile file;
    TiffFile tiff;
    uint32_t width = 0, height = 0;
    uint16_t samples = 1, photometric = 0;
    bool scanlines = false;
    int32_t paletteDepth = 0; // scanlines of one 8-bit sample: 8
    uint32_t bandRows = 0;    // the general reader's rows at a time
    bool alpha = false;
    // Set for 8-bit CMYK with a CMYK profile: its inks drawn through it.
    std::unique_ptr<CmykToSrgb> cmyk;
    TiffSamples inks;
};

constexpr uint32_t kLeastBandRows = 64;

bool planBands(TIFF* tiff, RowFile& rows, uint16_t planar)
{
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    char message[1024] = {};
    // Bands of a picture stored in another orientation would be flipped
    // piecemeal; the whole decode turns those.
    if (orientation != ORIENTATION_TOPLEFT || !TIFFRGBAImageOK(tiff, message))
        return false;
    uint64_t bufferBytes = 0;
    if (TIFFIsTiled(tiff)) {
        if (!TIFFGetField(tiff, TIFFTAG_TILELENGTH, &rows.bandRows))
            return false;
        bufferBytes = uint64_t(TIFFTileSize64(tiff));
    } else {
        uint32_t perStrip = rows.height;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &perStrip);
        perStrip = std::clamp<uint32_t>(perStrip, 1, rows.height);
        rows.bandRows = perStrip < kLeastBandRows ? (kLeastBandRows / perStrip) * perStrip : perStrip;
        bufferBytes = uint64_t(TIFFStripSize64(tiff));
    }
    rows.bandRows = std::min(rows.bandRows, rows.height);
    if (rows.bandRows == 0 || bufferBytes == 0 || bufferBytes > kMaxPixelBytes)
        return false;
    uint16_t extraCount = 0;
    uint16_t* extraTypes = nullptr;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
    rows.alpha = extraCount > 0 && extraTypes &&
                 (extraTypes[0] == EXTRASAMPLE_ASSOCALPHA || extraTypes[0] == EXTRASAMPLE_UNASSALPHA);
    // The band of words (of inks and their colours for CMYK) and the
    // reader's buffer for one tile or strip (one for each sample where they
    // are stored apart) take at most half of the budget; the reduced copy
    // and its ring hold the rest.
    const uint64_t planes = planar == PLANARCONFIG_SEPARATE ? rows.samples : 1;
    const uint64_t bandBytes = uint64_t(rows.width) * rows.bandRows * (rows.cmyk ? 7 : 4);
    return withinBudget(uint64_t(rows.width) * rows.height, (bandBytes + bufferBytes * planes) * 2);
}

bool openRows(Bytes bytes, RowFile& rows)
{
    if (!sniffTiff(bytes))
        return false;
    rows.file = TiffMemoryFile{bytes};
    rows.tiff = openTiffInMemory(rows.file, tmsize_t(kMaxPixelBytes));
    TIFF* tiff = rows.tiff.get();
    uint16_t bits = 1, planar = PLANARCONFIG_CONTIG;
    if (!tiff || !TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &rows.width) ||
        !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &rows.height))
        return false;
    const bool photometric = TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &rows.photometric) != 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &rows.samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    if (rows.width == 0 || rows.height == 0 || rows.width > 0x7FFFFFFF || rows.height > 0x7FFFFFFF ||
        !affordable(tiff, bytes.size(), rows.width, rows.height, bits, rows.samples, 0))
        return false;
    if (photometric && bits == 8 && !TIFFIsTiled(tiff) && planar == PLANARCONFIG_CONTIG) {
        if (rows.photometric == PHOTOMETRIC_RGB && rows.samples >= 3)
            rows.scanlines = true;
        else if ((rows.photometric == PHOTOMETRIC_MINISBLACK || rows.photometric == PHOTOMETRIC_PALETTE) &&
                 rows.samples == 1)
            rows.scanlines = true, rows.paletteDepth = 8;
        if (rows.scanlines)
            return true;
    }
    if (photometric && plainCmyk(tiff, rows.photometric, bits, rows.samples)) {
        rows.cmyk = CmykToSrgb::forFile(bytes, false, 3);
        if (rows.cmyk && !rows.inks.open(tiff, 4))
            rows.cmyk.reset();
    }
    return planBands(tiff, rows, planar);
}

JpegRows readScanlines(RowFile& rows, JpegRowSink& sink)
{
    TIFF* tiff = rows.tiff.get();
    const tmsize_t lineSize = TIFFScanlineSize(tiff);
    if (lineSize < tmsize_t(rows.width) * rows.samples)
        return JpegRows::Failed;
    PaletteEntry palette[256] = {};
    if (rows.photometric == PHOTOMETRIC_PALETTE) {
        uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue))
            return JpegRows::Failed;
        bool eightBit = true;
        for (int i = 0; i < 256; ++i)
            eightBit = eightBit && red[i] <= 255 && green[i] <= 255 && blue[i] <= 255;
        const int shift = eightBit ? 0 : 8;
        for (int i = 0; i < 256; ++i)
            palette[i] = PaletteEntry{uint8_t(blue[i] >> shift), uint8_t(green[i] >> shift),
                                      uint8_t(red[i] >> shift), 0};
    } else {
        for (int i = 0; i < 256; ++i)
            palette[i] = PaletteEntry{uint8_t(i), uint8_t(i), uint8_t(i), 0};
    }
    std::vector<uint8_t> line(static_cast<size_t>(lineSize));
    uint8_t* out[JpegRowSink::MaxRows];
    const int32_t height = int32_t(rows.height);
    for (int32_t y = 0; y < height;) {
        // A sink may offer room past the last row.
        const int32_t n = std::min(sink.reserve(y, out), height - y);
        if (n <= 0)
            return JpegRows::Stopped;
        for (int32_t i = 0; i < n; ++i) {
            if (TIFFReadScanline(tiff, line.data(), uint32_t(y + i), 0) < 0)
                return JpegRows::Failed;
            uint8_t* d = out[i];
            for (uint32_t x = 0; x < rows.width; ++x, d += 3) {
                if (rows.paletteDepth == 8) {
                    const PaletteEntry& entry = palette[line[x]];
                    d[0] = entry.blue;
                    d[1] = entry.green;
                    d[2] = entry.red;
                } else {
                    const uint8_t* p = &line[size_t(x) * rows.samples];
                    d[0] = p[2];
                    d[1] = p[1];
                    d[2] = p[0];
                }
            }
        }
        y += n;
        sink.publish(y);
    }
    return JpegRows::Decoded;
}

struct RgbaImage {
    TIFFRGBAImage image{};
    bool begun = false;
    ~RgbaImage()
    {
        if (begun)
            TIFFRGBAImageEnd(&image);
    }
};

// Rows top to top + count - 1, made by row(y, out), into the sink.
template <typename Row>
JpegRows handOver(JpegRowSink& sink, uint32_t top, uint32_t count, Row row)
{
    uint8_t* out[JpegRowSink::MaxRows];
    for (int32_t y = int32_t(top); y < int32_t(top + count);) {
        const int32_t n = std::min(sink.reserve(y, out), int32_t(top + count) - y);
        if (n <= 0)
            return JpegRows::Stopped;
        for (int32_t i = 0; i < n; ++i)
            row(uint32_t(y + i), out[i]);
        y += n;
        sink.publish(y);
    }
    return JpegRows::Decoded;
}

constexpr uint32_t kGreyWord = 0xFF808080u; // opaque grey as the general reader packs it

// A band in which libtiff met an error, read again a strip or tile at a
// time: the general reader goes on past one that does not decode with
// the last one's pixels in its place, so each is read alone and those
// that fail are made grey. False when the pieces cannot be held.
bool regetByPieces(RowFile& rows, TIFFRGBAImage& image, uint32_t top, uint32_t count, uint32_t* band,
                   std::vector<TiffPiece>& damaged)
{
    uint32_t pieceWidth = rows.width;
    if (TIFFIsTiled(rows.tiff.get()) && !TIFFGetField(rows.tiff.get(), TIFFTAG_TILEWIDTH, &pieceWidth))
        return false;
    uint32_t pieceRows = count;
    if (!TIFFIsTiled(rows.tiff.get())) {
        pieceRows = rows.height;
        TIFFGetFieldDefaulted(rows.tiff.get(), TIFFTAG_ROWSPERSTRIP, &pieceRows);
    }
    pieceWidth = std::clamp<uint32_t>(pieceWidth, 1, rows.width);
    pieceRows = std::clamp<uint32_t>(pieceRows, 1, count);
    std::vector<uint32_t> piece;
    try {
        piece.resize(size_t(pieceWidth) * pieceRows);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (uint32_t y0 = top; y0 < top + count; y0 += pieceRows)
        for (uint32_t x0 = 0; x0 < rows.width; x0 += pieceWidth) {
            const uint32_t w = std::min(pieceWidth, rows.width - x0),
                           h = std::min(pieceRows, top + count - y0);
            image.row_offset = int(y0);
            image.col_offset = int(x0);
            const int errors = rows.file.errors;
            const bool got = TIFFRGBAImageGet(&image, piece.data(), w, h) && rows.file.errors == errors;
            if (!got)
                damaged.push_back({x0, y0, w, h});
            for (uint32_t y = 0; y < h; ++y) {
                uint32_t* to = band + size_t(y0 - top + y) * rows.width + x0;
                if (got)
                    std::memcpy(to, &piece[size_t(y) * w], size_t(w) * 4);
                else
                    std::fill(to, to + w, kGreyWord);
            }
        }
    return true;
}

// The general reader a band at a time into the sink, with the colours the
// whole decode gives (it reads the same words, the whole picture at once).
// A tile or strip that does not decode is grey, and the file is damaged:
// Failed once every row is in.
JpegRows readBands(RowFile& rows, JpegRowSink& sink)
{
    RgbaImage reader;
    char message[1024] = {};
    if (!TIFFRGBAImageBegin(&reader.image, rows.tiff.get(), 0, message))
        return JpegRows::Failed;
    reader.begun = true;
    reader.image.req_orientation = ORIENTATION_TOPLEFT;
    std::vector<uint32_t> band;
    try {
        band.resize(size_t(rows.width) * rows.bandRows);
    } catch (const std::bad_alloc&) {
        return JpegRows::Failed;
    }
    std::vector<TiffPiece> damaged;
    for (uint32_t top = 0; top < rows.height; top += rows.bandRows) {
        const uint32_t count = std::min(rows.bandRows, rows.height - top);
        reader.image.row_offset = int(top);
        reader.image.col_offset = 0;
        const int errors = rows.file.errors;
        if ((!TIFFRGBAImageGet(&reader.image, band.data(), rows.width, count) ||
             rows.file.errors != errors) &&
            !regetByPieces(rows, reader.image, top, count, band.data(), damaged))
            return JpegRows::Failed;
        const JpegRows handed = handOver(sink, top, count, [&](uint32_t y, uint8_t* out) {
            const uint32_t* words = &band[size_t(y - top) * rows.width];
            for (uint32_t x = 0; x < rows.width; ++x)
                straightColour(words[x], rows.alpha, out + size_t(x) * 3);
        });
        if (handed != JpegRows::Decoded)
            return handed;
    }
    return damaged.empty() ? JpegRows::Decoded : JpegRows::Failed;
}

// A CMYK file's inks a band at a time, drawn through its profile.
JpegRows readCmykBands(RowFile& rows, JpegRowSink& sink)
{
    const size_t width = rows.width;
    std::vector<uint8_t> inks, colours;
    try {
        inks.resize(width * rows.bandRows * 4);
        colours.resize(width * rows.bandRows * 3);
    } catch (const std::bad_alloc&) {
        return JpegRows::Failed;
    }
    std::vector<TiffPiece> damaged;
    for (uint32_t top = 0; top < rows.height; top += rows.bandRows) {
        const uint32_t count = std::min(rows.bandRows, rows.height - top);
        const size_t before = damaged.size();
        if (!rows.inks.read(top, count, inks.data(), damaged))
            return JpegRows::Failed;
        rows.cmyk->draw(inks.data(), int32_t(width), int32_t(count), colours.data(), width * 3);
        const std::vector<TiffPiece> fresh(damaged.begin() + ptrdiff_t(before), damaged.end());
        paintPiecesGrey(fresh, top, count, colours.data(), width * 3, 3);
        const JpegRows handed = handOver(sink, top, count, [&](uint32_t y, uint8_t* out) {
            std::memcpy(out, &colours[size_t(y - top) * width * 3], width * 3);
        });
        if (handed != JpegRows::Decoded)
            return handed;
    }
    return damaged.empty() ? JpegRows::Decoded : JpegRows::Failed;
}

} // namespace

bool tiffRowsSize(Bytes bytes, int32_t& width, int32_t& height, int32_t& wholeDepth)
{
    RowFile rows;
    if (!openRows(bytes, rows))
        return false;
    width = int32_t(rows.width);
    height = int32_t(rows.height);
    // The whole decode budgets eight bytes a pixel whatever it reads into.
    wholeDepth = 32;
    return true;
}

namespace {

JpegRows readRows(RowFile& rows, JpegRowSink& sink)
{
    return rows.scanlines ? readScanlines(rows, sink)
           : rows.cmyk    ? readCmykBands(rows, sink)
                          : readBands(rows, sink);
}

} // namespace

JpegRows decodeTiffRows(Bytes bytes, JpegRowSink& sink)
{
    RowFile rows;
    if (!openRows(bytes, rows))
        return JpegRows::Failed;
    return readRows(rows, sink);
}

std::unique_ptr<Picture> decodeTiffCut(Bytes bytes)
{
    RowFile rows;
    if (!openRows(bytes, rows))
        return nullptr;
    // The row reader's own buffers are weighed by openRows; the picture,
    // three bytes a pixel, and as much again for them.
    const uint64_t pixels = uint64_t(rows.width) * rows.height;
    if (pixels * 3 > kMaxPixelBytes || !withinBudget(pixels, pixels * 6))
        return nullptr;
    auto picture = Picture::create(int32_t(rows.width), int32_t(rows.height), 24);
    if (!picture)
        return nullptr;
    PictureRows sink(*picture, picture->height());
    // Failed after some rows: broken there, or a strip or tile made grey
    // (every row in); anything else is not a damaged file.
    if (readRows(rows, sink) != JpegRows::Failed || sink.rowsIn() == 0)
        return nullptr;
    for (int32_t y = sink.rowsIn(); y < picture->height(); ++y)
        std::memset(picture->row(y), 0x80, size_t(picture->width()) * 3);
    return picture;
}

int32_t encodeTiff(const Picture& picture, const char* path, int32_t)
{
    Options options;
    TiffFile tiff(TIFFOpenExt(path, "w", options.options));
    if (!tiff)
        return LUM_ERROR_ENCODER;
    TIFF* t = tiff.get();
    const bool paletted = picture.isPaletted();
    const bool alpha = picture.bitsPerPixel() == 32 && picture.hasAlpha();
    // A 32-bit picture whose alpha flag is off is written with three samples, so its fourth byte
    // is not stored.
    const uint16_t samples = paletted ? 1 : (alpha ? 4 : 3);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(picture.width()));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(picture.height()));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(paletted ? picture.bitsPerPixel() : 8));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, paletted ? PHOTOMETRIC_PALETTE : PHOTOMETRIC_RGB);
    // libtiff derives the default strip size from the scanline size, so the size, depth and sample
    // tags must be set first.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
    if (alpha) {
        // Declaring the alpha type is what makes decodeTiff see hasAlpha and load the file back
        // into 32 bits.
        const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    if (paletted) {
        std::vector<uint16_t> red(256), green(256), blue(256);
        for (int i = 0; i < picture.paletteSize(); ++i) {
            // Multiplying by 257 spreads 0..255 over 0..65535: 128 becomes 0x8080, which
            // decodeTiff shifts back to 128. Even 1 becomes 257, above 255, so a palette with any
            // nonzero component is not mistaken for an 8-bit map.
            red[size_t(i)] = uint16_t(picture.palette()[i].red * 257);
            green[size_t(i)] = uint16_t(picture.palette()[i].green * 257);
            blue[size_t(i)] = uint16_t(picture.palette()[i].blue * 257);
        }
        TIFFSetField(t, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    // Holds the widest case, 4 bytes per pixel; the extra 4 leave room for row padding, since
    // paletted rows are copied by stride.
    std::vector<uint8_t> line(static_cast<size_t>(picture.width()) * 4 + 4);
    for (int32_t y = 0; y < picture.height(); ++y) {
        if (paletted) {
            std::memcpy(line.data(), picture.row(y), size_t(picture.stride()));
        } else {
            if (alpha)
                rowAsBgra(picture, y, line.data());
            else
                rowAsBgr(picture, y, line.data());
            // The rows arrive blue first and TIFF wants red first. The swap works on the scratch
            // line, so the picture is untouched, and alpha stays in place.
            for (int32_t x = 0; x < picture.width(); ++x)
                std::swap(line[size_t(x) * samples], line[size_t(x) * samples + 2]);
        }
        if (TIFFWriteScanline(t, line.data(), uint32_t(y), 0) < 0)
            return LUM_ERROR_ENCODER;
    }
    // Closing reports no result, so flushing here is what brings a late write failure back to the
    // caller.
    return TIFFFlush(t) ? LUM_OK : LUM_ERROR_ENCODER;
}

} // namespace lumora::codecs

// Pictures too large to be held whole, reduced row by row: whatever route
// the file's layout takes (an interlaced PNG's passes gathered first, a
// TIFF's tiles a band at a time), the reduced copy is the one the plain
// rows give. A small load budget sends small pictures down those routes.
#include <gtest/gtest.h>

#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "codecs/codec_table.h"
#include "geometry/geometry.h"
#include "load/load_budget.h"
#include "load/sampled_pixels.h"
#include "model/services.h"
#include "test_support.h"

namespace lumora::test {
namespace {

// The sample c (of channels) of pixel x, y as 16 bits: gradients with a
// little noise, so that neighbouring samples differ.
uint16_t sampleAt(uint32_t x, uint32_t y, uint32_t c)
{
    const uint32_t noise = (x * 2654435761u ^ y * 40503u ^ c * 97u) >> 7;
    return uint16_t((x * 331u + y * 177u + c * 9000u) * 16u + (noise & 0x3FFF));
}

struct PngKind {
    const char* name;
    int colourType;
    int bitDepth;
};

// A PNG of the kind, interlaced (Adam7) or not, with the same pixels.
void writePng(const std::string& path, const PngKind& kind, uint32_t width, uint32_t height, bool interlaced)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, width, height, kind.bitDepth, kind.colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    for (int i = 0; i < 256; ++i)
        palette[i] = png_color{uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
    if (kind.colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette, 256);
    png_write_info(png, info);
    const uint32_t channels = png_get_channels(png, info);
    const uint32_t bytes = uint32_t(kind.bitDepth) / 8;
    std::vector<uint8_t> row(size_t(width) * channels * bytes);
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x)
                for (uint32_t c = 0; c < channels; ++c) {
                    const uint16_t v = sampleAt(x, y, c);
                    uint8_t* p = &row[(size_t(x) * channels + c) * bytes];
                    p[0] = uint8_t(v >> 8);
                    if (bytes == 2)
                        p[1] = uint8_t(v);
                }
            png_write_row(png, row.data());
        }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

float fixedScale(int32_t, int32_t, int32_t, uint64_t user)
{
    float scale = 0;
    std::memcpy(&scale, &user, sizeof scale);
    return scale;
}

struct Reduced {
    std::unique_ptr<Picture> picture;
    LumLoadInfo info{};
};

// The reduced load of the file with a budget of its own (0: the machine's).
Reduced reduce(const std::string& path, float scale, uint64_t budget, int32_t orientation = 1)
{
    uint64_t user = 0;
    std::memcpy(&user, &scale, sizeof scale);
    const auto bytes = readFile(path);
    setLoadBudgetBytes(budget);
    Reduced r;
    r.picture = decodeReducedBytes(bytes, fixedScale, user, r.info, {}, orientation);
    setLoadBudgetBytes(0);
    return r;
}

// The whole load, then its bilinear copy (a paletted picture's colours
// first widened to 24 bits: its own copy takes the nearest pixel).
std::unique_ptr<Picture> loadThenReduce(const std::string& path, float scale)
{
    auto whole = decodeBytes(readFile(path));
    if (!whole)
        return nullptr;
    if (whole->isPaletted()) {
        auto wide = Picture::create(whole->width(), whole->height(), 24);
        for (int32_t y = 0; y < whole->height(); ++y)
            for (int32_t x = 0; x < whole->width(); ++x)
                wide->setColorAt(x, y, whole->colorAt(x, y));
        whole = std::move(wide);
    }
    const int32_t w = int32_t(float(whole->width()) * scale), h = int32_t(float(whole->height()) * scale);
    auto reduced = Picture::create(w, h, whole->bitsPerPixel());
    LumTransform t{};
    t.right = whole->width();
    t.bottom = whole->height();
    t.scaleX = scale;
    t.scaleY = scale;
    ProgressReporter silent(nullptr, LUM_PROGRESS_COPY, 0);
    geometricCopy(*whole, *reduced, 0, t, silent);
    return reduced;
}

void expectSamePixels(const Picture& expected, const Picture& actual)
{
    ASSERT_EQ(expected.width(), actual.width());
    ASSERT_EQ(expected.height(), actual.height());
    ASSERT_EQ(expected.bitsPerPixel(), actual.bitsPerPixel());
    for (int32_t y = 0; y < expected.height(); ++y)
        ASSERT_EQ(std::memcmp(expected.row(y), actual.row(y), size_t(expected.stride())), 0) << "row " << y;
}

// Just short of what the whole decode takes (four bytes a pixel and as
// much again): enough for a copy that reads every pixel (a reduction to
// half reads two rows and two columns of every two) and its ring of rows.
uint64_t tightBudget(uint32_t width, uint32_t height)
{
    return uint64_t(width) * height * 7;
}

// Every row a decoder hands over, kept whole.
class KeptRows final : public codecs::JpegRowSink {
public:
    KeptRows(int32_t width, int32_t height) : width_(width), pixels_(size_t(width) * size_t(height) * 3) {}
    int32_t reserve(int32_t y, uint8_t** rows) override
    {
        for (int32_t i = 0; i < MaxRows; ++i)
            rows[i] = pixels_.data() + size_t(y + i) * size_t(width_) * 3;
        return MaxRows;
    }
    void publish(int32_t) override {}
    const uint8_t* pixel(int32_t x, int32_t y) const
    {
        return &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 3];
    }

private:
    int32_t width_;
    std::vector<uint8_t> pixels_;
};

TEST(RowByRow, ThePassesOfAnInterlacedPngGiveEveryPixelTheCopyReads)
{
    // Pictures small enough for passes to be empty or a single pixel wide.
    TempDir dir;
    const PngKind rgba{"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8};
    struct Size {
        int32_t width, height;
    } sizes[] = {{3, 3}, {5, 4}, {9, 7}, {17, 11}};
    for (const Size size : sizes)
        for (const float scale : {0.67f, 0.5f}) {
            SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) + " at " +
                         std::to_string(scale));
            const std::string plain = dir.file("plain.png"), adam7 = dir.file("adam7.png");
            writePng(plain, rgba, uint32_t(size.width), uint32_t(size.height), false);
            writePng(adam7, rgba, uint32_t(size.width), uint32_t(size.height), true);
            auto target =
                Picture::create(int32_t(float(size.width) * scale), int32_t(float(size.height) * scale), 24);
            ASSERT_TRUE(target);
            LumTransform t{};
            t.right = size.width;
            t.bottom = size.height;
            t.scaleX = scale;
            t.scaleY = scale;
            const auto copy = StreamedCopy::plan(size.width, size.height, t, *target);
            if (!copy)
                continue; // less than a pixel either way
            KeptRows expected(size.width, size.height), actual(size.width, size.height);
            ASSERT_EQ(codecs::decodePngRows(readFile(plain), expected), codecs::JpegRows::Decoded);
            ASSERT_EQ(decodeInterlacedPngRows(readFile(adam7), size.width, size.height, *copy, actual),
                      codecs::JpegRows::Decoded);
            for (int32_t r = 0; r < copy->gridRows(); ++r)
                for (int32_t c = 0; c < copy->gridColumns(); ++c)
                    for (const int32_t dy : {0, 1})
                        for (const int32_t dx : {0, 1}) {
                            const int32_t x = copy->firstSourceColumn(c) + dx,
                                          y = copy->firstSourceRow(r) + dy;
                            ASSERT_EQ(std::memcmp(expected.pixel(x, y), actual.pixel(x, y), 3), 0)
                                << x << ", " << y;
                        }
        }
}

TEST(RowByRow, AnInterlacedPngGivesTheBytesOfTheSameRowsNotInterlaced)
{
    TempDir dir;
    const PngKind kinds[] = {
        {"rgb8", PNG_COLOR_TYPE_RGB, 8},       {"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8},
        {"rgb16", PNG_COLOR_TYPE_RGB, 16},     {"grey16", PNG_COLOR_TYPE_GRAY, 16},
        {"grey-alpha8", PNG_COLOR_TYPE_GA, 8}, {"palette8", PNG_COLOR_TYPE_PALETTE, 8},
    };
    struct Size {
        uint32_t width, height;
    } sizes[] = {{333, 201}, {250, 170}};
    for (const PngKind& kind : kinds)
        for (const Size size : sizes) {
            const std::string plain = dir.file(std::string(kind.name) + ".png");
            const std::string adam7 = dir.file(std::string(kind.name) + "-adam7.png");
            writePng(plain, kind, size.width, size.height, false);
            writePng(adam7, kind, size.width, size.height, true);
            for (const float scale : {0.31f, 0.5f, 0.07f})
                for (const int32_t orientation : {1, 6}) {
                    SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(size.width) + " at " +
                                 std::to_string(scale) + " orientation " + std::to_string(orientation));
                    const uint64_t budget = tightBudget(size.width, size.height);
                    const Reduced expected = reduce(plain, scale, budget, orientation);
                    const Reduced actual = reduce(adam7, scale, budget, orientation);
                    ASSERT_TRUE(expected.picture && actual.picture);
                    EXPECT_EQ(expected.info.scale, actual.info.scale);
                    EXPECT_EQ(expected.info.orientation, actual.info.orientation);
                    expectSamePixels(*expected.picture, *actual.picture);
                }
            // And the rows themselves are what the whole decode shows.
            const std::unique_ptr<Picture> whole = loadThenReduce(plain, 0.31f);
            const Reduced rows = reduce(adam7, 0.31f, tightBudget(size.width, size.height));
            ASSERT_TRUE(whole && rows.picture);
            EXPECT_EQ(lumora::test::colours(*whole), lumora::test::colours(*rows.picture)) << kind.name;
        }
}

TEST(RowByRow, AnInterlacedPngFarPastTheBudgetHoldsOnlyWhatItsCopyReads)
{
    // 3.2 MB of rows under a budget of 1.5 MB: neither the picture nor its
    // passes could be held, only the pixels the reduced copy reads.
    TempDir dir;
    const PngKind rgb{"rgb8", PNG_COLOR_TYPE_RGB, 8};
    const std::string plain = dir.file("plain.png"), adam7 = dir.file("adam7.png");
    writePng(plain, rgb, 1200, 900, false);
    writePng(adam7, rgb, 1200, 900, true);
    const uint64_t budget = 1536 << 10;
    const Reduced expected = reduce(plain, 0.1f, budget);
    const Reduced actual = reduce(adam7, 0.1f, budget);
    ASSERT_TRUE(expected.picture && actual.picture);
    expectSamePixels(*expected.picture, *actual.picture);
    // A copy reading more than the budget holds is refused, not made.
    EXPECT_FALSE(reduce(adam7, 0.45f, budget).picture);
    // Cut short, its last pass is missing from every row: refused.
    auto bytes = readFile(adam7);
    bytes.resize(bytes.size() * 3 / 4);
    writeFile(dir.file("cut.png"), bytes);
    EXPECT_FALSE(reduce(dir.file("cut.png"), 0.1f, budget).picture);
}

struct TiffKind {
    const char* name;
    uint16_t samples, bits;
    bool alpha;
    uint32_t tileSide; // 0: strips
    uint32_t rowsPerStrip;
    uint16_t compression;
};

// A TIFF of the kind whose samples are sampleAt's (cut to 8 bits for 8-bit
// files).
void writeTiff(const std::string& path, const TiffKind& kind, uint32_t width, uint32_t height)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, kind.bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, kind.samples);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, kind.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, kind.compression);
    if (kind.alpha) {
        const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    const uint32_t bytes = kind.bits / 8u;
    auto fill = [&](uint8_t* out, uint32_t x, uint32_t y) {
        for (uint32_t c = 0; c < kind.samples; ++c) {
            const uint16_t v = x < width && y < height ? sampleAt(x, y, c) : 0;
            if (bytes == 2)
                std::memcpy(out + c * 2, &v, 2);
            else
                out[c] = uint8_t(v >> 8);
        }
    };
    const size_t pixelBytes = size_t(kind.samples) * bytes;
    if (kind.tileSide) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, kind.tileSide);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, kind.tileSide);
        std::vector<uint8_t> tile(size_t(kind.tileSide) * kind.tileSide * pixelBytes);
        for (uint32_t ty = 0; ty < height; ty += kind.tileSide)
            for (uint32_t tx = 0; tx < width; tx += kind.tileSide) {
                for (uint32_t y = 0; y < kind.tileSide; ++y)
                    for (uint32_t x = 0; x < kind.tileSide; ++x)
                        fill(&tile[(size_t(y) * kind.tileSide + x) * pixelBytes], tx + x, ty + y);
                ASSERT_GE(TIFFWriteEncodedTile(tiff, TIFFComputeTile(tiff, tx, ty, 0, 0), tile.data(),
                                               tmsize_t(tile.size())),
                          0);
            }
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, kind.rowsPerStrip);
        std::vector<uint8_t> line(size_t(width) * pixelBytes);
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x)
                fill(&line[size_t(x) * pixelBytes], x, y);
            ASSERT_GE(TIFFWriteScanline(tiff, line.data(), y, 0), 0);
        }
    }
    TIFFClose(tiff);
}

TEST(RowByRow, TiledAndDeepTiffsGiveTheColoursOfTheWholeDecode)
{
    TempDir dir;
    const TiffKind kinds[] = {
        {"rgb8-tiles", 3, 8, false, 64, 0, COMPRESSION_LZW},
        {"rgba8-tiles", 4, 8, true, 32, 0, COMPRESSION_ADOBE_DEFLATE},
        {"grey8-tiles", 1, 8, false, 64, 0, COMPRESSION_NONE},
        {"rgb16-tiles", 3, 16, false, 64, 0, COMPRESSION_ADOBE_DEFLATE},
        {"grey-alpha16-tiles", 2, 16, true, 16, 0, COMPRESSION_NONE},
        {"rgb16-strips", 3, 16, false, 0, 3, COMPRESSION_LZW},
        {"rgba16-strips", 4, 16, true, 0, 40, COMPRESSION_NONE},
        {"grey16-strips", 1, 16, false, 0, 1, COMPRESSION_ADOBE_DEFLATE},
        {"rgb8-strips", 3, 8, false, 0, 7, COMPRESSION_LZW},
    };
    const uint32_t width = 333, height = 201;
    for (const TiffKind& kind : kinds) {
        const std::string path = dir.file(std::string(kind.name) + ".tif");
        writeTiff(path, kind, width, height);
        for (const float scale : {0.31f, 0.5f}) {
            SCOPED_TRACE(std::string(kind.name) + " at " + std::to_string(scale));
            const std::unique_ptr<Picture> whole = loadThenReduce(path, scale);
            const Reduced rows = reduce(path, scale, tightBudget(width, height));
            ASSERT_TRUE(whole && rows.picture);
            EXPECT_EQ(rows.picture->bitsPerPixel(), 24);
            EXPECT_EQ(lumora::test::colours(*whole), lumora::test::colours(*rows.picture));
        }
    }
    // A band of rows that would pass the budget is not read that way (one
    // compressed strip; libtiff cuts an uncompressed one into short ones).
    const TiffKind oneStrip{"one-strip", 3, 16, false, 0, height, COMPRESSION_LZW};
    writeTiff(dir.file("one-strip.tif"), oneStrip, width, height);
    EXPECT_FALSE(reduce(dir.file("one-strip.tif"), 0.31f, tightBudget(width, height)).picture);
}

TEST(RowByRow, UncompressedTilesOfAnySizeReadAsTheirStrips)
{
    // 48-pixel tiles hold a size in bytes that is no whole number of
    // kilobytes, which libtiff's unmapped read path refuses.
    TempDir dir;
    const uint32_t width = 333, height = 201;
    for (const uint16_t samples : {uint16_t(3), uint16_t(1)}) {
        SCOPED_TRACE(samples);
        const std::string tiles = dir.file("tiles.tif"), strips = dir.file("strips.tif");
        writeTiff(tiles, {"tiles", samples, 8, false, 48, 0, COMPRESSION_NONE}, width, height);
        writeTiff(strips, {"strips", samples, 8, false, 0, 16, COMPRESSION_NONE}, width, height);
        const auto wholeTiles = decodeBytes(readFile(tiles));
        const auto wholeStrips = decodeBytes(readFile(strips));
        ASSERT_TRUE(wholeTiles && wholeStrips);
        EXPECT_EQ(lumora::test::colours(*wholeTiles), lumora::test::colours(*wholeStrips));
        const Reduced reducedTiles = reduce(tiles, 0.5f, tightBudget(width, height));
        const Reduced reducedStrips = reduce(strips, 0.5f, tightBudget(width, height));
        ASSERT_TRUE(reducedTiles.picture && reducedStrips.picture);
        expectSamePixels(*reducedStrips.picture, *reducedTiles.picture);
    }
}

TEST(RowByRow, AFileBrokenPartWayShowsTheRowsItHolds)
{
    TempDir dir;
    const uint32_t width = 333, height = 201;
    const PngKind rgb{"rgb8", PNG_COLOR_TYPE_RGB, 8};
    writePng(dir.file("a.png"), rgb, width, height, false);
    writeTiff(dir.file("a.tif"), {"rgb8-strips", 3, 8, false, 0, 7, COMPRESSION_LZW}, width, height);
    for (const char* name : {"a.png", "a.tif"}) {
        SCOPED_TRACE(name);
        const Reduced whole = reduce(dir.file(name), 0.31f, tightBudget(width, height));
        auto bytes = readFile(dir.file(name));
        // The TIFF's directory is at its end: its strips are broken in the
        // middle instead.
        if (std::string(name) == "a.tif")
            std::fill(bytes.begin() + long(bytes.size() / 2), bytes.begin() + long(bytes.size() * 3 / 4),
                      0xFF);
        else
            bytes.resize(bytes.size() / 2);
        writeFile(dir.file("broken"), bytes);
        const Reduced broken = reduce(dir.file("broken"), 0.31f, tightBudget(width, height));
        ASSERT_TRUE(whole.picture && broken.picture);
        EXPECT_EQ(whole.info.damaged, 0);
        EXPECT_EQ(broken.info.damaged, 1);
        // Held whole, the TIFF shows the rows its bands show.
        if (std::string(name) == "a.tif") {
            const Reduced held = reduce(dir.file("broken"), 0.31f, 0);
            ASSERT_TRUE(held.picture);
            EXPECT_EQ(held.info.damaged, 1);
            expectSamePixels(*broken.picture, *held.picture);
        }
        const Picture& w = *whole.picture;
        const Picture& b = *broken.picture;
        ASSERT_EQ(w.height(), b.height());
        for (int32_t y = 0; y < w.height() / 4; ++y)
            ASSERT_EQ(std::memcmp(w.row(y), b.row(y), size_t(w.width()) * 3), 0) << "row " << y;
        const uint8_t* last = b.row(b.height() - 1);
        EXPECT_TRUE(std::all_of(last, last + size_t(b.width()) * 3, [](uint8_t v) { return v == 0x80; }));
    }
}

// The bytes of one strip or tile made garbage (a deflate stream's header no
// longer checks out).
void spoilPiece(const std::string& path, uint32_t piece)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    const uint64_t offset = TIFFGetStrileOffset(tiff, piece), length = TIFFGetStrileByteCount(tiff, piece);
    TIFFClose(tiff);
    auto bytes = readFile(path);
    ASSERT_LE(offset + length, bytes.size());
    std::fill(bytes.begin() + long(offset), bytes.begin() + long(offset + length), 0xFF);
    writeFile(path, bytes);
}

TEST(RowByRow, ATileOrStripThatFailsIsGreyAndTheRestShown)
{
    TempDir dir;
    const uint32_t width = 333, height = 201;
    struct Case {
        TiffKind kind;
        uint32_t x, y, side; // the spoilt piece's place and rows
    } cases[] = {
        {{"rgb8-tiles", 3, 8, false, 32, 0, COMPRESSION_ADOBE_DEFLATE}, 128, 96, 32},
        {{"rgb16-strips", 3, 16, false, 0, 8, COMPRESSION_ADOBE_DEFLATE}, 0, 96, 8},
    };
    const float scale = 0.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.name);
        const std::string path = dir.file("a.tif");
        writeTiff(path, c.kind, width, height);
        const Reduced sound = reduce(path, scale, tightBudget(width, height));
        TIFF* tiff = TIFFOpen(path.c_str(), "r");
        ASSERT_NE(tiff, nullptr);
        const uint32_t piece =
            c.kind.tileSide ? TIFFComputeTile(tiff, c.x, c.y, 0, 0) : TIFFComputeStrip(tiff, c.y, 0);
        TIFFClose(tiff);
        spoilPiece(path, piece);
        const Reduced spoilt = reduce(path, scale, tightBudget(width, height));
        ASSERT_TRUE(sound.picture && spoilt.picture);
        EXPECT_EQ(sound.info.damaged, 0);
        EXPECT_EQ(spoilt.info.damaged, 1);
        // Small enough to be held whole, it is refused whole and shown as
        // its bands show it.
        EXPECT_FALSE(decodeBytes(readFile(path)));
        const Reduced held = reduce(path, scale, 0);
        ASSERT_TRUE(held.picture);
        EXPECT_EQ(held.info.damaged, 1);
        expectSamePixels(*spoilt.picture, *held.picture);
        const Picture& a = *sound.picture;
        const Picture& b = *spoilt.picture;
        // Rows clear of the piece (a reduced row reads two stored ones) are
        // as the sound file's, above it and below.
        for (int32_t y = 0; y < b.height(); ++y) {
            if (float(y + 1) / scale >= float(c.y) - 1 && float(y) / scale <= float(c.y + c.side) + 1)
                continue;
            ASSERT_EQ(std::memcmp(a.row(y), b.row(y), size_t(a.width()) * 3), 0) << "row " << y;
        }
        const auto middle = [&](uint32_t at, uint32_t length) {
            return int32_t(float(at + length / 2) * scale);
        };
        const uint32_t pieceWidth = c.kind.tileSide ? c.kind.tileSide : width;
        EXPECT_EQ(b.colorAt(middle(c.x, pieceWidth), middle(c.y, c.side)) & 0xFFFFFF, 0x808080u);
    }
}

} // namespace
} // namespace lumora::test

// CMYK TIFFs as print work stores them: with a CMYK profile their inks are
// drawn through it, held whole or a band at a time; without one they keep
// the plain ink products of libtiff's general reader.
#include <gtest/gtest.h>

#include <lcms2.h>
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cmyk_test_profile.h"
#include "load/load_budget.h"
#include "model/services.h"
#include "test_support.h"

namespace lumora::test {
namespace {

using Bytes = std::vector<uint8_t>;

struct Layout {
    const char* name;
    uint32_t tileSide; // 0: strips of 8 rows
    uint16_t planar;
    uint16_t compression;
};

constexpr uint32_t kWidth = 90, kHeight = 300;

// Four inks a pixel that run through most of their range.
Bytes inkSamples()
{
    Bytes inks(size_t(kWidth) * kHeight * 4);
    for (size_t i = 0; i < inks.size(); ++i)
        inks[i] = uint8_t((i * 37 + i / 4 * 11 + i / (kWidth * 4) * 5) % 256);
    return inks;
}

// The inks' samples of pixel x, y for one plane (or all four).
void putInks(const Bytes& inks, uint32_t x, uint32_t y, int plane, uint8_t* out)
{
    const bool inside = x < kWidth && y < kHeight;
    const uint8_t* in = &inks[(size_t(y) * kWidth + x) * 4];
    if (plane >= 0)
        *out = inside ? in[plane] : 0;
    else
        for (int c = 0; c < 4; ++c)
            out[c] = inside ? in[c] : 0;
}

void writeCmykTiff(const std::string& path, const Layout& layout, const Bytes& inks, const Bytes& profile)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, layout.planar);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, layout.compression);
    if (!profile.empty())
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(profile.size()), profile.data());
    if (layout.tileSide) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, layout.tileSide);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, layout.tileSide);
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 8);
    }
    const bool separate = layout.planar == PLANARCONFIG_SEPARATE;
    const size_t pixelBytes = separate ? 1 : 4;
    for (int plane = separate ? 0 : -1; plane < (separate ? 4 : 0); ++plane) {
        if (layout.tileSide) {
            const uint32_t side = layout.tileSide;
            Bytes tile(size_t(side) * side * pixelBytes);
            for (uint32_t ty = 0; ty < kHeight; ty += side)
                for (uint32_t tx = 0; tx < kWidth; tx += side) {
                    for (uint32_t y = 0; y < side; ++y)
                        for (uint32_t x = 0; x < side; ++x)
                            putInks(inks, tx + x, ty + y, plane, &tile[(size_t(y) * side + x) * pixelBytes]);
                    const auto sample = uint16_t(std::max(plane, 0));
                    ASSERT_GE(TIFFWriteEncodedTile(tiff, TIFFComputeTile(tiff, tx, ty, 0, sample),
                                                   tile.data(), tmsize_t(tile.size())),
                              0);
                }
        } else {
            Bytes line(size_t(kWidth) * pixelBytes);
            for (uint32_t y = 0; y < kHeight; ++y) {
                for (uint32_t x = 0; x < kWidth; ++x)
                    putInks(inks, x, y, plane, &line[size_t(x) * pixelBytes]);
                ASSERT_GE(TIFFWriteScanline(tiff, line.data(), y, uint16_t(std::max(plane, 0))), 0);
            }
        }
    }
    TIFFClose(tiff);
}

// The general reader's plain products: each colour is the paper left by
// its ink times what the black leaves.
Bytes inkProducts(const Bytes& inks)
{
    Bytes out(inks.size());
    for (size_t i = 0; i < inks.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            out[i + size_t(c)] = uint8_t((255 - inks[i + 3]) * (255 - inks[i + 2 - size_t(c)]) / 255);
    return out;
}

// The largest difference of blue, green or red from the expected ones.
int worstDifference(const Picture& picture, const Bytes& expected)
{
    int worst = 0;
    for (int32_t y = 0; y < picture.height(); ++y)
        for (int32_t x = 0; x < picture.width(); ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst,
                                 std::abs(int(picture.row(y)[x * 4 + c]) -
                                          int(expected[(size_t(y) * kWidth + size_t(x)) * 4 + size_t(c)])));
    return worst;
}

float halfScale(int32_t, int32_t, int32_t, uint64_t)
{
    return 0.5f;
}

// The reduced load at half size with a budget (0: the machine's); a small
// one sends the file a band at a time.
std::unique_ptr<Picture> reducedWithin(const std::string& path, uint64_t budget, LumLoadInfo& info)
{
    const Bytes bytes = readFile(path);
    setLoadBudgetBytes(budget);
    auto picture = decodeReducedBytes(bytes, halfScale, 0, info, {}, 1);
    setLoadBudgetBytes(0);
    return picture;
}

const Layout kLayouts[] = {
    {"strips", 0, PLANARCONFIG_CONTIG, COMPRESSION_LZW},
    {"tiles", 32, PLANARCONFIG_CONTIG, COMPRESSION_ADOBE_DEFLATE},
    {"planes-in-strips", 0, PLANARCONFIG_SEPARATE, COMPRESSION_NONE},
    {"planes-in-tiles", 16, PLANARCONFIG_SEPARATE, COMPRESSION_LZW},
};

// Just short of what the whole decode takes (eight bytes a pixel).
constexpr uint64_t kTightBudget = uint64_t(kWidth) * kHeight * 7;

TEST(CmykTiff, InksAreDrawnThroughTheirProfileWholeAndInBands)
{
    TempDir dir;
    const Bytes inks = inkSamples(), profile = cmykTestProfile();
    const Bytes expected = inksThroughProfile(inks, TYPE_CMYK_8, profile), products = inkProducts(inks);
    ASSERT_FALSE(expected.empty());
    for (const Layout& layout : kLayouts) {
        for (const bool tagged : {true, false}) {
            SCOPED_TRACE(std::string(layout.name) + (tagged ? " with a profile" : " without one"));
            const std::string path = dir.file("inks.tif");
            writeCmykTiff(path, layout, inks, tagged ? profile : Bytes{});
            const auto whole = decodeBytes(readFile(path));
            ASSERT_TRUE(whole);
            ASSERT_EQ(whole->bitsPerPixel(), 32);
            if (tagged) {
                EXPECT_LE(worstDifference(*whole, expected), 4)
                    << "Little CMS's own precalculated grid against its exact pipeline";
                EXPECT_GT(worstDifference(*whole, products), 20) << "the plain ink products would not pass";
            } else {
                EXPECT_EQ(worstDifference(*whole, products), 0);
            }
            LumLoadInfo wholeInfo{}, bandInfo{};
            const auto reducedWhole = reducedWithin(path, 0, wholeInfo);
            const auto reducedInBands = reducedWithin(path, kTightBudget, bandInfo);
            ASSERT_TRUE(reducedWhole);
            ASSERT_TRUE(reducedInBands);
            EXPECT_EQ(reducedInBands->bitsPerPixel(), 24) << "read a band at a time";
            EXPECT_EQ(lumora::test::colours(*reducedWhole), lumora::test::colours(*reducedInBands));
            EXPECT_EQ(bandInfo.damaged, 0);
        }
    }
}

// A tile whose data is garbage is grey and the load marked damaged, a band
// at a time or held whole; the whole load refuses the file.
TEST(CmykTiff, ATileThatFailsIsGrey)
{
    TempDir dir;
    const std::string path = dir.file("inks.tif");
    writeCmykTiff(path, kLayouts[1], inkSamples(), cmykTestProfile());
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    const uint32_t tile = TIFFComputeTile(tiff, 32, 64, 0, 0);
    const uint64_t offset = TIFFGetStrileOffset(tiff, tile), length = TIFFGetStrileByteCount(tiff, tile);
    TIFFClose(tiff);
    Bytes bytes = readFile(path);
    std::fill(bytes.begin() + long(offset), bytes.begin() + long(offset + length), 0xFF);
    writeFile(path, bytes);
    EXPECT_FALSE(decodeBytes(bytes));
    for (const uint64_t budget : {kTightBudget, uint64_t(0)}) {
        SCOPED_TRACE(budget);
        LumLoadInfo info{};
        const auto reduced = reducedWithin(path, budget, info);
        ASSERT_TRUE(reduced);
        EXPECT_EQ(info.damaged, 1);
        EXPECT_EQ(reduced->colorAt(24, 40) & 0xFFFFFF, 0x808080u);
        EXPECT_NE(reduced->colorAt(8, 8) & 0xFFFFFF, 0x808080u);
    }
}

} // namespace
} // namespace lumora::test

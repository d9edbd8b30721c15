// Reading an XWD screen and telling a painted picture from other changes.
#include "framebuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace paint_latency {
namespace {

// Stores the most significant byte first, the order in which parseXwd reads header fields.
void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    bytes[at] = static_cast<uint8_t>(value >> 24);
    bytes[at + 1] = static_cast<uint8_t>(value >> 16);
    bytes[at + 2] = static_cast<uint8_t>(value >> 8);
    bytes[at + 3] = static_cast<uint8_t>(value);
}

// An XWD file as Xvfb writes it: header with a window name, two colour
// records, then 32-bit LSB-first pixels with four bytes of row padding.
std::vector<uint8_t> xwd(int width, int height, uint32_t version = 7, uint32_t bitsPerPixel = 32)
{
    // An 8 by 4 screen has 36 bytes a line, so the file takes 108 + 24 + 4 * 36 = 276 bytes.
    const uint32_t headerSize = 100 + 8, colours = 2, bytesPerLine = width * 4 + 4;
    std::vector<uint8_t> bytes(headerSize + colours * 12 + bytesPerLine * height, 0);
    // parseXwd looks at the entries with index 0, 1, 4, 5, 7, 11, 12 and 19; the zero at index 7
    // selects LSB-first pixels.
    const uint32_t fields[25] = {headerSize,
                                 version,
                                 2,
                                 24,
                                 uint32_t(width),
                                 uint32_t(height),
                                 0,
                                 0,
                                 32,
                                 0,
                                 32,
                                 bitsPerPixel,
                                 bytesPerLine,
                                 4,
                                 0xFF0000,
                                 0xFF00,
                                 0xFF,
                                 8,
                                 256,
                                 colours,
                                 uint32_t(width),
                                 uint32_t(height),
                                 0,
                                 0,
                                 0};
    for (size_t i = 0; i < 25; ++i)
        put32(bytes, 4 * i, fields[i]);
    return bytes;
}

void setPixel(std::vector<uint8_t>& bytes, int width, int x, int y, uint32_t rgb)
{
    // The offsets repeat the header, colour table and row padding of xwd(), so the two must change
    // together. Pixel (3, 2) of a screen 8 wide lies at 132 + 2 * 36 + 3 * 4 = 216.
    uint8_t* p = bytes.data() + 108 + 24 + static_cast<size_t>(y) * (width * 4 + 4) + x * 4;
    p[0] = static_cast<uint8_t>(rgb);
    p[1] = static_cast<uint8_t>(rgb >> 8);
    p[2] = static_cast<uint8_t>(rgb >> 16);
}

TEST(Framebuffer, ReadsTheXvfbLayoutAndRefusesOthers)
{
    std::vector<uint8_t> screen = xwd(8, 4);
    setPixel(screen, 8, 3, 2, 0x123456);
    XwdLayout layout;
    ASSERT_EQ(parseXwd(screen.data(), screen.size(), layout), "");
    EXPECT_EQ(layout.width, 8);
    EXPECT_EQ(layout.bytesPerLine, 36);
    EXPECT_EQ(layout.pixelOffset, 132u);
    // The region starts at the pixel set above, so the first sample checks the pixel offset, the
    // row stride and the byte order at once.
    const std::vector<uint32_t> samples = sampleRegion(screen.data(), layout, Region{3, 2, 10, 10}, 1);
    ASSERT_EQ(samples.size(), 10u); // clipped to 5 x 2
    EXPECT_EQ(samples[0], 0x123456u);

    // Each case trips a different check: 50 bytes cannot hold the 100-byte header, then come a
    // wrong version and a wrong pixel size, and losing the last byte leaves 143 / 36 = 3 whole
    // rows where 4 are needed.
    struct Case {
        std::vector<uint8_t> bytes;
        const char* why;
    } refused[] = {
        {std::vector<uint8_t>(50), "short"},
        {xwd(8, 4, 6), "version"},
        {xwd(8, 4, 7, 16), "16-bit"},
        {std::vector<uint8_t>(screen.begin(), screen.end() - 1), "truncated pixels"},
    };
    for (const Case& c : refused)
        EXPECT_NE(parseXwd(c.bytes.data(), c.bytes.size(), layout), "") << c.why;
}

TEST(Framebuffer, OnlyAManyColouredChangeCountsAsAPicture)
{
    const size_t n = 10000;
    const std::vector<uint32_t> baseline(n, 0x202020);
    std::vector<uint32_t> flat(n, 0xA9A9A9); // a cleared window
    std::vector<uint32_t> photo(n), corner = baseline, menu = baseline;
    uint32_t state = 1;
    for (size_t i = 0; i < n; ++i) {
        // Unsigned arithmetic wraps, so the fixed seed gives the same noise on each run. The shift
        // keeps the upper 24 bits as a colour, as the low bits of such a generator repeat quickly.
        state = state * 1664525u + 1013904223u;
        photo[i] = state >> 8;
    }
    // 500 changed samples fall short on both counts of the default rule: it wants 1000 of 10000
    // changed, and 500 samples cannot carry 512 colours.
    for (size_t i = 0; i < n / 20; ++i)
        corner[i] = photo[i]; // 5 %: a thumbnail or a cursor trail
    // Half the samples change, well over the 10 % needed, so the two colours alone decide the
    // refusal.
    for (size_t i = 0; i < n / 2; ++i)
        menu[i] = (i % 3 == 0) ? 0x000000 : 0xF0F0F0; // text in two colours
    const PictureRule rule;
    EXPECT_TRUE(looksLikeNewPicture(baseline, photo, rule));
    // The baseline here is itself a many-coloured picture, as when a viewer steps from one
    // photograph to the next.
    EXPECT_TRUE(looksLikeNewPicture(photo, std::vector<uint32_t>(photo.rbegin(), photo.rend()),
                                    rule)); // the next one
    EXPECT_FALSE(looksLikeNewPicture(baseline, flat, rule));
    EXPECT_FALSE(looksLikeNewPicture(baseline, corner, rule));
    EXPECT_FALSE(looksLikeNewPicture(baseline, menu, rule));
    // Many colours do not help when no sample has changed, since colours are counted among changed
    // samples only.
    EXPECT_FALSE(looksLikeNewPicture(photo, photo, rule));
    // Grids of different length cannot be paired point by point and are refused before any
    // comparison.
    EXPECT_FALSE(looksLikeNewPicture(baseline, std::vector<uint32_t>(n - 1), rule));
}

} // namespace
} // namespace paint_latency

/*
 * Checks lumAdjustQuality, which shifts hue, brightness and saturation, and the row form in
 * ops::QualityRows. The local function shifted states the rule for one colour in floating point;
 * the comparison tests apply it to colours saved before the call, since the call changes the
 * picture in place. The last test uses no pictures: it runs QualityRows on an array of colours and
 * compares the result with tone::shiftQuality, leaving out the colours flagged as doubtful.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <numbers>

#include <random>

#include "../../src/ops/quality_rows.h"
#include "reference.h"

namespace lumora {
namespace {

using reference::Rgb;
using test::colours;
using test::Handle;
using test::noisePicture;
using test::pictureIn;

// Treats cb and cr as a vector: saturation scales its length by 1 + saturation / 100, hue turns it
// by that many degrees, and brightness is added to the luminance. At -100 the length becomes 0 and
// the colour grey. Results are compared exactly after truncation to bytes, so reordering this
// arithmetic can change them.
Rgb shifted(Rgb c, int hue, int brightness, int saturation)
{
    const double y = reference::lum(c), cb = reference::cbOf(c), cr = reference::crOf(c);
    const double m = std::sqrt(cb * cb + cr * cr);
    const double m2 = m + saturation * m / 100;
    const double a = std::atan2(cr, cb) + hue * std::numbers::pi / 180;
    return reference::back(y + brightness, m2 * std::cos(a), m2 * std::sin(a));
}

// Squared, with no root taken, so the largest possible value is 3 x 255 x 255 = 195,075.
int distance(Rgb a, Rgb b)
{
    return (a.g - b.g) * (a.g - b.g) + (a.r - b.r) * (a.r - b.r) + (a.b - b.b) * (a.b - b.b);
}

TEST(Quality, ChecksAndTheCallersRecord)
{
    Handle h = noisePicture(6, 6, 24, 1);
    // The record lists hue, brightness, saturation, reference colour, threshold, then left, top,
    // right and bottom. The first and last rows fix the hue limit between 181 and 182.
    struct Case {
        uint32_t mode;
        LumQualityParams params;
        int32_t result;
    } cases[] = {
        {0, {182, 0, 0, 0, 0, 0, 0, 6, 6}, -1},
        {0, {0, -102, 0, 0, 0, 0, 0, 6, 6}, -1},
        {0, {0, 0, 102, 0, 0, 0, 0, 6, 6}, -1},
        {0x100, {0, 0, 0, 0, 65537, 0, 0, 6, 6}, -1},
        {0x100, {0, 0, 0, 0, -1, 0, 0, 6, 6}, -1},
        {0x80000100, {0, 0, 0, 0, 65537, 0, 0, 6, 6}, 0},
        {0x1FF, {0, 0, 0, 0, 70000, 0, 0, 6, 6}, -1}, // the low byte does not matter
        {0, {0, 0, 0, 0, 0, 0, 0, 7, 6}, -1},
        {0, {181, 101, -101, 0, 0, 6, 6, 0, 0}, 0}, // swapped rectangle accepted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.params.hue << " " << c.params.threshold);
        LumQualityParams params = c.params;
        EXPECT_EQ(lumAdjustQuality(0, c.mode, &params, h.get(), nullptr), c.result);
        // Unlike lumFilter, this call must leave the caller's record as it was, even when the
        // sides arrive swapped.
        EXPECT_EQ(std::memcmp(&params, &c.params, sizeof params), 0) << "record rewritten";
    }
    EXPECT_EQ(lumAdjustQuality(0, 0, nullptr, h.get(), nullptr), -1);
}

TEST(Quality, MatchesTheRule)
{
    struct Case {
        int hue, brightness, saturation;
    } cases[] = {{181, 0, 0}, {0, 0, -100}, {0, 0, 60}, {-45, 20, 10}, {90, -101, 101}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hue << " " << c.brightness << " " << c.saturation);
        Handle h = noisePicture(11, 9, 24, 7);
        // The rectangle stops short of the left, top and right sides of the 11 x 9 picture, so
        // untouched pixels are compared as well.
        const auto expected =
            reference::applyPerPixel(colours(pictureIn(h.get())), 11, 2, 1, 10, 9,
                                     [&](Rgb x) { return shifted(x, c.hue, c.brightness, c.saturation); });
        const LumQualityParams params{c.hue, c.brightness, c.saturation, 0, 0, 2, 1, 10, 9};
        ASSERT_EQ(lumAdjustQuality(0, 0x80000000u, &params, h.get(), nullptr), 0);
        EXPECT_EQ(colours(pictureIn(h.get())), expected);
    }
}

TEST(Quality, SaturationMinusHundredGreysAndKeepsLuminance)
{
    Handle h = noisePicture(8, 8, 24, 17);
    const std::vector<uint32_t> before = colours(pictureIn(h.get()));
    const LumQualityParams params{0, 0, -100, 0, 0, 0, 0, 8, 8};
    ASSERT_EQ(lumAdjustQuality(0, 0, &params, h.get(), nullptr), 0);
    const std::vector<uint32_t> after = colours(pictureIn(h.get()));
    for (size_t i = 0; i < after.size(); ++i) {
        const Rgb c = reference::rgbOf(after[i]);
        // The conversion back weights the luminance slightly differently for each channel, so the
        // grey need not be exact: Y = 200 gives 199, 199 and 200 after truncation.
        EXPECT_LE(std::abs(c.r - c.g) + std::abs(c.g - c.b), 2) << i;
        EXPECT_NEAR(reference::lum(c), reference::lum(reference::rgbOf(before[i])), 1.0) << i;
    }
}

TEST(Quality, SelectiveModeSparesColoursNearTheReference)
{
    Handle h = noisePicture(10, 10, 24, 23);
    Picture& p = pictureIn(h.get());
    p.setColorAt(0, 0, 0x0000FF);
    p.setColorAt(5, 5, 0x0000FF);
    p.setColorAt(6, 6, 0x0000FE); // distance 1: not below threshold 1
    const std::vector<uint32_t> before = colours(p);
    // Mode 0x100 brings in the reference colour and the threshold. Red is the low byte, so
    // 0x0000FF is the Rgb{255, 0, 0} used in the expectation.
    const LumQualityParams params{30, 0, 50, 0x0000FF, 1, 0, 0, 10, 10};
    ASSERT_EQ(lumAdjustQuality(0, 0x100, &params, h.get(), nullptr), 0);
    const auto expected = reference::applyPerPixel(before, 10, 0, 0, 10, 10, [](Rgb c) {
        return distance(c, Rgb{255, 0, 0}) < 1 ? c : shifted(c, 30, 0, 50);
    });
    EXPECT_EQ(colours(p), expected);
    EXPECT_EQ(p.colorAt(5, 5), 0x0000FFu);
    EXPECT_NE(p.colorAt(6, 6), 0x0000FEu);

    // A threshold above every distance spares a deep picture whole ...
    const std::vector<uint32_t> now = colours(p);
    // 65536 x 4 = 262,144 lies above the largest squared distance, 195,075. The 0x80000000 bit in
    // the mode lets the call accept a threshold this high.
    const LumQualityParams all{30, 0, 50, 0x0000FF, 65536 * 4, 0, 0, 10, 10};
    ASSERT_EQ(lumAdjustQuality(0, 0x80000100u, &all, h.get(), nullptr), 0);
    EXPECT_EQ(colours(p), now);
    // ... but spares nothing of a palette from 65,536 up.
    Handle paletted = noisePicture(4, 4, 4, 5);
    Picture& q = pictureIn(paletted.get());
    // Saved before the call, which rewrites the palette itself.
    const uint32_t entry = packColor(q.palette()[3].red, q.palette()[3].green, q.palette()[3].blue);
    const LumQualityParams whole{30, 0, 50, 0x0000FF, 65536, 0, 0, 4, 4};
    ASSERT_EQ(lumAdjustQuality(0, 0x100, &whole, paletted.get(), nullptr), 0);
    EXPECT_EQ(packColor(q.palette()[3].red, q.palette()[3].green, q.palette()[3].blue),
              reference::packed(shifted(reference::rgbOf(entry), 30, 0, 50)));
}

} // namespace
} // namespace lumora

namespace lumora {
namespace {

// The row form drops the trigonometry; wherever it does not mark a pixel as
// doubtful it must give exactly the bytes of the rule.
TEST(Quality, RowFormAgreesWithTheRule)
{
    const tone::QualityShift shifts[] = {{0, 0, -60},      {181, 0, 0},    {-181, 101, 101},
                                         {37, -101, -101}, {90, 13, -100}, {-3, 0, 45}};
    // The fixed seed makes runs repeatable, and the generator carries on between shifts, so each
    // shift meets a fresh set of colours.
    std::mt19937 random(99);
    std::vector<uint32_t> colors(1 << 16);
    std::vector<uint8_t> doubtful(colors.size());
    for (const tone::QualityShift& shift : shifts) {
        SCOPED_TRACE(testing::Message() << shift.hue << " " << shift.brightness << " " << shift.saturation);
        for (uint32_t& c : colors)
            c = random() & 0xFFFFFFu;
        colors[0] = 0, colors[1] = 0xFFFFFF, colors[2] = 0x808080, colors[3] = 0x0000FF;
        // run works in place, so colors has to keep the inputs for the comparison.
        std::vector<uint32_t> shifted = colors;
        ops::QualityRows rows(shift, int32_t(colors.size()));
        rows.run(shifted.data(), doubtful.data(), int32_t(colors.size()));
        size_t unsure = 0;
        for (size_t i = 0; i < colors.size(); ++i) {
            // A marked pixel promises nothing about its value, so it is counted instead of
            // compared.
            if (doubtful[i]) {
                ++unsure;
                continue;
            }
            ASSERT_EQ(shifted[i], tone::shiftQuality(colors[i], shift)) << std::hex << colors[i];
        }
        // 65,536 / 1000 is 65, so at most 64 pixels may be marked. Without this limit the test
        // would pass if everything were marked.
        EXPECT_LT(unsure, colors.size() / 1000);
    }
}

} // namespace
} // namespace lumora

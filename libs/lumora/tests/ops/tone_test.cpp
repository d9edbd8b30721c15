/*
 * Checks the contrast, gamma and tone curve calls on deep and palette pictures. The expected
 * colours come from the conversions in reference.h: a pixel is split into luminance and chroma,
 * the luminance or a chosen channel is changed, and the result is converted back. Contrast first
 * has to measure a range over the picture, which referenceContrast does; the curve tests use a
 * table of 256 levels. The calls change pictures in place, so expectations, palettes and alpha are
 * saved beforehand. Reports collects progress calls where their exact order matters.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "reference.h"

namespace lumora {
namespace {

using reference::Rgb;
using test::colours;
using test::Handle;
using test::noisePicture;
using test::pictureIn;

// Reports of one call, as (kind, total, current) triples.
struct Reports {
    std::vector<std::array<int32_t, 3>> seen;
    // Passes the address of this object as an integer in user, so the Reports must stay in place
    // until the call has returned.
    LumCallback callback() { return LumCallback{{&Reports::take}, reinterpret_cast<uint64_t>(this)}; }
    static void take(LumProgress* p)
    {
        reinterpret_cast<Reports*>(p->user)->seen.push_back({p->kind, p->total, p->current});
    }
};

// Fills a new picture of the given depth with one colour, so that the measured luminance range is
// 0.
Handle uniform(int32_t width, int32_t height, int32_t bits, uint32_t color)
{
    Handle h(lumCreateImage(0, width, height, bits, 0));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            pictureIn(h.get()).setColorAt(x, y, color);
    return h;
}

// The contrast rule as written: the checkerboard range, then every pixel.
std::vector<uint32_t> referenceContrast(const Picture& p, uint32_t mode, int amount, int channel, int left,
                                        int top, int right, int bottom)
{
    const std::vector<uint32_t> before = colours(p);
    const int width = p.width();
    double low = 0, high = 0, range;
    bool first = true;
    long bins[256] = {};
    for (int x = left; x < right; ++x)
        for (int y = top + x % 2; y < bottom; y += 2) {
            const double Y = reference::lum(reference::rgbOf(before[size_t(y * width + x)]));
            // Truncation puts a luminance of 99.9 into bin 99; the exact value still goes into low
            // and high.
            ++bins[int(Y)];
            if (first || Y < low)
                low = Y;
            if (first || Y > high)
                high = Y;
            first = false;
        }
    // Mode 0 drops rare levels at both ends. Integer division keeps a bin from 1 percent of the
    // fullest one: with 250 in the fullest, 2 pixels give 200 / 250 = 0 and 3 give 300 / 250 = 1.
    // The fullest bin itself gives 100, so lo and hi are both set.
    if (mode == 0) {
        const long largest = *std::max_element(bins, bins + 256);
        int lo = -1, hi = -1;
        for (int i = 0; i < 256; ++i)
            if (bins[i] * 100 / largest) {
                if (lo < 0)
                    lo = i;
                hi = i;
            }
        low = lo;
        range = hi - lo;
    } else {
        // A positive amount narrows the range and strengthens the contrast, a negative one widens
        // it. An amount above the measured spread makes the range negative, which reverses light
        // and dark.
        range = high - low - (mode == 1 ? amount : 0);
    }
    // Avoids dividing by 0 when the sample has a single level.
    if (range == 0)
        range = 1;
    // Mode 2 measures inside the rectangle but changes the whole picture, so the sides are widened
    // after the sampling.
    if (mode == 2)
        left = top = 0, right = width, bottom = p.height();
    return reference::applyPerPixel(before, width, left, top, right, bottom, [&](Rgb c) {
        const Rgb n =
            reference::back((reference::lum(c) - low) * 255 / range, reference::cbOf(c), reference::crOf(c));
        // The new colour is computed from all three channels; a channel of 1, 2 or 3 then takes
        // over just that part of it, and other values take it whole.
        return channel == 1   ? Rgb{n.r, c.g, c.b}
               : channel == 2 ? Rgb{c.r, n.g, c.b}
               : channel == 3 ? Rgb{c.r, c.g, n.b}
                              : n;
    });
}

// The table fixes which check wins where two apply: a zero amount in mode 1 returns before the
// rectangle is looked at, and the rectangle is checked before the palette.
TEST(Contrast, ArgumentsAreCheckedInOrder)
{
    Handle deep = noisePicture(8, 8, 24, 1);
    Handle paletted = noisePicture(8, 8, 8, 2);
    const std::vector<uint32_t> untouched = colours(pictureIn(deep.get()));
    struct Case {
        const char* what;
        LumHandle* handle;
        uint32_t mode;
        // The record lists amount, channel, then left, top, right and bottom.
        LumContrastParams params;
        int32_t result;
    } cases[] = {
        {"amount 0 does nothing, even with a bad rectangle", deep.get(), 1, {0, 0, 9, 9, 99, 99}, 0},
        {"amount 102", deep.get(), 1, {102, 0, 0, 0, 8, 8}, -1},
        {"amount -102", deep.get(), 1, {-102, 0, 0, 0, 8, 8}, -1},
        {"rectangle outside", deep.get(), 0, {0, 0, 0, 0, 9, 8}, -1},
        {"empty rectangle", deep.get(), 0, {0, 0, 3, 0, 3, 8}, -1},
        {"whole-image mode on a palette", paletted.get(), 2, {0, 0, 0, 0, 8, 8}, -552},
        {"bad rectangle before the palette check", paletted.get(), 2, {0, 0, -1, 0, 8, 8}, -1},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(lumAdjustContrast(0, c.mode, &c.params, c.handle, nullptr), c.result);
    }
    // Neither the refused calls nor the one that does nothing may have changed a pixel.
    EXPECT_EQ(colours(pictureIn(deep.get())), untouched);
    LumContrastParams params{};
    EXPECT_EQ(lumAdjustContrast(0, 0, nullptr, deep.get(), nullptr), -1);
    EXPECT_EQ(lumAdjustContrast(0, 0, &params, nullptr, nullptr), -1);
}

// Mode 7 stands for the values other than 0, 1 and 2: the range is measured without an amount, and
// the change stays inside the rectangle.
TEST(Contrast, MatchesTheRuleOnEveryModeAndChannel)
{
    struct Case {
        uint32_t mode;
        int amount, channel, left, top, right, bottom;
    } cases[] = {
        {0, 0, 0, 0, 0, 23, 17}, {0, 0, 2, 3, 1, 20, 15}, {1, 30, 0, 2, 2, 21, 16}, {1, -50, 1, 0, 0, 23, 17},
        {1, 101, 3, 5, 4, 9, 8}, {2, 0, 0, 0, 0, 10, 10}, {7, 0, 0, 1, 1, 22, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << c.mode << " amount " << c.amount << " channel " << c.channel);
        Handle h = test::photoPicture(23, 17, 5);
        // A few saturated pixels make the lift and the clamps matter.
        pictureIn(h.get()).setColorAt(4, 4, 0x0000FF);
        pictureIn(h.get()).setColorAt(6, 9, 0xFF00FF);
        // Computed after the saturated pixels are set and before the call, so both sides start
        // from the same picture.
        const std::vector<uint32_t> expected = referenceContrast(pictureIn(h.get()), c.mode, c.amount,
                                                                 c.channel, c.left, c.top, c.right, c.bottom);
        LumContrastParams params{c.amount, c.channel, c.left, c.top, c.right, c.bottom};
        ASSERT_EQ(lumAdjustContrast(0, c.mode, &params, h.get(), nullptr), 0);
        EXPECT_EQ(colours(pictureIn(h.get())), expected);
    }
}

TEST(Contrast, UniformRegionsCountTheirRangeAsOne)
{
    const uint32_t grey = 0x646464; // Y = 100 minus rounding, so trunc(Y) = 99 or 100
    const double y = reference::lum(reference::rgbOf(grey));
    for (uint32_t mode : {1u, 2u, 0u}) {
        SCOPED_TRACE(mode);
        Handle h = uniform(4, 4, 24, grey);
        LumContrastParams params{10, 0, 0, 0, 4, 4};
        ASSERT_EQ(lumAdjustContrast(0, mode, &params, h.get(), nullptr), 0);
        // Range 0 - amount 10 is not 0 in mode 1, so take amount 0 only there.
        const double range = mode == 1 ? -10 : 1;
        // Truncation decides the outcome in mode 0. If rounding leaves y just under 100, low is 99
        // and (y - low) * 255 is close to 255; if y is 100, the result is 0. Computing low the
        // same way avoids fixing either case in the test.
        const double low = mode == 0 ? std::trunc(y) : y;
        const uint32_t want = reference::packed(reference::back((y - low) * 255 / range,
                                                                reference::cbOf(reference::rgbOf(grey)),
                                                                reference::crOf(reference::rgbOf(grey))));
        EXPECT_EQ(pictureIn(h.get()).colorAt(2, 2), want);
    }
    // With mode 2 the measured range is 0 and the grey turns black.
    Handle h = uniform(4, 4, 24, grey);
    LumContrastParams params{0, 0, 0, 0, 4, 4};
    ASSERT_EQ(lumAdjustContrast(0, 2, &params, h.get(), nullptr), 0);
    EXPECT_EQ(pictureIn(h.get()).colorAt(1, 3), 0u);
}

// For a palette the range comes from the 16 entries, not from sampled pixels, and the 1 x 1
// rectangle does not limit the change.
TEST(Contrast, PalettesChangeWholeAndReportTwice)
{
    Handle h = noisePicture(6, 5, 4, 9);
    Picture& p = pictureIn(h.get());
    std::vector<uint32_t> palette;
    for (int i = 0; i < 16; ++i)
        palette.push_back(packColor(p.palette()[i].red, p.palette()[i].green, p.palette()[i].blue));
    double low = 1e9, high = -1e9;
    for (uint32_t c : palette) {
        low = std::min(low, reference::lum(reference::rgbOf(c)));
        high = std::max(high, reference::lum(reference::rgbOf(c)));
    }
    // Pixels hold palette indices, so a correct call changes the entries and leaves these bytes
    // alone.
    std::vector<uint8_t> indices(p.pixels(), p.pixels() + p.byteSize());
    LumContrastParams params{20, 0, 0, 0, 1, 1};
    Reports reports;
    const LumCallback callback = reports.callback();
    ASSERT_EQ(lumAdjustContrast(0, 1, &params, h.get(), &callback), 0);
    for (int i = 0; i < 16; ++i) {
        const Rgb c = reference::rgbOf(palette[size_t(i)]);
        // The amount of 20 is taken off the range, as in mode 1 for deep pictures.
        const Rgb n = reference::back((reference::lum(c) - low) * 255 / (high - low - 20), reference::cbOf(c),
                                      reference::crOf(c));
        EXPECT_EQ(packColor(p.palette()[i].red, p.palette()[i].green, p.palette()[i].blue),
                  reference::packed(n))
            << i;
    }
    EXPECT_EQ(std::vector<uint8_t>(p.pixels(), p.pixels() + p.byteSize()), indices);
    // 16 entries: 2 reports announced, step 8, total 16 + 8; only first and last.
    using R = std::array<int32_t, 3>;
    EXPECT_EQ(reports.seen, (std::vector<R>{{1, 24, 0}, {1, 24, 24}}));
}

// gamma 0.5 as the rule builds it
std::array<int, 256> halfGammaCurve()
{
    std::array<int, 256> curve{};
    // Truncated, not rounded: level 128 gives 180.67 and is stored as 180.
    for (int i = 0; i < 256; ++i)
        curve[size_t(i)] = int(std::pow(i / 255.0, 0.5) * 255);
    return curve;
}

TEST(Gamma, NearIdentityAndRangeChecks)
{
    Handle h = noisePicture(5, 5, 24, 3);
    const std::vector<uint32_t> before = colours(pictureIn(h.get()));
    // Gammas this close to 1 count as no change and return 0 before the rectangle is checked.
    for (double gamma : {1.0, 1.005, 0.9995}) {
        LumGammaParams params{gamma, 0, 9, 9, 99, 99}; // rectangle not even looked at
        EXPECT_EQ(lumAdjustGamma(0, 0, &params, h.get(), nullptr), 0) << gamma;
    }
    // NaN needs its own case because comparisons such as < and > are false for it, so a check that
    // looks for values outside the range would let it through.
    for (double gamma : {5.02, 0.009, std::nan("")}) {
        LumGammaParams params{gamma, 0, 0, 0, 5, 5};
        EXPECT_EQ(lumAdjustGamma(0, 0, &params, h.get(), nullptr), -1) << gamma;
    }
    EXPECT_EQ(colours(pictureIn(h.get())), before);
    // Checks the helper itself against a value worked out by hand.
    EXPECT_EQ(halfGammaCurve()[128], 180);
}

TEST(Gamma, MatchesTheRuleForEveryChannelChoice)
{
    const auto curve = halfGammaCurve();
    for (int bits : {24, 32}) {
        // The low four bits choose the channel and 0x100 asks to keep the luminance. 0, 7 and
        // 0x100 name no single channel, so they curve the luminance.
        for (int channel : {0, 1, 2, 3, 7, 0x101, 0x102, 0x103, 0x100}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, channel " << channel);
            Handle h = noisePicture(9, 7, bits, 11, bits == 32);
            const std::vector<uint8_t> alpha =
                bits == 32 ? test::alphas(pictureIn(h.get())) : std::vector<uint8_t>{};
            const auto expected =
                reference::applyPerPixel(colours(pictureIn(h.get())), 9, 1, 2, 8, 7, [&](Rgb c) {
                    const int which = channel & 15;
                    // Without a single channel, the curve acts on the truncated luminance and the
                    // chroma is kept.
                    if (which < 1 || which > 3)
                        return reference::back(curve[size_t(int(reference::lum(c)))], reference::cbOf(c),
                                               reference::crOf(c));
                    int* chosen = which == 1 ? &c.r : which == 2 ? &c.g : &c.b;
                    // Taken before the chosen channel is curved, as this is the luminance to be
                    // kept.
                    const double s = int(reference::lum(c));
                    *chosen = curve[size_t(*chosen)];
                    if (channel & 0x100) {
                        const double k = which == 1 ? 0.2989 : which == 2 ? 0.5866 : 0.1145;
                        // Equal to 1 - k, the combined weight of the two other channels.
                        const double rest = which == 1 ? 0.7011 : which == 2 ? 0.4134 : 0.8855;
                        // Solves k x chosen + rest x other = s for the one level shared by the
                        // other two channels. The numerator is raised to 0 when the chosen channel
                        // alone is already too bright, and the quotient is held at 255.
                        const int other = int(std::min(255.0, std::max(0.0, s - k * *chosen) / rest));
                        Rgb out{other, other, other};
                        (which == 1 ? out.r : which == 2 ? out.g : out.b) = *chosen;
                        return out;
                    }
                    return c;
                });
            LumGammaParams params{0.5, channel, 8, 7, 1, 2}; // swapped: normalised to (1, 2, 8, 7)
            ASSERT_EQ(lumAdjustGamma(0, 0, &params, h.get(), nullptr), 0);
            EXPECT_EQ(colours(pictureIn(h.get())), expected);
            // The ordered sides are written back into the caller's record.
            EXPECT_EQ(params.left, 1);
            EXPECT_EQ(params.bottom, 7);
            if (bits == 32) {
                EXPECT_EQ(test::alphas(pictureIn(h.get())), alpha);
            }
        }
    }
}

// Red 255 has luminance 76.2, cut to 76. Green is the chosen channel and stays 0 under the curve,
// so red and blue share 76 / 0.4134 = 183.8, cut to 183.
TEST(Gamma, KeepLuminanceOnPureRed)
{
    Handle h = uniform(1, 1, 24, 0x0000FF);
    LumGammaParams params{0.5, 0x102, 0, 0, 1, 1};
    ASSERT_EQ(lumAdjustGamma(0, 0, &params, h.get(), nullptr), 0);
    EXPECT_EQ(pictureIn(h.get()).colorAt(0, 0), packColor(183, 0, 183));
}

TEST(Gamma, SixteenAndThirtyTwoBitPixels)
{
    const auto curve = halfGammaCurve();
    // 16 bits: decoded to 8-bit channels, curved, encoded again.
    Handle h16 = noisePicture(6, 3, 16, 4);
    const auto expected16 =
        reference::applyPerPixel(colours(pictureIn(h16.get())), 6, 0, 0, 6, 3, [&](Rgb c) {
            return Rgb{curve[size_t(c.r)] & 0xF8, c.g, c.b};
        });
    LumGammaParams params{0.5, 1, 0, 0, 6, 3};
    ASSERT_EQ(lumAdjustGamma(0, 0, &params, h16.get(), nullptr), 0);
    // Keeps the top five bits of each channel, so the comparison does not depend on how the low
    // three bits are filled in when a pixel is read.
    auto narrowed = [](std::vector<uint32_t> v) {
        for (auto& c : v) {
            const uint32_t r = (c & 0xF8), g = (c >> 8) & 0xF8, b = (c >> 16) & 0xF8;
            c = r | (g << 8) | (b << 16);
        }
        return v;
    };
    EXPECT_EQ(narrowed(colours(pictureIn(h16.get()))), narrowed(expected16));

    // 32 bits: the fourth byte is never written.
    Handle h32 = noisePicture(4, 4, 32, 8, true);
    const std::vector<uint8_t> alpha = test::alphas(pictureIn(h32.get()));
    // The record still holds the right side of the 6-pixel picture, so this call has to be
    // refused.
    ASSERT_EQ(lumAdjustGamma(0, 0, &params, h32.get(), nullptr), -1); // rectangle wider than 4
    LumGammaParams all{2.0, 0, 0, 0, 4, 4};
    ASSERT_EQ(lumAdjustGamma(0, 0, &all, h32.get(), nullptr), 0);
    EXPECT_EQ(test::alphas(pictureIn(h32.get())), alpha);
}

TEST(ToneCurve, InvertedCurveKeepsChromaAndReports)
{
    LumToneCurveParams params{};
    // Reverses the 256 levels, so that the entry for i matches the 255 - int(lum) used in the
    // expectation.
    for (int i = 0; i < 256; ++i)
        params.curve[i] = uint8_t(255 - i);
    params.channel = 0;
    params.right = 100;
    params.bottom = 100;
    Handle h = noisePicture(100, 100, 24, 21);
    const auto expected =
        reference::applyPerPixel(colours(pictureIn(h.get())), 100, 0, 0, 100, 100, [](Rgb c) {
            // The curve changes the truncated luminance; cb and cr come from the original colour.
            return reference::back(255 - int(reference::lum(c)), reference::cbOf(c), reference::crOf(c));
        });
    Reports reports;
    const LumCallback callback = reports.callback();
    ASSERT_EQ(lumAdjustGamma2(0, 0, &params, h.get(), &callback), 0);
    EXPECT_EQ(colours(pictureIn(h.get())), expected);
    // 10,000 pixels: two reports announced, step 5,000, total n.
    using R = std::array<int32_t, 3>;
    // The end appears twice, once as the last step and once as the closing report.
    EXPECT_EQ(reports.seen,
              (std::vector<R>{{3, 10000, 0}, {3, 10000, 5000}, {3, 10000, 10000}, {3, 10000, 10000}}));
    // A null record is refused with -1.
    EXPECT_EQ(lumAdjustGamma2(0, 0, nullptr, h.get(), nullptr), -1);
}

// Channel 2 is green. The 1 x 1 rectangle would cover one pixel, yet the greens of all 16 entries
// must be halved.
TEST(ToneCurve, PalettesIgnoreTheRectangle)
{
    Handle h = noisePicture(4, 4, 4, 13);
    Picture& p = pictureIn(h.get());
    LumToneCurveParams params{};
    for (int i = 0; i < 256; ++i)
        params.curve[i] = uint8_t(i / 2);
    params.channel = 2;
    params.right = params.bottom = 1;
    // Saved first, because the call changes the palette that p refers to.
    std::vector<uint8_t> greens;
    for (int i = 0; i < 16; ++i)
        greens.push_back(p.palette()[i].green);
    ASSERT_EQ(lumAdjustGamma2(0, 0, &params, h.get(), nullptr), 0);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(p.palette()[i].green, greens[size_t(i)] / 2) << i;
}

} // namespace
} // namespace lumora

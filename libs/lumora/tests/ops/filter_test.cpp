/*
 * Checks lumFilter against a slow model that applies the filter rule pixel by pixel. A FilterRule
 * holds the kernels, divisor, offset and colour options that a mode number should stand for, and
 * referenceFilter turns a picture and such a rule into the expected colours. The comparison tests
 * make a noise picture, compute the expectation, call lumFilter and then compare the whole
 * picture, so pixels outside the rectangle are checked too. The expectation has to come first,
 * because the call overwrites the picture. Other tests pin down error codes, hand-worked values
 * and progress reports.
 */
#include <gtest/gtest.h>

#include "reference.h"

namespace lumora {
namespace {

using reference::Rgb;
using test::colours;
using test::Handle;
using test::noisePicture;
using test::pictureIn;

using Kernel = std::array<std::array<int64_t, 5>, 5>;

// Positions that are not listed keep the zero from k{}. The caller must pass at most five lists of
// at most five values, since k has no room for more. The outer list becomes the first index, which
// referenceFilter uses as the column offset, so a kernel written here looks transposed against the
// picture.
Kernel rows(std::initializer_list<std::initializer_list<int64_t>> r)
{
    Kernel k{};
    size_t i = 0;
    for (auto row : r) {
        size_t j = 0;
        for (int64_t v : row)
            k[i][j++] = v;
        ++i;
    }
    return k;
}

// The filter as written: a clamped working copy of packed colours (or grey
// levels), windows w[i][j] = copy(x + i - h, y + j - h), then threshold and
// invert. Sums in 64 bits (the built-in kernels never leave 32).
struct FilterRule {
    // Switches to a 3 x 3 window and takes the middle of its nine values; kernels, divisor and
    // offset are then not read.
    bool median = false;
    // The results of several kernels are made positive and added, which is how an edge filter in
    // two directions is expressed.
    std::vector<Kernel> kernels;
    // Applied to each kernel's sum on its own, division before offset. The divisor must not be 0.
    int64_t divisor = 1, offset = 0;
    // Grey replaces a colour by its truncated luminance before the window is read; invert is the
    // last step of all.
    bool grey = false, invert = false;
    // A negative value turns this step off. 0 is a real threshold, which leaves black where the
    // luminance is below 1.
    int threshold = -1;
};

// Returns the colours of the whole picture, changed in columns left to right - 1 and rows top to
// bottom - 1. The sides must already be in order and inside the picture, because out is indexed as
// given; the clamp applies to window reads.
std::vector<uint32_t> referenceFilter(const Picture& p, const FilterRule& s, int left, int top, int right,
                                      int bottom)
{
    // Windows read this snapshot while results go to out, so a filtered pixel does not feed into
    // its neighbours.
    const std::vector<uint32_t> before = colours(p);
    // h is the reach of the window from its centre: 1 gives 3 x 3, 2 gives 5 x 5.
    const int W = p.width(), H = p.height(), h = s.median ? 1 : 2;
    auto copyAt = [&](int x, int y) {
        // Clamping repeats the border pixels outwards: for x = 0 the window columns -2, -1 and 0
        // read column 0.
        const uint32_t c = before[size_t(std::clamp(y, 0, H - 1) * W + std::clamp(x, 0, W - 1))];
        // A grey level sits in the lowest byte, which is why the grey path computes channel 0
        // alone.
        return s.grey ? uint32_t(int(reference::lum(reference::rgbOf(c)))) : c;
    };
    std::vector<uint32_t> out = before;
    for (int x = left; x < right; ++x)
        for (int y = top; y < bottom; ++y) {
            int v[3];
            for (int ch = 0; ch < (s.grey ? 1 : 3); ++ch) {
                // i moves along x and j along y, so k[i] holds the weights of one picture column
                // from top to bottom.
                auto value = [&](int i, int j) {
                    return int64_t((copyAt(x + i - h, y + j - h) >> (8 * ch)) & 0xFF);
                };
                if (s.median) {
                    std::vector<int64_t> nine;
                    for (int i = 0; i < 3; ++i)
                        for (int j = 0; j < 3; ++j)
                            nine.push_back(value(i, j));
                    // With nine values, index 4 is the middle from either end, so the sort
                    // direction does not affect the result.
                    std::sort(nine.begin(), nine.end(), std::greater<>());
                    v[ch] = int(nine[4]);
                    continue;
                }
                int64_t total = 0;
                for (const Kernel& k : s.kernels) {
                    int64_t sum = 0;
                    for (int i = 0; i < 5; ++i)
                        for (int j = 0; j < 5; ++j)
                            sum += k[size_t(i)][size_t(j)] * value(i, j);
                    // Integer division drops the fraction towards zero before the offset is added
                    // and the sign removed: a sum of 9 with divisor -2 and offset -7 gives -4,
                    // then -11, then 11. Adding two kernels' sums before this step would let
                    // opposite signs cancel.
                    total += std::llabs(sum / s.divisor + s.offset);
                }
                // total is a sum of absolute values, so it needs an upper limit but no lower one.
                v[ch] = int(std::min<int64_t>(total, 255));
            }
            Rgb c = s.grey ? Rgb{v[0], v[0], v[0]} : Rgb{v[0], v[1], v[2]};
            // Tests the filtered colour, not the original. The luminance is cut to an integer and
            // must exceed the threshold: with 64, an integer luminance of 64 gives black and 65
            // gives white.
            if (s.threshold >= 0)
                c = int(reference::lum(c)) > s.threshold ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
            // Comes after the threshold, so with both set it exchanges black and white.
            if (s.invert)
                c = {255 - c.r, 255 - c.g, 255 - c.b};
            out[size_t(y * W + x)] = reference::packed(c);
        }
    return out;
}

// Read by columns: the picture row above the pixel counts +1 and the row below -1, over three
// columns.
const Kernel kEdgeA =
    rows({{0, 0, 0, 0, 0}, {0, 1, 0, -1, 0}, {0, 1, 0, -1, 0}, {0, 1, 0, -1, 0}, {0, 0, 0, 0, 0}});
// The same difference with the directions exchanged: left column minus right column, over three
// rows.
const Kernel kEdgeB =
    rows({{0, 0, 0, 0, 0}, {0, 1, 1, 1, 0}, {0, 0, 0, 0, 0}, {0, -1, -1, -1, 0}, {0, 0, 0, 0, 0}});
// Like kEdgeA, with the difference in the middle column counted twice.
const Kernel kEdgeC =
    rows({{0, 0, 0, 0, 0}, {0, 1, 0, -1, 0}, {0, 2, 0, -2, 0}, {0, 1, 0, -1, 0}, {0, 0, 0, 0, 0}});
// Like kEdgeB, with the difference in the middle row counted twice.
const Kernel kEdgeD =
    rows({{0, 0, 0, 0, 0}, {0, 1, 2, 1, 0}, {0, 0, 0, 0, 0}, {0, -1, -2, -1, 0}, {0, 0, 0, 0, 0}});
// The weights add up to 14, the divisor used with it below, so flat areas keep their value.
const Kernel kBlur3 =
    rows({{0, 0, 0, 0, 0}, {0, 1, 2, 1, 0}, {0, 2, 2, 2, 0}, {0, 1, 2, 1, 0}, {0, 0, 0, 0, 0}});
// The weights add up to 2 + 6 + 6 + 6 + 2 = 22.
const Kernel kBlur5a =
    rows({{0, 1, 0, 1, 0}, {1, 1, 2, 1, 1}, {0, 2, 2, 2, 0}, {1, 1, 2, 1, 1}, {0, 1, 0, 1, 0}});
// The same inner 3 x 3 weights as kBlur5a, but the ones in the outer ring sit on the positions
// that kernel leaves at 0. The sum is again 22.
const Kernel kBlur5b =
    rows({{1, 0, 1, 0, 1}, {0, 1, 2, 1, 0}, {1, 2, 2, 2, 1}, {0, 1, 2, 1, 0}, {1, 0, 1, 0, 1}});
// Here the whole outer ring counts 1, which gives 5 + 6 + 8 + 6 + 5 = 30.
const Kernel kBlur5c =
    rows({{1, 1, 1, 1, 1}, {1, 1, 2, 1, 1}, {1, 2, 2, 2, 1}, {1, 1, 2, 1, 1}, {1, 1, 1, 1, 1}});
// The four diagonal neighbours count -1, so the weights add up to c - 4. The cases use that sum as
// the divisor, for example 23 with 19, which leaves flat areas unchanged.
Kernel sharpen(int c)
{
    return rows({{0, 0, 0, 0, 0}, {0, -1, 0, -1, 0}, {0, 0, c, 0, 0}, {0, -1, 0, -1, 0}, {0, 0, 0, 0, 0}});
}

TEST(Filter, EveryKindMatchesTheRule)
{
    struct Case {
        uint32_t mode;
        // The braces below fill the fields in order: median, kernels, divisor, offset, grey,
        // invert, threshold. Fields left out keep their defaults, so an edge rule has divisor 1
        // and no threshold.
        FilterRule rule;
    } cases[] = {
        {0x000, {false, {kEdgeA}}},
        {0x010, {false, {kEdgeB}}},
        {0x020, {false, {kEdgeA, kEdgeB}}},
        {0x030, {false, {kEdgeC}}},
        {0x040, {false, {kEdgeD}}},
        {0x050, {false, {kEdgeC, kEdgeD}}},
        {0x001, {true, {}}},
        {0x011, {false, {kBlur3}, 14}},
        {0x021, {false, {kBlur5a}, 22}},
        {0x031, {false, {kBlur5b}, 22}},
        {0x041, {false, {kBlur5c}, 30}},
        {0x070, {false, {sharpen(6)}, 2}},
        {0x0A0, {false, {sharpen(11)}, 7}},
        {0x0D0, {false, {sharpen(23)}, 19}},
        {0x060, {false, {sharpen(5)}, 1}}, // any other kind
        {0x0F1, {false, {sharpen(5)}, 1}}, // any other kind ending in 1
        {0x2011, {false, {kBlur3}, 14}},   // grey bit ignored for kinds ending in 1
        {0x1F001, {true, {}}},             // so are invert and threshold
        {0x2020, {false, {kEdgeA, kEdgeB}, 1, 0, true}},
        {0x1000, {false, {kEdgeA}, 1, 0, false, true}},
        {0x8000 | 0x20000 | 0x090,
         {false, {sharpen(8)}, 4, 0, false, false, 64}}, // first threshold bit decides
        {0x80000 | 0x2000 | 0x1000 | 0x050, {false, {kEdgeC, kEdgeD}, 1, 0, true, true, 224}},
        {0x80000070, {false, {sharpen(6)}, 2}},
    };
    for (int bits : {24, 32}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << bits << " bits, mode " << std::hex << c.mode);
            Handle h = noisePicture(13, 11, bits, 31, bits == 32);
            // The model needs the sides in order, while the call below gets them exchanged.
            const auto expected = referenceFilter(pictureIn(h.get()), c.rule, 2, 3, 11, 9);
            const auto alpha = bits == 32 ? test::alphas(pictureIn(h.get())) : std::vector<uint8_t>{};
            LumFilterParams params{};
            params.left = 11, params.top = 9, params.right = 2, params.bottom = 3; // swapped sides
            ASSERT_EQ(lumFilter(0, c.mode, &params, h.get(), nullptr), 0);
            EXPECT_EQ(colours(pictureIn(h.get())), expected);
            // The call writes the ordered sides back into the caller's record.
            EXPECT_EQ(params.left, 2);
            EXPECT_EQ(params.top, 3);
            // Alpha is compared apart from the colours: it must stay as it was, inside the
            // rectangle too.
            if (bits == 32) {
                EXPECT_EQ(test::alphas(pictureIn(h.get())), alpha);
            }
        }
    }
}

// Mode 0xFF0 takes the kernel, divisor, offset and mirror flag from the parameters, so each case
// states its numbers twice: flat for the call and as a Kernel for the model.
TEST(Filter, CustomKernelsWithMirrorOffsetAndLargeCoefficients)
{
    Kernel k{};
    int32_t flat[25];
    for (int i = 0; i < 25; ++i) {
        // Gives scattered weights from -5 to 5, beginning -5, 2, -2, so that a mix-up of positions
        // shows in the result.
        flat[i] = (i * 7) % 11 - 5;
        k[size_t(i / 5)][size_t(i % 5)] = flat[i];
    }
    Kernel mirrored{};
    // The mirror reverses j, which runs along y, so the second kernel is flipped top to bottom
    // rather than left to right.
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            mirrored[size_t(i)][size_t(j)] = k[size_t(i)][size_t(4 - j)];
    Kernel huge{};
    int32_t hugeFlat[25] = {};
    hugeFlat[12] = 40000000; // 255 x 40,000,000 leaves 32 bits: computed in 64 bits
    // Nearly cancels the centre weight. Two pixels of 100 give 4,000,000,000 - 3,999,999,900 =
    // 100, so a small result depends on two large products being exact.
    hugeFlat[0] = -39999999;
    huge[2][2] = 40000000;
    huge[0][0] = -39999999;
    // Forty times larger: sums leave 16 bits and go through 32-bit sums and the table.
    int32_t scaledFlat[25];
    Kernel scaledK{};
    for (int i = 0; i < 25; ++i) {
        scaledFlat[i] = flat[i] * 40;
        scaledK[size_t(i / 5)][size_t(i % 5)] = scaledFlat[i];
    }
    struct Case {
        const int32_t* kernel;
        int32_t divisor, offset, mirror;
        FilterRule rule;
    } cases[] = {
        {flat, 3, 10, 0, {false, {k}, 3, 10}},
        {flat, 511, 1, 0, {false, {k}, 511, 1}},
        {scaledFlat, 97, -3, 0, {false, {scaledK}, 97, -3}},
        {flat, -2, -7, 1, {false, {k, mirrored}, -2, -7}},
        {hugeFlat, 1000000, 0, 0, {false, {huge}, 1000000, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.divisor);
        Handle h = noisePicture(9, 8, 24, 41);
        const auto expected = referenceFilter(pictureIn(h.get()), c.rule, 0, 0, 9, 8);
        LumFilterParams params{};
        params.right = 9, params.bottom = 8;
        std::copy(c.kernel, c.kernel + 25, params.kernel);
        params.divisor = c.divisor, params.offset = c.offset, params.mirror = c.mirror;
        ASSERT_EQ(lumFilter(0, 0xFF0, &params, h.get(), nullptr), 0);
        EXPECT_EQ(colours(pictureIn(h.get())), expected);
    }
}

// The row kernels work on interleaved channel values in chunks and vectors
// of 16 or 32 lanes: picture widths around those sizes (one chunk is 2,048
// values, so 700 pixels of 3 or 4 bytes take two), heights below the
// window, rectangles touching one side, and every depth the filters take.
TEST(Filter, SizesDepthsAndRectanglesMatchTheRule)
{
    struct Kind {
        uint32_t mode;
        FilterRule rule;
    } kinds[] = {
        {0x001, {true, {}}},
        {0x041, {false, {kBlur5c}, 30}},
        {0x021, {false, {kBlur5a}, 22}},
        {0x050, {false, {kEdgeC, kEdgeD}}},
        {0x0D0, {false, {sharpen(23)}, 19}},
        {0x2010, {false, {kEdgeB}, 1, 0, true}},
    };
    struct Size {
        int32_t width, height;
    } sizes[] = {{1, 1}, {2, 3}, {5, 2}, {17, 4}, {33, 6}, {70, 5}, {700, 3}};
    for (int bits : {16, 24, 32})
        for (const Size& size : sizes)
            for (const Kind& kind : kinds) {
                SCOPED_TRACE(testing::Message() << bits << " bits, " << size.width << " x " << size.height
                                                << ", mode " << std::hex << kind.mode);
                Handle h =
                    noisePicture(size.width, size.height, bits, uint32_t(size.width * 7 + bits), bits == 32);
                // The whole picture, then a rectangle that ends one pixel short
                // of the right and bottom sides (where it can).
                const int32_t right = std::max(1, size.width - 1), bottom = std::max(1, size.height - 1);
                // The limits keep the rectangle from being empty: width 17 gives columns 2 to 15,
                // width 2 gives column 0 alone, and a 1 x 1 picture is filtered whole again.
                const int32_t left = std::min(2, right - 1), top = std::min(1, bottom - 1);
                // Both passes share one picture, so the second filters the output of the first.
                // The expectation and the alpha copy are therefore taken anew inside this loop.
                for (int pass = 0; pass < 2; ++pass) {
                    LumFilterParams params{};
                    if (pass == 0) {
                        params.right = size.width, params.bottom = size.height;
                    } else {
                        params.left = left, params.top = top, params.right = right, params.bottom = bottom;
                    }
                    auto expected = referenceFilter(pictureIn(h.get()), kind.rule, params.left, params.top,
                                                    params.right, params.bottom);
                    if (bits == 16) // a 5-5-5 pixel keeps the top five bits of each channel
                        for (uint32_t& c : expected) {
                            // The low three bits are refilled from the top three: 200 becomes 200
                            // | 6 = 206. A value already in that form stays the same, so pixels
                            // outside the rectangle can go through this step as well.
                            Rgb v = reference::rgbOf(c);
                            for (int* channel : {&v.r, &v.g, &v.b})
                                *channel = ((*channel >> 3) << 3) | (*channel >> 5);
                            c = reference::packed(v);
                        }
                    const auto alpha = bits == 32 ? test::alphas(pictureIn(h.get())) : std::vector<uint8_t>{};
                    ASSERT_EQ(lumFilter(0, kind.mode, &params, h.get(), nullptr), 0);
                    EXPECT_EQ(colours(pictureIn(h.get())), expected);
                    if (bits == 32) {
                        EXPECT_EQ(test::alphas(pictureIn(h.get())), alpha);
                    }
                }
            }
}

// Kernel rows that are whole multiples of one another (and zero rows) share
// their column sums; divisors beyond the float quotient's range and negative
// ones go through the exact multiply, offsets through the float quotient.
TEST(Filter, CustomKernelsOfRepeatedRows)
{
    const int32_t base[5] = {2, -1, 3, 0, -2};
    // With the zero kernel the picture drops out of the result: offset 9 gives level 9 in every
    // channel, and offset 0 gives black.
    int32_t multiples[25], zero[25] = {};
    // Rows that mirror about their centre are summed three at a time: five of
    // them, and two pairs around one that does not mirror.
    const int32_t mirrored[25] = {1, 2, 3, 2, 1, 0, 1, 0, 1, 0, 2, 1, 4, 1, 2, 3, 1, 5, 1, 3, 4, 1, 6, 1, 4};
    const int32_t mixed[25] = {1, 2, 3, 2, 1, 0, 1, 0, 1, 0, 2, -1, 0, 1, -2, 5, 0, 1, 0, 5, 1, 1, 1, 1, 1};
    Kernel k{}, none{}, kMirrored{}, kMixed{};
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            // The row factors come out as -2, -1, 0, 1 and -6, so row 2 is zero and row 4 is three
            // times row 0.
            multiples[i * 5 + j] = (i - 2) * base[j] * (i == 4 ? -3 : 1);
            k[size_t(i)][size_t(j)] = multiples[i * 5 + j];
            kMirrored[size_t(i)][size_t(j)] = mirrored[i * 5 + j];
            kMixed[size_t(i)][size_t(j)] = mixed[i * 5 + j];
        }
    struct Case {
        const int32_t* kernel;
        int32_t divisor, offset;
        FilterRule rule;
    } cases[] = {
        {multiples, 1000, 0, {false, {k}, 1000, 0}}, {multiples, 700, 0, {false, {k}, 700, 0}},
        {multiples, -7, 0, {false, {k}, -7, 0}},     {multiples, 1, 0, {false, {k}, 1, 0}},
        {multiples, 5, -40, {false, {k}, 5, -40}},   {zero, 3, 9, {false, {none}, 3, 9}},
        {zero, 3, 0, {false, {none}, 3, 0}},         {mirrored, 67, 0, {false, {kMirrored}, 67, 0}},
        {mixed, 33, 0, {false, {kMixed}, 33, 0}},
    };
    for (const Case& c : cases) {
        // Divisor 3 occurs twice, so the offset is needed to tell those cases apart.
        SCOPED_TRACE(testing::Message() << "divisor " << c.divisor << ", offset " << c.offset);
        Handle h = noisePicture(37, 7, 24, 43);
        const auto expected = referenceFilter(pictureIn(h.get()), c.rule, 0, 0, 37, 7);
        LumFilterParams params{};
        params.right = 37, params.bottom = 7;
        std::copy(c.kernel, c.kernel + 25, params.kernel);
        params.divisor = c.divisor, params.offset = c.offset;
        ASSERT_EQ(lumFilter(0, 0xFF0, &params, h.get(), nullptr), 0);
        EXPECT_EQ(colours(pictureIn(h.get())), expected);
    }
}

TEST(Filter, ArgumentsAreCheckedInOrder)
{
    Handle paletted = noisePicture(4, 4, 8, 1);
    // The depth and the null record are both unacceptable here; -552 rather than -1 shows that the
    // depth is checked first.
    EXPECT_EQ(lumFilter(0, 0x011, nullptr, paletted.get(), nullptr), -552);
    Handle h = noisePicture(4, 4, 24, 2);
    const std::vector<uint32_t> before = colours(pictureIn(h.get()));
    LumFilterParams params{};
    params.right = params.bottom = 4;
    EXPECT_EQ(lumFilter(0, 0x011, nullptr, h.get(), nullptr), -1);
    EXPECT_EQ(lumFilter(0, 0x011, &params, nullptr, nullptr), -1);
    // A kind whose last digit is 2 or F is refused, whereas the accepted kinds in these tests end
    // in 0 or 1.
    EXPECT_EQ(lumFilter(0, 0x002, &params, h.get(), nullptr), -1);
    EXPECT_EQ(lumFilter(0, 0x00F, &params, h.get(), nullptr), -1);
    EXPECT_EQ(lumFilter(0, 0xFF0, &params, h.get(), nullptr), -1); // custom divisor 0
    // One column past the width. The right side is exclusive, so 4 is the largest value this
    // picture accepts.
    params.right = 5;
    EXPECT_EQ(lumFilter(0, 0x011, &params, h.get(), nullptr), -1);
    // None of the refused calls may have changed a pixel.
    EXPECT_EQ(colours(pictureIn(h.get())), before);
}

// Makes a 24-bit picture of one colour. Red is the low byte of color, so 0x336699 means red 0x99,
// green 0x66 and blue 0x33.
Handle filled(int32_t w, int32_t h, uint32_t color)
{
    Handle handle(lumCreateImage(0, w, h, 24, 0));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            pictureIn(handle.get()).setColorAt(x, y, color);
    return handle;
}

TEST(Filter, WorkedExamples)
{
    LumFilterParams whole{};
    whole.right = whole.bottom = 5;
    { // a single white pixel vanishes under the median
        // A 3 x 3 window holds the white pixel at most once, so at least eight zeros remain and
        // the middle value is 0.
        Handle h = filled(5, 5, 0);
        pictureIn(h.get()).setColorAt(2, 2, 0xFFFFFF);
        ASSERT_EQ(lumFilter(0, 0x001, &whole, h.get(), nullptr), 0);
        EXPECT_EQ(colours(pictureIn(h.get())), std::vector<uint32_t>(25, 0));
    }
    { // blur 3 of a flat picture keeps it: divisor 14 is the weight sum
        // For the blue byte 0x33: 51 x 14 = 714, and 714 / 14 = 51, with nothing lost to
        // truncation.
        Handle h = filled(5, 5, 0x336699);
        ASSERT_EQ(lumFilter(0, 0x011, &whole, h.get(), nullptr), 0);
        EXPECT_EQ(colours(pictureIn(h.get())), std::vector<uint32_t>(25, 0x336699));
    }
    // On a flat area the weights of both edge kernels cancel: 3 x 128 - 3 x 128 = 0. The 0x1000
    // bit then turns 0 into 255.
    for (uint32_t mode : {0x020u, 0x1020u}) { // flat: no edges, black; inverted white
        Handle h = filled(5, 5, 0x808080);
        ASSERT_EQ(lumFilter(0, mode, &whole, h.get(), nullptr), 0);
        EXPECT_EQ(colours(pictureIn(h.get())), std::vector<uint32_t>(25, mode == 0x020 ? 0u : 0xFFFFFFu));
    }
    { // sharpen 0x070: (6 x 100 - 4 x 50) / 2 = 200
        Handle h = filled(5, 5, 0);
        Picture& p = pictureIn(h.get());
        p.setColorAt(2, 2, 0x646464);
        for (auto [x, y] : {std::pair{1, 1}, {3, 1}, {1, 3}, {3, 3}})
            p.setColorAt(x, y, 0x323232);
        LumFilterParams one{};
        // A rectangle of one pixel, so the diagonal neighbours keep their colour and the centre
        // alone is worked out.
        one.left = 2, one.top = 2, one.right = 3, one.bottom = 3;
        ASSERT_EQ(lumFilter(0, 0x070, &one, h.get(), nullptr), 0);
        EXPECT_EQ(p.colorAt(2, 2), 0xC8C8C8u);
    }
    { // edge A responds to changes from row to row, edge B from column to column
        Handle rowsChange = filled(5, 5, 0);
        Handle columnsChange = filled(5, 5, 0);
        for (int i = 0; i < 5; ++i) {
            pictureIn(rowsChange.get()).setColorAt(i, 3, 0x0A0A0A);
            pictureIn(columnsChange.get()).setColorAt(3, i, 0x0A0A0A);
        }
        LumFilterParams centre{};
        centre.left = 2, centre.top = 2, centre.right = 3, centre.bottom = 3;
        // A separate copy for the second call, because lumFilter can rewrite the sides in the
        // record it is given.
        LumFilterParams again = centre;
        ASSERT_EQ(lumFilter(0, 0x000, &centre, rowsChange.get(), nullptr), 0);
        ASSERT_EQ(lumFilter(0, 0x000, &again, columnsChange.get(), nullptr), 0);
        // Row 3 lies below the centre: three pixels of 10 count -1, the sum is -30, and its
        // absolute value is 0x1E.
        EXPECT_EQ(pictureIn(rowsChange.get()).colorAt(2, 2), 0x1E1E1Eu);
        // Column 3 holds 10 both above and below the centre, so +10 and -10 cancel.
        EXPECT_EQ(pictureIn(columnsChange.get()).colorAt(2, 2), 0u);
    }
    { // a one-pixel corner rectangle sees the corner pixel replicated
        Handle h = noisePicture(4, 4, 24, 3);
        const uint32_t corner = pictureIn(h.get()).colorAt(3, 3);
        LumFilterParams last{};
        last.left = 3, last.top = 3, last.right = 4, last.bottom = 4;
        // Seen from (3, 3), the window columns and rows read 1, 2, 3, 3, 3, so the corner fills
        // nine positions, whose weights add up to 12 of the 30.
        const auto expected =
            referenceFilter(pictureIn(h.get()), FilterRule{false, {kBlur5c}, 30}, 3, 3, 4, 4);
        ASSERT_EQ(lumFilter(0, 0x041, &last, h.get(), nullptr), 0);
        EXPECT_EQ(colours(pictureIn(h.get())), expected);
        (void)corner;
    }
}

TEST(Filter, SixteenBitPicturesAndProgress)
{
    Handle h = noisePicture(7, 6, 16, 8);
    const auto expected = referenceFilter(pictureIn(h.get()), FilterRule{true, {}}, 0, 0, 7, 6);
    LumFilterParams params{};
    params.right = 7, params.bottom = 6;
    std::vector<int32_t> currents;
    // The lambda captures nothing and finds the vector through the address carried in user, so
    // currents must stay alive until the call returns.
    LumCallback callback{{[](LumProgress* p) {
                             reinterpret_cast<std::vector<int32_t>*>(p->user)->push_back(p->current);
                             EXPECT_EQ(p->kind, 8);
                             EXPECT_EQ(p->total, 42);
                         }},
                         reinterpret_cast<uint64_t>(&currents)};
    ASSERT_EQ(lumFilter(0, 0x001, &params, h.get(), &callback), 0);
    // The median of widened 5-bit values is a widened 5-bit value: exact.
    EXPECT_EQ(colours(pictureIn(h.get())), expected);
    // 7 x 6 = 42 pixels: start, halfway and end, with the end reported twice.
    EXPECT_EQ(currents, (std::vector<int32_t>{0, 21, 42, 42}));
}

} // namespace
} // namespace lumora

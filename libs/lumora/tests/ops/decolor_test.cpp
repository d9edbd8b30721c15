/*
 * Drives lumDecolor, which redraws one picture into another of equal size but different depth. The
 * mode's 0x100 to 0x400 values choose between a deeper copy, posterizing, median cut and black and
 * white, and further bits refine the choice, such as 0x80 for a fixed threshold. The tests fill a
 * source, create a blank destination, make the call and read back colours, indices or palette
 * entries. Expected values are worked out by hand or recomputed from the rule inside the test.
 * Median cut keeps its scan direction between calls, so its choice among equal entries depends on
 * what ran earlier.
 */
#include <gtest/gtest.h>

#include <set>

#include "../../src/ops/decolor_rules.h"
#include "reference.h"

namespace lumora {
namespace {

using test::colours;
using test::Handle;
using test::noisePicture;
using test::pictureIn;

// The picture comes back black, and many tests rely on that by setting only the pixels that
// differ.
Handle blank(int32_t w, int32_t h, int32_t bits)
{
    return Handle(lumCreateImage(0, w, h, bits, 0));
}

// Packs the entry the way colorAt does, with red in the lowest byte, so palette entries and pixels
// can be compared directly.
uint32_t entry(const Picture& p, uint32_t index)
{
    const PaletteEntry& e = p.palette()[index];
    return packColor(e.red, e.green, e.blue);
}

// An unknown mode or a depth pair the mode does not take gives -550, while a null handle or a size
// mismatch gives -1. A deeper copy needs a destination with more bits than its source: 1 to 4
// passes and 24 to 24 does not.
TEST(Decolor, DepthAndSizeRules)
{
    struct Case {
        uint32_t mode;
        int32_t source, destination;
        int32_t result;
    } cases[] = {
        {0x200, 24, 24, -550}, {0x200, 24, 8, 0},   {0x200, 8, 8, -550},  {0x200, 32, 8, -550},
        {0x200, 24, 1, -550},  {0x300, 16, 4, 0},   {0x300, 4, 4, -550},  {0x400, 24, 1, 0},
        {0x400, 32, 1, -550},  {0x400, 8, 4, -550}, {0x100, 8, 24, 0},    {0x100, 24, 24, -550},
        {0x100, 1, 4, 0},      {0x100, 24, 32, 0},  {0x000, 24, 8, -550}, {0x500, 24, 1, -550},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << c.mode << std::dec << " " << c.source << "->" << c.destination);
        Handle from = noisePicture(5, 4, c.source, 3);
        Handle to = blank(5, 4, c.destination);
        EXPECT_EQ(lumDecolor(0, c.mode, from.get(), to.get(), nullptr), c.result);
    }
    Handle from = noisePicture(5, 4, 24, 3);
    // 4 x 5 holds as many pixels as 5 x 4, so a check of the pixel count alone would let this
    // through.
    Handle other = blank(4, 5, 8);
    EXPECT_EQ(lumDecolor(0, 0x200, from.get(), other.get(), nullptr), -1);
    EXPECT_EQ(lumDecolor(0, 0x200, nullptr, other.get(), nullptr), -1);
    EXPECT_EQ(lumDecolor(0, 0x200, from.get(), nullptr, nullptr), -1);
}

TEST(Decolor, DeeperCopiesKeepEveryColour)
{
    for (auto [source, destination] : {std::pair{8, 24}, {4, 32}, {1, 8}, {4, 8}, {8, 16}, {16, 24}}) {
        SCOPED_TRACE(testing::Message() << source << "->" << destination);
        Handle from = noisePicture(7, 5, source, 19);
        Handle to = blank(7, 5, destination);
        ASSERT_EQ(lumDecolor(0, 0x100, from.get(), to.get(), nullptr), 0);
        std::vector<uint32_t> want = colours(pictureIn(from.get()));
        if (destination == 16) // five bits per channel, widened again
            for (uint32_t& c : want) {
                // The top three of the five kept bits are repeated below them, so 0 stays 0 and
                // 255 stays 255. For example 0x9D is cut to 0x98 and widened to 0x9C.
                const uint32_t r = c & 0xF8, g = (c >> 8) & 0xF8, b = (c >> 16) & 0xF8;
                c = packColor(r | r >> 5, g | g >> 5, b | b >> 5);
            }
        EXPECT_EQ(colours(pictureIn(to.get())), want);
    }
}

TEST(Decolor, PosterizeSixteenColoursFavouringRed)
{
    // Red on a ladder of 3.1 levels: 0..82 -> 0, 83..164 -> 121, 165..246 -> 242, 247.. -> 255;
    // green and blue on two levels: below 128 -> 0, from 128 -> 255.
    const int reds[] = {0, 82, 83, 164, 165, 246, 247, 255};
    // The level is the value divided by 255 / 3.1 = 82.26, cut to a whole number, and each level
    // adds 121. So 246 gives level 2 and 242, while 247 gives level 3 and 363, which is limited to
    // 255.
    const int expectedRed[] = {0, 0, 121, 121, 242, 242, 255, 255};
    Handle from = blank(8, 2, 24);
    for (int x = 0; x < 8; ++x) {
        pictureIn(from.get()).setColorAt(x, 0, packColor(uint32_t(reds[x]), 127, 128));
        pictureIn(from.get()).setColorAt(x, 1, packColor(uint32_t(reds[x]), 255, 0));
    }
    // Four reds with two green and blue pairs make 8 colours. With the prefilled black and white
    // that is 10 of 16 entries, so no pixel has to settle for a nearest match.
    Handle to = blank(8, 2, 4);
    ASSERT_EQ(lumDecolor(0, 0x10200, from.get(), to.get(), nullptr), 0);
    const Picture& p = pictureIn(to.get());
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(p.colorAt(x, 0), packColor(uint32_t(expectedRed[x]), 0, 255)) << x;
        EXPECT_EQ(p.colorAt(x, 1), packColor(uint32_t(expectedRed[x]), 255, 0)) << x;
    }
    // Black and white are prefilled; new colours follow in column order.
    EXPECT_EQ(entry(p, 0), 0u);
    EXPECT_EQ(entry(p, 1), 0xFFFFFFu);
    EXPECT_EQ(entry(p, 2), packColor(0, 0, 255)); // (0, 0) first
    EXPECT_EQ(entry(p, 3), packColor(0, 255, 0)); // (0, 1) next
    EXPECT_EQ(p.indexAt(0, 0), 2u);
    EXPECT_EQ(p.indexAt(0, 1), 3u);
}

TEST(Decolor, PosterizeBlackAndWhiteKeepsThePrefilledPalette)
{
    Handle from = blank(3, 3, 24);
    pictureIn(from.get()).setColorAt(1, 1, 0xFFFFFF);
    Handle to = blank(3, 3, 8);
    ASSERT_EQ(lumDecolor(0, 0x200, from.get(), to.get(), nullptr), 0);
    const Picture& p = pictureIn(to.get());
    EXPECT_EQ(p.indexAt(0, 0), 0u);
    EXPECT_EQ(p.indexAt(1, 1), 16u); // black, 15 greys, white
    EXPECT_EQ(entry(p, 16), 0xFFFFFFu);
    // Both source colours were found among the 17 prefilled entries, so nothing was appended after
    // them.
    EXPECT_EQ(entry(p, 17), 0u);
}

TEST(Decolor, PosterizeGreyAndAFullPalette)
{
    // Grey into 16 colours: trunc(Y) on a ladder of 15 levels (step 17, rise 18).
    Handle from = noisePicture(16, 16, 24, 77);
    Handle to = blank(16, 16, 4);
    ASSERT_EQ(lumDecolor(0, 0x400200, from.get(), to.get(), nullptr), 0);
    const auto before = colours(pictureIn(from.get()));
    const auto after = colours(pictureIn(to.get()));
    for (size_t i = 0; i < before.size(); ++i) {
        const int g = int(reference::lum(reference::rgbOf(before[i])));
        // A grey of 100 is on level 5 (100 / 17 = 5.88) and becomes 90; 255 reaches level 15, and
        // 270 is limited to 255. The results are 0, 18 and so on to 252, plus 255: 16 values,
        // which just fit the palette.
        const uint32_t level = uint32_t(std::min(255, int(g / (255.0 / 15)) * 18));
        EXPECT_EQ(after[i], level * 0x010101u) << i;
    }
    // 2.3 levels give 27 colours: once the palette is full, a colour takes
    // its nearest entry.
    Handle many = noisePicture(32, 32, 24, 5);
    Handle into = blank(32, 32, 4);
    ASSERT_EQ(lumDecolor(0, 0x200, many.get(), into.get(), nullptr), 0);
    const Picture& q = pictureIn(into.get());
    std::set<uint32_t> used;
    for (uint32_t c : colours(q))
        used.insert(c);
    // Four bits cannot show more than 16 colours, so this count means that every entry was filled
    // with a different colour and is used by some pixel.
    EXPECT_EQ(used.size(), 16u);
}

TEST(Decolor, BlackAndWhiteFixedThresholdAndSpeckle)
{
    Handle from = blank(4, 1, 24);
    // 127 and 128 lie on either side of the fixed threshold. Green and blue stay 0, so a luminance
    // taking about 0.3 of red would be near 76 even for 255, and white can only come from reading
    // red alone.
    const uint32_t greys[] = {128, 127, 137, 255};
    for (int x = 0; x < 4; ++x)
        pictureIn(from.get()).setColorAt(x, 0, packColor(greys[x], 0, 0));
    Handle to = blank(4, 1, 1);
    // Channel 0x10000: the red value is the grey level.
    ASSERT_EQ(lumDecolor(0, 0x10480, from.get(), to.get(), nullptr), 0);
    const Picture& p = pictureIn(to.get());
    EXPECT_EQ(p.indexAt(0, 0), 1u);
    EXPECT_EQ(p.indexAt(1, 0), 0u);
    EXPECT_EQ(p.indexAt(2, 0), 1u);
    EXPECT_EQ(entry(p, 0), 0u);
    EXPECT_EQ(entry(p, 1), 0xFFFFFFu);
    // Writes over the same destination, which p still refers to. The added 0x100000 bit turns on
    // the speckle: 137 flips, while 128, with remainder 9, keeps its white.
    ASSERT_EQ(lumDecolor(0, 0x110480, from.get(), to.get(), nullptr), 0);
    EXPECT_EQ(p.indexAt(2, 0), 0u); // 137 mod 17 = 1: flipped
    EXPECT_EQ(p.indexAt(0, 0), 1u);
}

// The automatic threshold as written, in signed 64 bits (valid while the
// sums stay small, as they do on these pictures).
int64_t referenceThreshold(const std::vector<int64_t>& h, int64_t n)
{
    // h holds the pixel count of each grey level and n their sum, which must not be 0. mu is the
    // mean grey, cut to a whole number.
    int64_t mu = 0;
    for (int i = 0; i < 256; ++i)
        mu += i * h[size_t(i)];
    mu /= n;
    int64_t a = 0, b = 0, best = 0, t0 = -1;
    for (int64_t t = 1; t <= 255; ++t) {
        int64_t below = 0, above = 0;
        for (int i = 0; i < 256; ++i)
            (i < t ? below : above) += i * h[size_t(i)];
        // a and b carry their last value into the next candidate, so t must run upward from 1
        // without gaps. The divisors are the numbers of bins on either side, and neither can be 0
        // for t in 1..255.
        a = (a + below) / t;
        b = (b + above) / (256 - t);
        int64_t P = 0, Q = 0, m = 0;
        for (int i = 0; i < 256; ++i) {
            const int64_t c = i < t ? a : b;
            P += h[size_t(i)] * (c - mu) * (c - mu);
            Q += (h[size_t(i)] - c) * (h[size_t(i)] - c) * h[size_t(i)];
            if (i >= t)
                m += h[size_t(i)];
        }
        int64_t score = 0;
        // m is 0 when no pixel is at or above t, and Q / m can be cut to 0. Either case leaves the
        // score at 0 instead of dividing by zero.
        if (m != 0 && Q / m != 0)
            score = (P / m) * (P / m) / ((Q / m) * (Q / m));
        // Only a strictly higher score replaces the best, so the lowest of several equal
        // candidates wins, and t0 stays -1 if none scores above 0.
        if (score > best)
            best = score, t0 = t;
    }
    return t0;
}

TEST(Decolor, AutomaticThresholdFollowsTheRule)
{
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        Handle from = test::photoPicture(12, 9, seed);
        // The same counts are kept twice because the reference works on signed values and
        // automaticThreshold takes unsigned ones.
        std::vector<int64_t> h(256);
        uint64_t counts[256] = {};
        for (uint32_t c : colours(pictureIn(from.get()))) {
            const int g = int(reference::lum(reference::rgbOf(c)));
            ++h[size_t(g)];
            ++counts[g];
        }
        // 108 is the 12 x 9 pixels of the picture and must equal the sum of the counts.
        const int64_t expected = referenceThreshold(h, 108);
        EXPECT_EQ(depth::automaticThreshold(counts, 108), expected);
        Handle to = blank(12, 9, 1);
        ASSERT_EQ(lumDecolor(0, 0x400, from.get(), to.get(), nullptr), 0);
        const auto before = colours(pictureIn(from.get()));
        const auto after = colours(pictureIn(to.get()));
        for (size_t i = 0; i < before.size(); ++i) {
            const uint32_t g = uint32_t(int(reference::lum(reference::rgbOf(before[i]))));
            EXPECT_EQ(after[i], g >= uint32_t(expected) ? 0xFFFFFFu : 0u) << i;
        }
    }
    // An all-black picture: no candidate has pixels above it, none scores, and
    // the threshold -1 (above every grey as unsigned) keeps everything black.
    uint64_t flat[256] = {};
    flat[0] = 50;
    EXPECT_EQ(depth::automaticThreshold(flat, 50), -1);
    Handle black = blank(5, 10, 24), out = blank(5, 10, 1);
    ASSERT_EQ(lumDecolor(0, 0x400, black.get(), out.get(), nullptr), 0);
    EXPECT_EQ(colours(pictureIn(out.get())), std::vector<uint32_t>(50, 0u));
    // Sums beyond 64 bits (a large picture) still give a threshold inside 1..255.
    uint64_t wide[256] = {};
    wide[10] = 6000000, wide[240] = 6000000, wide[128] = 3;
    // Only the range is checked, because referenceThreshold would overflow here: at t = 1 its b is
    // about 5.9 million, and its square times 6 million pixels is near 2e20, past the 64-bit limit
    // of 9.2e18.
    const int32_t t = depth::automaticThreshold(wide, 12000003);
    EXPECT_GE(t, 1);
    EXPECT_LE(t, 255);
}

TEST(MedianCut, TwoColoursIntoSixteen)
{
    Handle from = blank(6, 6, 24);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            pictureIn(from.get()).setColorAt(x, y, (x + y) % 3 ? 0x3C78B4 : 0x000000);
    Handle to = blank(6, 6, 4);
    ASSERT_EQ(lumDecolor(0, 0x300, from.get(), to.get(), nullptr), 0);
    const Picture& p = pictureIn(to.get());
    // The two masked colours (5 bits each) and fourteen black fillers.
    std::multiset<uint32_t> palette;
    for (uint32_t i = 0; i < 16; ++i)
        palette.insert(entry(p, i));
    // Black appears once for its own box and fourteen times as filler, which is why the palette is
    // gathered in a multiset.
    EXPECT_EQ(palette.count(0u), 15u);
    // Masking with 0xF8 turns red 0xB4 into 0xB0 and blue 0x3C into 0x38. The low bits stay 0,
    // unlike in the 16-bit copy, where they are filled again.
    EXPECT_EQ(palette.count(packColor(0xB0, 0x78, 0x38)), 1u);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(p.colorAt(x, y), (x + y) % 3 ? packColor(0xB0, 0x78, 0x38) : 0u);
}

TEST(MedianCut, BoxesSplitAtTheWeightedMedianOfTheWidestChannel)
{
    // Four colours apart along red only, weights 1, 1, 1, 5 on the checkerboard.
    Handle from = blank(8, 2, 24);
    const uint32_t reds[] = {0x08, 0x48, 0x88, 0xF8};
    // A checkerboard takes one pixel from each two-row column, so the number of columns is the
    // weight: one column for each of the first three reds and five for the last.
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 2; ++y)
            pictureIn(from.get()).setColorAt(x, y, reds[x < 3 ? x : 3]);
    Handle to = blank(8, 2, 4);
    ASSERT_EQ(lumDecolor(0, 0x300, from.get(), to.get(), nullptr), 0);
    std::set<uint32_t> palette;
    for (uint32_t i = 0; i < 16; ++i)
        palette.insert(entry(pictureIn(to.get()), i));
    // Four colours need only four of the 16 boxes, so none is averaged with another. The 0 comes
    // from the fillers, which the set folds into one.
    EXPECT_EQ(palette, (std::set<uint32_t>{0, 0x08, 0x48, 0x88, 0xF8}));
}

TEST(MedianCut, SeventeenWeightedColoursMatchTheSplitRule)
{
    // Seventeen reds 0, 8, ... 128 (kept whole by the 5-bit mask), colour k in
    // k % 3 + 1 columns, so each has that many checkerboard samples.
    std::vector<int> counts, reds;
    int width = 0;
    for (int k = 0; k < 17; ++k) {
        reds.push_back(8 * k);
        counts.push_back(k % 3 + 1);
        width += k % 3 + 1;
    }
    // Seventeen colours for 16 boxes leave exactly one box with two of them, so the weighted mean
    // is tested as well as the splits.
    Handle from = blank(width, 2, 24);
    for (int k = 0, x = 0; k < 17; ++k)
        for (int c = 0; c < counts[size_t(k)]; ++c, ++x)
            for (int y = 0; y < 2; ++y)
                pictureIn(from.get()).setColorAt(x, y, uint32_t(reds[size_t(k)]));
    // The split rule by hand: every box is a run of reds in ascending order.
    struct Box {
        size_t first, colors;
        long pixels;
    };
    std::vector<Box> boxes{{0, 17, 0}};
    for (int c : counts)
        boxes[0].pixels += c;
    while (boxes.size() < 16) {
        // The box count stands for "none picked yet". Fewer than 16 boxes hold 17 colours, so some
        // box always has at least two and pick ends up valid. Among equal pixel counts the
        // earliest box wins.
        size_t pick = boxes.size();
        for (size_t b = 0; b < boxes.size(); ++b)
            if (boxes[b].colors >= 2 && (pick == boxes.size() || boxes[b].pixels > boxes[pick].pixels))
                pick = b;
        Box& box = boxes[pick];
        const long half = box.pixels / 2;
        long running = counts[box.first];
        size_t taken = 1;
        // The limit leaves at least one colour for the other half. In the first split half is 33 /
        // 2 = 16, and the counts 1, 2, 3, 1, 2, 3, 1, 2, 3 reach 18, so nine colours stay and
        // eight move on.
        while (running < half && taken < box.colors - 1)
            running += counts[box.first + taken++];
        // Built before box is trimmed, since it needs the old totals. The push_back comes last
        // because it may move the vector's storage and leave the box reference dangling.
        const Box rest{box.first + taken, box.colors - taken, box.pixels - running};
        box.colors = taken;
        box.pixels = running;
        boxes.push_back(rest);
    }
    Handle to = blank(width, 2, 4);
    ASSERT_EQ(lumDecolor(0, 0x300, from.get(), to.get(), nullptr), 0);
    // The lower part of a split keeps its place and the upper part goes to the end, so box order
    // is also palette order. The mean is weighted by pixels and cut to a whole number.
    for (size_t b = 0; b < 16; ++b) {
        long sum = 0, n = 0;
        for (size_t i = boxes[b].first; i < boxes[b].first + boxes[b].colors; ++i)
            sum += long(reds[i]) * counts[i], n += counts[i];
        EXPECT_EQ(entry(pictureIn(to.get()), uint32_t(b)), uint32_t(sum / n)) << b;
    }
}

TEST(MedianCut, ScanDirectionAlternatesAcrossCalls)
{
    // A black pixel matches the black mean (entry 0) scanning upward and the
    // last black filler (entry 15) scanning downward.
    Handle from = blank(1, 1, 24);
    std::vector<uint32_t> seen;
    for (int i = 0; i < 4; ++i) {
        // All 16 entries are black and match equally well, so the index shows nothing but the
        // direction of the scan.
        Handle to = blank(1, 1, 4);
        ASSERT_EQ(lumDecolor(0, 0x300, from.get(), to.get(), nullptr), 0);
        seen.push_back(pictureIn(to.get()).indexAt(0, 0));
    }
    // The starting direction depends on how many pixels earlier calls matched, so both phases are
    // accepted and only the strict alternation is required.
    EXPECT_TRUE(seen == (std::vector<uint32_t>{0, 15, 0, 15}) ||
                seen == (std::vector<uint32_t>{15, 0, 15, 0}));
    // Within one picture, pixel after pixel column by column.
    Handle column = blank(1, 3, 24);
    Handle to = blank(1, 3, 4);
    ASSERT_EQ(lumDecolor(0, 0x300, column.get(), to.get(), nullptr), 0);
    const Picture& p = pictureIn(to.get());
    // The starting direction is unknown here too, so the pixels are compared with each other
    // instead of with 0 or 15.
    EXPECT_NE(p.indexAt(0, 0), p.indexAt(0, 1));
    EXPECT_EQ(p.indexAt(0, 0), p.indexAt(0, 2));
}

TEST(Decolor, ProgressCountsOneExtraItemBeforeThePixels)
{
    Handle from = noisePicture(10, 10, 24, 2);
    Handle to = blank(10, 10, 1);
    std::vector<int32_t> currents;
    // The lambda captures nothing, so it converts to the plain function pointer the callback
    // holds. The vector reaches it through user, as an address stored in an integer.
    LumCallback callback{{[](LumProgress* p) {
                             reinterpret_cast<std::vector<int32_t>*>(p->user)->push_back(p->current);
                             EXPECT_EQ(p->total, 150);
                         }},
                         reinterpret_cast<uint64_t>(&currents)};
    ASSERT_EQ(lumDecolor(0, 0x480, from.get(), to.get(), &callback), 0);
    // n = 100, step 50, total 150; the extra item shifts nothing onto a multiple.
    EXPECT_EQ(currents, (std::vector<int32_t>{0, 50, 100, 150}));
}

} // namespace
} // namespace lumora

// Histogram and colour count.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numeric>

#include "histogram/histogram_rows.h"
#include "histogram/hue_scale.h"
#include "test_support.h"

namespace lumora::test {
namespace {

uint32_t sum(const uint32_t (&bins)[256])
{
    return std::accumulate(std::begin(bins), std::end(bins), 0u);
}

TEST(LumGetHistogram, CountsABlackPictureInBinZero)
{
    Handle h(lumCreateImage(0, 100, 100, 24, 0));
    LumHistogram histogram{};
    ASSERT_EQ(lumGetHistogram(0, h.get(), &histogram, nullptr), 0);
    for (const uint32_t* bins : {histogram.red, histogram.green, histogram.blue, histogram.luminance,
                                 histogram.hue, histogram.chroma})
        EXPECT_EQ(bins[0], 2500u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(histogram.peakBin[i], 0u);
        EXPECT_EQ(histogram.peakCount[i], 2500u);
    }
    EXPECT_EQ(histogram.bitsPerPixel, 24u);
    // A second call adds to the counts.
    ASSERT_EQ(lumGetHistogram(0, h.get(), &histogram, nullptr), 0);
    EXPECT_EQ(histogram.red[0], 5000u);
    EXPECT_EQ(histogram.peakCount[0], 5000u);
}

TEST(LumGetHistogram, SamplesByPictureSize)
{
    struct Case {
        int32_t width, height;
        uint32_t samples;
    };
    const Case cases[] = {{3000, 1000, 187500}, {3000, 2000, 375 * 250}, {1000, 1000, 250000}, {3, 3, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width * c.height);
        Handle h(lumCreateImage(0, c.width, c.height, 8, 0));
        LumHistogram histogram{};
        ASSERT_EQ(lumGetHistogram(0, h.get(), &histogram, nullptr), 0);
        EXPECT_EQ(sum(histogram.red), c.samples);
        EXPECT_EQ(histogram.bitsPerPixel, 8u);
    }
}

TEST(LumGetHistogram, PlacesPureRedAndKeepsThePeakRule)
{
    Handle h(lumCreateImage(0, 4, 2, 24, 0));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            pictureIn(h.get()).setColorAt(x, y, packColor(255, 0, 0));
    pictureIn(h.get()).setColorAt(2, 0, packColor(128, 128, 128));
    LumHistogram histogram{};
    histogram.peakBin[4] = 77; // kept: the hue histogram's largest bin is bin 0
    ASSERT_EQ(lumGetHistogram(0, h.get(), &histogram, nullptr), 0);
    // Samples (0,0) and (2,0): red and grey.
    EXPECT_EQ(histogram.red[255], 1u);
    EXPECT_EQ(histogram.red[128], 1u);
    EXPECT_EQ(histogram.luminance[76], 1u);
    // Red's hue value 281 and chroma 34315 are outside the bins; grey counts at 0.
    EXPECT_EQ(sum(histogram.hue), 1u);
    EXPECT_EQ(histogram.hue[0], 1u);
    EXPECT_EQ(sum(histogram.chroma), 1u);
    // Ties keep the lower bin: red 128 (grey) and 255 both hold 1.
    EXPECT_EQ(histogram.peakBin[0], 128u);
    EXPECT_EQ(histogram.peakCount[0], 1u);
    EXPECT_EQ(histogram.peakBin[4], 77u);
    // Green holds 1 at bin 0 (red) and 1 at bin 128 (grey): no later bin beats
    // bin 0, so the peak bin keeps the caller's value.
    EXPECT_EQ(histogram.peakBin[1], 0u);
    EXPECT_EQ(histogram.peakCount[1], 1u);
}

// The rule as written, for comparison with the export's shortcuts.
LumHistogram referenceHistogram(const Picture& p)
{
    LumHistogram h{};
    h.bitsPerPixel = uint32_t(p.bitsPerPixel());
    const int64_t n = int64_t(p.width()) * p.height();
    const int step = n > 5000000 ? 8 : n <= 2500000 ? 2 : 4;
    for (int x = 0; x < p.width(); x += step)
        for (int y = 0; y < p.height(); y += step) {
            const uint32_t c = p.colorAt(x, y);
            const double r = redOf(c), g = greenOf(c), b = blueOf(c);
            const int lum = int(0.2989 * r + 0.5866 * g + 0.1145 * b);
            const double cb = 0.5 * b - (0.3312 * g + 0.1688 * r);
            const double cr = 0.5 * r - 0.4184 * g - 0.0816 * b;
            const int hue =
                cb == 0 ? 0 : int((std::atan2(cr, cb) * 57.29577951308232 + 90) * 1.4166666666666667);
            const int chroma = int(std::sqrt(cr * cr + cb * cb) * 255);
            ++h.red[redOf(c)];
            ++h.green[greenOf(c)];
            ++h.blue[blueOf(c)];
            ++h.luminance[lum];
            if (hue >= 0 && hue <= 255)
                ++h.hue[hue];
            if (chroma >= 0 && chroma <= 255)
                ++h.chroma[chroma];
        }
    uint32_t* tables[6] = {h.red, h.green, h.blue, h.luminance, h.hue, h.chroma};
    for (int i = 0; i < 6; ++i) {
        uint32_t best = tables[i][0];
        for (uint32_t bin = 1; bin < 256; ++bin)
            if (tables[i][bin] > best) {
                best = tables[i][bin];
                h.peakBin[i] = bin;
            }
        h.peakCount[i] = best;
    }
    return h;
}

TEST(LumGetHistogram, MatchesTheRuleOnNoiseNearNeutralColoursAndPhotos)
{
    Handle noise = noisePicture(401, 203, 24, 31);
    // Near-neutral colours land inside the hue and chroma bins.
    Handle greys(lumCreateImage(0, 64, 64, 24, 0));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            pictureIn(greys.get()).setColorAt(x, y, packColor(100 + x % 3, 100 + y % 3, 100 + (x + y) % 4));
    // Photos: busy stretches between flat ones, as a camera gives them.
    const std::string pictures = std::string(PELORA_SOURCE_DIR) + "/samples/pictures/";
    Handle harbour(lumLoadImage(0, (pictures + "harbour-intel.jpg").c_str()));
    Handle meadow(lumLoadImage(0, (pictures + "meadow-motorola.jpg").c_str()));
    ASSERT_NE(harbour, nullptr);
    ASSERT_NE(meadow, nullptr);
    for (LumHandle* h : {noise.get(), greys.get(), harbour.get(), meadow.get()}) {
        LumHistogram histogram{};
        ASSERT_EQ(lumGetHistogram(0, h, &histogram, nullptr), 0);
        const LumHistogram expected = referenceHistogram(pictureIn(h));
        EXPECT_EQ(std::memcmp(&histogram, &expected, sizeof histogram), 0);
    }
}

TEST(HueScale, GivesTheFormulasValueForEveryColour)
{
    int64_t mismatches = 0;
    for (uint32_t colour = 0; colour < (1u << 24); ++colour) {
        const double r = redOf(colour), g = greenOf(colour), b = blueOf(colour);
        const double cb = 0.5 * b - (0.3312 * g + 0.1688 * r);
        const double cr = 0.5 * r - 0.4184 * g - 0.0816 * b;
        if (cb == 0)
            continue;
        const int32_t expected = int32_t((std::atan2(cr, cb) * 57.29577951308232 + 90) * 1.4166666666666667);
        if (hueValue(cr, cb) != expected && ++mismatches < 5)
            ADD_FAILURE() << std::hex << colour;
    }
    EXPECT_EQ(mismatches, 0);
}

// The row counting against the rule for every 24-bit colour: side by side
// (every pixel a sample), a sample every fourth pixel, and every eighth of
// 32-bit pixels (the three ways the wide count reads samples), with runs of
// one colour among them.
TEST(HistogramRows, CountsEveryColourByTheRule)
{
    struct Layout {
        int32_t pixelBytes, step, repeat; // repeat: each colour this many times in a row
    } layouts[] = {{3, 1, 1}, {3, 4, 5}, {4, 8, 2}};
    constexpr int32_t kRowSamples = 4096;
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(testing::Message()
                     << layout.pixelBytes << " bytes, step " << layout.step << ", runs of " << layout.repeat);
        const int32_t advance = layout.pixelBytes * layout.step;
        std::vector<uint8_t> row(size_t(kRowSamples) * size_t(advance));
        HistogramCounts counts;
        LumHistogram expected{};
        uint32_t colour = 0;
        // The larger steps take every 7th colour, to keep the run short.
        const uint32_t stride = layout.step == 1 ? 1 : 7;
        for (uint64_t next = 0; next < (uint64_t{1} << 24);
             next += uint64_t(kRowSamples) * stride / uint64_t(layout.repeat)) {
            for (int32_t k = 0; k < kRowSamples; ++k) {
                colour = uint32_t((next + uint64_t(k / layout.repeat) * stride) & 0xFFFFFF);
                uint8_t* p = row.data() + size_t(k) * size_t(advance);
                p[0] = blueOf(colour);
                p[1] = greenOf(colour);
                p[2] = redOf(colour);
                const double r = redOf(colour), g = greenOf(colour), b = blueOf(colour);
                const double cb = 0.5 * b - (0.3312 * g + 0.1688 * r);
                const double cr = 0.5 * r - 0.4184 * g - 0.0816 * b;
                const int hue =
                    cb == 0 ? 0 : int((std::atan2(cr, cb) * 57.29577951308232 + 90) * 1.4166666666666667);
                const int chroma = int(std::sqrt(cr * cr + cb * cb) * 255);
                ++expected.red[redOf(colour)];
                ++expected.green[greenOf(colour)];
                ++expected.blue[blueOf(colour)];
                ++expected.luminance[int(0.2989 * r + 0.5866 * g + 0.1145 * b)];
                if (hue >= 0 && hue <= 255)
                    ++expected.hue[hue];
                if (chroma >= 0 && chroma <= 255)
                    ++expected.chroma[chroma];
            }
            countSamples(row.data(), kRowSamples, advance, int32_t(row.size()), counts);
        }
        LumHistogram actual{};
        counts.addTo(actual);
        EXPECT_EQ(std::memcmp(&actual, &expected, sizeof actual), 0);
    }
}

TEST(LumGetHistogram, RefusesBadArguments)
{
    Handle h(lumCreateImage(0, 2, 2, 24, 0));
    LumHistogram histogram{};
    EXPECT_EQ(lumGetHistogram(0, nullptr, &histogram, nullptr), LUM_ERROR);
    EXPECT_EQ(lumGetHistogram(0, h.get(), nullptr, nullptr), LUM_ERROR);
}

TEST(LumCountColor, CountsDistinctColours)
{
    Handle two(lumCreateImage(0, 50, 40, 24, 0));
    pictureIn(two.get()).setColorAt(49, 39, 0x123456);
    EXPECT_EQ(lumCountColor(0, 0, two.get(), nullptr), 2);
    Handle black(lumCreateImage(0, 1, 1, 32, 0));
    EXPECT_EQ(lumCountColor(0, 0, black.get(), nullptr), 1);

    // Indices 3 and 7 hold the same colour: one colour, plus index 0's black.
    Handle paletted(lumCreateImage(0, 10, 10, 8, 0));
    Picture& p = pictureIn(paletted.get());
    p.palette()[3] = p.palette()[7] = PaletteEntry{1, 2, 3, 0};
    p.setIndexAt(1, 1, 3);
    p.setIndexAt(2, 2, 7);
    EXPECT_EQ(lumCountColor(0, 0, paletted.get(), nullptr), 2);

    Handle noisy = noisePicture(300, 200, 24, 4);
    EXPECT_GT(lumCountColor(0, 0, noisy.get(), nullptr), 59000);
    EXPECT_EQ(lumCountColor(0, 0, nullptr, nullptr), LUM_ERROR);
}

struct Reports {
    std::vector<LumProgress> list;
    static void add(LumProgress* p) { reinterpret_cast<Reports*>(p->user)->list.push_back(*p); }
};

TEST(LumCountColor, ReportsProgressAboutFiftyTimes)
{
    Handle h = noisePicture(1000, 700, 24, 5);
    Reports reports;
    LumCallback callback{};
    callback.function.progress = Reports::add;
    callback.user = reinterpret_cast<uint64_t>(&reports);
    ASSERT_GT(lumCountColor(0, 0, h.get(), &callback), 0);
    ASSERT_GE(reports.list.size(), 3u);
    // n = 700000: 3 reports' worth of steps, so a step of n / 3 (plus first and last).
    EXPECT_EQ(reports.list.size(), 5u);
    EXPECT_EQ(reports.list.front().kind, LUM_PROGRESS_COLOR_COUNT);
    EXPECT_EQ(reports.list.front().current, 0);
    EXPECT_EQ(reports.list[1].current, 233333);
    EXPECT_EQ(reports.list.back().current, 700000);

    reports.list.clear();
    // n = 8,000,000: 15 steps of n / 15 between the first and last report.
    Handle big(lumCreateImage(0, 4000, 2000, 24, 0));
    ASSERT_EQ(lumCountColor(0, 0, big.get(), &callback), 1);
    EXPECT_EQ(reports.list.size(), 17u);
}

} // namespace
} // namespace lumora::test

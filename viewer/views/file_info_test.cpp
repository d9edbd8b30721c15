// The side panel's file facts: sizes, attribute letters and the histogram.
#include "file_info.h"

#include <gtest/gtest.h>

namespace pelora::viewer {
namespace {

// Pins the edges of grouping, where 999 has no comma, 1000 has one and 123456 gets none in front,
// and of the units, which change at powers of 1024 rather than 1000.
TEST(FileInfo, SizesAreGroupedAndUnitsChosenByBinaryThresholds)
{
    EXPECT_EQ(groupDigits(1234567), QStringLiteral("1,234,567"));
    EXPECT_EQ(groupDigits(999), QStringLiteral("999"));
    EXPECT_EQ(groupDigits(1000), QStringLiteral("1,000"));
    EXPECT_EQ(groupDigits(0), QStringLiteral("0"));
    EXPECT_EQ(groupDigits(123456), QStringLiteral("123,456"));
    EXPECT_EQ(sizeUnit(999).index, 1);
    EXPECT_EQ(sizeUnit(1023).index, 1);
    EXPECT_EQ(sizeUnit(1024).index, 2);
    EXPECT_EQ(sizeUnit(1234567).index, 3);
    // 1234567 / 1048576 is about 1.177, so the divisor for MB is 1024 squared.
    EXPECT_NEAR(1234567 / sizeUnit(1234567).divisor, 1.177, 0.001);
    EXPECT_EQ(sizeUnit(int64_t{1} << 40).index, 5);
}

// The letters do not follow the bit values: H is 0x2 and comes before R, which is 0x1.
TEST(FileInfo, AttributeLettersInTheirFixedOrder)
{
    EXPECT_EQ(attributeLetters(0x20 | 0x1), QStringLiteral("A___R_"));
    EXPECT_EQ(attributeLetters(0), QStringLiteral("______"));
    EXPECT_EQ(attributeLetters(0x20 | 0x800 | 0x4000 | 0x2 | 0x1 | 0x4), QStringLiteral("ACEHRS"));
}

// Each count becomes count * 60 / peak: with a peak of 10, 5 gives 30 and 3 gives 18.
TEST(FileInfo, HistogramScaledToItsPeak)
{
    LumHistogram h{};
    h.red[0] = 10;
    h.red[255] = 5;
    h.red[7] = 3;
    h.peakCount[0] = 10;
    // A big picture: counts times 60 would overflow 32 bits.
    h.blue[3] = 4000000000u;
    h.blue[4] = 2000000000u;
    h.peakCount[2] = 4000000000u;
    h.green[9] = 7; // no peak count: left as it is
    scaleHistogram(h);
    EXPECT_EQ(h.red[0], 60u);
    EXPECT_EQ(h.red[255], 30u);
    EXPECT_EQ(h.red[7], 18u);
    EXPECT_EQ(h.blue[3], 60u);
    EXPECT_EQ(h.blue[4], 30u);
    EXPECT_EQ(h.green[9], 7u);
}

} // namespace
} // namespace pelora::viewer

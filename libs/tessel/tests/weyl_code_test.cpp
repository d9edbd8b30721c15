#include "codec/weyl_code.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace tessel::codec {
namespace {

// The code as a string of '0' and '1', most significant bit of each byte
// first, cut to the given number of bits.
std::string bitsOf(const std::vector<uint8_t>& bytes, std::size_t count)
{
    std::string bits;
    for (std::size_t i = 0; i < count; ++i) {
        bits += ((bytes[i / 8] >> (7 - i % 8)) & 1) ? '1' : '0';
    }
    return bits;
}

TEST(WeylCode, WritesTheDocumentedBits)
{
    struct Case {
        uint32_t value;
        const char* bits;
    } cases[] = {
        {0, "000"},
        {1, "010"},
        {3, "011"},
        {4, "10001"},
        {5, "10101"},
        {7, "10111"},
        {8, "110000"
            "1"},
        {0xFFFFFFFFu, "111111111111111111111111111111"
                      "0"
                      "11111111111111111111111111111111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string expected = c.bits;
        std::vector<uint8_t> out(16, 0xAA);
        const uint64_t needed = weylEncode(std::span(&c.value, 1), out.data(), out.size());
        EXPECT_EQ(needed, (expected.size() + 7) / 8);
        EXPECT_EQ(bitsOf(out, expected.size()), expected);
        // The flush bits are zeros.
        EXPECT_EQ(bitsOf(out, needed * 8).substr(expected.size()),
                  std::string(needed * 8 - expected.size(), '0'));
    }
}

TEST(WeylCode, FourSmallValuesTakeTwoBytes)
{
    const uint32_t values[] = {0, 1, 2, 3};
    uint8_t out[2];
    EXPECT_EQ(weylEncode(values, out, 2), 2u);
    EXPECT_EQ(bitsOf({out[0], out[1]}, 16), "0000100010110000");
}

// Bytes beyond capacity are counted but not written.
TEST(WeylCode, StoresOnlyWhatFitsAndReportsTheNeed)
{
    std::vector<uint32_t> values(100, 1000);
    std::vector<uint8_t> full(400);
    const uint64_t needed = weylEncode(values, full.data(), full.size());
    std::vector<uint8_t> cut(needed, 0xEE);
    EXPECT_EQ(weylEncode(values, cut.data(), 10), needed);
    EXPECT_TRUE(std::equal(cut.begin(), cut.begin() + 10, full.begin()));
    EXPECT_TRUE(std::all_of(cut.begin() + 10, cut.end(), [](uint8_t b) { return b == 0xEE; }));
}

TEST(WeylCode, RoundTripsValuesOfEveryLength)
{
    std::mt19937 generator(5);
    std::vector<uint32_t> values;
    for (int i = 0; i < 5000; ++i) {
        values.push_back(generator() >> (generator() % 32));
    }
    values.push_back(0);
    values.push_back(0xFFFFFFFFu);
    std::vector<uint8_t> code(weylLongestCode(values.size()));
    const uint64_t size = weylEncode(values, code.data(), code.size());
    std::vector<uint32_t> decoded(values.size(), 0x12345678);
    EXPECT_EQ(weylDecode(std::span(code.data(), size), decoded), values.size());
    EXPECT_EQ(decoded, values);
}

// Decoding sets each value (nothing is OR-ed into what the caller had) and
// stops at a run of one-bits no 32-bit value has, or at the end of the bytes.
TEST(WeylCode, DecodesIntoFreshValuesAndStopsAtImpossibleCodes)
{
    std::vector<uint32_t> values(3, 0xFFFFFFFFu);
    const uint8_t fiveThenZeros[] = {0xA8, 0x00}; // 10101 000 000 0...
    EXPECT_EQ(weylDecode(fiveThenZeros, values), 3u);
    EXPECT_EQ(values, (std::vector<uint32_t>{5, 0, 0}));

    std::vector<uint8_t> ones(20, 0xFF);
    std::vector<uint32_t> two(2, 7);
    EXPECT_EQ(weylDecode(ones, two), 0u);
    EXPECT_EQ(two, (std::vector<uint32_t>{7, 0})); // the last one cleared first

    const uint8_t cut[] = {0xF0}; // 1111 0, then three of the six bits
    std::vector<uint32_t> one(1, 9);
    EXPECT_EQ(weylDecode(cut, one), 0u);
}

} // namespace
} // namespace tessel::codec

#include "numeric/byte_text.h"
#include "numeric/float_conversion.h"
#include "numeric/int64_arithmetic.h"
#include "numeric/integer_text.h"
#include "numeric/shifts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tessel::numeric {
namespace {

// A pre-filled buffer of the given capacity, as a caller prepares it.
std::string prefilled(std::size_t capacity)
{
    return std::string(capacity, '#');
}

std::string written(uint64_t value, int width, int32_t radix, std::size_t capacity)
{
    std::string buffer = prefilled(capacity);
    writeIntegerText(value, width, radix, buffer.data());
    return std::string(buffer.c_str());
}

TEST(IntegerText, WritesOnlyFromTheMinimumCapacityAndWhenItFits)
{
    const std::string untouched8 = prefilled(8), untouched9 = prefilled(9);
    struct Case {
        uint64_t value;
        int width;
        int32_t radix;
        std::size_t capacity;
        std::string expected;
    } cases[] = {
        {uint32_t(-1), 32, 16, 8, "ffffffff"},
        {uint32_t(-1), 32, -10, 11, "-1"},
        {uint32_t(-1), 32, 10, 10, "4294967295"},
        {12345, 32, 10, 9, untouched9}, // below the minimum even though it would fit
        {uint32_t(INT32_MIN), 32, -10, 11, "-2147483648"},
        {uint32_t(INT32_MIN), 32, -10, 10, std::string(10, '#')},
        {5, 32, 2, 32, "101"},
        {8, 32, 8, 11, "10"},
        {uint16_t(-1), 16, 8, 6, "177777"},
        {uint16_t(-2), 16, -10, 6, "-2"},
        {uint16_t(-32768), 16, -10, 6, "-32768"},
        {uint16_t(-1), 16, 16, 4, "ffff"},
        {uint16_t(-1), 16, 16, 3, "###"},
        {uint16_t(-1), 16, 10, 5, "65535"},
        {uint16_t(-1), 16, 2, 16, "1111111111111111"},
        {uint64_t(INT64_MIN), 64, -10, 20, "-9223372036854775808"},
        {~uint64_t(0), 64, 16, 16, "ffffffffffffffff"},
        {~uint64_t(0), 64, 8, 22, "1777777777777777777777"},
        {~uint64_t(0), 64, 2, 64, std::string(64, '1')},
        // 64-bit decimal may need 20 digits although 19 is the minimum.
        {~uint64_t(0), 64, 10, 19, std::string(19, '#')},
        {~uint64_t(0), 64, 10, 20, "18446744073709551615"},
        {uint64_t(INT64_MAX), 64, 10, 19, "9223372036854775807"},
        {42, 32, 3, 40, std::string(40, '#')},
        {42, 32, -16, 40, std::string(40, '#')},
    };
    (void)untouched8;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " radix " + std::to_string(c.radix) + " in " +
                     std::to_string(c.capacity));
        EXPECT_EQ(written(c.value, c.width, c.radix, c.capacity), c.expected);
    }
    // The terminating zero goes where the placeholders' zero was: the byte
    // after the buffer's capacity stays untouched.
    char buffer[] = "########\0X";
    writeIntegerText(0xABC, 32, 16, buffer);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(buffer[9], 'X');
}

TEST(FloatConversion, TruncatesTowardZeroAndGivesIndefiniteOutsideTheRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        int32_t as32;
        int64_t as64;
        int16_t as16;
    } cases[] = {
        {2.9, 2, 2, 2},
        {-2.9, -2, -2, -2},
        {-0.5, 0, 0, 0},
        {2147483647.9, INT32_MAX, 2147483647, -1},
        {-2147483648.9, INT32_MIN, -2147483648LL, 0},
        {2147483648.0, INT32_MIN, 2147483648LL, 0},
        {-2147483649.0, INT32_MIN, -2147483649LL, 0},
        {70000.0, 70000, 70000, int16_t(70000 - 65536)},
        {-32769.0, -32769, -32769, 32767},
        {9223372036854775808.0, INT32_MIN, INT64_MIN, 0},
        {-9223372036854775808.0, INT32_MIN, INT64_MIN, 0},
        {9223372036854774784.0, INT32_MIN, 9223372036854774784LL, 0},
        {nan, INT32_MIN, INT64_MIN, 0},
        {inf, INT32_MIN, INT64_MIN, 0},
        {-inf, INT32_MIN, INT64_MIN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(truncateToInt32(c.value), c.as32);
        EXPECT_EQ(truncateToInt64(c.value), c.as64);
        EXPECT_EQ(truncateToInt16(c.value), c.as16);
    }
}

TEST(FloatConversion, FormatsInTheCLocaleAndCutsAt255)
{
    EXPECT_EQ(doubleText(0.5, 1), "0.500000");
    EXPECT_EQ(doubleText(0.5, 0), "5.000000e-01");
    EXPECT_EQ(doubleText(0.5, 2), "0.5");
    EXPECT_EQ(doubleText(1.0, 3), "0x1p+0");
    EXPECT_EQ(doubleText(1.0, 4), std::nullopt);
    EXPECT_EQ(doubleText(1.0, -1), std::nullopt);
    const std::optional<std::string> huge = doubleText(1e300, 1);
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->size(), kDoubleTextLongest);
    EXPECT_EQ(huge->substr(0, 4), "1000");
}

TEST(Int64Arithmetic, WrapsAndDividesSafely)
{
    EXPECT_EQ(wrappingAdd(INT64_MAX, 1), INT64_MIN);
    EXPECT_EQ(wrappingSubtract(INT64_MIN, 1), INT64_MAX);
    EXPECT_EQ(wrappingMultiply(INT64_MAX, 2), -2);
    EXPECT_EQ(safeDivide(-7, 2), -3);
    EXPECT_EQ(safeDivide(7, -2), -3);
    EXPECT_EQ(safeDivide(5, 0), 0);
    EXPECT_EQ(safeDivide(INT64_MIN, -1), INT64_MIN);
    EXPECT_EQ(safeDivide(INT64_MIN, 1), INT64_MIN);
    EXPECT_EQ(compare(-1, 1), -1);
    EXPECT_EQ(compare(INT64_MIN, INT64_MAX), -1);
    EXPECT_EQ(compare(3, 3), 0);
    EXPECT_EQ(compare(4, 3), 1);
}

TEST(Int64Arithmetic, ParsesHexadecimalStrictlyAndDecimalTheUsualWay)
{
    struct Case {
        const char* text;
        int64_t expected;
    } cases[] = {
        {"&hff", 255},
        {"&Hff", 255},
        {"0xff", 255},
        {"0Xff", 255},
        {"0xFF", 0}, // upper-case digits are not hexadecimal here
        {"0x", 0},
        {"&h", 0},
        {"0xffffffffffffffff", -1},
        {"0x8000000000000000", INT64_MIN},
        {"0x10000000000000000", 0}, // 17 digits
        {"0x12g", 0},
        {"0x 1", 0},
        {"-42", -42},
        {"  +17abc", 17},
        {"\t-0x10", 0}, // decimal reading stops at the x
        {"0", 0},
        {"abc", 0},
        {"", 0},
        {"9223372036854775807", INT64_MAX},
        {"99999999999999999999", INT64_MAX},
        {"-99999999999999999999", INT64_MIN},
        {"012", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseInt64(c.text), c.expected);
    }
    EXPECT_EQ(parseInt64(nullptr), 0);
}

TEST(Shifts, ReduceTheCountToTheWidth)
{
    EXPECT_EQ(shiftLeft<uint32_t>(1, 33), 2u);
    EXPECT_EQ(shiftLeft<uint32_t>(0x80000001u, 1), 2u);
    EXPECT_EQ(shiftRight<uint32_t>(0x80000000u, 63), 1u);
    EXPECT_EQ(shiftLeft<uint8_t>(0x81, 9), 0x02);
    EXPECT_EQ(shiftRight<uint8_t>(0x80, 15), 0x01);
    EXPECT_EQ(shiftLeft<uint16_t>(0x8001, 17), 0x0002);
    EXPECT_EQ(shiftRight<uint16_t>(0x8000, 31), 0x0001);
    EXPECT_EQ(shiftLeft<uint64_t>(1, 64 + 63), uint64_t(1) << 63);
    EXPECT_EQ(shiftRight<uint64_t>(~uint64_t(0), 60), 0xFu);
}

TEST(ByteText, AssemblesLittleEndianAndCopiesBounded)
{
    const uint8_t ffff[] = {0xFF, 0xFF};
    EXPECT_EQ(int16_t(fromLittleEndian<uint16_t>(ffff)), -1);
    const uint8_t one[] = {1, 0, 0, 0};
    EXPECT_EQ(int32_t(fromLittleEndian<uint32_t>(one)), 1);
    uint8_t bytes[8];
    toLittleEndian<uint64_t>(0x0102030405060708ull, bytes);
    EXPECT_EQ(bytes[0], 0x08);
    EXPECT_EQ(bytes[7], 0x01);

    char destination[8] = "zzzzzzz";
    EXPECT_EQ(copyString("hello", destination, 0), 6u);
    EXPECT_STREQ(destination, "zzzzzzz");
    EXPECT_EQ(copyString("hello world", destination, 4), 4u);
    EXPECT_STREQ(destination, "hel");
    EXPECT_EQ(copyString("hi", destination, 8), 8u);
    EXPECT_STREQ(destination, "hi");

    const uint8_t withZeros[] = {'a', 0, 'b', 0};
    uint8_t copy[4] = {9, 9, 9, 9};
    EXPECT_EQ(copyBytes(withZeros, copy, 0), 2u);
    EXPECT_EQ(copyBytes(withZeros, copy, 3), 3u);
    EXPECT_EQ(copy[2], 'b');
    EXPECT_EQ(copy[3], 9);

    char text[] = "Gr\xC3\xBC\xC3\x9F"
                  "e aus K\xC3\xB6ln";
    toUpperAscii(text);
    EXPECT_STREQ(text, "GR\xC3\xBC\xC3\x9F"
                       "E AUS K\xC3\xB6LN");
    toLowerAscii(text);
    EXPECT_STREQ(text, "gr\xC3\xBC\xC3\x9F"
                       "e aus k\xC3\xB6ln");
}

} // namespace
} // namespace tessel::numeric

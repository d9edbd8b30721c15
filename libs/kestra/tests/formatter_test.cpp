// The display texts of the value formatters, one row per rule: tag, type,
// value and the text it must read as. Wordings of the text library read as
// "<id>" here, so a row shows which identifier a rule asks for.
#include "elements.h"
#include "formatter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace kestra {
namespace {

// Stands in for the text library. The ids in the joined ranges carry a trailing ", " of their own,
// so rows that list several of them also show that the formatter drops the last separator. Texts
// are kept in a static map, whose nodes do not move, so a returned pointer stays valid while later
// ids are added.
const char* wording(uint32_t id)
{
    static std::map<uint32_t, std::string> texts;
    if (id == 0xFFFD)
        return "deg";
    if (id == 0xFFFE)
        return "min";
    if (id == 0xFFFF)
        return "sec";
    if (id == 0xFF2E)
        return nullptr; // a wording the library lacks
    bool joined = (id >= 0xFF38 && id <= 0xFF45) || (id >= 0xFF71 && id <= 0xFF76);
    char text[16];
    std::snprintf(text, sizeof text, "<%04x>%s", id, joined ? ", " : "");
    return texts.emplace(id, text).first->second.c_str();
}

// One case for check. The last three fields have defaults, so most rows stop at expected; to set
// bigEndian a row must also spell out plain and kind.
struct Row {
    uint16_t tag;
    uint16_t type;
    std::vector<uint8_t> value; // little-endian unless bigEndian
    std::string expected;
    bool plain = false;
    uint32_t kind = 0;
    bool bigEndian = false;
};

// Words are 64-bit so that one list can hold both -1 and 4294967295; the cast keeps the low 32
// bits, making -1 four FF bytes. A rational takes two words, numerator first.
std::vector<uint8_t> le32(std::initializer_list<int64_t> words)
{
    std::vector<uint8_t> out;
    for (int64_t w : words)
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(uint32_t(w) >> (8 * i)));
    return out;
}
std::vector<uint8_t> le16(std::initializer_list<uint16_t> words)
{
    std::vector<uint8_t> out;
    for (uint16_t w : words) {
        out.push_back(uint8_t(w));
        out.push_back(uint8_t(w >> 8));
    }
    return out;
}
// Takes the string's full length. A value with zero bytes inside needs a std::string built with an
// explicit length, since one made from a bare literal ends at the first zero.
std::vector<uint8_t> text(const std::string& s)
{
    return {s.begin(), s.end()};
}

// Derives the entry's count from the bytes, so rows need not state it: the eight words of a 0xA432
// row are 32 bytes, or 4 rationals. Types not named here count one element per byte.
uint32_t countOf(const Row& r)
{
    switch (r.type) {
    case 3:
        return uint32_t(r.value.size() / 2);
    case 4:
    case 9:
        return uint32_t(r.value.size() / 4);
    case 5:
    case 10:
        return uint32_t(r.value.size() / 8);
    default:
        return uint32_t(r.value.size());
    }
}

// Runs a row through toElements and formatValue without a file. Both get the same count, type and
// byte order, as they would describe one entry.
std::string format(const Row& r)
{
    TextSource source{wording, nullptr};
    uint32_t count = countOf(r);
    Elements e = toElements(r.bigEndian, r.type, count, r.value, uint32_t(r.value.size()));
    return formatValue({r.kind, r.tag, r.type, count, r.bigEndian, r.plain}, e, source);
}

// EXPECT lets the remaining rows run after a failure, and the trace names the tag and type of the
// one that failed.
void check(const std::vector<Row>& rows)
{
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "tag 0x" << std::hex << r.tag << " type " << std::dec << r.type
                                        << (r.plain ? " plain" : ""));
        EXPECT_EQ(format(r), r.expected);
    }
}

// Besides the units, the rows fix where the two forms meet: 1/4 stays a fraction, while 5/10 and
// 10/16 (0.625) read as 0.5 and 0.6. A fraction is brought to a numerator of 1, so 10/990 reads
// 1/99, and a denominator of 0 leaves the numerator, so 1/0 reads 1.
TEST(Formatter, ExposureTimes)
{
    check({
        {0x829A, 5, le32({1, 125}), "1/125 sec."},
        {0x829A, 5, le32({1, 125}), "1/125", true},
        {0x829A, 5, le32({2, 1}), "2 sec."},
        {0x829A, 5, le32({2, 1}), "2", true},
        // Mended: zero must not divide by zero, quarter to one second keeps
        // tenths, and whole quotients are exact.
        {0x829A, 5, le32({0, 10000}), "0 sec."},
        {0x829A, 5, le32({10, 16}), "0.6 sec."},
        {0x829A, 5, le32({5, 10}), "0.5 sec."},
        {0x829A, 5, le32({1, 4}), "1/4 sec."},
        {0x829A, 5, le32({1, 99}), "1/99 sec."},
        {0x829A, 5, le32({10, 990}), "1/99 sec."},
        {0x829A, 5, le32({1, 0}), "1 sec."},
    });
}

// F-numbers have one decimal below 10 in these rows, but 110/10 reads F11. APEX values are powers
// of two: a shutter value of 7 is 2^-7, or 1/128 sec., and -1 is 2 sec. The signed values round to
// two decimals with halves away from zero, so -1/200 (-0.005) reads -0.01.
TEST(Formatter, ApertureAndApexValues)
{
    check({
        {0x829D, 5, le32({28, 10}), "F2.8"},
        {0x829D, 5, le32({110, 10}), "F11"},
        {0x829D, 5, le32({8, 1}), "F8.0"},
        {0x829D, 5, le32({28, 10}), "2.8", true},
        {0x9202, 5, le32({6, 1}), "F8.0"}, // 2^(6/2)
        {0x9205, 5, le32({5, 1}), "F5.7"}, // 2^2.5 = 5.657
        {0x9201, 10, le32({7, 1}), "1/128 sec."},
        {0x9201, 10, le32({-1, 1}), "2 sec."},
        {0x9201, 10, le32({7, 1}), "1/128", true},
        {0x9204, 10, le32({-1, 3}), "-0.33"},
        {0x9204, 10, le32({-4, 3}), "-1.33"},
        {0x9204, 10, le32({2, 3}), "0.67"},
        {0x9204, 10, le32({0, 1}), "0.00"},
        {0x9203, 10, le32({-1, 200}), "-0.01"},
    });
}

// In the plain lists the denominator sets the decimals: 305/100 reads 3.05 and 1/1000 reads 0.001,
// while 7/2 has none and rounds to 4. Zero has its own readings: 72/0 gives 72, and a 0xA404 ratio
// of 0/100 gives 1.00. The tags 0x0002, 0x0004 and 0x0007 run with kind 0 and still get their
// degree and time forms.
TEST(Formatter, OneDecimalAndRationalLists)
{
    check({
        {0x920A, 5, le32({50, 1}), "50.0 mm"},
        {0x920A, 5, le32({50, 1}), "50.0", true},
        {0x9206, 5, le32({1234, 1000}), "1.2 m"},
        {0x9102, 5, le32({5, 1}), "5.0 bit/pixel"},
        {0x011A, 5, le32({72, 0}), "72"},
        {0x011B, 5, le32({300, 1}), "300"},
        {0x1234, 5, le32({305, 100}), "3.05"},
        {0x1234, 5, le32({1, 1000, 7, 2}), "0.001, 4"},
        {0x1234, 10, le32({-305, 100}), "-3.05"},
        {0xA404, 5, le32({0, 100}), "1.00"},
        {0xA404, 5, le32({150, 100}), "1.50"},
        {0xA432, 5, le32({24, 1, 70, 1, 28, 10, 40, 10}), "24-70mm, F2.8-4.0"},
        {0xA432, 5, le32({24, 1, 70, 1, 28, 10, 40, 10}), "24-70, 2.8-4.0", true},
        {0xA432, 5, le32({305, 100, 305, 100, 18, 10, 18, 10}), "3.05-3.05mm, F1.8-1.8"},
        {0x0002, 5, le32({35, 1, 39, 1, 2916, 100}), "35deg39min29.16sec"},
        // Seconds keep exactly the digits their denominator gives, computed
        // in integers: a camera that stores 176399999/10^8 reads 1.76399999
        // (exiftool -v3 shows the same), 176400000/10^8 reads 1.76400000,
        // and the largest numerator over 10^9 loses none of its ten digits.
        {0x0002, 5, le32({43, 1, 28, 1, 176399999, 100000000}), "43deg28min1.76399999sec"},
        {0x0004, 5, le32({11, 1, 53, 1, 176400000, 100000000}), "11deg53min1.76400000sec"},
        {0x0002, 5, le32({0, 1, 0, 1, 4294967295u, 1000000000}), "0deg0min4.294967295sec"},
        {0x1234, 5, le32({4294967295u, 1000000000, 99999999, 100000000}), "4.294967295, 0.99999999"},
        {0x0007, 5, le32({12, 1, 5, 1, 30, 1}), "12:05:30"},
        {0x0007, 5, le32({12, 1}), "12:00:00"}, // missing values read as zero
    });
}

// A value with no wording falls back to hex for some tags: 0x0112 maps 1 to 8 to ids, and 9 reads
// 0x0009. For 0x0212 the pair is looked up as a whole, so 2,1 and 2,2 differ. Four numbers of
// 0x9214 are split into pairs by a semicolon. The last row's bytes 00 06 read as 6 in big-endian
// order; little-endian they would be 0x0600.
TEST(Formatter, Integers)
{
    check({
        {0x0112, 3, le16({1}), "<ffb0>"},
        {0x0112, 3, le16({8}), "<ffa9>"},
        {0x0112, 3, le16({9}), "0x0009"},
        {0x0100, 4, le32({4000}), "4000 pixel"},
        {0x0100, 4, le32({4000}), "4000", true},
        {0xA405, 3, le16({35}), "35 mm"},
        {0x0102, 3, le16({8, 8, 8}), "8, 8, 8"},
        {0x0212, 3, le16({2, 1}), "<ffa6>"},
        {0x0212, 3, le16({2, 2}), "<ffa5>"},
        {0x0212, 3, le16({4, 1}), "0x0004, 0x0001"},
        {0x8822, 3, le16({0}), "<ffe6>"},
        {0x8822, 3, le16({2}), "<ff6f>"},
        {0x9207, 3, le16({255}), "<ffe7>"},
        {0x9208, 3, le16({10}), "<ff55>"},
        {0x9208, 3, le16({255}), "<ff46>"},
        {0xA217, 3, le16({7}), "<ff33>"},
        {0x0128, 3, le16({2}), "<fff9>"},
        {0x9214, 3, le16({10, 20}), "10, 20"},
        {0x9214, 3, le16({10, 20, 30, 40}), "10, 20; 30, 40"},
        {0x9209, 3, le16({0x19}), "<ff3c>, <ff44>, <ff43>, <ff39>"},
        {0x9209, 3, le16({0x20}), "<ff3a>"},
        {0x0112, 3, {0x00, 0x06}, "<ffab>", false, 0, true},
    });
}

// Undefined bytes of an unknown tag read as text when printable, as "0230" does, and otherwise as
// hex. Versions split after two digits, so "0220" reads 2.20 and "1000" reads 10.00. The first 8
// bytes of 0x9286 name the character set: eight zeros give an empty text whatever follows, and
// UNICODE text comes out as UTF-8, E9 00 becoming C3 A9. Zeros in 0x9101 add nothing.
TEST(Formatter, Bytes)
{
    check({
        {0x010F, 2, text("Canon   \0"), "Canon"},
        {0x1234, 7, {0x01, 0x02, 0xff}, "0x01, 0x02, 0xff"},
        {0x1234, 7, text("0230"), "0230"},
        {0x0000, 1, {2, 2, 0, 0}, "2.2.0.0 "},
        {0x0001, 2, text("N\0"), "<ff0f>"},
        {0x0001, 2, text("X\0"), "X"},
        {0x0005, 1, {1}, "<ff0b>"},
        {0x9000, 7, text("0220"), "2.20"},
        {0xA000, 7, text("1000"), "10.00"},
        {0x9101, 7, {1, 2, 3, 0}, "<ff76>, <ff75>, <ff74>"},
        {0x9101, 7, {0, 0, 0, 0}, ""},
        {0x9286, 7, text(std::string("ASCII\0\0\0", 8) + "hello  "), "hello"},
        {0x9286, 7, text(std::string(8, '\0') + "hidden"), ""},
        {0x9286, 7, text(std::string("UNICODE\0", 8) + std::string("h\0\xe9\0", 4)), "h\xc3\xa9"},
        {0xA300, 7, {3}, "<ff2f>"},
        {0xA301, 7, {1}, ""}, // the library lacks this wording
        {0xA302, 7, {2, 0, 2, 0, 0, 1, 1, 2}, "2, 2; <ffea>, <ffeb>, <ffeb>, <ffec>"},
        {0xA302, 7, {0, 2, 0, 2, 0, 1, 1, 9}, "2, 2; <ffea>, <ffeb>, <ffeb>, <ffe5>", false, 0, true},
        {0x8828, 7,
         [] {
             // Two 16-bit sizes, 2 and 1, then the names R and G, each followed by a zero byte,
             // then the rationals 1/2 and -3/4. Those denominators give no decimals, so 0.5 and
             // -0.75 round to 1 and -1.
             std::vector<uint8_t> v = {2, 0, 1, 0, 'R', 0, 'G', 0};
             auto r = le32({1, 2, -3, 4});
             v.insert(v.end(), r.begin(), r.end());
             return v;
         }(),
         "2, 1; R, G; 1, -1"},
        // No tag rule applies in the Interoperability directory.
        {0x0001, 2, text("R98\0"), "R98", false, 0xA005},
    });
}

// Uncapped, 40000 bytes at six characters each, less the last separator, would make 239998
// characters. The text must end by 65535, with its beginning intact.
TEST(Formatter, TextsStopAtTheirCapacity)
{
    Row big{0x1234, 7, std::vector<uint8_t>(40000, 0xff), ""};
    std::string t = format(big);
    EXPECT_LE(t.size(), 65535u);
    EXPECT_EQ(t.substr(0, 12), "0xff, 0xff, ");
}

} // namespace
} // namespace kestra

// The compression, CRC, conversion, 64-bit and shift exports as a caller
// sees them through libtessel.so: records filled and freed, running
// registers, pre-filled buffers and values passed by pointer.
#include "tessel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Builds repetitive but not periodic-looking text: round i drops the first i % 7 characters of the
// sentence and appends i % 13, so the pieces repeat after 91 rounds. The result depends on size
// alone, which keeps the packed sizes the same from run to run. The last round usually overshoots,
// and resize cuts the text to exactly size bytes.
std::vector<uint8_t> sampleText(std::size_t size)
{
    const std::string sentence = "The viewer shows the picture and its exposure, lens and camera. ";
    std::string text;
    for (std::size_t i = 0; text.size() < size; ++i) {
        text += sentence.substr(i % 7) + std::to_string(i % 13) + " ";
    }
    text.resize(size);
    return std::vector<uint8_t>(text.begin(), text.end());
}

TEST(TesselCompression, PacksExpandsAndDeletes)
{
    const std::vector<uint8_t> source = sampleText(100000);
    for (uint32_t mode : {2u, 0x16u}) {
        // A fresh zeroed record for both modes, so a buffer or size left by the first cannot hide
        // a failure in the second.
        TesCmpPack pack{};
        pack.mode = mode;
        pack.sourceSize = uint32_t(source.size());
        ASSERT_EQ(tesCompress(source.data(), &pack), TES_OK);
        ASSERT_NE(pack.data, nullptr);
        // For 100000 bytes the packed form must stay below 25000. A plain copy marked as packed
        // would fail here.
        EXPECT_LT(pack.packedSize, source.size() / 4);
        std::vector<uint8_t> out(source.size());
        EXPECT_EQ(tesExpand(&pack, out.data()), TES_OK);
        EXPECT_EQ(out, source);
        // Deleting frees the buffer and clears the pointer and both sizes, but the mode the caller
        // chose stays.
        tesDeleteCmpPack(&pack);
        EXPECT_EQ(pack.data, nullptr);
        EXPECT_EQ(pack.sourceSize, 0u);
        EXPECT_EQ(pack.packedSize, 0u);
        EXPECT_EQ(pack.mode, mode);
    }
}

TEST(TesselCompression, RefusesWithoutKeepingBuffers)
{
    const uint8_t one = 0x41;
    TesCmpPack pack{4, 1, 0, nullptr};
    EXPECT_EQ(tesCompress(&one, &pack), TES_ERROR);
    EXPECT_EQ(pack.data, nullptr);
    const std::vector<uint8_t> zeros(1000, 0);
    // A thousand equal bytes are easy to shrink, so this refusal comes from the mode 7 and not
    // from the data.
    TesCmpPack badWindow{7, 1000, 0, nullptr};
    EXPECT_EQ(tesCompress(zeros.data(), &badWindow), TES_ERROR);
    TesCmpPack empty{4, 0, 0, nullptr};
    EXPECT_EQ(tesCompress(zeros.data(), &empty), TES_ERROR);
    EXPECT_EQ(tesCompress(nullptr, &pack), TES_ERROR);
    EXPECT_EQ(tesCompress(zeros.data(), nullptr), TES_ERROR);
    std::vector<uint8_t> out(10);
    // The failed compression above left pack without data, so there is nothing to expand.
    EXPECT_EQ(tesExpand(&pack, out.data()), TES_ERROR);
    EXPECT_EQ(tesExpand(nullptr, out.data()), TES_ERROR);
    // There is no result to check: the test passes if the call returns.
    tesDeleteCmpPack(nullptr);
}

TEST(TesselCompression, HuffmanPacksRoundTrip)
{
    const std::vector<uint8_t> source = sampleText(50000);
    TesCmpPackHuffman pack{};
    pack.sourceSize = uint32_t(source.size());
    ASSERT_EQ(tesEncodeByHuffman(source.data(), &pack), TES_OK);
    EXPECT_LT(pack.packedSize, source.size());
    EXPECT_GT(pack.tableSize, 0u);
    std::vector<uint8_t> out(source.size());
    EXPECT_EQ(tesDecodeByHuffman(&pack, out.data()), TES_OK);
    EXPECT_EQ(out, source);
    tesDeleteCmpPackHuffman(&pack);
    EXPECT_EQ(pack.data, nullptr);
    EXPECT_EQ(pack.table, nullptr);
    // The sizes are unsigned, so short of a wrap the sum is 0 when all three are 0.
    EXPECT_EQ(pack.sourceSize + pack.packedSize + pack.tableSize, 0u);
    EXPECT_EQ(tesDecodeByHuffman(&pack, out.data()), TES_ERROR);

    // Every byte value once: eight bits each, nothing gained.
    uint8_t flat[256];
    for (int i = 0; i < 256; ++i) {
        flat[i] = uint8_t(i);
    }
    TesCmpPackHuffman refused{256, 0, 0, nullptr, nullptr};
    EXPECT_EQ(tesEncodeByHuffman(flat, &refused), TES_ERROR);
    // A refused pack holds neither buffer, which is why no delete follows.
    EXPECT_EQ(refused.data, nullptr);
    EXPECT_EQ(refused.table, nullptr);
}

TEST(TesselCompression, WeylCodesThroughTheExports)
{
    const uint32_t values[] = {0, 1, 2, 3};
    uint8_t code[4] = {};
    // The two directions count differently: encoding these four values answers 2, while decoding
    // them answers 4.
    EXPECT_EQ(tesEncodeByWeyl(values, code, 4, sizeof code), 2u);
    EXPECT_EQ(tesEncodeByWeyl(values, code, 0, sizeof code), 0u);
    EXPECT_EQ(tesEncodeByWeyl(nullptr, code, 4, sizeof code), 0u);
    // Nines, because the first expected value is 0 and a zeroed array would match it without being
    // written.
    uint32_t decoded[4] = {9, 9, 9, 9};
    EXPECT_EQ(tesDecodeByWeyl(code, decoded, 4), 4u);
    EXPECT_EQ(std::memcmp(decoded, values, sizeof values), 0);
    EXPECT_EQ(tesDecodeByWeyl(nullptr, decoded, 4), 0u);
}

TEST(TesselCrc, RunningRegistersGiveTheCheckValues)
{
    const auto* digits = reinterpret_cast<const uint8_t*>("123456789");
    // A first argument of 1 resets the register that the library keeps between calls, and 0 feeds
    // it. Every sequence has to begin with a reset, or it continues from whatever ran before. The
    // answer is the complemented register, so a register of all ones reads as 0.
    EXPECT_EQ(tesGetCRC16(1, 0, nullptr), 0);
    EXPECT_EQ(tesGetCRC16(0, 0, digits), 0); // nothing fed yet
    const uint16_t afterFour = tesGetCRC16(0, 4, digits);
    // A length of 0 reads the value without changing it, so the four digits and the five below
    // still count as one run of nine.
    EXPECT_EQ(tesGetCRC16(0, 0, digits), afterFour);
    EXPECT_EQ(tesGetCRC16(0, 5, digits + 4), 0xD64E);

    EXPECT_EQ(tesGetCRC32(1, 9, digits), 0u); // a reset feeds nothing
    EXPECT_EQ(tesGetCRC32(0, 9, digits), 0xFC891918u);
    EXPECT_EQ(tesGetCRC32(0, 3, nullptr), 0u); // and changes nothing
    EXPECT_EQ(tesGetCRC32(0, 0, digits), 0xFC891918u);
    // Without this reset "abc" would be added to the nine digits fed above.
    tesGetCRC32(1, 0, nullptr);
    EXPECT_EQ(tesGetCRC32(0, 3, reinterpret_cast<const uint8_t*>("abc")), 0x648CBB73u);
}

TEST(TesselCrc, FilesLeaveTheRunningRegisterAlone)
{
    const auto* digits = reinterpret_cast<const uint8_t*>("123456789");
    tesGetCRC32(1, 0, nullptr);
    // The register is left halfway through the digits on purpose. The last check of the test feeds
    // the other five, and it gives the nine-digit value only if the file functions used a register
    // of their own.
    tesGetCRC32(0, 4, digits);
    char path[] = "/tmp/tessel-crc-file-XXXXXX";
    // mkstemp writes the final name over the X characters, so path must be a writable array.
    const int descriptor = mkstemp(path);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(write(descriptor, digits, 9), 9);
    close(descriptor);
    EXPECT_EQ(tesGetCRC32ofFile(path), 0xFC891918u);
    EXPECT_EQ(tesGetCRC16ofFile(path), 0xD64E);
    unlink(path);
    // Failure answers 0, which is also the value of a register fed nothing, so 0 alone does not
    // tell a caller that a file was read.
    EXPECT_EQ(tesGetCRC32ofFile(path), 0u);
    EXPECT_EQ(tesGetCRC16ofFile(path), 0);
    EXPECT_EQ(tesGetCRC32ofFile(nullptr), 0u);
    EXPECT_EQ(tesGetCRC32(0, 5, digits + 4), 0xFC891918u);
}

TEST(TesselConversions, AnswerTheDocumentedCases)
{
    const uint8_t ffff[] = {0xFF, 0xFF};
    const uint8_t one[] = {1, 0, 0, 0};
    EXPECT_EQ(tesCByteToInt16(ffff), -1);
    // The 1 stands in the first byte, so the lowest byte comes first whatever the conversion.
    EXPECT_EQ(tesCByteToInt32(one), 1);
    EXPECT_EQ(tesCByteToInt64(nullptr), 0);
    const int64_t big = 0x0102030405060708;
    uint8_t bytes[8] = {};
    tesCInt64ToByte(&big, bytes);
    EXPECT_EQ(tesCByteToInt64(bytes), big);
    // -2 is 0xFFFE, stored as FE FF. The earlier call left 08 07 in these places, so old bytes
    // cannot pass.
    tesCInt16ToByte(-2, bytes);
    EXPECT_EQ(bytes[0], 0xFE);
    EXPECT_EQ(bytes[1], 0xFF);

    // The text already in the buffer tells the function how much room there is. Radix 16 needs
    // eight characters for 32 bits, hence eight marks.
    char hex[] = "########";
    tesCInt32ToString(-1, 16, hex);
    EXPECT_STREQ(hex, "ffffffff");
    char decimal[] = "###########";
    // A negative radix asks for the signed reading: -10 gives "-1", while 10 would take the same
    // bits as unsigned.
    tesCInt32ToString(-1, -10, decimal);
    EXPECT_STREQ(decimal, "-1");
    // The room needed follows from the type and not from the value: "5" would fit in nine
    // characters, but an unsigned 32-bit number can take ten, so the buffer stays as it was.
    char tooShort[] = "#########";
    tesCInt32ToString(5, 10, tooShort);
    EXPECT_STREQ(tooShort, "#########");
    const int64_t twentyDigits = -1; // 18446744073709551615 unsigned
    char nineteen[] = "###################";
    tesCInt64ToString(&twentyDigits, 10, nineteen);
    EXPECT_STREQ(nineteen, "###################");
    char twenty[] = "####################";
    tesCInt64ToString(&twentyDigits, -10, twenty);
    EXPECT_STREQ(twenty, "-1");
    char small[] = "######";
    // -1 in 16 bits is 65535, which is 177777 in octal and fills the six characters exactly.
    tesCInt16ToString(-1, 8, small);
    EXPECT_STREQ(small, "177777");

    char text[256];
    tesCDoubleToString(0.5, 1, text);
    EXPECT_STREQ(text, "0.500000");
    tesCSingleToString(0.25f, 0, text);
    EXPECT_STREQ(text, "2.500000e-01");
    std::strcpy(text, "kept");
    // The second argument picks the format, 1 for fixed and 0 for exponent. With 9 the text is
    // left alone.
    tesCDoubleToString(0.5, 9, text);
    EXPECT_STREQ(text, "kept");

    // Fractions are cut towards zero. 40000 keeps its low 16 bits and becomes -25536, but values
    // too large for the 32- and 64-bit results give the lowest number instead of wrapping.
    EXPECT_EQ(tesCDoubleToInt32(-2.7), -2);
    EXPECT_EQ(tesCSingleToInt16(40000.0f), int16_t(40000 - 65536));
    EXPECT_EQ(tesCDoubleToInt32(3e9), INT32_MIN);
    EXPECT_EQ(tesCSingleToInt64(1e19f), INT64_MIN);

    char copy[4];
    // A null target asks for the size needed, terminator included: 5 + 1 = 6. With room for 4,
    // three letters and the terminator are written.
    EXPECT_EQ(tesCByteToString("hello", nullptr, 0), 6u);
    EXPECT_EQ(tesCByteToString("hello", copy, 4), 4u);
    EXPECT_STREQ(copy, "hel");
    EXPECT_EQ(tesCByteToString(nullptr, copy, 4), 0u);
    char word[] = "Exif-2.32";
    tesStringUpper(word);
    EXPECT_STREQ(word, "EXIF-2.32");
    tesStringLower(word);
    EXPECT_STREQ(word, "exif-2.32");
}

TEST(TesselInt64, ArithmeticByPointer)
{
    const int64_t minusOne = -1, plusOne = 1, zero = 0, lowest = INT64_MIN, seven = 7, minusTwo = -2;
    EXPECT_EQ(tesSetInt64("&hff"), 255);
    // Hexadecimal is marked by "&h"; the C prefix is not accepted and gives 0.
    EXPECT_EQ(tesSetInt64("0xFF"), 0);
    EXPECT_EQ(tesSetInt64("-42"), -42);
    EXPECT_EQ(tesCompareInt64(&minusOne, &plusOne), -1);
    EXPECT_EQ(tesAddInt64(&lowest, &minusOne), INT64_MAX);
    EXPECT_EQ(tesSubtractInt64(&zero, &lowest), INT64_MIN);
    EXPECT_EQ(tesMultiplyInt64(&seven, &minusTwo), -14);
    // The quotient is cut towards zero, -3 and not -4. The next two cases, a zero divisor and the
    // lowest value divided by -1, would trap in a plain division on x86, so they need answers of
    // their own.
    EXPECT_EQ(tesDivideInt64(&seven, &minusTwo), -3);
    EXPECT_EQ(tesDivideInt64(&seven, &zero), 0);
    EXPECT_EQ(tesDivideInt64(&lowest, &minusOne), INT64_MIN);
    EXPECT_EQ(tesAddInt64(nullptr, &seven), 7);

    // The count is taken modulo the width: 33 becomes 1 for 32 bits, 12 becomes 4 for a byte, and
    // 64 becomes 0 below, which leaves the value as it is.
    EXPECT_EQ(tesShiftInt32L(1, 33), 2u);
    EXPECT_EQ(tesShiftByteL(0xFF, 4), 0xF0);
    EXPECT_EQ(tesShiftByteR(0xFF, 12), 0x0F);
    EXPECT_EQ(tesShiftInt16L(0x4000, 1), INT16_MIN);
    EXPECT_EQ(tesShiftInt16R(0x8000, 15), 1);
    EXPECT_EQ(tesShiftInt32R(0x80000000u, 31), 1u);
    const uint64_t high = 0x8000000000000000u;
    // Right shifts fill with zeros although the result is signed; copying the sign bit would give
    // -1.
    EXPECT_EQ(tesShiftInt64R(&high, 63), 1);
    EXPECT_EQ(tesShiftInt64L(&high, 64), INT64_MIN);
}

} // namespace

/*
 * Checks the CRC-16 and CRC-32 code against known results, against a slow calculation and on real
 * files. The advance functions take and return a raw register: a caller starts with all ones, may
 * feed data in pieces, and complements once at the end. The folding path is therefore compared
 * register by register with the table and the bitwise version. The file functions return finished
 * values, or nothing on failure, and their test works in a folder created for it.
 */
#include "crc/crc.h"

#include "crc/crc_fold.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace tessel::crc {
namespace {

const uint8_t* bytesOf(const char* text)
{
    return reinterpret_cast<const uint8_t*>(text);
}

// Bit by bit, straight from the definition: no table, no folding.
uint32_t crcBitwise(int width, uint32_t polynomial, uint32_t crcRegister, const std::vector<uint8_t>& data)
{
    const uint32_t top = uint32_t(1) << (width - 1);
    // Shifting a 32-bit number by 32 is undefined, so the full mask has a case of its own.
    const uint32_t mask = width == 32 ? ~0u : (uint32_t(1) << width) - 1;
    for (uint8_t byte : data) {
        // The byte enters at the top of the register, shifted by 24 for CRC-32 and by 8 for
        // CRC-16.
        crcRegister ^= uint32_t(byte) << (width - 8);
        for (int bit = 0; bit < 8; ++bit) {
            // When the top bit leaves, the polynomial is subtracted by XOR: for width 16, 0x8000
            // becomes the polynomial itself. The mask drops what moved past the width.
            crcRegister = ((crcRegister & top) ? (crcRegister << 1) ^ polynomial : crcRegister << 1) & mask;
        }
    }
    return crcRegister;
}

TEST(Crc, GivesTheCatalogueCheckValues)
{
    const char* digits = "123456789";
    // ~ works on an int after promotion, so without the cast the upper bits would be set and the
    // comparison would fail.
    EXPECT_EQ(uint16_t(~advanceCrc16ByTable(0xFFFF, bytesOf(digits), 9)), 0xD64E);
    EXPECT_EQ(~advanceCrc32ByTable(0xFFFFFFFF, bytesOf(digits), 9), 0xFC891918u);
    EXPECT_EQ(~advanceCrc32ByTable(0xFFFFFFFF, bytesOf("abc"), 3), 0x648CBB73u);
    // Four digits, then five, continue the same register.
    const uint32_t split = advanceCrc32(advanceCrc32(0xFFFFFFFF, bytesOf(digits), 4), bytesOf(digits + 4), 5);
    EXPECT_EQ(~split, 0xFC891918u);
}

// Folding must give the table's register for every length around its block
// sizes, every misalignment and any starting register.
TEST(Crc, FoldingAgreesWithTheTableAndTheDefinition)
{
    if (!crcFoldingAvailable()) {
        GTEST_SKIP() << "no carry-less multiplication on this processor";
    }
    // A fixed seed makes a failure repeatable.
    std::mt19937 generator(7);
    std::vector<uint8_t> data(5000);
    for (uint8_t& b : data) {
        b = uint8_t(generator());
    }
    // The longest case ends at 4093 + 7 = 4100, inside the 5000 bytes.
    for (std::size_t length : {0, 1, 15, 63, 64, 65, 79, 80, 127, 128, 129, 191, 255, 256, 1000, 4093}) {
        for (std::size_t offset : {0, 1, 7}) {
            SCOPED_TRACE(std::to_string(length) + " at " + std::to_string(offset));
            const uint32_t start32 = generator();
            const uint16_t start16 = uint16_t(generator());
            const uint8_t* bytes = data.data() + offset;
            const std::vector<uint8_t> slice(bytes, bytes + length);
            EXPECT_EQ(advanceCrc32(start32, bytes, length), advanceCrc32ByTable(start32, bytes, length));
            EXPECT_EQ(advanceCrc16(start16, bytes, length), advanceCrc16ByTable(start16, bytes, length));
            // The table could agree with folding and still be wrong, so the bitwise result decides
            // independently.
            EXPECT_EQ(advanceCrc32(start32, bytes, length), crcBitwise(32, kCrc32Polynomial, start32, slice));
            EXPECT_EQ(advanceCrc16(start16, bytes, length), crcBitwise(16, kCrc16Polynomial, start16, slice));
        }
    }
}

TEST(Crc, FoldingConstantsAreThePowersOfX)
{
    // x^32 mod P is the polynomial itself; x^33 is one more shift.
    EXPECT_EQ(powerOfXModulo(32, 32, kCrc32Polynomial), kCrc32Polynomial);
    EXPECT_EQ(powerOfXModulo(16, 16, kCrc16Polynomial), kCrc16Polynomial);
    // x^5 is below the degree of the polynomial, so nothing is reduced and bit 5 alone is set.
    EXPECT_EQ(powerOfXModulo(5, 32, kCrc32Polynomial), 32u);
}

class CrcFile : public ::testing::Test {
protected:
    std::filesystem::path folder;
    void SetUp() override
    {
        char pattern[] = "/tmp/tessel-crc-XXXXXX";
        // mkdtemp fills in the X characters of pattern, which is why folder is set after the call.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::filesystem::path path = folder / name;
        // The stream is a temporary and closes at the end of this statement, so the bytes are in
        // the file before its path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path.string();
    }
};

TEST_F(CrcFile, ReadsWholeFilesAndFailsWithNothing)
{
    std::vector<uint8_t> big(200000);
    std::mt19937 generator(3);
    for (uint8_t& b : big) {
        b = uint8_t(generator());
    }
    const std::string bigPath = write("big.bin", big);
    EXPECT_EQ(crc32OfFile(bigPath.c_str()), ~advanceCrc32ByTable(0xFFFFFFFF, big.data(), big.size()));
    EXPECT_EQ(crc16OfFile(bigPath.c_str()), uint16_t(~advanceCrc16ByTable(0xFFFF, big.data(), big.size())));
    const std::string digits = write("digits.txt", {'1', '2', '3', '4', '5', '6', '7', '8', '9'});
    EXPECT_EQ(crc16OfFile(digits.c_str()), 0xD64E);
    const std::string empty = write("empty", {});
    // An empty file is a success with CRC 0. The missing file below gives no value, which keeps
    // the two apart.
    EXPECT_EQ(crc32OfFile(empty.c_str()), 0u);
    EXPECT_EQ(crc32OfFile((folder / "missing").c_str()), std::nullopt);
    EXPECT_EQ(crc16OfFile(folder.c_str()), std::nullopt); // a folder is no file
    EXPECT_EQ(crc32OfFile(nullptr), std::nullopt);
}

} // namespace
} // namespace tessel::crc

/*
 * Tests the version readers on three kinds of input: plain strings, the running test program's own
 * ELF image, and a small PE image built in memory by makePe. The damage tests start from an image
 * of the same kind as the passing ones and spoil it in one place at a time, so each nullopt can be
 * tied to one check in the reader. The ELF tests need /proc, and the library lookup needs
 * libstdc++ on the system.
 */
#include "file_version.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

using pelora::platform::FileVersion;
namespace pf = pelora::platform;

namespace {

std::vector<uint8_t> readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Stores the low byte first, as PE and little-endian ELF fields expect. at() throws on an offset
// past the end, so a wrong layout number fails the test instead of corrupting memory.
void put16(std::vector<uint8_t>& b, size_t at, uint16_t v)
{
    b.at(at) = v & 0xFF;
    b.at(at + 1) = v >> 8;
}
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.at(at + i) = (v >> (8 * i)) & 0xFF;
}

// A minimal PE32 image: one section holding a resource tree with a single
// RT_VERSION entry whose VS_FIXEDFILEINFO carries the given numbers.
std::vector<uint8_t> makePe(uint32_t versionMs, uint32_t versionLs)
{
    std::vector<uint8_t> b(0x400, 0);
    b[0] = 'M';
    b[1] = 'Z';
    put32(b, 0x3C, 0x40);
    std::memcpy(&b[0x40], "PE\0\0", 4);
    put16(b, 0x44, 0x14C);        // machine
    put16(b, 0x46, 1);            // one section
    // 96 bytes of PE32 fields plus 16 data directories of 8 bytes make 224. The resource directory
    // is the third, so its entry sits at 96 + 2 * 8 = 112.
    put16(b, 0x54, 224);          // optional header size
    put16(b, 0x58, 0x10B);        // PE32
    put32(b, 0x58 + 92, 16);      // data directories
    put32(b, 0x58 + 112, 0x1000); // resource directory RVA
    put32(b, 0x58 + 116, 0x200);
    const size_t section = 0x58 + 224;
    put32(b, section + 8, 0x200);   // virtual size
    // The section maps RVA 0x1000 to file offset 0x200, so an address in the tree such as 0x1058
    // is read at 0x258.
    put32(b, section + 12, 0x1000); // virtual address
    put32(b, section + 16, 0x200);  // raw size
    put32(b, section + 20, 0x200);  // raw pointer
    const size_t rsrc = 0x200;
    put16(b, rsrc + 14, 1);
    put32(b, rsrc + 16, 16);
    // The high bit marks a subdirectory, and the rest is an offset from the start of the tree.
    // Each directory is a 16-byte header and one 8-byte entry, 0x18 bytes, which puts the levels
    // at 0, 0x18 and 0x30.
    put32(b, rsrc + 20, 0x80000000u | 0x18);
    put16(b, rsrc + 0x18 + 14, 1);
    put32(b, rsrc + 0x18 + 16, 1);
    put32(b, rsrc + 0x18 + 20, 0x80000000u | 0x30);
    put16(b, rsrc + 0x30 + 14, 1);
    put32(b, rsrc + 0x30 + 16, 0x409);
    put32(b, rsrc + 0x30 + 20, 0x48);
    // Unlike the tree offsets, the data entry holds an RVA. The entry takes 16 bytes, so its data
    // follows at 0x58.
    put32(b, rsrc + 0x48, 0x1000 + 0x58);
    put32(b, rsrc + 0x48 + 4, 92);
    const size_t info = rsrc + 0x58;
    // 92 is the 40 bytes before the fixed block plus its 52. The 6-byte header and the 16 two-byte
    // characters of the key, NUL included, end at 38, which is padded to 40.
    put16(b, info, 92);
    put16(b, info + 2, 52);
    const char* key = "VS_VERSION_INFO";
    for (size_t i = 0; key[i]; ++i)
        b[info + 6 + 2 * i] = static_cast<uint8_t>(key[i]);
    put32(b, info + 40, 0xFEEF04BD);
    put32(b, info + 44, 0x00010000);
    put32(b, info + 48, versionMs);
    put32(b, info + 52, versionLs);
    return b;
}

} // namespace

TEST(DottedVersion, ParsesUpToFourSixteenBitParts)
{
    struct Case {
        const char* text;
        std::optional<FileVersion> expected;
    } cases[] = {
        {"3.0.0.0", FileVersion{3, 0, 0, 0}},
        {"6.0.30", FileVersion{6, 0, 30, 0}},
        {"7", FileVersion{7, 0, 0, 0}},
        {"65535.1.2.3", FileVersion{65535, 1, 2, 3}},
        {"65536", std::nullopt},
        {"1.2.3.4.5", std::nullopt},
        {"1..2", std::nullopt},
        {"1.2.", std::nullopt},
        {"", std::nullopt},
        {"v1", std::nullopt},
        {"1.2a", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(pf::parseDottedVersion(c.text), c.expected);
    }
}

TEST(SharedObjectName, TakesTheNumbersAfterDotSo)
{
    EXPECT_EQ(pf::versionFromSharedObjectName("/usr/lib/libstdc++.so.6.0.30"), (FileVersion{6, 0, 30, 0}));
    EXPECT_EQ(pf::versionFromSharedObjectName("libturbojpeg.so.0.2.0"), (FileVersion{0, 2, 0, 0}));
    EXPECT_EQ(pf::versionFromSharedObjectName("libfoo.so"), std::nullopt);
    // Only the folder holds ".so." here, so the name itself offers no numbers.
    EXPECT_EQ(pf::versionFromSharedObjectName("/a.so.1/libbar.so"), std::nullopt);
}

TEST(PackageNote, ReadsTheNoteOfThisVeryProgram)
{
    // The build stamps this test program with 1.2.3.4.
    auto version = pf::readFileVersion("/proc/self/exe");
    ASSERT_TRUE(version);
    EXPECT_EQ(*version, (FileVersion{1, 2, 3, 4}));
}

TEST(PackageNote, DamagedImagesGiveNothing)
{
    auto image = readAll("/proc/self/exe");
    ASSERT_GT(image.size(), 64u);
    // Cut just after the headers: section and program tables point outside.
    std::vector<uint8_t> truncated(image.begin(), image.begin() + 64);
    EXPECT_EQ(pf::versionFromPackageNote(truncated), std::nullopt);
    // Not an ELF image at all.
    std::vector<uint8_t> text(100, 'x');
    EXPECT_EQ(pf::versionFromPackageNote(text), std::nullopt);
    // Every note header claims a huge payload: the walk must stop, not read on.
    auto broken = image;
    // A note header is name size, payload size and type, four bytes each, then the name. "FDO"
    // found at i + 12 therefore puts the payload size at i + 4.
    for (size_t i = 0; i + 16 <= broken.size(); ++i)
        if (std::memcmp(&broken[i + 12], "FDO\0", 4) == 0 && broken[i] == 4)
            put32(broken, i + 4, 0xFFFFFFF0u);
    EXPECT_EQ(pf::versionFromPackageNote(broken), std::nullopt);
}

TEST(PeResource, ReadsTheFixedFileVersion)
{
    auto pe = makePe(0x00030001, 0x00020007);
    EXPECT_EQ(pf::versionFromPeResource(pe), (FileVersion{3, 1, 2, 7}));
}

TEST(PeResource, DamagedImagesGiveNothing)
{
    auto pe = makePe(0x00030001, 0x00020007);
    auto noSignature = pe;
    // Clears the signature word at byte 40 of the version data, so the scan for it finds nothing.
    put32(noSignature, 0x200 + 0x58 + 40, 0);
    EXPECT_EQ(pf::versionFromPeResource(noSignature), std::nullopt);
    auto dataOutside = pe;
    // The claimed size exceeds the section's 0x200 raw bytes, so the RVA cannot be mapped to a
    // file offset.
    put32(dataOutside, 0x200 + 0x48 + 4, 0x7FFFFFFF);
    EXPECT_EQ(pf::versionFromPeResource(dataOutside), std::nullopt);
    auto headerOutside = pe;
    put32(headerOutside, 0x3C, 0xFFFFFFF0u);
    EXPECT_EQ(pf::versionFromPeResource(headerOutside), std::nullopt);
    // The cut at 0x250 keeps the address and size in the data entry at 0x248 readable, but the
    // data itself would start at 0x258.
    std::vector<uint8_t> shortImage(pe.begin(), pe.begin() + 0x250);
    EXPECT_EQ(pf::versionFromPeResource(shortImage), std::nullopt);
}

TEST(LocateFile, FindsSystemLibrariesByBareName)
{
    auto path = pf::locateFile("libstdc++.so.6");
    ASSERT_TRUE(path);
    // The resolved name carries the full version of the library.
    auto version = pf::readFileVersion("libstdc++.so.6");
    ASSERT_TRUE(version);
    // Equality holds when the version comes from the resolved file name, the fallback for a
    // library without a package note.
    EXPECT_EQ(*version, *pf::versionFromSharedObjectName(*path));
    EXPECT_GE(version->major, 6);
    EXPECT_EQ(pf::locateFile("no-such-library-here.so"), std::nullopt);
    EXPECT_EQ(pf::locateFile(""), std::nullopt);
}

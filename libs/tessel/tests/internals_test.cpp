// Internals checked without the exports: the hive text format, wildcards,
// processor identification from captured leaves, and the Linux text files
// the system services read.
#include "containers/element_slots.h"
#include "random/random.h"
#include "registry/reg_document.h"
#include "search/csidl_folders.h"
#include "search/directory_search.h"
#include "search/wildcard.h"
#include "system/cpu_identity.h"
#include "system/mounts.h"
#include "system/system_info.h"
#include "window/folder_placement.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

using namespace tessel;

namespace {

// The exact text is pinned before it is parsed back, because a round trip alone would also pass if
// writer and parser shared the same mistake.
TEST(RegDocument, WrittenTextParsesBackToTheSameDocument)
{
    registry::RegDocument document;
    auto& key = document.key("Software\\Halvane\\Pelora");
    // Type 1 data carries its closing zero byte, but the quoted text "/x" does not show it. The
    // parser must put it back for the final comparison to hold.
    registry::RegDocument::setValue(key, {"Folder", 1, {'/', 'x', 0}});
    // An empty name is written as @. It stays in second place, so values are written in the order
    // they were set and not sorted.
    registry::RegDocument::setValue(key, {"", 1, {'d', 0}});
    // The bytes are least significant first: 10 00 00 00 is the number 0x10, written as eight hex
    // digits.
    registry::RegDocument::setValue(key, {"Zoom", 4, {0x10, 0, 0, 0}});
    // This type takes the general form: the type number in hex within the brackets, then the bytes
    // as two-digit pairs.
    registry::RegDocument::setValue(key, {"Odd", 0x20000, {1, 2}});
    // A key without values still gets its header line, otherwise it would be lost on the way back.
    document.key("Other");
    const std::string text = registry::writeRegDocument(document);
    EXPECT_EQ(text, "REGEDIT4\n\n[Software\\Halvane\\Pelora]\n\"Folder\"=\"/x\"\n@=\"d\"\n"
                    "\"Zoom\"=dword:00000010\n\"Odd\"=hex(20000):01,02\n\n[Other]\n");
    const auto parsed = registry::parseRegDocument(text);
    ASSERT_TRUE(parsed.document);
    EXPECT_EQ(*parsed.document, document);
}

TEST(RegDocument, DamageIsReportedWithItsLine)
{
    // One digit after dword: is refused. Lines count from 1 and blank ones are included: signature
    // 1, blank 2, [A] 3, the bad value 4.
    const auto parsed = registry::parseRegDocument("REGEDIT4\n\n[A]\n\"x\"=dword:1\n");
    EXPECT_FALSE(parsed.document);
    EXPECT_EQ(parsed.error.line, 4u);
    EXPECT_FALSE(registry::parseRegDocument("").document);
    EXPECT_FALSE(registry::parseRegDocument("REGEDIT4\n[A]\n[a]\n").document); // keys differ only in case
    // Value names within a key also collide when they differ only in case.
    EXPECT_FALSE(registry::parseRegDocument("REGEDIT4\n[A]\n\"x\"=\"1\"\n\"X\"=\"2\"\n").document);
    // The parser refuses a doubled backslash that normalizeKeyPath would collapse, so a stored
    // path has just one spelling.
    EXPECT_FALSE(registry::parseRegDocument("REGEDIT4\n[A\\\\B]\n").document); // not in stored form
    // The trailing backslash promises a continuation line, but the text ends there.
    EXPECT_FALSE(registry::parseRegDocument("REGEDIT4\n[A]\n\"x\"=hex(7):00,\\\n").document);
    // The signature line alone is a valid document without keys, unlike the empty text above.
    EXPECT_TRUE(registry::parseRegDocument("REGEDIT4\n").document);
}

TEST(RegDocument, KeyPathsAreNormalised)
{
    // Leading and trailing backslashes are dropped and a doubled one becomes single.
    EXPECT_EQ(registry::normalizeKeyPath("\\Software\\\\Halvane\\"), "Software\\Halvane");
    // The empty path is accepted and stays empty; a refused path, as in the next two checks, gives
    // no value at all.
    EXPECT_EQ(registry::normalizeKeyPath(""), "");
    EXPECT_FALSE(registry::normalizeKeyPath("bad\nkey"));
    EXPECT_FALSE(registry::normalizeKeyPath("ends]"));
    EXPECT_TRUE(registry::namesEqual("Pelora", "pELORA"));
    EXPECT_FALSE(registry::namesEqual("Pelora", "Pelor"));
}

TEST(Wildcard, WindowsStylePatterns)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*.*", "a.jpg", true},          {"*.*", "README", true},  {"*.*", ".hidden", true},
        {"*", "anything", true},         {"*.jpg", "A.JPG", true}, {"*.jpg", "a.jpeg", false},
        {"*.jpg", "jpg", false},         {"?.png", "a.png", true}, {"?.png", "ab.png", false},
        {"a*b*c", "aXbYc", true},        {"a*b*c", "aXbY", false}, {"*.tar.*", "x.tar.gz", true},
        {"img_*", "IMG_0001.JPG", true}, {"", "", true},           {"", "a", false},
        {"*.j*", "photo", false}, // only a trailing ".*" also matches names without a dot
    };
    for (const auto& c : cases)
        EXPECT_EQ(wildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
    // Each star could be tried at thousands of positions, so a matcher that backtracks through all
    // of them would practically never finish. The case checks the cost as much as the answer.
    EXPECT_TRUE(wildcardMatch(std::string(200, '*') + "x", std::string(10000, 'a') + "x"));
}

TEST(SearchFilter, AttributesAgainstFlags)
{
    EXPECT_TRUE(passesAttributeFilter(0, 0));
    EXPECT_TRUE(passesAttributeFilter(0, TES_ATTRIBUTE_DIRECTORY));
    // The same attributes are refused under 0x100 and pass under 0x300 on the next line, so adding
    // 0x200 is what lets them through.
    EXPECT_FALSE(passesAttributeFilter(0x100, TES_ATTRIBUTE_ARCHIVE | TES_ATTRIBUTE_HIDDEN));
    EXPECT_TRUE(passesAttributeFilter(0x300, TES_ATTRIBUTE_ARCHIVE | TES_ATTRIBUTE_HIDDEN));
    EXPECT_FALSE(passesAttributeFilter(0x500, TES_ATTRIBUTE_SYSTEM | TES_ATTRIBUTE_ARCHIVE));
    EXPECT_TRUE(passesAttributeFilter(0x400, TES_ATTRIBUTE_READONLY | TES_ATTRIBUTE_DIRECTORY));
}

TEST(Random, LoadTimeSeedFoldsTheCalendarTime)
{
    EXPECT_EQ(Random::seedFromTime(0x12345678), 0x12345678u);
    // The upper and lower 32 bits are combined by exclusive or: 1 ^ 2 = 3. For -1 both halves are
    // 0xFFFFFFFF and cancel to 0, where a sum would leave 0xFFFFFFFE.
    EXPECT_EQ(Random::seedFromTime(0x0000000100000002LL), 3u);
    EXPECT_EQ(Random::seedFromTime(-1), 0u);
}

// Fills only basic leaves 0 and 1; a test that needs more sets it on the returned block. The
// vendor must have at least 12 characters, since exactly 12 bytes are copied without a terminator.
cpu::LeafBlock leavesFor(const char* vendor, uint32_t leaf1Eax)
{
    cpu::LeafBlock leaves;
    uint32_t words[3];
    std::memcpy(words, vendor, 12);
    // The registers are listed as EAX, EBX, ECX, EDX, so the third word comes before the second:
    // "Genu", "ntel", "ineI" for GenuineIntel. EAX gives 1 as the highest basic leaf.
    leaves.basic[0] = {1, words[0], words[2], words[1]}; // EBX, EDX, ECX spell the vendor
    leaves.basic[1].eax = leaf1Eax;
    return leaves;
}

TEST(ProcessorIdentity, NameTableWithoutBrandString)
{
    struct Case {
        const char* vendor;
        uint32_t eax;
        const char* name;
    };
    // The signature holds the stepping in bits 0-3, the model in 4-7, the family in 8-11 and the
    // extended model in 16-19. So 0x10676 is family 6 with model 7 + 1 * 16 = 0x17. Names are
    // compared letter for letter, which makes their spelling part of the pinned result.
    const Case cases[] = {
        {"GenuineIntel", 0x0633, "Intel Pentium II"},            // family 6, model 3
        {"GenuineIntel", 0x0543, "Intel Pentium MMX"},           // family 5, model 4
        {"GenuineIntel", 0x0463, "Intel Prosesser (Family 4)"},  // model 6 is not in the table
        {"GenuineIntel", 0x10676, "Intel Prosesser (Family 6)"}, // model 0x17
        {"GenuineIntel", 0x0F00, "Intel Prosesser"},
        {"AuthenticAMD", 0x0580, "AMD K6-2"},
        {"AuthenticAMD", 0x0430, "AMD Am486/Am5x86"},
        {"AuthenticAMD", 0x0F00, "AMD Prosesser"},
        {"CyrixInstead", 0x0500, "Cyrix Prosesser"},
        {"UMC UMC UMC ", 0x0400, "UMC Prosesser"},
        {"SomeoneElse!", 0x0600, "Unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TesCpuSummary summary{};
        cpu::summarize(leavesFor(c.vendor, c.eax), summary);
        EXPECT_STREQ(summary.vendor, c.vendor);
        EXPECT_STREQ(summary.name, c.name);
    }
}

TEST(ProcessorIdentity, SignatureCoresFeaturesAndBrand)
{
    auto leaves = leavesFor("AuthenticAMD", 0x00A20F12);
    // Bits 23, 25 and 26 are MMX, SSE and SSE2. Bit 28 has no counterpart among the features
    // expected below.
    leaves.basic[1].edx = (1u << 28) | (1u << 26) | (1u << 25) | (1u << 23);
    leaves.basic[1].ecx = (1u << 0) | (1u << 19) | (1u << 20) | (1u << 4);
    // Announces extended leaves up to 0x80000008, which covers the brand string in leaves 2 to 4
    // and the core count in leaf 8.
    leaves.extended[0].eax = 0x80000008u;
    // This signature differs from leaf 1 only in its stepping, 0 against 2, so the stepping check
    // below shows which leaf that number is read from.
    leaves.extended[1] = {0x00A20F10, 0, (1u << 6) | (1u << 1), (1u << 29) | (1u << 22)};
    // The low byte stores the number of cores less one.
    leaves.extended[8].ecx = 0x0F; // 16 cores
    // The leading spaces must be gone from the resulting name. The text says 8 cores while leaf 8
    // says 16, so the core count cannot come from the brand.
    const char brand[] = "   AMD Test Processor 8-Core";
    // Three leaves of four registers hold 48 bytes; the zeros after the copied text keep the
    // string terminated.
    uint32_t brandWords[12] = {};
    std::memcpy(brandWords, brand, sizeof brand);
    for (int i = 0; i < 3; ++i)
        leaves.extended[2 + i] = {brandWords[4 * i], brandWords[4 * i + 1], brandWords[4 * i + 2],
                                  brandWords[4 * i + 3]};

    TesCpuSummary s{};
    cpu::summarize(leaves, s);
    // The AMD signature comes from the extended leaf: family 0xF + 0xA, model 1 + 16 * 2.
    EXPECT_EQ(s.baseFamily, 0xF);
    EXPECT_EQ(s.extendedFamily, 0xA);
    EXPECT_EQ(s.family, 0x19);
    EXPECT_EQ(s.baseModel, 1);
    EXPECT_EQ(s.extendedModel, 2);
    EXPECT_EQ(s.model, 33);
    EXPECT_EQ(s.stepping, 2); // from leaf 1
    EXPECT_EQ(s.cores, 16);
    EXPECT_EQ(s.features, uint32_t{TES_CPU_MMX | TES_CPU_SSE | TES_CPU_SSE2 | TES_CPU_SSE3 | TES_CPU_SSE41 |
                                   TES_CPU_SSE42 | TES_CPU_ECX4 | TES_CPU_EXT_ECX6 | TES_CPU_EXT_ECX1 |
                                   TES_CPU_LONG_MODE | TES_CPU_MMX_EXTENDED});
    EXPECT_STREQ(s.name, "AMD Test Processor 8-Core");

    auto intel = leavesFor("GenuineIntel", 0x000906EA);
    // Intel keeps the core count less one in bits 26-31 of leaf 4, so 7 stands for 8 cores.
    intel.basic[4].eax = 7u << 26;
    TesCpuSummary i{};
    cpu::summarize(intel, i);
    EXPECT_EQ(i.cores, 8);
    // Base model 0xE plus extended model 9 * 16 gives 0x9E.
    EXPECT_EQ(i.model, 0x9E);
}

TEST(ProcessorIdentity, ReportBytes)
{
    auto leaves = leavesFor("GenuineIntel", 0x0633);
    // Only two extended leaves are announced, yet the size check below expects 64 rows in that
    // table too: the row count does not depend on the announced maximum.
    leaves.extended[0].eax = 0x80000001u;
    const std::string text = cpu::report(leaves);
    const std::string head =
        "GenuineIntel\r\nIntel Pentium II\r\n"
        "Family:6 Base family:6 Extended family:0 Model:3 Base family:3 Extended model:0 Stepping:3\r\n"
        "\r\n"
        "Fn         EAX        EBX        ECX        EDX\r\n"
        "0x00000000 0x00000001 0x756e6547 0x6c65746e 0x49656e69 \r\n"
        "0x00000001 0x00000633 0x00000000 0x00000000 0x00000000 \r\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    const std::string extended = "Fn         EAX        EBX        ECX        EDX\r\n"
                                 "0x80000000 0x80000001 0x00000000 0x00000000 0x00000000 \r\n";
    EXPECT_NE(text.find(extended), std::string::npos);
    const size_t rowLength = std::strlen("0x00000000 0x00000001 0x756e6547 0x6c65746e 0x49656e69 \r\n");
    const size_t headerLength = std::strlen("Fn         EAX        EBX        ECX        EDX\r\n");
    // The head already contains one column header and two rows. Taking these off leaves the
    // identity lines, to which two full tables of a header and 64 rows are added.
    EXPECT_EQ(text.size(), head.size() - 2 * rowLength - headerLength + 2 * (headerLength + 64 * rowLength));
    // Rows count from 0, so the 64th extended row is 0x3f.
    EXPECT_EQ(text.substr(text.size() - rowLength, 10), "0x8000003f");
}

TEST(SystemText, MeminfoAndProcessStatus)
{
    const auto status = system::memoryStatusFromText(
        "MemTotal:       16000000 kB\nMemFree:         1000000 kB\nMemAvailable:    4000000 kB\n"
        "SwapTotal:       2000000 kB\nSwapFree:        1500000 kB\n",
        "Name:\tx\nVmSize:\t  1000 kB\n");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->length, 64u);
    EXPECT_EQ(status->totalPhysical, 16000000ull * 1024);
    // Available memory comes from MemAvailable, not from the smaller MemFree.
    EXPECT_EQ(status->availablePhysical, 4000000ull * 1024);
    // (16000000 - 4000000) / 16000000 is 75 percent in use.
    EXPECT_EQ(status->memoryLoad, 75u);
    // The page file figures include physical memory: 16000000 + 2000000 in total, and 4000000 +
    // 1500000 available.
    EXPECT_EQ(status->totalPageFile, 18000000ull * 1024);
    EXPECT_EQ(status->availablePageFile, 5500000ull * 1024);
    // The virtual space in use is the process's VmSize.
    EXPECT_EQ(status->totalVirtual - status->availableVirtual, 1000ull * 1024);
    EXPECT_FALSE(system::memoryStatusFromText("SwapTotal: 1 kB\n", ""));

    // Starting from 9 shows that a build number of 0 is really written and not just left alone.
    uint32_t major = 9, minor = 9, build = 9;
    system::kernelNumbers("6.1.0-18-amd64", major, minor, build);
    EXPECT_EQ(major, 6u);
    EXPECT_EQ(minor, 1u);
    EXPECT_EQ(build, 0u);
    system::kernelNumbers("5.15", major, minor, build);
    EXPECT_EQ(minor, 15u);
    EXPECT_EQ(build, 0u);
    EXPECT_EQ(system::prettyName("NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"),
              "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(system::prettyName("ID=x\n"), "");
}

TEST(SystemText, MountInfoAndTheMountHoldingAPath)
{
    // The number of optional fields before the lone dash varies here from none to two, so the file
    // system type has to be found from the dash and not by a fixed column. The last line is
    // malformed and is dropped, leaving four mounts.
    const auto mounts =
        system::parseMountInfo("22 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n"
                               "30 22 0:26 / /home/me/My\\040Share rw - nfs4 server:/share rw\n"
                               "31 22 0:27 / /tmp rw shared:5 master:1 - tmpfs tmpfs rw\n"
                               "32 22 0:28 / /media/cd ro - iso9660 /dev/sr0 ro\n"
                               "broken line\n");
    ASSERT_EQ(mounts.size(), 4u);
    // \040 is the octal escape for a space.
    EXPECT_EQ(mounts[1].mountPoint, "/home/me/My Share");
    EXPECT_EQ(system::mountHolding(mounts, "/home/me/My Share/a.jpg")->fileSystem, "nfs4");
    // The path begins with the same letters as the share's mount point but does not continue with
    // a slash, so it belongs to the root mount.
    EXPECT_EQ(system::mountHolding(mounts, "/home/me/My Shared")->fileSystem, "ext4");
    EXPECT_EQ(system::mountHolding(mounts, "/tmp")->fileSystem, "tmpfs");
    EXPECT_EQ(system::driveTypeOf(mounts[1]), TES_DRIVE_REMOTE);
    EXPECT_EQ(system::driveTypeOf(mounts[2]), TES_DRIVE_RAMDISK);
    EXPECT_EQ(system::driveTypeOf(mounts[3]), TES_DRIVE_CDROM);
    EXPECT_EQ(system::driveTypeOf({"/proc", "proc", "proc"}), TES_DRIVE_UNKNOWN);
}

TEST(SpecialFolders, UserDirsText)
{
    const std::string text = "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n"
                             "XDG_MUSIC_DIR=\"relative/ignored\"\nXDG_VIDEOS_DIR=\"/srv/videos\"\n"
                             "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n";
    // The later of two assignments wins, and $HOME is replaced by the home folder passed in.
    EXPECT_EQ(userDirFromText(text, "PICTURES", "/home/me"), "/home/me/Fotos");
    EXPECT_EQ(userDirFromText(text, "VIDEOS", "/home/me"), "/srv/videos");
    // A path that is neither absolute nor based on $HOME counts as not set, just like the missing
    // entry below.
    EXPECT_FALSE(userDirFromText(text, "MUSIC", "/home/me"));
    EXPECT_FALSE(userDirFromText(text, "DESKTOP", "/home/me"));
}

TEST(FolderPlacement, RecordToRequest)
{
    TesFolderDialog record{};
    record.left = 10;
    record.top = 20;
    record.width = 300;
    record.height = 400;
    auto r = window::folderRequestFrom(record);
    EXPECT_TRUE(r.move && r.resize);
    // A zero height cancels the resize but leaves the move in place.
    record.height = 0;
    r = window::folderRequestFrom(record);
    EXPECT_TRUE(r.move && !r.resize);
    // A negative top cancels the move. The height is still 0 here, so the resize stays off for
    // that reason.
    record.top = -1;
    r = window::folderRequestFrom(record);
    EXPECT_FALSE(r.move || r.resize);
    // Position and size are made valid again, so only the new-style flag can account for the
    // refusal that follows.
    record.top = 20;
    record.height = 400;
    record.flags = TES_FOLDER_DIALOG_NEW_STYLE;
    r = window::folderRequestFrom(record);
    EXPECT_FALSE(r.move || r.resize);
    EXPECT_EQ(r.title, "");
}

} // namespace

namespace {

// Every seed and regression input of the fuzz corpus, with the result it
// must keep giving.
TEST(RegDocument, CorpusInputsKeepTheirResults)
{
    const struct {
        const char* file;
        bool parses;
    } expected[] = {
        {"pelora_settings.reg", true}, {"crlf_continued.reg", true},    {"dangling_comma.reg", false},
        {"escapes.reg", true},         {"root_key_max_type.reg", true}, {"utf8.reg", true},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.file);
        // Binary mode passes line ends through unchanged, so a file with CR LF reaches the parser
        // as it is stored.
        std::ifstream in(std::string(TESSEL_REG_CORPUS_DIR) + "/" + e.file, std::ios::binary);
        // A file that cannot be opened must stop the test here: its text would be empty, which
        // does not parse, and a case expecting false would pass unnoticed.
        ASSERT_TRUE(in);
        // The extra parentheses keep this from being read as a function declaration.
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(registry::parseRegDocument(text).document.has_value(), e.parses);
    }
}

} // namespace

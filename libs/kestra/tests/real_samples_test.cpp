// Real camera files: every file parses without fault, and the entries listed
// in IFD0, Exif, GPS, Interoperability and IFD1 are exactly those exiftool
// lists there, with the same tag, type, count and value bytes.
#include "exiftool_reference.h"

#include <array>
#include <cstdio>
#include <regex>
#include <set>
#include <sstream>

namespace kestra::testing {
namespace {

std::vector<std::filesystem::path> samples()
{
    std::vector<std::filesystem::path> files;
    auto root = std::filesystem::path(PELORA_SHARED_DIR) / "data" / "exif-samples";
    if (!std::filesystem::exists(root))
        return files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.is_regular_file() && e.path().filename() != "README" && e.path().extension() != ".md")
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

TEST_F(KestraTest, RealCameraFilesParseWithoutFault)
{
    auto files = samples();
    if (files.empty())
        GTEST_SKIP() << "no sample pictures";
    size_t parsed = 0;
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        int32_t r = parse(file.string(), KES_PARSE_THUMBNAIL | KES_PARSE_PLAIN);
        EXPECT_TRUE(r >= 0 || r == KES_NOT_EXIF || r == KES_THUMBNAIL_TRUNCATED || r == KES_BAD_TIFF_HEADER)
            << r;
        if (r > 0) {
            ++parsed;
            EXPECT_EQ(list().size(), size_t(r));
        }
    }
    EXPECT_GT(parsed, files.size() / 2);
}

TEST_F(KestraTest, RealCameraFilesAgreeWithExiftool)
{
    if (!haveExiftool())
        GTEST_SKIP() << "exiftool is not installed";
    auto files = samples();
    if (files.empty())
        GTEST_SKIP() << "no sample pictures";
    // exiftool refuses to follow a sub-directory pointer stored as ASCII;
    // the reader follows every pointer by its value, whatever its type.
    const std::set<std::string> followsMistypedPointer = {"30-type_error.jpg"};
    size_t compared = 0;
    for (const auto& file : files) {
        if (followsMistypedPointer.count(file.filename().string()))
            continue;
        if (parse(file.string()) <= 0)
            continue;
        SCOPED_TRACE(file.string());
        ++compared;
        expectSameEntriesAsExiftool(file.string(), list(), listRaw());
    }
    EXPECT_GT(compared, 20u);
}

// exiftool's printed values by directory and tag, from `exiftool -G1 -D -s`.
std::map<std::pair<uint32_t, uint16_t>, std::string> exiftoolValues(const std::string& path)
{
    static const std::map<std::string, uint32_t> kinds{{"IFD0", 0}, {"ExifIFD", 0x8769}, {"IFD1", 1}};
    static const std::regex line(R"(^\[(\w+)\]\s+(\d+) \S+\s+: (.*)$)");
    std::map<std::pair<uint32_t, uint16_t>, std::string> values;
    std::istringstream lines(run("exiftool -G1 -D -s -a -u '" + path + "' 2>/dev/null"));
    for (std::string text; std::getline(lines, text);) {
        std::smatch m;
        if (!std::regex_match(text, m, line))
            continue;
        auto kind = kinds.find(m[1]);
        if (kind == kinds.end())
            continue;
        values.emplace(std::make_pair(kind->second, uint16_t(std::stoul(m[2]))), m[3]);
    }
    return values;
}

std::string trimmed(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// The values both readers print the same way: texts, exposure times of 1/n,
// F-numbers, focal lengths, sensitivities, pixel sizes, whole resolutions.
TEST_F(KestraTest, RealCameraFilesShowExiftoolsValues)
{
    if (!haveExiftool())
        GTEST_SKIP() << "exiftool is not installed";
    auto files = samples();
    if (files.empty())
        GTEST_SKIP() << "no sample pictures";
    const std::regex reciprocal(R"(1/\d+)"), whole(R"(\d+)");
    size_t compared = 0;
    for (const auto& file : files) {
        static const std::set<std::string> kinds{".jpg", ".tiff", ".HEIC", ".heif"};
        if (!kinds.count(file.extension().string()))
            continue;
        if (parse(file.string(), KES_PARSE_PLAIN) <= 0)
            continue;
        SCOPED_TRACE(file.string());
        auto entries = list();
        auto raws = listRaw();
        auto theirs = exiftoolValues(file.string());
        for (size_t i = 0; i < entries.size(); ++i) {
            const Listed& e = entries[i];
            auto it = theirs.find({e.kind, e.tag});
            if (it == theirs.end())
                continue;
            const std::string& value = it->second;
            const bool be = raws[i].header.ByteOrder == 0x4D4D;
            const uint16_t type =
                be ? uint16_t(raws[i].header.Type >> 8 | raws[i].header.Type << 8) : raws[i].header.Type;
            const uint32_t count = be ? __builtin_bswap32(raws[i].header.Count) : raws[i].header.Count;
            const auto& b = raws[i].bytes;
            auto word = [&](size_t at) {
                return be ? uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 |
                                b[at + 3]
                          : uint32_t(b[at + 3]) << 24 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 1]) << 8 |
                                b[at];
            };
            // Tags whose bytes the formatter reads as codes, whatever their type.
            static const std::set<uint16_t> byteRules{0x9000, 0xA000, 0x9101, 0x9286, 0xA300,
                                                      0xA301, 0xA302, 0x8828, 0xA20C};
            std::string expected;
            if (type == 2 && count > 0 && !byteRules.count(e.tag) &&
                value.find("(Binary data") == std::string::npos)
                expected = trimmed(value);
            // exiftool rounds 1/t where the rule truncates: compare exact reciprocals.
            else if (e.tag == 0x829A && type == 5 && std::regex_match(value, reciprocal) && word(0) &&
                     word(4) % word(0) == 0)
                expected = value;
            // F-numbers from F10 on have no decimal.
            else if (e.tag == 0x829D && e.kind == 0x8769 && value.size() <= 4)
                expected = value.size() == 4 && value.ends_with(".0") ? value.substr(0, 2) : value;
            // A focal length of exactly x.x5 mm rounds up here and to even
            // in exiftool's printing (17/4 mm: 4.3 against 4.2).
            else if (e.tag == 0x920A && e.kind == 0x8769 && type == 5 && word(4) &&
                     !(uint64_t(word(0)) * 100 % word(4) == 0 && uint64_t(word(0)) * 100 / word(4) % 10 == 5))
                expected = value.substr(0, value.find(" mm"));
            else if ((e.tag == 0xA002 || e.tag == 0xA003 || e.tag == 0x011A || e.tag == 0x011B) &&
                     std::regex_match(value, whole))
                expected = value;
            else
                continue;
            SCOPED_TRACE(::testing::Message() << "tag 0x" << std::hex << e.tag);
            EXPECT_EQ(e.text, expected);
            ++compared;
        }
    }
    EXPECT_GT(compared, 300u);
}

} // namespace
} // namespace kestra::testing

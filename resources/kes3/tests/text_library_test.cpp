// Both text libraries, loaded the way the metadata library loads them: by
// file name, with the two lookups bound by name.
#include "exported_symbols.h"
#include "kes3text.h"
#include "report_sample.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <numeric>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace pelora::kes3;

struct Language {
    const char* file;
    const char* htmlLang;
};

constexpr Language kLanguages[] = {{"libkes3Enu.so", "en"}, {"libkes3Jpn.so", "ja"}};

std::string libraryPath(const char* file)
{
    return std::string(PELORA_BIN_DIR) + "/" + file;
}

class TextLibrary : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override
    {
        module_ = dlopen(libraryPath(GetParam().file).c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module_, nullptr) << dlerror();
        getString_ = reinterpret_cast<Kes3GetStringFn>(dlsym(module_, "kes3GetString"));
        getResource_ = reinterpret_cast<Kes3GetResourceFn>(dlsym(module_, "kes3GetResource"));
        ASSERT_NE(getString_, nullptr);
        ASSERT_NE(getResource_, nullptr);
    }

    void TearDown() override
    {
        if (module_)
            dlclose(module_);
    }

    std::vector<std::string> templateParts(uint32_t id, const std::array<uint32_t, 11>& lengths)
    {
        uint32_t size = 0;
        const void* bytes = getResource_("HTML_FORM", id, &size);
        EXPECT_NE(bytes, nullptr);
        EXPECT_EQ(size, std::accumulate(lengths.begin(), lengths.end(), 0u));
        auto parts = splitTemplate(bytes, size, lengths);
        EXPECT_TRUE(parts.has_value()) << "a part does not end in a NUL at its length";
        return parts.value_or(std::vector<std::string>(11));
    }

    void* module_ = nullptr;
    Kes3GetStringFn getString_ = nullptr;
    Kes3GetResourceFn getResource_ = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Languages, TextLibrary, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) { return std::string(info.param.file).substr(7, 3); });

using pelora::testing::definedDynamicSymbols;

TEST_P(TextLibrary, ExportsExactlyTheTwoLookups)
{
    EXPECT_EQ(definedDynamicSymbols(libraryPath(GetParam().file)),
              (std::set<std::string>{"kes3GetString", "kes3GetResource"}));
}

// Every part must be exactly as long as the viewer says (padded, with no NUL
// before its end, which would cut it short) and hold exactly the conversions
// the report writer passes arguments for; a stray "%" would read an argument
// that is not there.
TEST_P(TextLibrary, TemplatesMatchTheViewersLengthsAndPlaceholders)
{
    for (const auto& [id, lengths, longForm] : {std::tuple{kShortFormId, kShortFormLengths, false},
                                                std::tuple{kLongFormId, kLongFormLengths, true}}) {
        SCOPED_TRACE(id);
        const auto parts = templateParts(id, lengths);
        for (int part = 0; part < 11; ++part) {
            SCOPED_TRACE(part);
            EXPECT_EQ(parts[part].size(), lengths[part] == 0 ? 0 : lengths[part] - 1);
            EXPECT_TRUE(partHasPlaceholders(part, parts[part], longForm))
                << "conversions found: " << ::testing::PrintToString(conversions(parts[part]));
        }
    }
}

// Identifiers the formatter asks for, by rule: ranges of consecutive
// identifiers, each with the tag whose values it words.
constexpr std::pair<uint16_t, uint16_t> kWordingIds[] = {
    {0xFED8, 0xFED9}, // GPS differential correction
    {0xFEDA, 0xFEDC}, // GPS destination distance unit
    {0xFEDD, 0xFEDE}, // GPS direction references
    {0xFEDF, 0xFEE1}, // GPS speed unit
    {0xFEE2, 0xFEE2}, // GPS measurement mode 3
    {0xFF08, 0xFF08}, // GPS measurement mode 2
    {0xFF09, 0xFF0A}, // GPS receiver status
    {0xFF0B, 0xFF0C}, // GPS altitude reference
    {0xFF0D, 0xFF10}, // GPS longitude and latitude references
    {0xFF11, 0xFF14}, // subject distance range
    {0xFF15, 0xFF17}, // sharpness
    {0xFF18, 0xFF1A}, // saturation
    {0xFF1B, 0xFF1D}, // contrast
    {0xFF1E, 0xFF22}, // gain control
    {0xFF23, 0xFF26}, // scene capture type
    {0xFF27, 0xFF28}, // white balance
    {0xFF29, 0xFF2B}, // exposure mode
    {0xFF2C, 0xFF2D}, // custom rendered
    {0xFF2E, 0xFF2E}, // scene type
    {0xFF2F, 0xFF31}, // file source 1..3
    {0xFF32, 0xFF37}, // sensing method
    {0xFF38, 0xFF3A}, // flash: red-eye, no flash function
    {0xFF3C, 0xFF45}, // flash: mode, return light, fired
    {0xFF46, 0xFF5A}, // light source
    {0xFF5B, 0xFF60}, // metering mode
    {0xFF61, 0xFF68}, // sensitivity type
    {0xFF69, 0xFF70}, // exposure program
    {0xFF71, 0xFF76}, // components
    {0xFF78, 0xFF78}, // color space sRGB
    {0xFFA3, 0xFFA4}, // Y and C positioning
    {0xFFA5, 0xFFA6}, // subsampling
    {0xFFA7, 0xFFA8}, // planar configuration
    {0xFFA9, 0xFFB0}, // orientation
    {0xFFB1, 0xFFB2}, // photometric RGB, YCbCr
    {0xFFB3, 0xFFB4}, // compression JPEG, uncompressed
    {0xFFBE, 0xFFC0}, // extra samples
    {0xFFC1, 0xFFC2}, // ink set
    {0xFFC3, 0xFFC4}, // predictor
    {0xFFC5, 0xFFC9}, // gray response unit
    {0xFFCA, 0xFFCB}, // fill order
    {0xFFCC, 0xFFCE}, // thresholding
    {0xFFCF, 0xFFD4}, // photometric interpretation
    {0xFFD5, 0xFFD9}, // compression
    {0xFFDA, 0xFFDC}, // subfile type
    {0xFFE4, 0xFFE8}, // shared: uncalibrated, unknown, not defined, other(s)
    {0xFFE9, 0xFFE9}, // entry without a value
    {0xFFEA, 0xFFF0}, // CFA colors
    {0xFFF9, 0xFFFA}, // resolution units
    {0xFFFD, 0xFFFF}, // GPS coordinate labels
};

bool isValidUtf8(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80           ? 1
                              : (lead >> 5) == 0x6  ? 2
                              : (lead >> 4) == 0xE  ? 3
                              : (lead >> 3) == 0x1E ? 4
                                                    : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

TEST_P(TextLibrary, EveryWordingTheFormatterUsesIsThere)
{
    for (const auto& [first, last] : kWordingIds) {
        for (uint32_t id = first; id <= last; ++id) {
            const char* text = getString_(id);
            ASSERT_NE(text, nullptr) << std::hex << id;
            EXPECT_GT(std::strlen(text), 0u) << std::hex << id;
            EXPECT_TRUE(isValidUtf8(text)) << std::hex << id;
        }
    }
}

// The flash text is its wordings joined, minus the last two bytes: each
// wording must end in the same two-byte separator (a multi-byte character
// there would be cut in half). Component wordings are joined as they stand,
// and colors are followed by the formatter's own ", ": neither carries one.
TEST_P(TextLibrary, JoinedWordingsEndInTheirSeparator)
{
    std::vector<uint16_t> flash{0xFF38, 0xFF39, 0xFF3A};
    for (uint16_t id = 0xFF3C; id <= 0xFF45; ++id)
        flash.push_back(id);
    for (const uint16_t id : flash) {
        const std::string text = getString_(id);
        ASSERT_GT(text.size(), 2u) << std::hex << id;
        EXPECT_EQ(text.substr(text.size() - 2), ", ") << std::hex << id;
        EXPECT_TRUE(isValidUtf8(text.substr(0, text.size() - 2))) << std::hex << id;
    }
    for (uint16_t id = 0xFFEA; id <= 0xFFF0; ++id)
        EXPECT_NE(std::string(getString_(id)).back(), ' ') << std::hex << id;
    std::string components; // bytes 1 2 3 0 of 0x9101
    for (const uint16_t id : {0xFF76, 0xFF75, 0xFF74})
        components += getString_(id);
    EXPECT_EQ(components, "YCbCr");
}

TEST_P(TextLibrary, MissingIdentifiersGiveNull)
{
    for (const uint32_t id : {0x0113u, 0x9999u, 0xFEFFu, 0xFF3Bu, 0xFFF1u, 0xFFFCu, 0x1010Fu, 0xFFFFFFFFu})
        EXPECT_EQ(getString_(id), nullptr) << std::hex << id;

    uint32_t size = 12345;
    EXPECT_EQ(getResource_("HTML_FORM", 64002, &size), nullptr);
    EXPECT_EQ(getResource_("HTML_FORM", 64000 + 0x10000, &size), nullptr);
    EXPECT_EQ(getResource_("HTML", 64000, &size), nullptr);
    EXPECT_EQ(getResource_(nullptr, 64000, &size), nullptr);
    EXPECT_EQ(size, 12345u) << "a failed lookup must leave the size alone";
    EXPECT_NE(getResource_("HTML_FORM", 64000, nullptr), nullptr);
}

// Tag numbers of TIFF 6.0, Exif 2.32 with the Exif 3.0 additions and GPS, as
// ranges in which every number is a defined tag.
constexpr std::pair<uint16_t, uint16_t> kStandardTags[] = {
    // GPS
    {0x0000, 0x001F},
    // TIFF 6.0 and the Exif pointers
    {0x00FE, 0x0103},
    {0x0106, 0x010A},
    {0x010D, 0x0112},
    {0x0115, 0x0125},
    {0x0128, 0x0129},
    {0x012D, 0x012D},
    {0x0131, 0x0132},
    {0x013B, 0x0145},
    {0x014C, 0x014E},
    {0x0150, 0x0156},
    {0x0200, 0x0203},
    {0x0205, 0x0209},
    {0x0211, 0x0214},
    {0x8298, 0x8298},
    {0x8769, 0x8769},
    {0x8825, 0x8825},
    // Exif
    {0x829A, 0x829A},
    {0x829D, 0x829D},
    {0x8822, 0x8822},
    {0x8824, 0x8824},
    {0x8827, 0x8828},
    {0x8830, 0x8835},
    {0x9000, 0x9000},
    {0x9003, 0x9004},
    {0x9010, 0x9012},
    {0x9101, 0x9102},
    {0x9201, 0x920A},
    {0x9214, 0x9214},
    {0x927C, 0x927C},
    {0x9286, 0x9286},
    {0x9290, 0x9292},
    {0x9400, 0x9405},
    {0xA000, 0xA005},
    {0xA20B, 0xA20C},
    {0xA20E, 0xA210},
    {0xA214, 0xA215},
    {0xA217, 0xA217},
    {0xA300, 0xA302},
    {0xA401, 0xA40C},
    {0xA420, 0xA420},
    {0xA430, 0xA43C},
    {0xA460, 0xA462},
    {0xA500, 0xA500},
};

TEST_P(TextLibrary, EveryStandardTagHasAName)
{
    for (const auto& [first, last] : kStandardTags) {
        for (uint32_t tag = first; tag <= last; ++tag) {
            const char* name = getString_(tag);
            ASSERT_NE(name, nullptr) << std::hex << tag;
            EXPECT_TRUE(isValidUtf8(name)) << std::hex << tag;
            for (const char* c = name; *c; ++c)
                EXPECT_GE(static_cast<unsigned char>(*c), 0x20u)
                    << "control character in " << std::hex << tag;
        }
    }
}

// The languages name the same tags: a tag added to one and forgotten in the
// other would show as a bare number in one language only.
TEST(TextLibraries, NameTheSameTagsAndWordings)
{
    std::vector<std::set<uint32_t>> ids;
    for (const auto& language : kLanguages) {
        void* module = dlopen(libraryPath(language.file).c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << dlerror();
        const auto getString = reinterpret_cast<Kes3GetStringFn>(dlsym(module, "kes3GetString"));
        ASSERT_NE(getString, nullptr);
        std::set<uint32_t> present;
        for (uint32_t id = 0; id <= 0xFFFF; ++id)
            if (getString(id))
                present.insert(id);
        ids.push_back(std::move(present));
        dlclose(module);
    }
    EXPECT_EQ(ids[0], ids[1]);
}

// A minimal structure check of the composed page: elements nest and close,
// every table row has the four cells of the entry table, and the page says
// its language. It stands in for a validator, which the build does not have.
struct PageCheck {
    std::vector<std::string> problems;
    std::string htmlLang;
};

PageCheck checkPage(const std::string& page)
{
    static const std::set<std::string> kVoid{"meta", "img", "br", "link", "hr", "input", "col", "wbr"};
    PageCheck check;
    std::vector<std::string> open;
    int cellsInRow = -1;
    for (size_t at = page.find('<'); at != std::string::npos; at = page.find('<', at + 1)) {
        if (page.compare(at, 4, "<!--") == 0) {
            at = page.find("-->", at);
            if (at == std::string::npos)
                check.problems.push_back("unterminated comment");
            continue;
        }
        if (page.compare(at, 2, "<!") == 0)
            continue;
        const size_t end = page.find('>', at);
        if (end == std::string::npos) {
            check.problems.push_back("unterminated tag");
            break;
        }
        const bool closing = page[at + 1] == '/';
        const size_t nameStart = at + (closing ? 2 : 1);
        const size_t nameEnd = page.find_first_of(" \t\n>", nameStart);
        const std::string name = page.substr(nameStart, nameEnd - nameStart);
        if (!closing && name == "html") {
            const size_t lang = page.find("lang=\"", at);
            if (lang < end)
                check.htmlLang = page.substr(lang + 6, page.find('"', lang + 6) - lang - 6);
        }
        if (closing) {
            if (open.empty() || open.back() != name)
                check.problems.push_back("</" + name + "> closes <" + (open.empty() ? "" : open.back()) +
                                         ">");
            else
                open.pop_back();
            if (name == "tr" && cellsInRow != 4)
                check.problems.push_back("a row of " + std::to_string(cellsInRow) + " cells");
        } else if (!kVoid.count(name)) {
            open.push_back(name);
            if (name == "tr")
                cellsInRow = 0;
            if (name == "td" || name == "th")
                ++cellsInRow;
            // Script and style are raw text: skip to their end tag.
            if (name == "script" || name == "style") {
                const size_t close = page.find("</" + name + ">", end);
                if (close == std::string::npos)
                    check.problems.push_back("unterminated " + name);
                at = close == std::string::npos ? page.size() : close - 1;
                continue;
            }
        }
        at = end;
    }
    for (const auto& name : open)
        check.problems.push_back("<" + name + "> left open");
    return check;
}

TEST_P(TextLibrary, TemplatesComposeAWellFormedPage)
{
    struct Case {
        bool longForm;
        bool fileInformation;
        bool picture;
    };
    for (const Case& c : {Case{false, true, true}, Case{false, false, false}, Case{true, true, true},
                          Case{true, false, true}}) {
        SCOPED_TRACE(::testing::Message() << "long " << c.longForm << ", information " << c.fileInformation
                                          << ", picture " << c.picture);
        const auto parts = c.longForm ? templateParts(kLongFormId, kLongFormLengths)
                                      : templateParts(kShortFormId, kShortFormLengths);
        for (int part = 0; part < 11; ++part)
            ASSERT_TRUE(partHasPlaceholders(part, parts[part], c.longForm)) << part;
        SampleOptions options;
        options.longForm = c.longForm;
        options.fileInformation = c.fileInformation;
        if (c.picture) {
            options.pictureLink = "report.files/IMG_0042_Thambnail.jpg";
            options.pictureName = "IMG_0042_Thambnail.jpg";
            options.pictureWidth = 300;
            options.pictureHeight = 200;
        }
        const std::string page = buildSamplePage(parts, getString_, options);
        const PageCheck check = checkPage(page);
        EXPECT_TRUE(check.problems.empty()) << ::testing::PrintToString(check.problems);
        EXPECT_EQ(check.htmlLang, GetParam().htmlLang);
        EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
        // Escaped entry text lands in the entry table, after the column titles.
        const size_t titles = page.find("<th>Section</th>");
        const size_t row = page.find("&lt;tide &tilde; high&gt; &amp; &quot;calm&quot; &zwnj; no wind");
        EXPECT_NE(titles, std::string::npos);
        EXPECT_NE(row, std::string::npos);
        EXPECT_LT(titles, row);
        EXPECT_EQ(page.find("src=\"report.files/") != std::string::npos, c.picture);
        EXPECT_EQ(page.find("File name : IMG_0042.JPG") != std::string::npos, c.fileInformation);
    }
}

} // namespace

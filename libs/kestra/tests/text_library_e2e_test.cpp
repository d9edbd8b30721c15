// The library with the real text libraries: names, wordings and both report
// templates of libkes3Enu.so and libkes3Jpn.so on a real camera file.
#include "kestra_fixture.h"

#include <fstream>
#include <sstream>

namespace kestra::testing {
namespace {

// Runs the library against the real English and Japanese text libraries on a Canon sample picture.
// SetUp swaps the text library that the base fixture attached for the English one; the tests later
// detach it and attach the Japanese one, always in that order. One test compares names and value
// texts, the other loads both template forms from both libraries and writes a page with each.
// Without the sample picture the tests are skipped.
class WithTextLibrary : public KestraTest {
protected:
    void SetUp() override
    {
        KestraTest::SetUp();
        // The base SetUp leaves a text library attached, so it has to go before another can be
        // attached.
        ASSERT_EQ(detach(), 0);
        ASSERT_EQ(attach(KESTRA_TEXT_ENU), 0);
        picture_ = std::string(PELORA_SHARED_DIR) + "/data/exif-samples/jpg/Canon_40D.jpg";
        if (!std::filesystem::exists(picture_))
            GTEST_SKIP() << "no sample pictures";
    }
    std::string picture_;
};

std::string readText(const std::filesystem::path& path)
{
    // A page that can't be opened reads as an empty string, so the searches for expected text
    // fail.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(WithTextLibrary, NamesAndTextsOfACameraFile)
{
    ASSERT_EQ(parse(picture_, KES_PARSE_THUMBNAIL), 50);
    auto entries = list();
    // The kind is 0 for IFD0, 1 for IFD1, and for a sub-directory the tag of the pointer that
    // leads to it, 0x8769 for Exif and 0x8825 for GPS.
    struct Expect {
        uint32_t kind;
        uint16_t tag;
        const char* text;
    } expected[] = {
        {0, 0x010F, "Canon"},
        {0, 0x0128, "Inch"},
        {0x8769, 0x829A, "1/160 sec."},
        {0x8769, 0x829D, "F7.1"},
        {0x8769, 0x9000, "2.21"},
        {0x8769, 0x9101, "YCbCr"},
        {0x8769, 0x9209,
         "Compulsory flash firing, Flash fired, No strobe return detection function, No red-eye reduction "
         "mode"},
        {0x8769, 0x920A, "135.0 mm"},
        {0x8769, 0xA002, "100 pixel"},
        {0x8825, 0x0000, "2.2.0.0 "},
        {1, 0x0103, "JPEG compression"},
    };
    for (const auto& e : expected) {
        // Shows kind and tag in hex, to match the table above when a row fails.
        SCOPED_TRACE(::testing::Message() << std::hex << e.kind << "/" << e.tag);
        const Listed* found = find(entries, e.kind, e.tag);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->text, e.text);
        EXPECT_FALSE(found->name.empty());
        EXPECT_NE(found->name.rfind("0x", 0), 0u) << found->name; // every standard tag has a name
    }
    // This entry of the Interoperability directory gets no name from the library, so its number in
    // hex takes the place of one.
    EXPECT_EQ(find(entries, 0xA005, 0x0001)->name, "0x0001");

    ASSERT_EQ(detach(), 0);
    ASSERT_EQ(attach(KESTRA_TEXT_JPN), 0);
    // The file is parsed again under the second library; the count is 50 with or without thumbnail
    // capture. The first list is kept for the comparison below.
    ASSERT_EQ(parse(picture_), 50);
    auto japanese = list();
    // The name of a tag depends on the language, while the exposure time reads the same in both.
    EXPECT_NE(find(japanese, 0, 0x010F)->name, find(entries, 0, 0x010F)->name);
    EXPECT_EQ(find(japanese, 0x8769, 0x829A)->text, "1/160 sec.");
}

TEST_F(WithTextLibrary, BothTemplatesLoadWithTheViewersLengthsAndMakePages)
{
    // Parsed once, before any library is swapped: the entries have to outlast each detach and
    // attach, since every page below is made from them.
    ASSERT_EQ(parse(picture_), 50);
    for (const char* library : {KESTRA_TEXT_ENU, KESTRA_TEXT_JPN}) {
        SCOPED_TRACE(library);
        ASSERT_EQ(detach(), 0);
        ASSERT_EQ(attach(library), 0);
        for (bool longForm : {false, true}) {
            // The total goes with the part lengths, 1765 for the short form and 2183 once the last
            // three are replaced for the long one.
            KesTemplateJob job{longForm ? 64001u : 64000u,
                               longForm ? 2183u : 1765u,
                               {285, 226, 204, 347, 71, 3, 91, 33, 0, 0, 505}};
            if (longForm) {
                job.PartLengths[8] = 19;
                job.PartLengths[9] = 30;
                job.PartLengths[10] = 874;
            }
            ASSERT_EQ(kesBegin(KES_JOB_TEMPLATE, &job), 0);
            auto record = std::make_unique<KesLongHtmlJob>();
            std::memset(record.get(), 0, sizeof *record);
            KesHtmlJob& html = record->Common;
            std::strcpy(html.OutputFolder, folder_.c_str());
            std::strcpy(html.OutputName, "page.htm");
            // Nine entries in page order. Block 12 appears twice, so a block may be repeated, and
            // 0 takes no slot.
            const uint32_t blocks[] = {1, 0, 12, 5, 6, 3, 4, 12, 25};
            std::memcpy(html.Blocks, blocks, sizeof blocks);
            html.BlockCount = 9;
            std::strcpy(html.Title, "Canon_40D.jpg");
            std::strcpy(html.Heading1, "Canon_40D.jpg");
            std::strcpy(html.Heading2, "2026-12-18 12:00");
            std::strcpy(html.TextA[0], "File : Canon_40D.jpg");
            std::strcpy(html.TextA[1], "Size : 7958 bytes");
            const char* sections[] = {"Tiff", "Exif", "GPS", "Interoperability", "Thumbnail"};
            for (int i = 0; i < 5; ++i)
                std::strcpy(html.SectionNames[i], sections[i]);
            const char* columns[] = {"Section", "Tag", "Name", "Value"};
            for (int i = 0; i < 4; ++i)
                std::strcpy(html.ColumnTitle[i], columns[i]);
            html.HeaderItems.Count = 1;
            std::strcpy(html.HeaderItems.Names[0], "GENERATOR");
            std::strcpy(html.HeaderItems.Values[0], "Pelora 3.0.0");
            // The same record serves both kinds. The short kind reads a KesHtmlJob at this
            // address, so Common has to be the first member of the long record.
            ASSERT_EQ(
                kesBegin(KES_JOB_REPORT | (longForm ? KES_REPORT_HTML_LONG : KES_REPORT_HTML), record.get()),
                0);
            // Every round writes the same file name, so the page is read back before the next
            // round overwrites it.
            std::string page = readText(folder_ / "page.htm");
            EXPECT_NE(page.find("<html"), std::string::npos);
            EXPECT_NE(page.find("</html>"), std::string::npos);
            EXPECT_NE(page.find("1/160 sec."), std::string::npos);
            EXPECT_NE(page.find("File : Canon_40D.jpg"), std::string::npos);
            // No placeholder may remain, not even in slots that no block has filled.
            EXPECT_EQ(page.find("%s"), std::string::npos);
        }
    }
}

} // namespace
} // namespace kestra::testing

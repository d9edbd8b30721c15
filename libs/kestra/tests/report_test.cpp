// Reports: CSV rows and quoting, HTML templates and their checks, block
// slots, escaping and the copied picture.
#include "kestra_fixture.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace kestra::testing {
namespace {

// Drives the report and template jobs through kesBegin and compares the files they write with
// exact text. SetUp parses a small JPEG with two IFD0 entries and one IFD1 entry, and the reports
// take their rows from that parse. An HTML test first loads a template with loadTemplate, then
// fills a job with fillHtml, runs it and reads the page back with readText; the CSV test needs no
// template. The template ids and the bracketed wordings come from the fixture text library, so the
// expected strings depend on its padding and its names.
template <size_t N>
void put(char (&field)[N], const std::string& text)
{
    std::strncpy(field, text.c_str(), N - 1);
    // strncpy writes no terminator when the text fills the N - 1 bytes it may use, so the last
    // byte is set here; a 9-character text in a char[8] keeps 7.
    field[N - 1] = '\0';
}

std::string readText(const std::filesystem::path& path)
{
    // Binary mode keeps the CRLF line ends that the CSV test compares. A file that can't be opened
    // reads as an empty string, so a page that was not written shows up as a failed find.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int32_t loadTemplate(uint32_t id, bool longForm)
{
    // The second member is the total of the eleven part lengths, each counting its terminating
    // NUL. The short form adds up to 1765; the long form replaces the last three lengths 0, 0 and
    // 505 with 19, 30 and 874, which gives 1260 + 923 = 2183.
    KesTemplateJob job{id, longForm ? 2183u : 1765u, {285, 226, 204, 347, 71, 3, 91, 33, 0, 0, 505}};
    if (longForm) {
        job.PartLengths[8] = 19;
        job.PartLengths[9] = 30;
        job.PartLengths[10] = 874;
    }
    return kesBegin(KES_JOB_TEMPLATE, &job);
}

class ReportTest : public KestraTest {
protected:
    void SetUp() override
    {
        KestraTest::SetUp();
        TiffBuilder b(false);
        Directory ifd0, ifd1;
        // The quotes, angle brackets, minus, bar and ready-made entity are here so that CSV
        // quoting and HTML escaping both have something to change.
        ifd0.fields = {b.ascii(0x010F, "Say \"cheese\""), b.ascii(0x0110, "<b>-|&amp;")};
        ifd0.next = 1;
        ifd1.fields = {b.shorts(0x0103, {6})};
        b.add(ifd0);
        b.add(ifd1);
        // Two entries from IFD0 and one from IFD1 make 3.
        ASSERT_EQ(parse(save("photo.jpg", exifJpeg(b.tiff()))), 3);
    }

    // Fills a job for a small page that tests then alter. For a long job this clears and fills
    // only the common part, so the lists behind it must already be zeroed.
    void fillHtml(KesHtmlJob& job, const std::string& name)
    {
        std::memset(&job, 0, sizeof job);
        put(job.OutputFolder, folder_.string());
        put(job.OutputName, name);
        // Block numbers in page order. Number 0 takes no slot, so these six fill five slots; the
        // picture tests put 2 in its place.
        const uint32_t blocks[] = {1, 0, 3, 4, 5, 25};
        std::memcpy(job.Blocks, blocks, sizeof blocks);
        job.BlockCount = 6;
        // The percent sign must reach the page unchanged, which would fail if a value were itself
        // read as a format string.
        put(job.Title, "Title 100%");
        job.HeaderItems.Count = 1;
        put(job.HeaderItems.Names[0], "GENERATOR");
        put(job.HeaderItems.Values[0], "Pelora 3.0.0");
        put(job.Heading1, "Heading one");
        put(job.Heading2, "Heading two");
        for (int i = 0; i < 4; ++i) {
            std::string title = "C";
            title += char('0' + i);
            put(job.ColumnTitle[i], title);
        }
        const char* sections[] = {"Tiff", "Exif", "GPS", "Interoperability", "Thumbnail"};
        for (int i = 0; i < 5; ++i)
            put(job.SectionNames[i], sections[i]);
        put(job.TextA[0], "File : photo.jpg");
        put(job.Closing, "The end");
    }
};

TEST_F(ReportTest, CsvQuotesFieldsAndNamesSections)
{
    KesCsvJob job{};
    put(job.OutputFolder, folder_.string());
    put(job.OutputName, "report.csv");
    const char* sections[] = {"Tiff", "Exif", "GPS", "Interoperability", "Thumbnail"};
    for (int i = 0; i < 5; ++i)
        put(job.SectionNames[i], sections[i]);
    // Each header pair becomes one CSV line ahead of the tag rows.
    job.HeaderCount = 2;
    put(job.HeaderKeys[0], "File");
    put(job.HeaderValues[0], "photo \"1\".jpg");
    put(job.HeaderKeys[1], "Size");
    put(job.HeaderValues[1], "10");
    ASSERT_EQ(kesBegin(KES_JOB_REPORT | KES_REPORT_CSV, &job), 0);
    // An inner quote is doubled and the whole field quoted, so Say "cheese" ends in three quotes.
    // The last row's value is the fixture library's wording for identifier 0xFFB3, and the IFD1
    // entry is listed under the fifth section name.
    EXPECT_EQ(readText(folder_ / "report.csv"), "\"File\",\"photo \"\"1\"\".jpg\"\r\n"
                                                "\"Size\",\"10\"\r\n"
                                                "\"Tiff\",\"0x010f\",\"Make\",\"Say \"\"cheese\"\"\"\r\n"
                                                "\"Tiff\",\"0x0110\",\"Model\",\"<b>-|&amp;\"\r\n"
                                                "\"Thumbnail\",\"0x0103\",\"Compression\",\"<ffb3>\"\r\n");

    // An output folder that doesn't exist gives the file error, while an unknown report kind or a
    // null job gives the general failure.
    put(job.OutputFolder, (folder_ / "no" / "such").string());
    EXPECT_EQ(kesBegin(KES_JOB_REPORT, &job), KES_REPORT_FILE);
    EXPECT_EQ(kesBegin(KES_JOB_REPORT | 0x300, &job), KES_FAILED);
    EXPECT_EQ(kesBegin(KES_JOB_REPORT, nullptr), KES_FAILED);
}

TEST_F(ReportTest, TemplateChecks)
{
    EXPECT_EQ(loadTemplate(64000, false), 0);
    EXPECT_EQ(loadTemplate(64001, true), 0);
    // 64002 has one placeholder fewer in its first part and 64003 lacks the NUL that ends its
    // second, so the two damages are told apart by their codes.
    EXPECT_EQ(loadTemplate(64002, false), KES_TEMPLATE_PLACEHOLDERS);
    EXPECT_EQ(loadTemplate(64003, false), KES_TEMPLATE_FORM);
    EXPECT_EQ(loadTemplate(64004, false), KES_TEMPLATE_MISSING); // shorter than its parts
    EXPECT_EQ(loadTemplate(64999, false), KES_TEMPLATE_MISSING);
    EXPECT_EQ(loadTemplate(64000, true), KES_TEMPLATE_MISSING); // long lengths on a short form
    // The lengths add up to 1765, one less than the stated total, so the job is refused for its
    // lengths although the resource itself is sound.
    KesTemplateJob wrongTotal{64000, 1766, {285, 226, 204, 347, 71, 3, 91, 33, 0, 0, 505}};
    EXPECT_EQ(kesBegin(KES_JOB_TEMPLATE, &wrongTotal), KES_TEMPLATE_LENGTHS);
    KesTemplateJob empty{64000, 0, {}};
    EXPECT_EQ(kesBegin(KES_JOB_TEMPLATE, &empty), KES_TEMPLATE_LENGTHS);
    // With the text library detached, the id that loaded at the start of the test can't be found
    // any more.
    ASSERT_EQ(detach(), 0);
    EXPECT_EQ(loadTemplate(64000, false), KES_TEMPLATE_MISSING);
}

TEST_F(ReportTest, ShortHtmlPageFillsSlotsAndEscapesRows)
{
    KesHtmlJob job;
    fillHtml(job, "photo.htm");
    // The template has to be loaded before the report job, which needs a form that matches its
    // kind.
    ASSERT_EQ(loadTemplate(64000, false), 0);
    ASSERT_EQ(kesBegin(KES_JOB_REPORT | KES_REPORT_HTML, &job), 0);
    std::string page = readText(folder_ / "photo.htm");
    EXPECT_NE(page.find("<title>Title 100%</title><meta name=\"GENERATOR\" content=\"Pelora 3.0.0\">"),
              std::string::npos);
    // Block 0 takes no slot: block 3 follows block 1 directly.
    EXPECT_NE(page.find("<p>Heading two</p>\n" + std::string(226 - 22, ' ') + "<tr><th>C0</th>"),
              std::string::npos)
        << page;
    // The tag appears as four hex digits without the 0x that the CSV rows carry, because the
    // fixture's row part formats it that way.
    EXPECT_NE(page.find("<td>Tiff</td><td>010f</td><td>Make</td><td>Say &quot;cheese&quot;</td>"),
              std::string::npos);
    EXPECT_NE(page.find("<td>&lt;b&gt;&ndash;&zwnj;&amp;</td>"),
              std::string::npos); // &amp; not escaped twice
    EXPECT_NE(page.find("<td>Thumbnail</td><td>0103</td>"), std::string::npos);
    EXPECT_NE(page.find("<p>File : photo.jpg</p>"), std::string::npos);
    EXPECT_NE(page.find("<footer>The end</footer>"), std::string::npos);

    // The job here is a plain KesHtmlJob with no lists behind it, so the long kind must be refused
    // before those lists are read.
    EXPECT_EQ(kesBegin(KES_JOB_REPORT | KES_REPORT_HTML_LONG, &job), KES_TEMPLATE_FORM);
    // The fixture's page part has 25 body slots, and 0 and 26 are the counts just outside 1 to 25.
    job.BlockCount = 0;
    EXPECT_EQ(kesBegin(KES_JOB_REPORT | KES_REPORT_HTML, &job), KES_BLOCK_COUNT);
    job.BlockCount = 26;
    EXPECT_EQ(kesBegin(KES_JOB_REPORT | KES_REPORT_HTML, &job), KES_BLOCK_COUNT);
}

TEST_F(ReportTest, PictureIsCopiedBesideTheReport)
{
    ASSERT_EQ(loadTemplate(64000, false), 0);
    KesHtmlJob job;
    fillHtml(job, "photo.htm");
    // Block 2 is the picture; it replaces the 0 that took no slot.
    job.Blocks[1] = 2;
    auto picture = save("small.jpg", {1, 2, 3});
    put(job.PicturePath, picture);
    put(job.PictureName, "photo_Thambnail.jpg");
    job.PictureWidth = 300;
    job.PictureHeight = 200;
    ASSERT_EQ(kesBegin(KES_JOB_REPORT | KES_REPORT_HTML, &job), 0);
    // The copy goes into a folder named after the report with its extension replaced by .files,
    // under PictureName and not under the source's name.
    EXPECT_EQ(readFile(folder_ / "photo.files" / "photo_Thambnail.jpg"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_NE(readText(folder_ / "photo.htm")
                  .find("<img height=\"200\" src=\"photo.files/photo_Thambnail.jpg\" "
                        "alt=\"photo_Thambnail.jpg\" width=\"300\">"),
              std::string::npos);
    // Again: report and copy are overwritten.
    writeFile(picture, {4, 5});
    ASSERT_EQ(kesBegin(KES_JOB_REPORT | KES_REPORT_HTML, &job), 0);
    EXPECT_EQ(readFile(folder_ / "photo.files" / "photo_Thambnail.jpg"), (std::vector<uint8_t>{4, 5}));

    // A source picture that can't be read gives the same code as a folder that can't be made.
    put(job.PicturePath, (folder_ / "gone.jpg").string());
    EXPECT_EQ(kesBegin(KES_JOB_REPORT | KES_REPORT_HTML, &job), KES_REPORT_FOLDER);
    // The valid picture is put back so that the blocked folder is the one cause of the next
    // failure.
    put(job.PicturePath, picture);
    put(job.OutputName, "other.htm");
    writeFile(folder_ / "other.files", {0}); // a file where the folder should go
    EXPECT_EQ(kesBegin(KES_JOB_REPORT | KES_REPORT_HTML, &job), KES_REPORT_FOLDER);
    // When the picture step fails, no page is left behind.
    EXPECT_FALSE(std::filesystem::exists(folder_ / "other.htm"));
}

TEST_F(ReportTest, PictureNamesFromOutsideStayInsideTheirAttributes)
{
    // The report's and the picture's names are file names a user chose: the
    // link is percent-encoded segment by segment, the alternative text
    // escaped; the copy itself keeps the name as given.
    ASSERT_EQ(loadTemplate(64000, false), 0);
    KesHtmlJob job;
    fillHtml(job, "50%<b>\"a b\".htm");
    job.Blocks[1] = 2;
    put(job.PicturePath, save("small.jpg", {7}));
    put(job.PictureName, "50%<b>\"a b\"_Thambnail.jpg");
    job.PictureWidth = 30;
    job.PictureHeight = 20;
    ASSERT_EQ(kesBegin(KES_JOB_REPORT | KES_REPORT_HTML, &job), 0);
    EXPECT_EQ(readFile(folder_ / "50%<b>\"a b\".files" / "50%<b>\"a b\"_Thambnail.jpg"),
              (std::vector<uint8_t>{7}));
    const std::string page = readText(folder_ / "50%<b>\"a b\".htm");
    EXPECT_NE(page.find("<img height=\"20\" "
                        "src=\"50%25%3Cb%3E%22a%20b%22.files/50%25%3Cb%3E%22a%20b%22_Thambnail.jpg\" "
                        "alt=\"50%&lt;b&gt;&quot;a b&quot;_Thambnail.jpg\" width=\"30\">"),
              std::string::npos);
    // The Model value in the parsed file holds the same tag, so this covers the table row as well
    // as the names.
    EXPECT_EQ(page.find("<b>"), std::string::npos);

    // Non-ASCII names are encoded byte by byte (UTF-8); unreserved characters stay.
    put(job.OutputName, "Ünter-~_.htm");
    put(job.PictureName, "Ünter-~_'x'.jpg");
    ASSERT_EQ(kesBegin(KES_JOB_REPORT | KES_REPORT_HTML, &job), 0);
    // Ü is the two bytes C3 9C in UTF-8. The apostrophe becomes %27 in the link and a numeric
    // entity in the alternative text, where the minus stays as it is, unlike in a table value.
    EXPECT_NE(readText(folder_ / "Ünter-~_.htm")
                  .find("src=\"%C3%9Cnter-~_.files/%C3%9Cnter-~_%27x%27.jpg\" "
                        "alt=\"Ünter-~_&#39;x&#39;.jpg\""),
              std::string::npos);
}

TEST_F(ReportTest, LongHtmlPageCarriesItsLists)
{
    ASSERT_EQ(loadTemplate(64001, true), 0);
    // make_unique zeroes the whole record, including the two lists that fillHtml doesn't touch.
    auto job = std::make_unique<KesLongHtmlJob>();
    fillHtml(job->Common, "long.htm");
    job->Properties.Count = 1;
    put(job->Properties.Names[0], "Author");
    put(job->Properties.Values[0], "Someone");
    job->Extras.Count = 1;
    put(job->Extras.Names[0], "FORM");
    put(job->Extras.Middles[0], "string");
    put(job->Extras.Values[0], "ac.0000-ms");
    // The long template is loaded, so asking for the short kind is refused even with a complete
    // record.
    EXPECT_EQ(kesBegin(KES_JOB_REPORT | KES_REPORT_HTML, job.get()), KES_TEMPLATE_FORM);
    ASSERT_EQ(kesBegin(KES_JOB_REPORT | KES_REPORT_HTML_LONG, job.get()), 0);
    std::string page = readText(folder_ / "long.htm");
    EXPECT_NE(page.find("<x><Author>Someone</Author>"), std::string::npos);
    // The fixture's part for an extra has four placeholders, and the name fills both the first and
    // the last, giving the opening and closing tag.
    EXPECT_NE(page.find("<y><FORM t=\"string\">ac.0000-ms</FORM>"), std::string::npos);
}

} // namespace
} // namespace kestra::testing

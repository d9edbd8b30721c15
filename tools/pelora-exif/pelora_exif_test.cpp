// pelora-exif run as a program: its listings, reports, thumbnail, checksum
// and exit status.
#include "tiff_builder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace {

using namespace kestra::testing;

// status is the exit code, or -1 when the program did not exit by itself; out mixes standard
// output and standard error, because run() joins the two.
struct Outcome {
    int status;
    std::string out;
};

// Makes one shell word of s. Nothing is special inside single quotes except the quote itself, so
// each one closes the word, adds an escaped quote and opens it again: a'b becomes 'a'\''b'.
std::string quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The arguments go to the shell as text, so a caller must pass every path through quote().
Outcome run(const std::string& arguments)
{
    std::string command =
        std::string(PELORA_EXIF) + " --text " + quote(KESTRA_TEXT_FIXTURE) + " " + arguments + " 2>&1";
    FILE* p = ::popen(command.c_str(), "r");
    std::string out;
    std::array<char, 4096> chunk;
    size_t n;
    // Reads to the end of the output before pclose, which waits for the program; a program blocked
    // on a full pipe would never finish.
    while ((n = std::fread(chunk.data(), 1, chunk.size(), p)) > 0)
        out.append(chunk.data(), n);
    int status = ::pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// Every test gets its own new folder with one photo.jpg, and both are gone after it, so a report
// read back can't be left over from an earlier test.
class PeloraExif : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        folder_ = std::filesystem::temp_directory_path() / ("pelora-exif-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        TiffBuilder b(true);
        Directory ifd0, exif, ifd1;
        ifd0.fields = {b.ascii(0x010F, "Canon"), b.shorts(0x0112, {1}), b.pointer(0x8769, 1)};
        ifd0.next = 2;
        exif.fields = {b.rationals(0x829A, {{1, 250}}), b.shorts(0xA405, {35})};
        // The length in 0x0202 must match the six bytes stored for 0x0201; the thumbnail test
        // expects exactly these bytes back.
        ifd1.fields = {b.shorts(0x0103, {6}), b.blobOffset(0x0201, {0xFF, 0xD8, 1, 2, 0xFF, 0xD9}),
                       b.longs(0x0202, {6})};
        // The order of these calls matters: the pointer 0x8769 and ifd0.next name a directory by
        // its position counted from 0, so exif has to be second and ifd1 third.
        b.add(ifd0);
        b.add(exif);
        b.add(ifd1);
        picture_ = (folder_ / "photo.jpg").string();
        writeFile(picture_, exifJpeg(b.tiff()));
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    // Binary mode keeps the \r\n line ends that the CSV checks look for. A file that was not
    // written reads as an empty string, which then fails the caller's check.
    std::string read(const std::string& name)
    {
        std::ifstream in(folder_ / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::filesystem::path folder_;
    std::string picture_;
};

TEST_F(PeloraExif, ListsEntriesWithAndWithoutUnits)
{
    Outcome r = run(quote(picture_));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Tiff  0x010f  Make: Canon\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Exif  0x829a  Exposure Time: 1/250 sec.\n"), std::string::npos);
    // This tag is listed with its number in place of a name, yet its value still gets a unit.
    EXPECT_NE(r.out.find("Exif  0xa405  0xa405: 35 mm\n"), std::string::npos);
    EXPECT_NE(r.out.find("Thumbnail  0x0103  Compression: <ffb3>\n"), std::string::npos);
    // The line end directly after 1/250 is what shows that --numbers leaves the unit out.
    r = run("--numbers " + quote(picture_));
    EXPECT_NE(r.out.find("Exif  0x829a  Exposure Time: 1/250\n"), std::string::npos) << r.out;
}

TEST_F(PeloraExif, RawRecordsShowTheStoredBytes)
{
    Outcome r = run("--raw " + quote(picture_));
    ASSERT_EQ(r.status, 0) << r.out;
    // Raw bytes are shown in file order, so the big-endian SHORT 1 reads 00 01. In the next check
    // 1/250 is two four-byte numbers, 250 being 0xfa.
    EXPECT_NE(r.out.find("Tiff  0x0112  MM  SHORT(3) x1: 00 01\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Exif  0x829a  MM  RATIONAL(5) x1: 00 00 00 01 00 00 00 fa\n"), std::string::npos);
}

TEST_F(PeloraExif, WritesReportsThumbnailAndChecksum)
{
    ASSERT_EQ(run("--csv " + quote((folder_ / "r.csv").string()) + " " + quote(picture_)).status, 0);
    std::string csv = read("r.csv");
    // With a start position of 0, rfind can match only at the beginning, so this checks how the
    // report starts rather than whether the text occurs somewhere.
    EXPECT_EQ(csv.rfind("\"File name\",\"photo.jpg\"\r\n\"Folder\",", 0), 0u) << csv;
    EXPECT_NE(csv.find("\"Exif\",\"0x829a\",\"Exposure Time\",\"1/250 sec.\"\r\n"), std::string::npos);

    for (const char* form : {"", "--long "}) {
        Outcome r =
            run(std::string(form) + "--html " + quote((folder_ / "r.htm").string()) + " " + quote(picture_));
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_NE(read("r.htm").find("Exposure Time"), std::string::npos);
    }

    ASSERT_EQ(run("--thumbnail " + quote((folder_ / "t.jpg").string()) + " " + quote(picture_)).status, 0);
    EXPECT_EQ(read("t.jpg"), std::string("\xFF\xD8\x01\x02\xFF\xD9", 6));

    // The digits 1 to 9 are the customary check input for CRCs. The 12 characters compared below
    // are the ten of the number and the two spaces after it.
    writeFile(folder_ / "digits", {'1', '2', '3', '4', '5', '6', '7', '8', '9'});
    Outcome r = run("--crc " + quote((folder_ / "digits").string()));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(0, 12), "0xfc891918  ");
}

TEST_F(PeloraExif, HtmlReportsEscapeFileAndFolderNames)
{
    // The name holds characters that matter to markup, to the shell and to CSV. Folder and file
    // both carry it, so each of the two report fields is tested.
    const auto odd = folder_ / "50%<b>\"a b\"";
    std::filesystem::create_directories(odd);
    const std::string picture = (odd / "50%<b>\"a b\".jpg").string();
    std::filesystem::copy_file(picture_, picture);
    for (const char* form : {"", "--long "}) {
        Outcome r =
            run(std::string(form) + "--html " + quote((folder_ / "r.htm").string()) + " " + quote(picture));
        ASSERT_EQ(r.status, 0) << r.out;
        const std::string page = read("r.htm");
        EXPECT_NE(page.find("Exif report: 50%&lt;b&gt;&quot;a b&quot;.jpg"), std::string::npos) << form;
        EXPECT_NE(page.find("/50%&lt;b&gt;&quot;a b&quot;"), std::string::npos) << form; // the folder
        // These two searches cover the whole page, so a raw name in any field fails them, not just
        // one in the title or the folder line.
        EXPECT_EQ(page.find("<b>"), std::string::npos) << form;
        EXPECT_EQ(page.find("\"a b"), std::string::npos) << form;
    }
    // The CSV report keeps the names as they are (RFC 4180 quoting only).
    ASSERT_EQ(run("--csv " + quote((folder_ / "r.csv").string()) + " " + quote(picture)).status, 0);
    // CSV doubles each quote inside a quoted field and leaves < and > alone.
    EXPECT_NE(read("r.csv").find("\"File name\",\"50%<b>\"\"a b\"\".jpg\""), std::string::npos);
}

TEST_F(PeloraExif, FailuresNameTheFileAndTheResult)
{
    writeFile(folder_ / "plain.txt", {'h', 'i'});
    // The bad file comes first, so the listing of the second one proves that the program carries
    // on after a failure and still exits with 1.
    Outcome r = run(quote((folder_ / "plain.txt").string()) + " " + quote(picture_));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(
        r.out.find(
            "plain.txt: cannot read its Exif entries: neither an Exif JPEG nor a TIFF file (result -103)"),
        std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Make: Canon"), std::string::npos); // the other file is still listed

    r = run("--thumbnail " + quote((folder_ / "t.jpg").string()) + " " +
            quote((folder_ / "missing.jpg").string()));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("missing.jpg: cannot open: No such file or directory"), std::string::npos) << r.out;

    // run() still passes --text here; without a picture the status is 2, apart from the 1 of a
    // file that fails.
    EXPECT_EQ(run("").status, 2);
    // Built by hand because run() always names the working text fixture, and this case needs a
    // library that can't be loaded.
    std::string noText =
        std::string(PELORA_EXIF) + " --text /nonexistent.so " + quote(picture_) + " >/dev/null 2>&1";
    EXPECT_EQ(WEXITSTATUS(std::system(noText.c_str())), 1);
}

} // namespace

TEST_F(PeloraExif, RawRecordsReportAValueCutByTheEndOfTheFile)
{
    TiffBuilder b(false);
    // The three rationals claim 3 x 8 = 24 bytes, and dropping four leaves 20: two whole pairs and
    // the numerator 3. The SHORT lies before the cut and stays whole. A cut value is reported in
    // the listing and doesn't change the exit status.
    b.add({{b.shorts(0x0112, {6}), b.rationals(0x013E, {{15, 10}, {2, 1}, {3, 1}})}});
    std::vector<uint8_t> bytes = b.tiff();
    bytes.resize(bytes.size() - 4); // the last rational's denominator
    writeFile(folder_ / "cut.tif", bytes);
    Outcome r = run("--raw " + quote((folder_ / "cut.tif").string()));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("0x0112  II  SHORT(3) x1: 06 00\n"), std::string::npos) << r.out;
    EXPECT_NE(
        r.out.find("0x013e  II  RATIONAL(5) x3: 0f 00 00 00 0a 00 00 00 02 00 00 00 01 00 00 00 03 00 00 00"
                   " (cut: 20 of 24 bytes in the file)\n"),
        std::string::npos)
        << r.out;
}

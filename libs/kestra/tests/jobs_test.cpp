// The job interface: attaching the text library, enumeration in both
// directions and its limits, the reset, thumbnail and checksum jobs, and the
// file-version export.
#include "kestra_fixture.h"

namespace kestra::testing {
namespace {

// Drives kesBegin one job at a time and checks the state the library keeps between calls. A parse
// publishes a set of entries, KES_JOB_BEGIN fixes the limits and the direction and returns the
// number of entries, and KES_JOB_NEXT then hands them out one by one. KES_END comes together with
// the last entry, not after it, so a caller must use that entry before it stops. Most tests share
// one small little-endian file: a maker text and an Exif pointer in IFD0 and an exposure time
// behind the pointer, three entries because the pointer itself counts.
std::vector<uint8_t> threeEntries()
{
    TiffBuilder b(false);
    Directory ifd0, exif;
    ifd0.fields = {b.ascii(0x010F, "Maker"), b.pointer(0x8769, 1)};
    exif.fields = {b.rationals(0x829A, {{1, 60}})};
    b.add(ifd0);
    b.add(exif);
    return b.tiff();
}

TEST_F(KestraTest, AttachingAndDetachingTheTextLibrary)
{
    EXPECT_EQ(attach(KESTRA_TEXT_FIXTURE), KES_FAILED); // already attached
    EXPECT_EQ(kesInitialize(nullptr), KES_FAILED);
    const char* none = nullptr;
    EXPECT_EQ(kesInitialize(&none), KES_FAILED);
    EXPECT_EQ(detach(), 0);
    // Detaching with nothing attached is an error of its own, which is why the fixture's SetUp
    // ignores the result of its detach.
    EXPECT_EQ(detach(), KES_TEXT_LIBRARY);
    EXPECT_EQ(attach((folder_ / "libmissing.so").string()), KES_TEXT_LIBRARY);
    // A library without kes3GetString is refused.
    EXPECT_EQ(attach(KESTRA_LIBRARY), KES_TEXT_LIBRARY);
    // A refused library must leave nothing attached: if one had stayed, this call would return
    // KES_FAILED like the second attach at the top.
    EXPECT_EQ(attach(KESTRA_TEXT_FIXTURE), 0);
}

TEST_F(KestraTest, WithoutTextLibraryOnlyRawRecordsAreFilled)
{
    auto path = save("three.tif", threeEntries());
    ASSERT_EQ(detach(), 0);
    ASSERT_EQ(parse(path), 3);
    KesLimits limits{512, 65536, 65536};
    ASSERT_EQ(kesBegin(KES_JOB_BEGIN, &limits), 3);
    std::vector<char> name(512, 'x'), text(65536, 'x');
    // Kind starts at 7 so that the check below can tell an untouched field from one the refused
    // call has written.
    KesTextEntry e{7, 7, name.data(), text.data()};
    EXPECT_EQ(kesBegin(KES_JOB_NEXT, &e), KES_NO_TEXT_LIBRARY);
    EXPECT_EQ(e.Kind, 7u);
    auto raw = listRaw();
    ASSERT_EQ(raw.size(), 3u);
    EXPECT_EQ(raw[2].header.Tag, 0x829A);
    // Attached afterwards, the texts of this parse stay empty.
    ASSERT_EQ(attach(KESTRA_TEXT_FIXTURE), 0);
    // Texts are fixed when the file is parsed, not when it is listed. The set still has its three
    // entries, but only a new parse would give them names and texts.
    auto entries = list();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "");
    EXPECT_EQ(entries[2].kind, 0u);
}

TEST_F(KestraTest, EnumerationWalksBothWaysAndRepeatsTheLastEntry)
{
    ASSERT_EQ(parse(save("three.tif", threeEntries())), 3);
    KesLimits limits{512, 65536, 65536};
    std::vector<char> name(512), text(65536);
    KesTextEntry e{0, 0, name.data(), text.data()};

    ASSERT_EQ(kesBegin(KES_JOB_BEGIN | KES_BEGIN_BACKWARD, &limits), 3);
    std::vector<uint16_t> tags;
    int32_t r;
    // The first two calls return 0 and the third returns KES_END with its entry already filled in.
    // The loop body does not run for that one, so its tag is added after the loop.
    while ((r = kesBegin(KES_JOB_NEXT, &e)) == 0)
        tags.push_back(e.Tag);
    ASSERT_EQ(r, KES_END);
    tags.push_back(e.Tag);
    EXPECT_EQ(tags, (std::vector<uint16_t>{0x829A, 0x8769, 0x010F}));
    // Going on after the end is allowed: the position stays on the last entry, here the maker
    // because the walk runs backward.
    EXPECT_EQ(kesBegin(KES_JOB_NEXT, &e), KES_END);
    EXPECT_EQ(e.Tag, 0x010F);

    e.Name = nullptr;
    EXPECT_EQ(kesBegin(KES_JOB_NEXT, &e), KES_FAILED);
    EXPECT_EQ(kesBegin(KES_JOB_NEXT, nullptr), KES_FAILED);
    EXPECT_EQ(kesBegin(KES_JOB_BEGIN, nullptr), KES_FAILED);
}

TEST_F(KestraTest, OneEntrySetEndsAtOnce)
{
    TiffBuilder b(false);
    b.add({{b.ascii(0x010F, "Solo")}});
    ASSERT_EQ(parse(save("one.tif", b.tiff())), 1);
    KesLimits limits{512, 65536, 65536};
    ASSERT_EQ(kesBegin(KES_JOB_BEGIN, &limits), 1);
    std::vector<char> name(512), text(65536);
    KesTextEntry e{0, 0, name.data(), text.data()};
    // With one entry the first call is also the last, so 0 is not returned at all. A caller that
    // waits for a 0 before reading would miss the entry.
    EXPECT_EQ(kesBegin(KES_JOB_NEXT, &e), KES_END);
    EXPECT_EQ(kesBegin(KES_JOB_NEXT, &e), KES_END);
    EXPECT_STREQ(text.data(), "Solo");
}

TEST_F(KestraTest, LimitsAreLoweredAndCutTexts)
{
    TiffBuilder b(false);
    b.add({{b.ascii(0x010F, "A long maker name")}});
    ASSERT_EQ(parse(save("one.tif", b.tiff())), 1);
    // The order is name, text, raw. The first two are larger than the 512 and 65536 used elsewhere
    // and BEGIN still accepts them; the third cuts the raw value to five bytes.
    KesLimits limits{1000, 100000, 5};
    ASSERT_EQ(kesBegin(KES_JOB_BEGIN, &limits), 1);
    std::vector<uint8_t> raw(sizeof(KesRawEntry) + 64, 0xEE);
    ASSERT_EQ(kesBegin(KES_JOB_NEXT | KES_NEXT_RAW, raw.data()), KES_END);
    // The value follows a 12-byte header, so the five bytes fill positions 12 to 16. Byte 17 keeps
    // its filler, which shows that raw values get no terminator.
    EXPECT_EQ(std::string(raw.begin() + 12, raw.begin() + 17), "A lon");
    EXPECT_EQ(raw[17], 0xEE);

    // Text limits include the terminating zero: 3 leaves two letters of "Make", and 7 leaves six
    // characters of the maker's text.
    limits = {3, 7, 5};
    ASSERT_EQ(kesBegin(KES_JOB_BEGIN, &limits), 1);
    std::vector<char> name(512, 'x'), text(65536, 'x');
    KesTextEntry e{0, 0, name.data(), text.data()};
    ASSERT_EQ(kesBegin(KES_JOB_NEXT, &e), KES_END);
    EXPECT_STREQ(name.data(), "Ma");
    EXPECT_STREQ(text.data(), "A long");
}

TEST_F(KestraTest, ResetAndThumbnailJobs)
{
    // A reset must say what to drop; without either flag it is refused.
    EXPECT_EQ(kesBegin(KES_JOB_RESET, nullptr), KES_FAILED);
    ASSERT_EQ(parse(save("three.tif", threeEntries()), KES_PARSE_THUMBNAIL), 3);
    KesThumbnail t{0, 0, nullptr};
    // Asking for a thumbnail the file does not have does not fail the parse. Its absence only
    // shows here.
    EXPECT_EQ(kesBegin(KES_JOB_THUMBNAIL, &t), KES_NO_THUMBNAIL);
    EXPECT_EQ(kesBegin(KES_JOB_THUMBNAIL, nullptr), KES_FAILED);

    KesLimits limits{512, 65536, 65536};
    EXPECT_EQ(kesBegin(KES_JOB_RESET | KES_RESET_THUMBNAIL, nullptr), 0);
    EXPECT_EQ(kesBegin(KES_JOB_BEGIN, &limits), 3); // entries stay
    EXPECT_EQ(kesBegin(KES_JOB_RESET | KES_RESET_ENTRIES, nullptr), 0);
    // After the entries are dropped, BEGIN fails instead of returning a count of 0.
    EXPECT_EQ(kesBegin(KES_JOB_BEGIN, &limits), KES_FAILED);
    std::vector<char> name(512), text(65536);
    KesTextEntry e{0, 0, name.data(), text.data()};
    EXPECT_EQ(kesBegin(KES_JOB_NEXT, &e), KES_FAILED);
    EXPECT_EQ(kesBegin(0x55, &e), KES_FAILED); // unknown job kind
}

TEST_F(KestraTest, ChecksumOfAFile)
{
    // The string from save is a temporary that lives until the end of the full expression, so its
    // pointer is valid during the call. The checksum comes back as a signed result and is cast to
    // compare all 32 bits.
    EXPECT_EQ(uint32_t(kesBegin(
                  KES_JOB_CRC,
                  const_cast<char*>(save("digits", {'1', '2', '3', '4', '5', '6', '7', '8', '9'}).c_str()))),
              0xFC891918u);
    // An empty file, a missing file and a null name all give 0, so the result alone does not tell
    // them apart.
    EXPECT_EQ(kesBegin(KES_JOB_CRC, const_cast<char*>(save("empty", {}).c_str())), 0);
    EXPECT_EQ(kesBegin(KES_JOB_CRC, const_cast<char*>((folder_ / "missing").c_str())), 0);
    EXPECT_EQ(kesBegin(KES_JOB_CRC, nullptr), 0);
}

TEST_F(KestraTest, FileVersionOfTheLibraryItself)
{
    // The 9s make sure that the expected 3 and 0 were really written by the call.
    uint32_t major = 9, minor = 9, build = 9, revision = 9;
    ASSERT_EQ(kesGetFileVersion(KESTRA_LIBRARY, &major, &minor, &build, &revision), 0);
    EXPECT_EQ(major, 3u);
    EXPECT_EQ(minor, 0u);
    // A bare library name works as well as a path, and outputs the caller does not want may be
    // null.
    EXPECT_EQ(kesGetFileVersion("libkestra.so", &major, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(kesGetFileVersion((folder_ / "none").c_str(), &major, &minor, &build, &revision), KES_FAILED);
    EXPECT_EQ(kesGetFileVersion(nullptr, nullptr, nullptr, nullptr, nullptr), KES_FAILED);
}

} // namespace
} // namespace kestra::testing

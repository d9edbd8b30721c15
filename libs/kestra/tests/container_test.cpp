// Exif in every container kind: each wrapping of one camera TIFF structure
// gives exactly the entries, raw records and thumbnail the same structure
// gives in a JPEG, and the entries exiftool reads from the file; real HEIF
// files agree with exiftool; damaged containers fail with a result code.
#include "container_builder.h"
#include "exiftool_reference.h"

namespace kestra::testing {
namespace {

// What one parse published, copied out so that it outlives the next parse. texts and raws list the
// same entries in the same order, which lets expectSame use one index for both.
struct Published {
    int32_t count;
    std::vector<Listed> texts;
    std::vector<RawListed> raws;
    std::vector<uint8_t> thumbnail;
};

class ContainerTest : public KestraTest {
protected:
    static Published published(int32_t count);
};

// Lists what is published at the moment of the call, so it must run before another parse replaces
// it. A zero or negative count returns with the lists empty: a failed parse leaves the earlier
// entries published, and listing them would pass them off as this file's.
Published ContainerTest::published(int32_t count)
{
    Published p{count, {}, {}, {}};
    if (count <= 0)
        return p;
    p.texts = list();
    p.raws = listRaw(4096);
    KesThumbnail t{0, 0, nullptr};
    // The first call has a null Buffer and serves to learn Size; the second hands over a buffer of
    // that size. If the first does not return 0, the thumbnail stays empty.
    if (kesBegin(KES_JOB_THUMBNAIL, &t) == 0) {
        p.thumbnail.resize(t.Size);
        t.Buffer = p.thumbnail.data();
        kesBegin(KES_JOB_THUMBNAIL, &t);
    }
    return p;
}

// A failed ASSERT ends this helper, not the calling test. The size check must come before the
// loop, which indexes got by want's length.
void expectSame(const Published& got, const Published& want)
{
    ASSERT_EQ(got.count, want.count);
    ASSERT_EQ(got.texts.size(), want.texts.size());
    for (size_t i = 0; i < want.texts.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "entry " << i << " tag 0x" << std::hex << want.texts[i].tag);
        EXPECT_EQ(got.texts[i].kind, want.texts[i].kind);
        EXPECT_EQ(got.texts[i].tag, want.texts[i].tag);
        EXPECT_EQ(got.texts[i].text, want.texts[i].text);
        // Headers are compared as bytes, so a field left in the wrong byte order fails as well.
        EXPECT_EQ(std::memcmp(&got.raws[i].header, &want.raws[i].header, sizeof(KesRawEntry)), 0);
        EXPECT_EQ(got.raws[i].bytes, want.raws[i].bytes);
    }
    EXPECT_EQ(got.thumbnail, want.thumbnail);
}

// The raw files' own magic numbers in place of TIFF's 42.
Bytes withMagic(Bytes tiff, uint8_t first, uint8_t second)
{
    // The bytes are set as they lie in the file, so the caller turns them to suit the byte order:
    // 'R','O' little-endian and 'O','R' big-endian both read as 0x4F52.
    tiff[2] = first;
    tiff[3] = second;
    return tiff;
}

TEST_F(ContainerTest, EveryContainerHandsTheSameTiffToTheReader)
{
    const bool exiftool = haveExiftool();
    std::vector<uint8_t> thumbnail(300, 0x33);
    thumbnail[0] = 0xFF;
    thumbnail[1] = 0xD8;
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        const Bytes tiff = cameraTiff(bigEndian, thumbnail);
        const Published want = published(parse(save("camera.jpg", exifJpeg(tiff)), KES_PARSE_THUMBNAIL));
        // Without this, a reference parse that failed would match containers failing with the same
        // code, and the comparison would prove nothing.
        ASSERT_GT(want.count, 10);
        struct Case {
            const char* name;
            Bytes file;
            bool exiftoolReadsIt = true;
        };
        std::vector<Case> cases = {
            {"one-extent.heic", heif(tiff)},
            {"three-extents.heic", heif(tiff, {.extents = 3})},
            // exiftool does not extract items stored inside the meta box.
            {"in-idat.heif", heif(tiff, {.inIdat = true}), false},
            {"container.jxl", jpegXl(tiff)},
            {"plain.webp", webp(tiff, false)},
            {"prefixed.webp", webp(tiff, true)},
            {"chunk.png", png(tiff, PngExif::Chunk)},
            {"text-profile.png", png(tiff, PngExif::TextProfile)},
            {"compressed-profile.png", png(tiff, PngExif::CompressedProfile)},
        };
        if (bigEndian) {
            cases.push_back({"olympus-be.orf", withMagic(tiff, 'O', 'R')});
        } else {
            cases.push_back({"olympus.orf", withMagic(tiff, 'R', 'O')});
            cases.push_back({"panasonic.rw2", withMagic(tiff, 'U', 0)});
        }
        cases.push_back({"plain.dng", tiff});
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const std::string path = save(c.name, c.file);
            const Published got = published(parse(path, KES_PARSE_THUMBNAIL));
            expectSame(got, want);
            // The minimum also catches the early return of 0 that the helper makes when the two
            // listings differ in length.
            if (exiftool && c.exiftoolReadsIt)
                EXPECT_GT(expectSameEntriesAsExiftool(path, got.texts, got.raws), 10u);
        }
    }
}

TEST_F(ContainerTest, RealHeifFilesListExiftoolsEntries)
{
    if (!haveExiftool())
        GTEST_SKIP() << "exiftool is not installed";
    auto root = std::filesystem::path(PELORA_SHARED_DIR) / "data" / "exif-samples" / "heic";
    if (!std::filesystem::exists(root))
        GTEST_SKIP() << "no sample pictures";
    size_t files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        if (!e.is_regular_file())
            continue;
        SCOPED_TRACE(e.path().string());
        // Stopping here keeps the next line from comparing the previous file's entries, which a
        // failed parse leaves published. It also means that a regular file under the folder which
        // is not a readable picture fails the test.
        ASSERT_GT(parse(e.path().string()), 0);
        EXPECT_GT(expectSameEntriesAsExiftool(e.path().string(), list(), listRaw()), 0u);
        ++files;
    }
    // Keeps an empty or half-filled sample folder from passing.
    EXPECT_GE(files, 5u);
}

size_t offsetOf(const Bytes& bytes, const std::string& what, size_t from = 0)
{
    // Gives bytes.size() when the text is missing, so callers that write at the result rely on it
    // being there. The first match counts: "Exif" in a HEIF file is found in the item list, ahead
    // of the item's own bytes in mdat.
    auto it = std::search(bytes.begin() + std::ptrdiff_t(from), bytes.end(), what.begin(), what.end());
    return size_t(it - bytes.begin());
}

Bytes cut(Bytes bytes, size_t less)
{
    // less must not exceed the size, or the unsigned subtraction wraps to a huge length.
    bytes.resize(bytes.size() - less);
    return bytes;
}

TEST_F(ContainerTest, DamagedContainersFailWithAResultCode)
{
    const Bytes tiff = cameraTiff(false, {0xFF, 0xD8, 0xFF, 0xD9});
    Bytes noExifItem = heif(tiff);
    // A name of the same length leaves box sizes and offsets valid, so the missing item type is
    // the sole damage.
    std::memcpy(noExifItem.data() + offsetOf(noExifItem, "Exif"), "mime", 4);
    Bytes metaTooLarge = heif(tiff);
    std::memcpy(metaTooLarge.data() + offsetOf(metaTooLarge, "meta") - 4, "\x7f\xff\xff\xff", 4);
    Bytes shortBox = heif(tiff);
    // Keeps ftyp alone, then adds a box whose size of 4 is smaller than its own 8-byte header.
    shortBox.resize(offsetOf(shortBox, "meta") - 4);
    append(shortBox, Bytes{0, 0, 0, 4, 'f', 'r', 'e', 'e', 0, 0, 0, 4});
    Bytes badHeader = tiff;
    badHeader[0] = 'X';
    Bytes renamedChunk = webp(tiff, false);
    std::memcpy(renamedChunk.data() + offsetOf(renamedChunk, "EXIF"), "XMP ", 4);
    Bytes noDigits;
    append(noDigits, kProfileKeyword);
    // The line that should hold the length has two spaces, though hex digits follow it.
    append(noDigits, std::string("\nexif\n  \n4578"));
    Bytes badStream;
    append(badStream, kProfileKeyword);
    // After the method byte comes a valid zlib header, 78 9C; the FF that follows selects
    // deflate's reserved block type, so inflating fails at the first block.
    append(badStream, Bytes{0, 0x78, 0x9C, 0xFF, 0xFF, 0xFF, 0xFF});
    Bytes hugeChunk = pngWith(pngChunk("eXIf", tiff));
    // Overwrites the length field before the chunk type with 0x80000000, one more than PNG allows
    // for a chunk.
    std::memcpy(hugeChunk.data() + offsetOf(hugeChunk, "eXIf") - 4, "\x80\0\0\0", 4);

    // The builders put the Exif data last, which the cuts rely on; in PNG the 12-byte IEND
    // follows, so cutting 30 bytes takes IEND, the chunk's 4-byte CRC and 14 bytes of data.
    // Growing the idat extent by 8 still ends inside the file, since mdat follows, so the limit
    // tested is the idat box itself.
    struct Case {
        const char* what;
        Bytes file;
        int32_t expected;
    } cases[] = {
        {"HEIF Exif extent running past the end", heif(tiff, {.grow = 1000}), KES_FAILED},
        {"HEIF Exif item claiming 4 GB", heif(tiff, {.grow = 0xFFFF0000}), KES_FAILED},
        {"HEIF Exif extent starting outside the file", heif(tiff, {.shift = 1u << 30}), KES_FAILED},
        {"HEIF extents in several pieces, one outside", heif(tiff, {.extents = 2, .shift = 1u << 30}),
         KES_FAILED},
        {"HEIF idat extent past the idat box", heif(tiff, {.inIdat = true, .grow = 8}), KES_FAILED},
        {"HEIF without an Exif item", noExifItem, KES_NOT_EXIF},
        {"HEIF meta box larger than the file", metaTooLarge, KES_NOT_EXIF},
        {"HEIF box shorter than its header", shortBox, KES_NOT_EXIF},
        {"HEIF Exif item with a bad TIFF header", heif(badHeader), KES_BAD_TIFF_HEADER},
        {"HEIF cut inside the Exif item", cut(heif(tiff), 40), KES_FAILED},
        {"JPEG XL Exif box cut by the end", cut(jpegXl(tiff), 10), KES_FAILED},
        {"WebP EXIF chunk cut by the end", cut(webp(tiff, false), 10), KES_FAILED},
        {"WebP without an EXIF chunk", renamedChunk, KES_NOT_EXIF},
        {"WebP big-endian raw magic inside an Exif block",
         webp(withMagic(cameraTiff(true, {}), 'O', 'R'), false), KES_BAD_TIFF_HEADER},
        {"PNG eXIf chunk cut by the end", cut(png(tiff, PngExif::Chunk), 30), KES_FAILED},
        {"PNG eXIf chunk of 2 GB", hugeChunk, KES_NOT_EXIF},
        {"PNG text profile without its length", pngWith(pngChunk("tEXt", noDigits)), KES_FAILED},
        {"PNG compressed profile that does not inflate", pngWith(pngChunk("zTXt", badStream)), KES_FAILED},
        {"PNG without Exif", pngWith({}), KES_NOT_EXIF},
        {"bare TIFF with the big-endian raw magic turned", withMagic(cameraTiff(true, {}), 'R', 'O'),
         KES_NOT_EXIF},
    };
    // Publishes a known set of entries first, so that the loop has something for a failed parse to
    // leave alone.
    ASSERT_GT(parse(save("good.jpg", exifJpeg(tiff))), 0);
    const size_t entries = list().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parse(save("damaged", c.file), KES_PARSE_THUMBNAIL), c.expected);
        EXPECT_EQ(list().size(), entries) << "a failed parse leaves the published entries";
    }
}

} // namespace
} // namespace kestra::testing

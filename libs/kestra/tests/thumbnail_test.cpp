// Preview capture: JPEG previews as stored, uncompressed previews assembled
// into a TIFF file of the source's byte order, and damaged IFD1s.
#include "byte_order.h"
#include "kestra_fixture.h"

namespace kestra::testing {
namespace {

// Checks which preview a parse with KES_PARSE_THUMBNAIL captures and how it is handed out. Each
// case builds a small file, parses it with capture on, and either expects an error code or fetches
// the preview. Fetching takes two calls on one record: the first, without a buffer, reports the
// size, and the second fills a buffer of that size. A compressed preview comes back as its stored
// bytes, an uncompressed one as a new TIFF file.
std::vector<uint8_t> fetchThumbnail(uint32_t* compression = nullptr)
{
    KesThumbnail t{0, 0, nullptr};
    // No preview gives an empty vector, which the callers' size checks then catch.
    if (kesBegin(KES_JOB_THUMBNAIL, &t) != 0)
        return {};
    std::vector<uint8_t> bytes(t.Size);
    t.Buffer = bytes.data();
    // EXPECT and not ASSERT, because a gtest ASSERT can't be used in a function that returns a
    // value.
    EXPECT_EQ(kesBegin(KES_JOB_THUMBNAIL, &t), 0);
    if (compression)
        *compression = t.Compression;
    return bytes;
}

// IFD0 with one entry, IFD1 with an uncompressed 4x2 RGB strip.
std::vector<uint8_t> uncompressedFile(bool bigEndian, std::vector<uint8_t> strip)
{
    TiffBuilder b(bigEndian);
    Directory ifd0, ifd1;
    ifd0.fields = {b.ascii(0x010F, "Maker")};
    // Directories are numbered in the order they are added, so 1 is ifd1.
    ifd0.next = 1;
    ifd1.fields = {b.longs(0x00FE, {1}),          b.shorts(0x0100, {4}),
                   b.shorts(0x0101, {2}),         b.shorts(0x0102, {8, 8, 8}),
                   b.shorts(0x0103, {1}),         b.shorts(0x0106, {2}),
                   b.ascii(0x010E, "preview"),    b.blobOffset(0x0111, strip),
                   b.shorts(0x0115, {3}),         b.longs(0x0117, {uint32_t(strip.size())}),
                   b.rationals(0x011A, {{72, 1}})};
    b.add(ifd0);
    b.add(ifd1);
    return b.tiff();
}

TEST_F(KestraTest, UncompressedPreviewBecomesATiffFile)
{
    // 4 x 2 pixels of 3 bytes make 24. The bytes run from 100 to 123, all different, so a strip
    // shifted by even one byte fails the comparison.
    std::vector<uint8_t> strip(24);
    for (size_t i = 0; i < strip.size(); ++i)
        strip[i] = uint8_t(100 + i);
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        // One entry in IFD0 and eleven in IFD1 are counted; what the preview leaves out doesn't
        // lower the parse count.
        ASSERT_EQ(parse(save("u.tif", uncompressedFile(bigEndian, strip)), KES_PARSE_THUMBNAIL), 12);
        uint32_t compression = 0;
        auto t = fetchThumbnail(&compression);
        EXPECT_EQ(compression, 1u);
        // Header 8, entry count 2 and next offset 4 make 14, the least a TIFF file with a
        // directory can have; the reads below index into it.
        ASSERT_GT(t.size(), 14u);
        const bool be = bigEndian;
        EXPECT_EQ(t[0], be ? 'M' : 'I');
        EXPECT_EQ(load16(&t[2], be), 42);
        EXPECT_EQ(load32(&t[4], be), 8u);
        // 11 entries in IFD1; tag 254 and the ASCII entry are left out.
        const size_t dataPosition = 14 + 12 * 11;
        ASSERT_EQ(load16(&t[8], be), 9);
        // Room is kept for all 11 source entries although 9 are written, so data starts at 14 +
        // 132 = 146 and the file has 146 + 6 + 8 + 24 = 184 bytes.
        EXPECT_EQ(t.size(), dataPosition + 6 /* BitsPerSample */ + 8 /* XResolution */ + strip.size());
        std::vector<uint16_t> tags;
        uint32_t stripOffset = 0, xResolutionAt = 0;
        for (int i = 0; i < 9; ++i) {
            // An entry takes 12 bytes: the tag at 0 and the value or its offset at 8.
            const uint8_t* e = &t[10 + 12 * i];
            tags.push_back(load16(e, be));
            if (load16(e, be) == 0x0111)
                stripOffset = load32(e + 8, be);
            if (load16(e, be) == 0x011A)
                xResolutionAt = load32(e + 8, be);
        }
        EXPECT_EQ(tags,
                  (std::vector<uint16_t>{0x100, 0x101, 0x102, 0x103, 0x106, 0x111, 0x115, 0x117, 0x11A}));
        EXPECT_EQ(load32(&t[10 + 12 * 9], be), 0u); // no next directory
        ASSERT_GE(xResolutionAt, dataPosition);
        EXPECT_EQ(load32(&t[xResolutionAt], be), 72u);
        EXPECT_EQ(load32(&t[xResolutionAt + 4], be), 1u);
        // The strip comes last, at 160, although in the source it lies ahead of the XResolution
        // value; its offset must be rewritten to match.
        EXPECT_EQ(stripOffset, dataPosition + 6 + 8);
        EXPECT_EQ(std::vector<uint8_t>(t.begin() + stripOffset, t.end()), strip);
    }
}

TEST_F(KestraTest, PreviewEdgeCases)
{
    {
        SCOPED_TRACE("a truncated JPEG preview fails the parse");
        TiffBuilder b(false);
        Directory ifd0, ifd1;
        ifd0.fields = {b.ascii(0x010F, "X")};
        ifd0.next = 1;
        // The length field claims 5000 bytes while the blob has 100, and the rest of the file is
        // far too short to make up the difference.
        ifd1.fields = {b.shorts(0x0103, {6}), b.blobOffset(0x0201, std::vector<uint8_t>(100, 1)),
                       b.longs(0x0202, {5000})};
        b.add(ifd0);
        b.add(ifd1);
        auto path = save("t.jpg", exifJpeg(b.tiff()));
        EXPECT_EQ(parse(path, KES_PARSE_THUMBNAIL), KES_THUMBNAIL_TRUNCATED);
        EXPECT_EQ(parse(path), 4); // without capture the file reads fine
    }
    {
        SCOPED_TRACE("IFD1 without Compression is taken as compressed");
        TiffBuilder b(true);
        Directory ifd0, ifd1;
        ifd0.fields = {b.ascii(0x010F, "X")};
        ifd0.next = 1;
        ifd1.fields = {b.blobOffset(0x0201, {1, 2, 3, 4, 5}), b.longs(0x0202, {5})};
        b.add(ifd0);
        b.add(ifd1);
        ASSERT_EQ(parse(save("n.tif", b.tiff()), KES_PARSE_THUMBNAIL), 3);
        // Starts at a value that can't be the result, so the 0 below proves that the field was
        // written.
        uint32_t compression = 99;
        EXPECT_EQ(fetchThumbnail(&compression), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
        EXPECT_EQ(compression, 0u);
    }
    {
        SCOPED_TRACE("an uncompressed strip cut by the file's end is kept, padded with zeros");
        auto bytes = uncompressedFile(false, std::vector<uint8_t>(24, 7));
        // XResolution's 8 bytes are the last in the file, so removing 10 also takes 2 from the
        // strip and leaves 22 of its 24.
        bytes.erase(bytes.end() - 10, bytes.end());
        ASSERT_EQ(parse(save("cut.tif", bytes), KES_PARSE_THUMBNAIL), 12);
        auto t = fetchThumbnail();
        // The size is the 184 of an undamaged file: it follows the declared lengths, not the bytes
        // found.
        ASSERT_EQ(t.size(), 14 + 12 * 11 + 6 + 8 + 24u);
        // The file ends two bytes into the strip (XResolution's value is cut off).
        EXPECT_EQ(std::vector<uint8_t>(t.end() - 24, t.end() - 2), std::vector<uint8_t>(22, 7));
        EXPECT_EQ(t[t.size() - 1], 0);
    }
    {
        SCOPED_TRACE("a preview claiming gigabytes is refused, not allocated");
        TiffBuilder b(false);
        Directory ifd0, ifd1;
        ifd0.fields = {b.ascii(0x010F, "X")};
        ifd0.next = 1;
        // The two lengths add up to 0x1E0000000, which in 32 bits would wrap to 0xE0000000, so the
        // sum needs a wider type.
        ifd1.fields = {b.shorts(0x0103, {1}), b.longs(0x0111, {8, 8}),
                       b.longs(0x0117, {0xF0000000u, 0xF0000000u})};
        b.add(ifd0);
        b.add(ifd1);
        EXPECT_EQ(parse(save("huge.tif", b.tiff()), KES_PARSE_THUMBNAIL), KES_NO_MEMORY);
    }
    {
        SCOPED_TRACE("an IFD1 too large for the work area keeps the entries that fit");
        TiffBuilder b(false);
        Directory ifd0, ifd1;
        ifd0.fields = {b.ascii(0x010F, "X")};
        ifd0.next = 1;
        // The strip is the first four bytes of the file itself, its little-endian TIFF header,
        // which is what the last check looks for.
        ifd1.fields = {b.shorts(0x0103, {1}), b.longs(0x0111, {0}), b.longs(0x0117, {4})};
        // With these, IFD1 has 6003 entries and the file 6004. The tags run from 0x2000 to 0x376F
        // and so don't collide with the strip's own.
        for (int i = 0; i < 6000; ++i)
            ifd1.fields.push_back(b.shorts(uint16_t(0x2000 + i), {1}));
        b.add(ifd0);
        b.add(ifd1);
        ASSERT_EQ(parse(save("wide.tif", b.tiff()), KES_PARSE_THUMBNAIL), 6004);
        auto t = fetchThumbnail();
        // The space for the directory still counts all 6003 entries, even though fewer are written
        // into it.
        ASSERT_EQ(t.size(), 14 + 12 * 6003 + 4u);
        EXPECT_LT(load16(&t[8], false), 6003);
        EXPECT_EQ(std::vector<uint8_t>(t.end() - 4, t.end()), (std::vector<uint8_t>{'I', 'I', 42, 0}));
    }
}

} // namespace
} // namespace kestra::testing

// The structure reader through the exports: locating the TIFF header, the
// directory walk and its order, raw records, the result codes of damaged
// files, and what a failed parse leaves published.
#include "kestra_fixture.h"

namespace kestra::testing {
namespace {

// Builds small files in memory, parses them through the exports and compares the return code, the
// listed texts and the raw records with exact values. A result of 0 or more is the number of
// entries, and the pointers to sub-directories count among them. Raw buffers are filled with 0xEE
// beforehand, so the tests can also show which bytes the reader left alone. The thumbnail made
// here has JPEG markers at both ends and a running pattern between them, so a shifted or shortened
// copy does not compare equal.
std::vector<uint8_t> jpegThumbnail(size_t size)
{
    std::vector<uint8_t> t(size);
    for (size_t i = 0; i < size; ++i)
        t[i] = uint8_t(i * 7);
    t[0] = 0xFF;
    t[1] = 0xD8;
    t[size - 2] = 0xFF;
    t[size - 1] = 0xD9;
    return t;
}

TEST_F(KestraTest, CameraFileListsEverySectionInWalkOrder)
{
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        std::string path = save("camera.jpg", exifJpeg(cameraTiff(bigEndian, jpegThumbnail(4000))));
        ASSERT_EQ(parse(path, KES_PARSE_THUMBNAIL), 7 + 5 + 2 + 3 + 4);
        auto entries = list();
        ASSERT_EQ(entries.size(), 21u);
        // Runs of the same kind are folded into one item, so a section that was split or listed
        // twice would show up as an extra item. Interoperability comes before GPS: the walk
        // finishes what hangs below Exif before it goes on.
        std::vector<uint32_t> kinds;
        for (const auto& e : entries)
            if (kinds.empty() || kinds.back() != e.kind)
                kinds.push_back(e.kind);
        EXPECT_EQ(kinds, (std::vector<uint32_t>{0, 0x8769, 0xA005, 0x8825, 1}));

        EXPECT_EQ(find(entries, 0, 0x010F)->name, "Make");
        EXPECT_EQ(find(entries, 0, 0x010F)->text, "Canon");
        EXPECT_EQ(find(entries, 0, 0x0112)->text, "<ffab>");
        EXPECT_EQ(find(entries, 0, 0x0212)->text, "<ffa6>"); // SHORT count 2 in host order
        EXPECT_EQ(find(entries, 0x8769, 0x829A)->text, "1/125 sec.");
        EXPECT_EQ(find(entries, 0x8769, 0x829D)->text, "F2.8");
        EXPECT_EQ(find(entries, 0x8769, 0x9000)->text, "2.20");
        EXPECT_EQ(find(entries, 0x8769, 0x9000)->name, "0x9000"); // not in the fixture library
        EXPECT_EQ(find(entries, 0x8825, 0x0000)->text, "2.2.0.0 ");
        EXPECT_EQ(find(entries, 0x8825, 0x0001)->name, "GPS Latitude Ref");
        EXPECT_EQ(find(entries, 0x8825, 0x0001)->text, "<ff0f>");
        // Interoperability tags are named by number even when tag 1 has a name.
        EXPECT_EQ(find(entries, 0xA005, 0x0001)->name, "0x0001");
        EXPECT_EQ(find(entries, 0xA005, 0x0001)->text, "R98");
        EXPECT_EQ(find(entries, 1, 0x0103)->text, "<ffb3>");

        // The thumbnail is fetched in two calls. With a null Buffer the job only reports size and
        // compression; the caller then allocates Size bytes and calls again with the same
        // structure.
        KesThumbnail t{0, 0, nullptr};
        ASSERT_EQ(kesBegin(KES_JOB_THUMBNAIL, &t), 0);
        EXPECT_EQ(t.Size, 4000u);
        EXPECT_EQ(t.Compression, 6u);
        std::vector<uint8_t> bytes(t.Size);
        t.Buffer = bytes.data();
        ASSERT_EQ(kesBegin(KES_JOB_THUMBNAIL, &t), 0);
        EXPECT_EQ(bytes, jpegThumbnail(4000));
    }
}

// Raw headers are not converted, so on a little-endian host each big-endian field reads with its
// bytes swapped: the count 1 is stored as 00 00 00 01 and appears as 0x01000000. ByteOrder reads
// the same either way and tells the caller whether to swap.
TEST_F(KestraTest, RawRecordsKeepTheFileBytes)
{
    std::string path = save("be.tif", cameraTiff(true, jpegThumbnail(4000)));
    ASSERT_GT(parse(path), 0);
    auto raw = listRaw();
    // The parse ran without KES_PARSE_THUMBNAIL and still gives all 21 entries, so that flag does
    // not decide whether IFD1 is listed.
    ASSERT_EQ(raw.size(), 21u);
    // Orientation: SHORT 6, as stored big-endian.
    const RawListed& orientation = raw[2];
    EXPECT_EQ(orientation.header.ByteOrder, 0x4D4D);
    EXPECT_EQ(orientation.header.Tag, 0x1201); // 0x0112 as stored
    EXPECT_EQ(orientation.header.Type, 0x0300);
    EXPECT_EQ(orientation.header.Count, 0x01000000u);
    ASSERT_GE(orientation.bytes.size(), 3u);
    EXPECT_EQ(orientation.bytes[0], 0x00);
    EXPECT_EQ(orientation.bytes[1], 0x06);
    EXPECT_EQ(orientation.bytes[2], 0xEE); // only count x 2 bytes are written
    // Make: "Canon\0" read from its offset.
    EXPECT_EQ(std::string(raw[0].bytes.begin(), raw[0].bytes.begin() + 6), std::string("Canon\0", 6));
}

TEST_F(KestraTest, LongValuesAreCutTo65535Bytes)
{
    TiffBuilder b(false);
    std::vector<uint8_t> big(100000);
    // A period of 251 does not divide 65536, so bytes taken from 64 KiB too far on would differ
    // from the expected ones.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = uint8_t(i % 251);
    b.add({{b.bytes(0x927C, 7, big)}});
    ASSERT_EQ(parse(save("big.tif", b.tiff())), 1);
    auto raw = listRaw();
    ASSERT_EQ(raw.size(), 1u);
    EXPECT_TRUE(std::equal(raw[0].bytes.begin(), raw[0].bytes.begin() + 65535, big.begin()));
    // The source byte here would be 65535 % 251 = 24 and the filler 0xEE, so a 0 can come from
    // neither: the reader writes this position, but as zero.
    EXPECT_EQ(raw[0].bytes[65535], 0); // the 65,536th byte is not kept
}

TEST_F(KestraTest, HeaderLocationAndResultCodes)
{
    TiffBuilder le(false), be(true);
    le.add({{le.ascii(0x010F, "X")}});
    be.add({{be.ascii(0x010F, "X")}});
    // Only the byte-order letters are wrong; the 42 and the offset 8 would fit a big-endian
    // header.
    std::vector<uint8_t> notTiff = {'X', 'X', 0, 42, 0, 0, 0, 8};
    std::vector<uint8_t> shortHeader = {'I', 'I', 42};
    // The same damage gives different codes depending on where it is found. A bare file with
    // big-endian magic 43 is simply not Exif, while inside an Exif segment it is a bad TIFF
    // header. Three other segments may come before the Exif one, but not four.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t expected;
    } cases[] = {
        {"Exif JPEG", exifJpeg(le.tiff()), 1},
        {"Exif segment after three others", exifJpeg(le.tiff(), 3), 1},
        {"Exif segment fifth", exifJpeg(le.tiff(), 4), KES_NOT_EXIF},
        {"bare little-endian TIFF with magic 43", le.tiff(43), 1},
        {"bare big-endian TIFF with magic 43", be.tiff(43), KES_NOT_EXIF},
        {"bare big-endian TIFF", be.tiff(), 1},
        {"Exif JPEG, unknown byte order", exifJpeg(notTiff), KES_BAD_TIFF_HEADER},
        {"Exif JPEG, big-endian magic 43", exifJpeg(be.tiff(43)), KES_BAD_TIFF_HEADER},
        {"Exif JPEG, TIFF header cut short",
         [&] {
             auto j = exifJpeg(shortHeader);
             j.erase(j.end() - 2, j.end());
             return j;
         }(),
         KES_FAILED},
        {"not a picture", {'h', 'e', 'l', 'l', 'o'}, KES_NOT_EXIF},
        {"empty file", {}, KES_NOT_EXIF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parse(save("case.bin", c.bytes)), c.expected);
    }
}

// A missing file, a null path and a file that is no picture each fail with the good set still in
// place, so callers must go by the return code and not by whether entries can be listed.
TEST_F(KestraTest, FailedParseKeepsThePublishedSet)
{
    ASSERT_EQ(parse(save("good.jpg", exifJpeg(cameraTiff(false, jpegThumbnail(4000))))), 21);
    EXPECT_EQ(parse((folder_ / "missing.jpg").string()), KES_FAILED);
    EXPECT_EQ(kesBegin(KES_JOB_PARSE, nullptr), KES_FAILED);
    EXPECT_EQ(parse(save("bad.jpg", {1, 2, 3})), KES_NOT_EXIF);
    auto entries = list();
    ASSERT_EQ(entries.size(), 21u);
    EXPECT_EQ(entries[0].text, "Canon");
}

TEST_F(KestraTest, DirectoryWalkLimits)
{
    {
        SCOPED_TRACE("IFD0 with no entries: no section, IFD1 not read");
        TiffBuilder b(false);
        Directory empty, ifd1;
        // The link to IFD1 is valid and IFD1 has an entry, so the result 0 shows that the link was
        // not followed.
        empty.next = 1;
        ifd1.fields = {b.shorts(0x0103, {6})};
        b.add(empty);
        b.add(ifd1);
        EXPECT_EQ(parse(save("empty.tif", b.tiff())), 0);
    }
    {
        SCOPED_TRACE("an Exif pointer inside IFD1 is an ordinary entry");
        TiffBuilder b(false);
        Directory ifd0, ifd1, exif;
        ifd0.fields = {b.ascii(0x010F, "X")};
        ifd0.next = 1;
        // Counted are the maker and this pointer, 2 in all; the exposure time it leads to is not
        // read.
        ifd1.fields = {b.pointer(0x8769, 2)};
        exif.fields = {b.rationals(0x829A, {{1, 2}})};
        b.add(ifd0);
        b.add(ifd1);
        b.add(exif);
        EXPECT_EQ(parse(save("ifd1.tif", b.tiff())), 2);
    }
    {
        SCOPED_TRACE("a directory two pointers name is read once; a loop ends");
        TiffBuilder b(false);
        Directory ifd0, exif;
        ifd0.fields = {b.pointer(0x8769, 1), b.pointer(0x8825, 1)};
        // The first entry points back to its own directory. The four results are the two pointers
        // in IFD0 and the two entries here: the pointer back is listed but not followed, and the
        // GPS pointer to the same directory adds no section of its own.
        exif.fields = {b.pointer(0x8769, 1), b.rationals(0x829A, {{1, 2}})};
        b.add(ifd0);
        b.add(exif);
        ASSERT_EQ(parse(save("loop.tif", b.tiff())), 4);
        std::vector<uint32_t> kinds;
        for (const auto& e : list())
            kinds.push_back(e.kind);
        EXPECT_EQ(kinds, (std::vector<uint32_t>{0, 0, 0x8769, 0x8769}));
    }
    {
        SCOPED_TRACE("a ninth directory fails the parse");
        TiffBuilder b(false);
        for (int i = 0; i < 9; ++i) {
            Directory d;
            // Directories 0 to 7 each point to the next, and the one with index 8 ends the chain
            // with a plain entry. The error replaces the count; the caller is not given the
            // entries of the first eight as a shorter result.
            d.fields = {i < 8 ? b.pointer(0x8769, i + 1) : b.shorts(0x0112, {1})};
            b.add(d);
        }
        EXPECT_EQ(parse(save("deep.tif", b.tiff())), KES_NO_MEMORY);
    }
    {
        SCOPED_TRACE("a directory running past the end keeps the entries inside the file");
        TiffBuilder b(false);
        b.add({{b.shorts(0x0112, {1}), b.shorts(0x0128, {2}), b.shorts(0x0213, {1})}});
        auto bytes = b.tiff();
        // Keeps the 8-byte header, the 2-byte entry count, two whole 12-byte entries and 5 bytes
        // of the third, 39 bytes in all. The third is dropped because its record is incomplete.
        bytes.erase(bytes.begin() + (8 + 2 + 12 * 2 + 5), bytes.end());
        EXPECT_EQ(parse(save("cut.tif", bytes)), 2);
    }
}

// A value whose count runs past the end of the file keeps the bytes the file
// has, shows only the elements among them and is marked as cut; the entries
// whose bytes are all there stay as they are.
TEST_F(KestraTest, ValuesPastTheEndKeepWhatTheFileHolds)
{
    struct Case {
        const char* what;
        bool bigEndian;
        size_t keep;      // bytes of the value's 24 left in the file; 24 + 1: offset moved past the end
        std::string text; // of the cut entry
        // 0 for a complete value, otherwise the number of bytes kept plus one. That lets 1 mean
        // that nothing was left: 20 bytes give 21, one byte gives 2.
        uint16_t cut;     // the raw record's Cut
    } cases[] = {
        {"whole value", false, 24, "1.5, 2, 3", 0},
        {"two and a half rationals", false, 20, "1.5, 2", 21},
        {"big-endian, one byte", true, 1, "<ffe9>", 2},
        {"offset beyond the end", false, 25, "<ffe9>", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TiffBuilder b(c.bigEndian);
        // The rational list last in the file, after a whole entry.
        b.add({{b.shorts(0x0112, {6}), b.rationals(0x013E, {{15, 10}, {2, 1}, {3, 1}})}});
        auto bytes = b.tiff();
        // Three rationals of 8 bytes each. With 20 of them left, two are whole and shown as 1.5
        // and 2; the remaining 4 bytes appear only in the raw record.
        const size_t valueAt = bytes.size() - 24;
        if (c.keep <= 24) {
            bytes.resize(valueAt + c.keep);
        } else {
            // Skips the header, the entry count, the first entry and the second's tag, type and
            // count, to byte 30. Setting the offset's highest byte, first in big-endian and last
            // in little-endian files, moves it to 0x7F000000 or more, far behind the end.
            const size_t field = 8 + 2 + 12 + 8; // second entry's offset field
            bytes[field + (c.bigEndian ? 0 : 3)] = 0x7F;
        }
        ASSERT_EQ(parse(save("cut.tif", bytes)), 2);
        auto texts = list();
        EXPECT_EQ(texts[0].text, "<ffab>"); // orientation 6, untouched
        EXPECT_EQ(texts[1].text, c.text);
        // A capacity of 64 leaves filler behind even the whole 24-byte value, so the check of the
        // byte after it stays inside the buffer.
        auto raws = listRaw(64);
        EXPECT_EQ(raws[0].header.Cut, 0);
        EXPECT_EQ(raws[1].header.Cut, c.cut);
        // Undoes the plus one of Cut to get the number of bytes that must match the file.
        const size_t written = c.cut ? c.cut - 1 : 24;
        EXPECT_EQ(raws[1].bytes[written], 0xEE) << "nothing invented past the file's bytes";
        EXPECT_TRUE(std::equal(raws[1].bytes.begin(), raws[1].bytes.begin() + std::ptrdiff_t(written),
                               bytes.begin() + std::ptrdiff_t(valueAt)));
    }
}

TEST_F(KestraTest, UnsupportedTypesAndEmptyValuesShowTheNoValueWording)
{
    TiffBuilder b(true);
    // The fields are filled in directly to get types 8 and 12, SSHORT and DOUBLE in TIFF, and a
    // SHORT with count 0. All three are still listed as entries; they only lack a value to show.
    Field sshort{0x1001, 8, 1, {0, 5}};
    Field zero{0x1002, 3, 0, {}};
    Field dbl{0x1003, 12, 1, {1, 2, 3, 4}};
    b.add({{sshort, zero, dbl}});
    ASSERT_EQ(parse(save("types.tif", b.tiff())), 3);
    for (const auto& e : list())
        EXPECT_EQ(e.text, "<ffe9>");
    for (const auto& r : listRaw())
        EXPECT_EQ(r.bytes[0], 0xEE); // element size 0: nothing written
}

} // namespace
} // namespace kestra::testing

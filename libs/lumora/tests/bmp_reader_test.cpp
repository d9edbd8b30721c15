// Bitmap files built byte by byte, independently of the library's writer.
#include <gtest/gtest.h>

#include <cstring>

#include "codecs/codec_table.h"
#include "test_support.h"

namespace lumora::test {
namespace {

// Appends a bitmap front to back. Call fileHeader first, then infoHeader, add masks or palette,
// call pixelsStartHere, add the pixels and call finish. The two patching calls write at fixed
// offsets inside the 14-byte file header, so that header must already be there. Nothing is
// checked, which lets tests write inconsistent files.
struct BmpBuilder {
    std::vector<uint8_t> bytes;

    // Low byte first, as the format stores numbers; bits above the lower 16 are dropped.
    void u16(uint32_t v)
    {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(v >> 8));
    }
    void u32(uint32_t v)
    {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void raw(std::initializer_list<uint8_t> v)
    {
        for (uint8_t b : v)
            bytes.push_back(b);
    }

    // File header with the pixel offset patched in by finish().
    void fileHeader()
    {
        raw({'B', 'M'});
        u32(0);
        u32(0);
        u32(0);
    }
    void infoHeader(uint32_t size, int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                    uint32_t colorsUsed = 0)
    {
        u32(size);
        // The casts keep the two's complement bits, so a height of -2 is stored as 0xFFFFFFFE and
        // marks a top-down picture.
        u32(uint32_t(width));
        u32(uint32_t(height));
        u16(1);
        u16(bits);
        u32(compression);
        u32(0);
        u32(2835);
        u32(2835);
        u32(colorsUsed);
        u32(0);
        // Headers longer than 40 bytes are filled up with zeros; a size of 124 adds 84, which
        // setU32 can overwrite later.
        for (uint32_t i = 40; i < size; ++i)
            bytes.push_back(0);
    }
    // Records the current end of the data as the pixel offset, so everything that precedes the
    // pixels must be in place. The memcpy stores the number in the machine's byte order, which has
    // to be little-endian to suit the file.
    void pixelsStartHere()
    {
        const uint32_t offset = uint32_t(bytes.size());
        std::memcpy(&bytes[10], &offset, 4);
    }
    void finish()
    {
        const uint32_t size = uint32_t(bytes.size());
        std::memcpy(&bytes[2], &size, 4);
    }
    // Overwrites four bytes that already exist; it never grows the file.
    void setU32(size_t at, uint32_t v) { std::memcpy(&bytes[at], &v, 4); }
};

std::unique_ptr<Picture> decode(const BmpBuilder& b)
{
    return codecs::decodeBmp(b.bytes);
}

TEST(BmpReader, ReadsPalettedDepthsBottomUpAndTopDown)
{
    for (bool topDown : {false, true}) {
        SCOPED_TRACE(topDown);
        // 1 bit, 3 x 2: rows (bottom first in the file) 101 / 011.
        BmpBuilder b;
        b.fileHeader();
        b.infoHeader(40, 3, topDown ? -2 : 2, 1, 0, 2);
        // Palette entries are blue, green, red and a spare byte, so 200, 210, 220 reads back as
        // packColor(220, 210, 200).
        b.raw({10, 20, 30, 0, 200, 210, 220, 0});
        b.pixelsStartHere();
        // Pixels start at the highest bit, and each row is padded to four bytes, so three pixels
        // still take four.
        b.raw({0b10100000, 0, 0, 0, 0b01100000, 0, 0, 0});
        b.finish();
        auto p = decode(b);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->bitsPerPixel(), 1);
        // The file's first row is the bottom row unless the height is negative.
        const int first = topDown ? 0 : 1;
        EXPECT_EQ(p->indexAt(0, first), 1u);
        EXPECT_EQ(p->indexAt(1, first), 0u);
        EXPECT_EQ(p->indexAt(2, first), 1u);
        EXPECT_EQ(p->indexAt(0, 1 - first), 0u);
        EXPECT_EQ(p->colorAt(1, 1 - first), packColor(220, 210, 200));
        EXPECT_EQ(p->colorAt(0, 1 - first), packColor(30, 20, 10));
    }
    // 2 bits become 4: indices 3 0 1 2.
    BmpBuilder two;
    two.fileHeader();
    two.infoHeader(40, 4, 1, 2, 0, 4);
    two.raw({0, 0, 0, 0, 1, 1, 1, 0, 2, 2, 2, 0, 3, 3, 3, 0});
    two.pixelsStartHere();
    two.raw({0b11000110, 0, 0, 0});
    two.finish();
    auto p2 = decode(two);
    ASSERT_NE(p2, nullptr);
    EXPECT_EQ(p2->bitsPerPixel(), 4);
    EXPECT_EQ(p2->indexAt(0, 0), 3u);
    EXPECT_EQ(p2->indexAt(1, 0), 0u);
    EXPECT_EQ(p2->indexAt(2, 0), 1u);
    EXPECT_EQ(p2->indexAt(3, 0), 2u);
    EXPECT_EQ(p2->colorAt(3, 0), packColor(2, 2, 2));

    // 8 bits with a short palette: the rest of the palette is black.
    BmpBuilder eight;
    eight.fileHeader();
    // Only three palette entries are declared and stored, while the second pixel below uses index
    // 200.
    eight.infoHeader(40, 2, 1, 8, 0, 3);
    eight.raw({1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0});
    eight.pixelsStartHere();
    eight.raw({2, 200, 0, 0});
    eight.finish();
    auto p8 = decode(eight);
    ASSERT_NE(p8, nullptr);
    EXPECT_EQ(p8->colorAt(0, 0), packColor(9, 8, 7));
    EXPECT_EQ(p8->colorAt(1, 0), 0u);
}

TEST(BmpReader, ReadsDeepPixelsAndMasks)
{
    // 24 bits, 2 x 1.
    BmpBuilder b24;
    b24.fileHeader();
    b24.infoHeader(40, 2, 1, 24, 0);
    b24.pixelsStartHere();
    // Six bytes of pixels in blue, green, red order, then two that pad the row to eight.
    b24.raw({1, 2, 3, 4, 5, 6, 0, 0});
    b24.finish();
    auto p24 = decode(b24);
    ASSERT_NE(p24, nullptr);
    EXPECT_EQ(p24->bitsPerPixel(), 24);
    EXPECT_EQ(p24->colorAt(1, 0), packColor(6, 5, 4));

    // 16 bits x1r5g5b5 stays 16 bits.
    BmpBuilder b16;
    b16.fileHeader();
    b16.infoHeader(40, 1, 1, 16, 0);
    b16.pixelsStartHere();
    // The two bytes form 0x7C1F. Five-bit 31 must widen to 255, not to 248 as a bare shift would
    // give.
    b16.raw({0x1F, 0x7C, 0, 0}); // red 31, green 0, blue 31
    b16.finish();
    auto p16 = decode(b16);
    ASSERT_NE(p16, nullptr);
    EXPECT_EQ(p16->bitsPerPixel(), 16);
    EXPECT_EQ(p16->colorAt(0, 0), packColor(255, 0, 255));

    // 16 bits r5g6b5 through bit-field masks after a 40-byte header becomes 32 bits.
    BmpBuilder b565;
    b565.fileHeader();
    b565.infoHeader(40, 1, 1, 16, 3);
    // With compression 3 and a 40-byte header the masks stand between header and pixels, where a
    // palette would otherwise be.
    b565.u32(0xF800);
    b565.u32(0x07E0);
    b565.u32(0x001F);
    b565.pixelsStartHere();
    b565.raw({0xE0, 0x07, 0, 0}); // pure green
    b565.finish();
    auto p565 = decode(b565);
    ASSERT_NE(p565, nullptr);
    EXPECT_EQ(p565->bitsPerPixel(), 32);
    EXPECT_EQ(p565->colorAt(0, 0), packColor(0, 255, 0));
    EXPECT_FALSE(p565->hasAlpha());

    // 32 bits, V5 header with an alpha mask: alpha picture.
    BmpBuilder v5;
    v5.fileHeader();
    v5.infoHeader(124, 1, 1, 32, 3);
    // In the longer header the red, green, blue and alpha masks are fields of their own at header
    // offsets 40 to 52; the 14 added is the file header. The alpha mask selects the top byte of
    // each pixel, here 40.
    v5.setU32(14 + 40, 0x00FF0000);
    v5.setU32(14 + 44, 0x0000FF00);
    v5.setU32(14 + 48, 0x000000FF);
    v5.setU32(14 + 52, 0xFF000000);
    v5.pixelsStartHere();
    v5.raw({10, 20, 30, 40});
    v5.finish();
    auto pv5 = decode(v5);
    ASSERT_NE(pv5, nullptr);
    EXPECT_TRUE(pv5->hasAlpha());
    EXPECT_EQ(pv5->colorAt(0, 0), packColor(30, 20, 10));
    EXPECT_EQ(pv5->row(0)[3], 40);

    // 32 bits BI_RGB: no alpha.
    BmpBuilder b32;
    b32.fileHeader();
    b32.infoHeader(40, 1, 1, 32, 0);
    b32.pixelsStartHere();
    // These are the same four bytes as in the V5 case, but no mask declares alpha, so the 40 must
    // not turn into transparency.
    b32.raw({10, 20, 30, 40});
    b32.finish();
    auto p32 = decode(b32);
    ASSERT_NE(p32, nullptr);
    EXPECT_FALSE(p32->hasAlpha());

    // OS/2 core header: 16-bit sizes, three-byte palette entries.
    BmpBuilder core;
    core.fileHeader();
    core.u32(12);
    core.u16(2);
    core.u16(1);
    core.u16(1);
    core.u16(8);
    core.raw({1, 2, 3, 4, 5, 6});
    // The core header has no field for the number of colours, so an 8-bit file carries all 256
    // entries: the two above and 254 black ones.
    core.bytes.resize(core.bytes.size() + 254 * 3);
    core.pixelsStartHere();
    core.raw({1, 0, 0, 0});
    core.finish();
    auto pc = decode(core);
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(pc->colorAt(0, 0), packColor(6, 5, 4));
    EXPECT_EQ(pc->colorAt(1, 0), packColor(3, 2, 1));
}

TEST(BmpReader, ReadsRunLengthCoding)
{
    // RLE8, 4 x 3: bottom row "run of 3 x index 1, then absolute 2,3"? no: the
    // run covers x 0..2, then end of line; second row: absolute 4 5 6 (padded),
    // end of line; third: delta (2, 0), 1 x index 7, end of bitmap.
    BmpBuilder b;
    b.fileHeader();
    b.infoHeader(40, 4, 3, 8, 1, 8);
    for (int i = 0; i < 8; ++i)
        b.raw({uint8_t(i), uint8_t(i), uint8_t(i), 0});
    b.pixelsStartHere();
    // The absolute run of three bytes is followed by a zero that keeps the codes on even offsets.
    // Pixels that the line end or the delta skips are expected to be index 0.
    b.raw({3, 1, 0, 0, 0, 3, 4, 5, 6, 0, 0, 0, 0, 2, 2, 0, 1, 7, 0, 1});
    b.finish();
    auto p = decode(b);
    ASSERT_NE(p, nullptr);
    // The rows are listed from the top, the reverse of their order in the file.
    const uint32_t expected[3][4] = {{0, 0, 7, 0}, {4, 5, 6, 0}, {1, 1, 1, 0}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(p->indexAt(x, y), expected[y][x]) << x << "," << y;

    // RLE4, 5 x 1: run of 3 alternating 0xA/0xB, absolute 3 nibbles 1 2 3 (clipped at 5).
    BmpBuilder four;
    four.fileHeader();
    four.infoHeader(40, 5, 1, 4, 2, 16);
    for (int i = 0; i < 16; ++i)
        four.raw({uint8_t(i), 0, 0, 0});
    four.pixelsStartHere();
    // The run gives A, B, A and leaves room for two pixels, so the third absolute nibble, 3, is
    // dropped.
    four.raw({3, 0xAB, 0, 3, 0x12, 0x30, 0, 1});
    four.finish();
    auto p4 = decode(four);
    ASSERT_NE(p4, nullptr);
    const uint32_t row[5] = {0xA, 0xB, 0xA, 1, 2};
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(p4->indexAt(x, 0), row[x]) << x;

    // Runs that never end and deltas far beyond the picture are clipped.
    BmpBuilder hostile;
    hostile.fileHeader();
    hostile.infoHeader(40, 2, 2, 8, 1);
    hostile.bytes.resize(hostile.bytes.size() + 1024);
    hostile.pixelsStartHere();
    // Each group holds a delta of 255 to the right, a run of 255 pixels and an absolute run of 200
    // bytes, which swallows the next 25 groups. Followed to the end, 40000 bytes hold 192 such
    // rounds of 208 and a last one whose absolute run has only 56 bytes left. No end-of-bitmap
    // code appears as a command.
    for (int i = 0; i < 5000; ++i)
        hostile.raw({0, 2, 255, 0, 255, 9, 0, 200});
    hostile.finish();
    EXPECT_NE(decode(hostile), nullptr);
}

TEST(BmpReader, RefusesDamagedAndHostileHeaders)
{
    auto base = [] {
        BmpBuilder b;
        b.fileHeader();
        b.infoHeader(40, 4, 4, 24, 0);
        b.pixelsStartHere();
        // Four pixels of three bytes make rows of 12 that need no padding, so four rows take
        // exactly 48 bytes.
        b.bytes.resize(b.bytes.size() + 48);
        b.finish();
        return b;
    };
    // The undamaged file must decode; otherwise the nulls below would prove nothing.
    ASSERT_NE(decode(base()), nullptr);
    struct Damage {
        const char* what;
        size_t offset;
        uint32_t value;
    };
    // Each entry spoils one header field, given by its offset in the file. Some values aim at
    // 32-bit arithmetic: INT_MIN has no positive counterpart, and the offset 0xFFFFFFF0 plus 48
    // bytes of pixels wraps round to 32, which would seem to lie inside the file.
    const Damage damages[] = {
        {"header size 10", 14, 10},
        {"header size 200", 14, 200},
        {"width 0", 18, 0},
        {"negative width", 18, 0xFFFFFFF0},
        {"height 0", 22, 0},
        {"height INT_MIN", 22, 0x80000000},
        {"huge width", 18, 0x7FFFFFFF},
        {"depth 7", 28, 7},
        {"compression 9", 30, 9},
        {"RLE8 with 24 bits", 30, 1},
        {"pixels beyond file", 10, 1000},
        {"offset overflow", 10, 0xFFFFFFF0},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        BmpBuilder b = base();
        // The depth is a 16-bit field; a four-byte write here would also change the compression
        // field at offset 30.
        if (d.offset == 28)
            b.bytes[28] = uint8_t(d.value);
        else
            b.setU32(d.offset, d.value);
        EXPECT_EQ(decode(b), nullptr);
    }
    BmpBuilder truncated = base();
    // The rows have no padding, so the missing byte belongs to the last pixel.
    truncated.bytes.resize(truncated.bytes.size() - 1);
    EXPECT_EQ(decode(truncated), nullptr);
    // Too many palette entries for a paletted picture.
    BmpBuilder palette;
    palette.fileHeader();
    palette.infoHeader(40, 1, 1, 8, 0, 300);
    // 300 entries need 1200 bytes and 1204 are there, so the refusal is due to the count and not
    // to missing data.
    palette.bytes.resize(palette.bytes.size() + 1204);
    palette.pixelsStartHere();
    palette.raw({0, 0, 0, 0});
    palette.finish();
    EXPECT_EQ(decode(palette), nullptr);
    EXPECT_EQ(codecs::decodeBmp({}), nullptr);
}

} // namespace
} // namespace lumora::test

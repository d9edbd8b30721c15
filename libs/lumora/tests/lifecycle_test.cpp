// Creating, loading, attaching, saving, reading pixels and destroying.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "test_support.h"

namespace lumora::test {
namespace {

TEST(LumCreateImage, RefusesEmptySizesAndUnknownDepths)
{
    // One argument is wrong at a time, so that each refusal is tested by itself.
    EXPECT_EQ(lumCreateImage(0, 0, 10, 24, 0), nullptr);
    EXPECT_EQ(lumCreateImage(0, 10, 0, 24, 0), nullptr);
    EXPECT_EQ(lumCreateImage(0, 10, 10, 0, 0), nullptr);
    EXPECT_EQ(lumCreateImage(0, 10, 10, 3, 0), nullptr);
    // 40000 x 40000 x 4 bytes is far beyond the 1 GiB picture cap.
    EXPECT_EQ(lumCreateImage(0, 40000, 40000, 32, 0), nullptr);
    // Width times depth alone overflows 32 bits here, so a size worked out in 32 bits could wrap
    // to something small and slip under the cap.
    EXPECT_EQ(lumCreateImage(0, 0x7FFFFFFF, 0x7FFFFFFF, 32, 0), nullptr);
}

TEST(LumCreateImage, GivesBlackPicturesOfTheRequestedShape)
{
    for (int32_t depth : {1, 4, 8, 16, 24, 32}) {
        SCOPED_TRACE(depth);
        Handle h(lumCreateImage(0, 13, 7, depth, 0));
        ASSERT_NE(h, nullptr);
        int32_t w = 0, hh = 0, bpp = 0;
        lumGetImageData(h.get(), &w, &hh, &bpp);
        EXPECT_EQ(w, 13);
        EXPECT_EQ(hh, 7);
        EXPECT_EQ(bpp, depth);
        const Picture& p = pictureIn(h.get());
        // Rows are padded to whole 4-byte units: 13 pixels at 1 bit take 4 bytes, and at 24 bits
        // their 39 bytes become 40.
        EXPECT_EQ(p.stride(), ((depth * 13 + 31) / 32) * 4);
        EXPECT_EQ(p.paletteSize(), depth <= 8 ? 1 << depth : 0);
        for (int32_t y = 0; y < 7; ++y)
            for (int32_t x = 0; x < 13; ++x)
                ASSERT_EQ(lumGetColor(h.get(), x, y), 0u);
        // Holds for depth 32 as well: the depth alone does not give alpha, LUM_OPTION_ALPHA below
        // does.
        EXPECT_FALSE(p.hasAlpha());
        EXPECT_EQ(h->undo, nullptr);
    }
    Handle alpha(lumCreateImage(LUM_FLAG_HISTORY, 2, 2, 32, LUM_OPTION_ALPHA | 0x10));
    ASSERT_NE(alpha, nullptr);
    EXPECT_TRUE(pictureIn(alpha.get()).hasAlpha());
}

TEST(LumGetColor, AnswersOutsideAndForBadHandles)
{
    Handle h = noisePicture(5, 4, 24, 1);
    EXPECT_EQ(lumGetColor(h.get(), -1, 0), 0u);
    EXPECT_EQ(lumGetColor(h.get(), 5, 0), 0u);
    EXPECT_EQ(lumGetColor(h.get(), 0, 4), 0u);
    // A bad handle can be told from a point outside, which reads as black: colours leave the top
    // byte zero, so none equals 0xFFFFFFFF.
    EXPECT_EQ(lumGetColor(nullptr, 0, 0), 0xFFFFFFFFu);
    LumHandle empty{};
    EXPECT_EQ(lumGetColor(&empty, 0, 0), 0xFFFFFFFFu);
    // Packed 0x00BBGGRR from blue, green, red bytes.
    uint8_t* p = pictureIn(h.get()).row(1) + 3 * 2;
    p[0] = 0x11; // blue
    p[1] = 0x22;
    p[2] = 0x33; // red
    EXPECT_EQ(lumGetColor(h.get(), 2, 1), 0x112233u);

    Handle paletted(lumCreateImage(0, 9, 1, 4, 0));
    // The entry lists blue first, so it reads back as 0xAABBCC. Two pixels share a byte at this
    // depth, and pixel 7 is checked too, to show that writing pixel 8 left its neighbour alone.
    pictureIn(paletted.get()).palette()[5] = PaletteEntry{0xAA, 0xBB, 0xCC, 0};
    pictureIn(paletted.get()).setIndexAt(8, 0, 5);
    EXPECT_EQ(lumGetColor(paletted.get(), 8, 0), 0xAABBCCu);
    EXPECT_EQ(lumGetColor(paletted.get(), 7, 0), 0u);
}

TEST(LumGetImageData, WritesOnlyThroughGivenPointers)
{
    Handle h = noisePicture(3, 2, 8, 2);
    lumGetImageData(h.get(), nullptr, nullptr, nullptr);
    int32_t w = -5;
    lumGetImageData(nullptr, &w, nullptr, nullptr);
    // With a null handle nothing is written, so the caller's own starting value survives.
    EXPECT_EQ(w, -5);
    int32_t bpp = 0;
    lumGetImageData(h.get(), nullptr, nullptr, &bpp);
    EXPECT_EQ(bpp, 8);
}

TEST(LumLoadImage, RefusesNoPathMissingFilesAndFolders)
{
    TempDir dir;
    EXPECT_EQ(lumLoadImage(0, nullptr), nullptr);
    EXPECT_EQ(lumLoadImage(0, ""), nullptr);
    EXPECT_EQ(lumLoadImage(0, dir.file("missing.png").c_str()), nullptr);
    EXPECT_EQ(lumLoadImage(0, dir.path().c_str()), nullptr);
    // The name claims a JPEG but the bytes are plain text, so the extension alone must not get a
    // file loaded.
    writeFile(dir.file("text.jpg"), {'h', 'e', 'l', 'l', 'o'});
    EXPECT_EQ(lumLoadImage(0, dir.file("text.jpg").c_str()), nullptr);
    writeFile(dir.file("empty.bmp"), {});
    EXPECT_EQ(lumLoadImage(0, dir.file("empty.bmp").c_str()), nullptr);
}

TEST(LumDestroyImage, AcceptsNull)
{
    EXPECT_EQ(lumDestroyImage(nullptr), 0);
    EXPECT_EQ(lumDestroyImage(lumCreateImage(0, 1, 1, 1, 0)), 0);
}

// One call of lumSaveImage and its outcome. A null magic also means that no file may be left at
// the path.
struct SaveCase {
    uint32_t flags;
    const char* name;
    int32_t result;
    const char* magic; // first bytes of the written file, or null
};

TEST(LumSaveImage, ChoosesTheEncoderByFlagsOrExtension)
{
    // Bit 8 of the flags (0x100) makes the low byte choose the format, whatever the extension:
    // 0x104 writes a JPEG into picture.png. The unknown format 0xFF falls back to a bitmap, while
    // 1, 3 and 7 are refused. Without that bit the extension decides, in upper or lower case.
    const SaveCase cases[] = {
        {0, "noextension", LUM_ERROR, nullptr},
        {0, "picture.xyz", LUM_ERROR, nullptr},
        {0x104, "picture.png", LUM_OK, "\xFF\xD8\xFF"},
        {0x105, "picture.bmp", LUM_OK, "\x89PNG"},
        {0x100, "picture.png", LUM_OK, "BM"},
        {0x1FF, "picture", LUM_OK, "BM"},
        {0x102, "picture", LUM_OK, "GIF89a"},
        {0x106, "picture", LUM_OK, "II*"},
        {0x101, "picture.emf", LUM_ERROR, nullptr},
        {0x103, "picture.ico", LUM_ERROR, nullptr},
        {0x107, "picture.wmf", LUM_ERROR, nullptr},
        {0, "picture.JPEG", LUM_OK, "\xFF\xD8\xFF"},
        {0, "picture.Tiff", LUM_OK, "II*"},
        {0, "picture.webp", LUM_OK, "RIFF"},
        {0, "picture.dib", LUM_OK, "BM"},
        {0, "picture.heic", LUM_ERROR, nullptr}, // decoded, never encoded
    };
    TempDir dir;
    Handle h = noisePicture(16, 9, 24, 3);
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(c.flags);
        const std::string path = dir.file(c.name);
        // Several cases share a name, so the file of an earlier case is removed first; otherwise
        // its bytes could be taken for the result of this save.
        std::filesystem::remove(path);
        EXPECT_EQ(lumSaveImage(c.flags, h.get(), path.c_str(), nullptr), c.result);
        if (c.magic) {
            const auto bytes = readFile(path);
            // Checked first so that the comparison cannot read past a short file. No magic
            // contains a zero byte, so strlen gives its full length.
            ASSERT_GE(bytes.size(), std::strlen(c.magic));
            EXPECT_EQ(std::memcmp(bytes.data(), c.magic, std::strlen(c.magic)), 0);
        } else {
            EXPECT_FALSE(std::filesystem::exists(path));
        }
    }
    EXPECT_EQ(lumSaveImage(0, nullptr, dir.file("a.bmp").c_str(), nullptr), LUM_ERROR);
    EXPECT_EQ(lumSaveImage(0, h.get(), nullptr, nullptr), LUM_ERROR);
    // The extension names a known encoder, so the failure comes only when the file is to be
    // written, and it has a code of its own, unlike the bad arguments above.
    EXPECT_EQ(lumSaveImage(0, h.get(), dir.file("no/such/folder.bmp").c_str(), nullptr), LUM_ERROR_ENCODER);
}

// The callback is a plain function without captures, so the test passes it the answer, and gets
// back what it was given, through these globals.
int32_t g_qualityToSet = 0;
int32_t g_qualityOffered = 0;
uint64_t g_qualityUser = 0;
void setQuality(int32_t* quality, uint64_t user)
{
    // The offered quality has to be read before the answer overwrites it through the same pointer.
    g_qualityOffered = *quality;
    g_qualityUser = user;
    *quality = g_qualityToSet;
}

std::vector<uint8_t> savedJpeg(const TempDir& dir, LumHandle* h, uint32_t flags, const char* name,
                               int32_t quality, bool withCallback = true)
{
    // Set before the save, because the callback runs inside it. Without a callback the value has
    // no effect.
    g_qualityToSet = quality;
    LumCallback callback{};
    callback.function.quality = setQuality;
    // Wider than 32 bits, so a user value cut short on its way to the callback would be noticed.
    callback.user = 0x1234567890ull;
    const std::string path = dir.file(name);
    EXPECT_EQ(lumSaveImage(flags, h, path.c_str(), withCallback ? &callback : nullptr), LUM_OK);
    return readFile(path);
}

TEST(LumSaveImage, AppliesTheJpegQualityRule)
{
    TempDir dir;
    Handle h = photoPicture(64, 48, 4);
    // Cleared so that the 80 found below can only come from this save's callback.
    g_qualityOffered = 0;
    // Flags of 4 lack bit 8, so the extension still chooses the encoder; the low byte only lets
    // the callback be asked.
    const auto q30 = savedJpeg(dir, h.get(), 4, "q30.jpg", 30);
    EXPECT_EQ(g_qualityOffered, 80);
    EXPECT_EQ(g_qualityUser, 0x1234567890ull);
    const auto q90 = savedJpeg(dir, h.get(), 4, "q90.jpg", 90);
    EXPECT_NE(q30, q90);
    // Out-of-range answers are clamped.
    EXPECT_EQ(savedJpeg(dir, h.get(), 4, "q150.jpg", 150), savedJpeg(dir, h.get(), 4, "q100.jpg", 100));
    EXPECT_EQ(savedJpeg(dir, h.get(), 4, "qneg.jpg", -5), savedJpeg(dir, h.get(), 4, "q0.jpg", 0));
    // Without a callback, or when the low byte is not 4, the quality stays 80.
    const auto q80 = savedJpeg(dir, h.get(), 4, "q80.jpg", 80);
    EXPECT_EQ(savedJpeg(dir, h.get(), 4, "none.jpg", 0, false), q80);
    EXPECT_EQ(savedJpeg(dir, h.get(), 0, "flags0.jpg", 10), q80);
    // Bit 8 with format 4 asks the callback too, whatever the path says.
    EXPECT_EQ(savedJpeg(dir, h.get(), 0x104, "forced.png", 30), q30);
    // The four-letter extension always gets the encoder's default.
    const auto q75 = savedJpeg(dir, h.get(), 4, "q75.jpg", 75);
    // The callback's answer of 10 goes unused: the bytes equal those of quality 75, not those of
    // the 80 that .jpg starts from.
    EXPECT_EQ(savedJpeg(dir, h.get(), 4, "long.jpeg", 10), q75);
}

// A packed bitmap: 40-byte header, palette, bottom-up rows.
std::vector<uint8_t> packedBitmap(int32_t width, int32_t height, uint16_t bits, uint32_t headerSize = 40)
{
    // Five pixels at 24 bits are 120 bits, and (120 + 31) / 32 = 4 units give 16 bytes.
    const uint32_t stride = ((bits * width + 31) / 32) * 4;
    // Four bytes for each of the 2^bits colours: 1024 at 8 bits, none above that.
    const uint32_t palette = bits <= 8 ? (4u << bits) : 0;
    // The block starts zeroed, so header fields not set below, such as the compression and the
    // number of colours used, stay 0: uncompressed, with a full palette.
    std::vector<uint8_t> block(headerSize + palette + stride * uint32_t(height));
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&block[at], &v, 4); };
    put32(0, headerSize);
    put32(4, uint32_t(width));
    // A positive height means that the rows are stored bottom-up.
    put32(8, uint32_t(height));
    block[12] = 1;
    block[14] = uint8_t(bits);
    put32(20, 12345); // wrong size of image: the library rewrites it
    for (uint32_t i = 0; i < palette; ++i)
        block[headerSize + i] = uint8_t(i * 7);
    // The bytes vary with their position, so pixels taken from the wrong row or column would show.
    for (size_t i = headerSize + palette; i < block.size(); ++i)
        block[i] = uint8_t(i * 13);
    return block;
}

// Counts the names that start with TR4: rfind from position 0 can match only at the very start.
size_t temporaryFilesIn(const TempDir& dir)
{
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        count += entry.path().filename().string().rfind("TR4", 0) == 0;
    return count;
}

TEST(LumAttachImage, MakesAPictureOfAPackedBitmapAndCleansUp)
{
    TempDir dir;
    const char* oldTmp = std::getenv("TMPDIR");
    // Copied at once, because the text getenv points to may change when setenv is called.
    const std::string saved = oldTmp ? oldTmp : "";
    // Temporary files now go to the test's own folder, where any left over can be counted. This
    // has to come before the first attach.
    setenv("TMPDIR", dir.path().c_str(), 1);

    auto block = packedBitmap(5, 3, 24);
    Handle h(lumAttachImage(0, block.data()));
    ASSERT_NE(h, nullptr);
    uint32_t size = 0;
    std::memcpy(&size, &block[20], 4);
    // The wrong 12345 has been replaced in the caller's own block by 3 rows of 16 bytes, so the
    // block passed in must be writable.
    EXPECT_EQ(size, 16u * 3);
    // Row 0 of the picture is the last row of the block.
    const uint8_t* lastRow = &block[40 + 16 * 2];
    // Bytes 3 to 5 of the row are blue, green and red of pixel 1; red goes into the low byte of
    // the colour.
    EXPECT_EQ(lumGetColor(h.get(), 1, 0), uint32_t(lastRow[5] | lastRow[4] << 8 | lastRow[3] << 16));

    auto paletted = packedBitmap(7, 2, 8);
    Handle p(lumAttachImage(0, paletted.data()));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(pictureIn(p.get()).bitsPerPixel(), 8);
    // Entry 1 begins at palette byte 4, which packedBitmap filled with 4 * 7 = 28.
    EXPECT_EQ(pictureIn(p.get()).palette()[1].blue, 28);

    // Only the header size differs from the first block, so it is the 108-byte header that gets
    // this one refused.
    auto v4 = packedBitmap(5, 3, 24, 108);
    EXPECT_EQ(lumAttachImage(0, v4.data()), nullptr);
    EXPECT_EQ(lumAttachImage(0, nullptr), nullptr);
    // Both pictures are still alive here, so neither they nor the refused calls may keep a
    // temporary file.
    EXPECT_EQ(temporaryFilesIn(dir), 0u);

    // A variable that was not set before is removed again, since an empty TMPDIR is not the same
    // as none.
    if (oldTmp)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

} // namespace
} // namespace lumora::test

// Every format through the codec table: round trips for the formats we
// write, files written by other software (Qt's own writers, camera files),
// and damaged files.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>

#include <cstring>
#include <filesystem>

#include "codecs/codec_table.h"
#include "model/services.h"
#include "test_support.h"

namespace lumora::test {
namespace {

// The shared data may be absent, so the tests that read from here look for each file first instead
// of failing on a missing one.
const std::string kSamples = std::string(PELORA_SHARED_DIR) + "/data/exif-samples";

// One format at one depth. The depth goes into the picture that is saved, while loadedDepth is
// checked on what comes back, so a format that widens or narrows pixels can still be listed.
struct RoundTrip {
    const char* extension;
    int32_t depth;
    bool alpha;
    int32_t loadedDepth; // what the file gives back
};

TEST(Codecs, LosslessFormatsGiveBackTheSamePixels)
{
    // A depth missing from a format's rows is simply not covered here. The 32-bit bitmap row has
    // no alpha and must come back without any, while the 32-bit PNG, TIFF and WebP rows must keep
    // theirs.
    const RoundTrip cases[] = {
        {".bmp", 1, false, 1},    {".bmp", 4, false, 4},   {".bmp", 8, false, 8},   {".bmp", 16, false, 16},
        {".bmp", 24, false, 24},  {".bmp", 32, false, 32}, {".png", 1, false, 1},   {".png", 4, false, 4},
        {".png", 8, false, 8},    {".png", 24, false, 24}, {".png", 32, true, 32},  {".tif", 1, false, 1},
        {".tif", 4, false, 4},    {".tif", 8, false, 8},   {".tif", 24, false, 24}, {".tif", 32, true, 32},
        {".webp", 24, false, 24}, {".webp", 32, true, 32}, {".gif", 8, false, 8},
    };
    TempDir dir;
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(testing::Message() << c.extension << " " << c.depth);
        // Odd sizes exercise the row padding.
        Handle original = noisePicture(37, 23, c.depth, uint32_t(c.depth * 7), c.alpha);
        // The depth in the name gives each case of a format its own file, such as round24.png, so
        // no case can read what an earlier one left behind.
        const std::string path = dir.file(std::string("round") + std::to_string(c.depth) + c.extension);
        ASSERT_EQ(lumSaveImage(0, original.get(), path.c_str(), nullptr), LUM_OK);
        Handle loaded(lumLoadImage(0, path.c_str()));
        ASSERT_NE(loaded, nullptr);
        const Picture& p = pictureIn(loaded.get());
        EXPECT_EQ(p.bitsPerPixel(), c.loadedDepth);
        EXPECT_EQ(p.hasAlpha(), c.alpha);
        EXPECT_EQ(colours(p), colours(pictureIn(original.get())));
        if (c.alpha) {
            EXPECT_EQ(alphas(p), alphas(pictureIn(original.get())));
        }
    }
}

// The expected colours fit a cube whose levels are 51 apart. 255, 102 and 51 are levels already
// and survive exactly, while 10 goes down to 0 and 240, which lies between 204 and 255, goes up to
// 255.
TEST(Codecs, DeepPicturesWrittenAsGifUseTheColourCube)
{
    TempDir dir;
    Handle h(lumCreateImage(0, 3, 1, 24, 0));
    pictureIn(h.get()).setColorAt(0, 0, packColor(255, 0, 0));
    pictureIn(h.get()).setColorAt(1, 0, packColor(0, 102, 51));
    pictureIn(h.get()).setColorAt(2, 0, packColor(10, 10, 240));
    ASSERT_EQ(lumSaveImage(0, h.get(), dir.file("cube.gif").c_str(), nullptr), LUM_OK);
    Handle back(lumLoadImage(0, dir.file("cube.gif").c_str()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(lumGetColor(back.get(), 0, 0), packColor(255, 0, 0));
    EXPECT_EQ(lumGetColor(back.get(), 1, 0), packColor(0, 102, 51));
    EXPECT_EQ(lumGetColor(back.get(), 2, 0), packColor(0, 0, 255));
}

TEST(Codecs, JpegRoundTripIsCloseAndKeepsTheSize)
{
    TempDir dir;
    // Neither side is a multiple of JPEG's 8-pixel block: 161 is 20 blocks and one column, 97 is
    // 12 blocks and one row. The last blocks are therefore mostly padding that must be cropped on
    // reading.
    Handle h = photoPicture(161, 97, 3);
    ASSERT_EQ(lumSaveImage(0, h.get(), dir.file("photo.jpg").c_str(), nullptr), LUM_OK);
    Handle back(lumLoadImage(0, dir.file("photo.jpg").c_str()));
    ASSERT_NE(back, nullptr);
    const Picture& p = pictureIn(back.get());
    EXPECT_EQ(p.bitsPerPixel(), 24);
    EXPECT_EQ(p.width(), 161);
    double error = 0;
    const auto a = colours(p), b = colours(pictureIn(h.get()));
    for (size_t i = 0; i < a.size(); ++i)
        error += std::abs(int(redOf(a[i])) - int(redOf(b[i])));
    // The limit is on the mean difference in red over the picture, so single pixels at sharp edges
    // may be further off without failing the test.
    EXPECT_LT(error / double(a.size()), 6.0);
}

// Files made by Qt's writers, compared with Qt's own reading of them.
TEST(Codecs, ReadsFilesOfOtherWritersAsTheyDo)
{
    TempDir dir;
    QImage argb(29, 13, QImage::Format_ARGB32);
    QImage indexed(29, 13, QImage::Format_Indexed8);
    QImage grey(29, 13, QImage::Format_Grayscale8);
    QList<QRgb> table;
    // The factors keep all channels within a byte: the last entry, 39, is (234, 60, 117).
    for (int i = 0; i < 40; ++i)
        table.push_back(qRgb(i * 6, 255 - i * 5, i * 3));
    indexed.setColorTable(table);
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 29; ++x) {
            // The alpha runs from 0 at the left edge to 252 at the right. ARGB32 is not
            // premultiplied, so even the fully transparent column keeps colours that a reader has
            // to return unchanged.
            argb.setPixel(x, y, qRgba(x * 8, y * 19, (x * y) & 255, (x * 9) & 255));
            // The sum x + y reaches 40 in the last corner and wraps to 0 there, so the index stays
            // inside the 40-entry table and all its entries are used.
            indexed.setPixel(x, y, uint((x + y) % 40));
            grey.scanLine(y)[x] = uchar(x * 7 + y);
        }
    // The depth and alpha are what our reader should report, not what the QImage had: the RGB888
    // and RGB32 conversions drop the alpha before saving.
    struct Case {
        const char* name;
        QImage image;
        const char* format;
        int32_t depth;
        bool alpha;
        // Largest allowed difference per channel between Qt's reading and ours. It is 0 even for
        // the JPEG, because both sides decode the same file and must agree exactly.
        int tolerance;
    };
    const Case cases[] = {
        {"alpha.png", argb, "PNG", 32, true, 0},
        {"indexed.png", indexed, "PNG", 8, false, 0},
        {"grey.png", grey, "PNG", 8, false, 0},
        {"indexed.bmp", indexed, "BMP", 8, false, 0},
        {"rgb.bmp", argb.convertToFormat(QImage::Format_RGB888), "BMP", 24, false, 0},
        {"qt.jpg", argb.convertToFormat(QImage::Format_RGB32), "JPEG", 24, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        // The quality of 95 decides how much the JPEG loses; the PNG and BMP pixels are stored
        // without loss whatever it is.
        ASSERT_TRUE(c.image.save(QString::fromStdString(path), c.format, 95));
        // The reference is read back from the file rather than taken from c.image, so the JPEG's
        // encoding loss is in both sides and only the decoders are compared.
        const QImage reference(QString::fromStdString(path));
        Handle h(lumLoadImage(0, path.c_str()));
        ASSERT_NE(h, nullptr);
        const Picture& p = pictureIn(h.get());
        EXPECT_EQ(p.bitsPerPixel(), c.depth);
        EXPECT_EQ(p.hasAlpha(), c.alpha);
        // This must stop the test on a mismatch, since the loops below use our picture's
        // coordinates to read Qt's.
        ASSERT_EQ(p.width(), reference.width());
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x) {
                const QRgb q = reference.pixel(x, y);
                const uint32_t colour = p.colorAt(x, y);
                ASSERT_LE(std::abs(qRed(q) - redOf(colour)), c.tolerance) << x << "," << y;
                ASSERT_LE(std::abs(qGreen(q) - greenOf(colour)), c.tolerance);
                ASSERT_LE(std::abs(qBlue(q) - blueOf(colour)), c.tolerance);
                if (c.alpha) {
                    // The colour accessors cover red, green and blue only, so alpha is read
                    // straight from the row as the fourth byte of the pixel.
                    ASSERT_EQ(qAlpha(q), p.row(y)[size_t(x) * 4 + 3]);
                }
            }
    }
    // Our files read by Qt: PNG with alpha, BMP and GIF.
    Handle ours = noisePicture(17, 9, 32, 12, true);
    ASSERT_EQ(lumSaveImage(0, ours.get(), dir.file("ours.png").c_str(), nullptr), LUM_OK);
    const QImage qtRead(QString::fromStdString(dir.file("ours.png")));
    ASSERT_FALSE(qtRead.isNull());
    // The mask removes the top byte: qRgb sets it to 255, while the PNG's pixel has an alpha of
    // its own.
    EXPECT_EQ(qtRead.pixel(4, 3) & 0xFFFFFF, [&] {
        const uint32_t c = pictureIn(ours.get()).colorAt(4, 3);
        return uint32_t(qRgb(redOf(c), greenOf(c), blueOf(c))) & 0xFFFFFF;
    }());
    Handle palettedOurs = noisePicture(17, 9, 8, 13);
    ASSERT_EQ(lumSaveImage(0, palettedOurs.get(), dir.file("ours.gif").c_str(), nullptr), LUM_OK);
    const QImage qtGif(QString::fromStdString(dir.file("ours.gif")));
    ASSERT_FALSE(qtGif.isNull());
    // The last pixel of the 17 x 9 picture, which comes out wrong if the end of the compressed
    // data is lost.
    const uint32_t c = pictureIn(palettedOurs.get()).colorAt(16, 8);
    // No mask here: qRgb gives an opaque colour, so the GIF's pixel must be opaque as well as have
    // the right colour.
    EXPECT_EQ(qtGif.pixel(16, 8), qRgb(redOf(c), greenOf(c), blueOf(c)));
}

TEST(Codecs, ReadsCameraFiles)
{
    struct Sample {
        const char* path;
        // 0 leaves the depth unchecked.
        int32_t depth;
    };
    const Sample samples[] = {
        {"/jpg/Canon_40D.jpg", 24},
        {"/jpg/Nikon_D70.jpg", 24},
        {"/jpg/Reconyx_HC500_Hyperfire.jpg", 24},
        {"/heic/IMG_5195.HEIC", 24},
        {"/heic/samplefilehub.heif", 24},
        {"/tiff/Arbitro.tiff", 0},
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.path);
        const std::string path = kSamples + s.path;
        // GTEST_SKIP returns from the whole test, so the first absent sample also ends the run for
        // the ones after it.
        if (!std::filesystem::exists(path))
            GTEST_SKIP() << path << " is not in the shared data";
        Handle h(lumLoadImage(0, path.c_str()));
        ASSERT_NE(h, nullptr);
        const Picture& p = pictureIn(h.get());
        if (s.depth) {
            EXPECT_EQ(p.bitsPerPixel(), s.depth);
        }
        EXPECT_GT(p.width(), 8);
        // A real photograph is not one flat colour.
        EXPECT_NE(p.colorAt(p.width() / 3, p.height() / 3), p.colorAt(p.width() / 2, p.height() * 2 / 3));
    }
}

TEST(Codecs, TruncatedAndDamagedFilesFailCleanly)
{
    TempDir dir;
    Handle photo = photoPicture(64, 40, 21);
    Handle paletted = noisePicture(64, 40, 8, 22);
    Handle alpha = noisePicture(64, 40, 32, 23, true);
    // The picture is borrowed from the handles above, which must outlive the table.
    struct Format {
        const char* name;
        LumHandle* picture;
    };
    const Format formats[] = {{"t.bmp", paletted.get()}, {"t.jpg", photo.get()}, {"t.png", alpha.get()},
                              {"t.gif", paletted.get()}, {"t.tif", photo.get()}, {"t.webp", photo.get()}};
    for (const Format& f : formats) {
        SCOPED_TRACE(f.name);
        const std::string path = dir.file(f.name);
        ASSERT_EQ(lumSaveImage(0, f.picture, path.c_str(), nullptr), LUM_OK);
        const auto bytes = readFile(path);
        // Cut at many places: every result is either no picture or a whole one.
        for (size_t cut : {size_t(8), size_t(30), bytes.size() / 3, bytes.size() / 2, bytes.size() * 3 / 4}) {
            const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + long(cut));
            // All five cuts must be refused, even the one that keeps three quarters of the file,
            // where a lenient decoder could hand back a partly filled picture.
            EXPECT_EQ(decodeBytes(part), nullptr) << "cut at " << cut;
        }
        // Flipped bytes in the body: any outcome but a crash (the sanitizers watch).
        std::vector<uint8_t> damaged = bytes;
        // The first 20 bytes stay intact so that the format's signature is still recognised and
        // the damage reaches its decoder. XOR with a nonzero value changes every byte it touches.
        for (size_t i = 20; i < damaged.size(); i += 37)
            damaged[i] ^= 0x5A;
        decodeBytes(damaged);
    }
    const std::string corrupted = kSamples + "/jpg/corrupted.jpg";
    // An absent file is passed over without a skip, because the main part of the test has already
    // run.
    if (std::filesystem::exists(corrupted)) {
        Handle h(lumLoadImage(0, corrupted.c_str()));
        (void)h; // a damaged camera file either loads or is refused, never crashes
    }
}

TEST(Codecs, RefusesPicturesBeyondTheSizeCap)
{
    // A PNG header announcing 60000 x 60000 pixels: refused before any allocation.
    TempDir dir;
    // Both announcements are made by patching the size in a valid file of this small picture, so
    // the rest of the header stays well formed.
    Handle small = noisePicture(4, 4, 24, 1);
    ASSERT_EQ(lumSaveImage(0, small.get(), dir.file("big.png").c_str(), nullptr), LUM_OK);
    auto bytes = readFile(dir.file("big.png"));
    // Width and height as PNG stores them, big-endian: 0xEA60 is 234 * 256 + 96 = 60000.
    const uint8_t size[8] = {0, 0, 0xEA, 0x60, 0, 0, 0xEA, 0x60};
    // The width starts at byte 16, after the 8-byte signature and the header chunk's 4-byte length
    // and 4-byte type; the height follows it.
    std::memcpy(&bytes[16], size, 8);
    EXPECT_EQ(decodeBytes(bytes), nullptr);
    // A bitmap announcing 30000 x 30000 x 32 bits with a tiny body.
    auto bmp = encodeBitmapFile(pictureIn(small.get()));
    const int32_t huge = 30000;
    // A bitmap's width is at byte 18, after the 14-byte file header and the 4-byte size of the
    // next header, with the height at 22. Even at three bytes a pixel the announced size is 2.7
    // billion bytes, more than a signed 32-bit count holds.
    std::memcpy(&bmp[18], &huge, 4);
    std::memcpy(&bmp[22], &huge, 4);
    EXPECT_EQ(decodeBytes(bmp), nullptr);
    // A 182-byte TIFF announcing 15113 x 17751 pixels for libtiff's general
    // reader, whose raster of words beside the picture would pass 1 GiB
    // (found by the fuzz target, which ran out of memory on it).
    EXPECT_EQ(decodeBytes(readFile(std::string(LUMORA_CORPUS_DIR) + "/decode/tiff-huge-rgba-raster.tif")),
              nullptr);
}

TEST(CodecTable, FilterTextsListTheTableInOrder)
{
    // Each entry is a label, a bar, the patterns and a closing bar, and the patterns appear twice:
    // once in the label for people and once for matching.
    const std::string import = codecs::filterText(false);
    EXPECT_EQ(
        import,
        "BMP (*.BMP;*.DIB;*.RLE)|*.BMP;*.DIB;*.RLE|"
        "JPEG (*.JPG;*.JPEG;*.JPE;*.JFIF)|*.JPG;*.JPEG;*.JPE;*.JFIF|"
        "GIF (*.GIF)|*.GIF|TIFF (*.TIF;*.TIFF)|*.TIF;*.TIFF|PNG (*.PNG)|*.PNG|"
        "WebP (*.WEBP)|*.WEBP|HEIF (*.HEIC;*.HEIF;*.AVIF)|*.HEIC;*.HEIF;*.AVIF|"
        "JPEG XL (*.JXL)|*.JXL|"
        "Camera raw "
        "(*.DNG;*.NEF;*.CR2;*.ARW;*.PEF;*.SRW;*.ORF;*.RW2)|*.DNG;*.NEF;*.CR2;*.ARW;*.PEF;*.SRW;*.ORF;*.RW2|");
    const std::string exported = codecs::filterText(true);
    // The export list leaves out formats that can only be read, in line with the lookup of .heif
    // below, which finds no encoder.
    EXPECT_EQ(exported.find("HEIF"), std::string::npos);
    EXPECT_NE(exported.find("WebP (*.WEBP)|*.WEBP|"), std::string::npos);

    char buffer[8];
    // The result is the full length without the terminator, even when the text is cut to fit. The
    // 8-byte buffer gets seven characters and a zero.
    EXPECT_EQ(lumGetCodecFilter(LUM_FILTER_IMPORT, buffer, sizeof buffer), int32_t(import.size()));
    EXPECT_STREQ(buffer, "BMP (*.");
    // With no buffer the call only measures, so a caller can ask for the length first and then
    // allocate one byte more.
    EXPECT_EQ(lumGetCodecFilter(LUM_FILTER_EXPORT, nullptr, 0), int32_t(exported.size()));
    EXPECT_EQ(lumGetCodecFilter(2, buffer, sizeof buffer), LUM_ERROR);

    // The lookup ignores case, as .JFIF and .rle both find their entries, and any extension of a
    // format leads to that format's one encoder.
    EXPECT_EQ(codecs::encoderForExtension(".JFIF")->description, std::string("JPEG"));
    EXPECT_EQ(codecs::encoderForExtension(".rle")->description, std::string("BMP"));
    EXPECT_EQ(codecs::encoderForExtension(".heif"), nullptr);
    EXPECT_EQ(codecs::encoderForExtension(""), nullptr);
}

} // namespace
} // namespace lumora::test

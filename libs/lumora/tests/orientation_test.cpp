// Pictures come upright under LUM_FLAG_UPRIGHT: the recorded orientation is
// read from the file's own Exif and applied to what is loaded, whole or
// reduced, and the reduction is chosen for the size as stored.
#include <gtest/gtest.h>
#include <libheif/heif.h>
#include <tiffio.h>
#include <webp/encode.h>
#include <webp/mux.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "load/orientation.h"
#include "model/services.h"
#include "test_support.h"

namespace lumora::test {
namespace {

const std::string kOrientation = std::string(PELORA_SHARED_DIR) + "/data/exif-samples/jpg/orientation/";

float fixedScale(int32_t, int32_t, int32_t, uint64_t user)
{
    float scale = 0;
    std::memcpy(&scale, &user, sizeof scale);
    return scale;
}

uint64_t asUser(float scale)
{
    uint64_t user = 0;
    std::memcpy(&user, &scale, sizeof scale);
    return user;
}

// How alike two pictures of the same size are: the correlation of the
// brightness of their 8 x 8 blocks. The samples were encoded each on its
// own (the first of a series with other colours), and a reduced copy samples
// its grid from the stored corner, so pixels differ while the picture is the
// same: 1 for the same picture, near 0 for a picture turned the wrong way.
double blockCorrelation(const Picture& a, const Picture& b)
{
    constexpr int32_t kBlock = 8;
    std::vector<double> means[2];
    for (int32_t by = 0; by + kBlock <= a.height(); by += kBlock)
        for (int32_t bx = 0; bx + kBlock <= a.width(); bx += kBlock)
            for (int i = 0; i < 2; ++i) {
                double sum = 0;
                for (int32_t y = by; y < by + kBlock; ++y)
                    for (int32_t x = bx; x < bx + kBlock; ++x) {
                        const uint32_t p = (i == 0 ? a : b).colorAt(x, y);
                        sum += redOf(p) + greenOf(p) + blueOf(p);
                    }
                means[i].push_back(sum);
            }
    const size_t n = means[0].size();
    double average[2] = {};
    for (int i = 0; i < 2; ++i)
        for (const double m : means[i])
            average[i] += m / double(n);
    double product = 0, square[2] = {};
    for (size_t k = 0; k < n; ++k) {
        const double d0 = means[0][k] - average[0], d1 = means[1][k] - average[1];
        product += d0 * d1;
        square[0] += d0 * d0;
        square[1] += d1 * d1;
    }
    return product / std::sqrt(square[0] * square[1]);
}

TEST(Orientation, EverySampleComesUprightLikeTheFirstOfItsSeries)
{
    for (const char* series : {"landscape", "portrait"}) {
        const std::string first = kOrientation + series + "_1.jpg";
        Handle reference(lumLoadImage(0, first.c_str()));
        ASSERT_TRUE(reference);
        for (int orientation = 1; orientation <= 8; ++orientation) {
            const std::string path = kOrientation + series + "_" + std::to_string(orientation) + ".jpg";
            SCOPED_TRACE(path);
            EXPECT_EQ(exifOrientation(readFile(path)), orientation);
            Handle whole(lumLoadImage(LUM_FLAG_UPRIGHT, path.c_str()));
            ASSERT_TRUE(whole);
            const Picture& upright = pictureIn(whole.get());
            const Picture& expected = pictureIn(reference.get());
            ASSERT_EQ(upright.width(), expected.width());
            ASSERT_EQ(upright.height(), expected.height());
            EXPECT_GT(blockCorrelation(upright, expected), 0.9);
            // Left as stored, a turned or mirrored sample is far from it.
            if (orientation == 3) {
                Handle stored(lumLoadImage(0, path.c_str()));
                EXPECT_LT(blockCorrelation(pictureIn(stored.get()), expected), 0.5);
            }
            // Reduced: the copy is turned, and the record tells the upright
            // size and what was applied.
            LumLoadInfo info{};
            Handle reduced(
                lumLoadReducedImage(LUM_FLAG_UPRIGHT, path.c_str(), fixedScale, asUser(0.25f), &info));
            ASSERT_TRUE(reduced);
            EXPECT_EQ(info.width, expected.width());
            EXPECT_EQ(info.height, expected.height());
            EXPECT_EQ(info.orientation, orientation);
            Handle reducedReference(
                lumLoadReducedImage(0, first.c_str(), fixedScale, asUser(0.25f), nullptr));
            const Picture& small = pictureIn(reduced.get());
            const Picture& smallExpected = pictureIn(reducedReference.get());
            ASSERT_EQ(small.width(), smallExpected.width());
            ASSERT_EQ(small.height(), smallExpected.height());
            EXPECT_GT(blockCorrelation(small, smallExpected), 0.9);
        }
    }
}

TEST(Orientation, AJpegKeptWholeIsTurnedWhileItDecodes)
{
    // Turned as its rows come in (in two parts for the 3-megapixel camera
    // photo), it has the bytes of the decode turned afterwards.
    const std::string camera =
        std::string(PELORA_SHARED_DIR) + "/data/exif-samples/jpg/hdr/canon_hdr_YES.jpg";
    for (const std::string& path :
         {kOrientation + "landscape_2.jpg", kOrientation + "landscape_3.jpg",
          kOrientation + "landscape_4.jpg", kOrientation + "portrait_5.jpg", kOrientation + "portrait_6.jpg",
          kOrientation + "portrait_7.jpg", kOrientation + "portrait_8.jpg", camera}) {
        SCOPED_TRACE(path);
        Handle turnedAfter(lumLoadImage(LUM_FLAG_UPRIGHT, path.c_str()));
        LumLoadInfo info{};
        Handle turnedWhileDecoding(lumLoadReducedImage(LUM_FLAG_UPRIGHT, path.c_str(), nullptr, 0, &info));
        ASSERT_TRUE(turnedAfter && turnedWhileDecoding);
        EXPECT_EQ(info.orientation, exifOrientation(readFile(path)));
        EXPECT_EQ(colours(pictureIn(turnedAfter.get())), colours(pictureIn(turnedWhileDecoding.get())));
    }
}

// The file's bytes with the orientation entry of its Exif (a little-endian
// directory) saying orientation instead.
std::vector<uint8_t> withOrientation(std::vector<uint8_t> bytes, uint8_t orientation)
{
    const uint8_t entry[] = {0x12, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00};
    const auto at = std::search(bytes.begin(), bytes.end(), std::begin(entry), std::end(entry));
    EXPECT_NE(at, bytes.end());
    if (at != bytes.end())
        at[8] = orientation;
    return bytes;
}

TEST(Orientation, AReducedCopyBlendedUprightHasTheBytesOfCopyingThenTurning)
{
    // Each reduced row goes straight to its upright place, by the blender
    // behind the decoder or by each part of a two-part decode: the bytes of
    // the stored reduced copy turned afterwards, at scales that reduce by
    // little and by much, with odd sizes either way.
    struct Case {
        std::string path;
        std::vector<int32_t> orientations; // empty: the file's own
        ReducedLoadTuning tuning;
    };
    const std::string camera =
        std::string(PELORA_SHARED_DIR) + "/data/exif-samples/jpg/hdr/canon_hdr_YES.jpg";
    const ReducedLoadTuning oneThread{INT64_MAX, 0.0}, twoParts{1, 0.4};
    std::vector<Case> cases;
    for (const char* series : {"landscape", "portrait"})
        for (int orientation = 1; orientation <= 8; ++orientation) {
            const std::string path = kOrientation + series + "_" + std::to_string(orientation) + ".jpg";
            cases.push_back({path, {}, oneThread});
            cases.push_back({path, {}, twoParts});
        }
    cases.push_back({camera, {1, 2, 3, 4, 5, 6, 7, 8}, {}});
    cases.push_back({camera, {6}, oneThread});
    for (const Case& c : cases) {
        const auto stored = readFile(c.path);
        const std::vector<int32_t> orientations =
            c.orientations.empty() ? std::vector<int32_t>{exifOrientation(stored)} : c.orientations;
        for (const int32_t orientation : orientations) {
            const auto bytes =
                c.orientations.empty() ? stored : withOrientation(stored, uint8_t(orientation));
            ASSERT_EQ(exifOrientation(bytes), orientation);
            for (const float scale : {0.23f, 0.5f, 0.77f}) {
                SCOPED_TRACE(c.path + " orientation " + std::to_string(orientation) + " scale " +
                             std::to_string(scale) + " split from " +
                             std::to_string(c.tuning.splitFromPixels));
                LumLoadInfo info{}, storedInfo{};
                auto upright =
                    decodeReducedBytes(bytes, fixedScale, asUser(scale), info, c.tuning, orientation);
                auto copied = decodeReducedBytes(bytes, fixedScale, asUser(scale), storedInfo, c.tuning, 1);
                ASSERT_TRUE(upright && copied);
                // Turned as it was made: the caller has nothing left to turn.
                EXPECT_EQ(info.orientation, orientation);
                const auto expected = applyOrientation(std::move(copied), orientation);
                ASSERT_EQ(upright->width(), expected->width());
                ASSERT_EQ(upright->height(), expected->height());
                EXPECT_EQ(colours(*upright), colours(*expected));
            }
        }
    }
}

TEST(Orientation, WithoutTheFlagThePictureStaysAsStored)
{
    const std::string path = kOrientation + "portrait_6.jpg";
    Handle stored(lumLoadImage(0, path.c_str()));
    Handle upright(lumLoadImage(LUM_FLAG_UPRIGHT, path.c_str()));
    ASSERT_TRUE(stored && upright);
    EXPECT_EQ(pictureIn(stored.get()).width(), pictureIn(upright.get()).height());
    LumLoadInfo info{};
    Handle reduced(lumLoadReducedImage(0, path.c_str(), fixedScale, asUser(0.5f), &info));
    EXPECT_EQ(info.orientation, 1);
    EXPECT_EQ(info.width, pictureIn(stored.get()).width());
}

TEST(Orientation, TheReductionIsAskedWithTheStoredSize)
{
    // Shown upright or not, a quarter-turned file is reduced by the same
    // factor: the one its stored raster gets, as for the user's own turns.
    struct Asked {
        int32_t width = 0, height = 0;
    };
    const auto remember = [](int32_t w, int32_t h, int32_t, uint64_t user) {
        auto& a = *reinterpret_cast<Asked*>(static_cast<uintptr_t>(user));
        a = {w, h};
        return 0.5f;
    };
    const std::string path = kOrientation + "landscape_8.jpg";
    Handle stored(lumLoadImage(0, path.c_str()));
    ASSERT_TRUE(stored);
    const Picture& raster = pictureIn(stored.get());
    for (const uint32_t flags : {0u, LUM_FLAG_UPRIGHT}) {
        SCOPED_TRACE(flags);
        Asked asked;
        LumLoadInfo info{};
        Handle reduced(lumLoadReducedImage(flags, path.c_str(), remember,
                                           uint64_t(reinterpret_cast<uintptr_t>(&asked)), &info));
        ASSERT_TRUE(reduced);
        EXPECT_EQ(asked.width, raster.width());
        EXPECT_EQ(asked.height, raster.height());
        const bool turned = flags != 0;
        EXPECT_EQ(info.orientation, turned ? 8 : 1);
        EXPECT_EQ(info.width, turned ? raster.height() : raster.width());
        EXPECT_EQ(pictureIn(reduced.get()).width(),
                  int32_t(float(turned ? asked.height : asked.width) * 0.5f));
        EXPECT_EQ(pictureIn(reduced.get()).height(),
                  int32_t(float(turned ? asked.width : asked.height) * 0.5f));
    }
}

// An Exif block saying orientation: a little-endian TIFF structure whose
// one directory holds tag 274, after JPEG's "Exif\0\0" header or not.
std::vector<uint8_t> exifBlock(uint8_t orientation, bool withHeader)
{
    std::vector<uint8_t> block = {'I', 'I', 42, 0, 8, 0,           0, 0, 1, 0, 0x12, 0x01, 3,
                                  0,   1,   0,  0, 0, orientation, 0, 0, 0, 0, 0,    0,    0};
    if (withHeader)
        block.insert(block.begin(), {'E', 'x', 'i', 'f', 0, 0});
    return block;
}

// A PNG with an eXIf chunk right after its header, or just before its end.
std::vector<uint8_t> pngWithExif(std::vector<uint8_t> png, const std::vector<uint8_t>& exif, bool atTheEnd)
{
    std::vector<uint8_t> chunk;
    const auto put = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            chunk.push_back(uint8_t(v >> shift));
    };
    put(uint32_t(exif.size()));
    chunk.insert(chunk.end(), {'e', 'X', 'I', 'f'});
    chunk.insert(chunk.end(), exif.begin(), exif.end());
    put(uint32_t(crc32(0, chunk.data() + 4, uInt(exif.size() + 4))));
    const size_t at = atTheEnd ? png.size() - 12 : 8 + 12 + 13;
    png.insert(png.begin() + ptrdiff_t(at), chunk.begin(), chunk.end());
    return png;
}

// A lossless WebP of the picture in the extended container with an EXIF chunk.
std::vector<uint8_t> webpWithExif(const Picture& picture, const std::vector<uint8_t>& exif)
{
    uint8_t* encoded = nullptr;
    const size_t size = WebPEncodeLosslessBGR(picture.pixels(), picture.width(), picture.height(),
                                              picture.stride(), &encoded);
    const WebPData image{encoded, size};
    WebPMux* mux = WebPMuxCreate(&image, 1);
    const WebPData chunk{exif.data(), exif.size()};
    WebPMuxSetChunk(mux, "EXIF", &chunk, 1);
    WebPData assembled{};
    WebPMuxAssemble(mux, &assembled);
    std::vector<uint8_t> out(assembled.bytes, assembled.bytes + assembled.size);
    WebPDataClear(&assembled);
    WebPMuxDelete(mux);
    WebPFree(encoded);
    return out;
}

TEST(Orientation, PngAndWebpComeUprightByTheirExif)
{
    // Whole and reduced, each has the bytes of the same file loaded as
    // stored and then turned: the reduced copy is made on the stored raster
    // and turned after, never the picture at full size.
    TempDir dir;
    Handle source = photoPicture(37, 22, 5);
    const std::string plainPng = dir.file("plain.png");
    ASSERT_EQ(lumSaveImage(0, source.get(), plainPng.c_str(), nullptr), 0);
    struct Case {
        const char* format;
        uint8_t orientation;
        bool header, atTheEnd;
    };
    for (const Case& c :
         {Case{"png", 6, false, false}, Case{"png", 3, true, false}, Case{"png", 8, false, true},
          Case{"webp", 6, true, false}, Case{"webp", 3, false, false}}) {
        const std::string format = c.format;
        SCOPED_TRACE(format + " orientation " + std::to_string(c.orientation) +
                     (c.header ? " Exif header" : "") + (c.atTheEnd ? " after the data" : ""));
        const auto exif = exifBlock(c.orientation, c.header);
        const auto bytes = format == "png" ? pngWithExif(readFile(plainPng), exif, c.atTheEnd)
                                           : webpWithExif(pictureIn(source.get()), exif);
        const std::string path = dir.file("turned." + format);
        writeFile(path, bytes);
        EXPECT_EQ(exifOrientation(bytes), c.orientation);

        Handle stored(lumLoadImage(0, path.c_str())), upright(lumLoadImage(LUM_FLAG_UPRIGHT, path.c_str()));
        ASSERT_TRUE(stored && upright);
        const auto turned = applyOrientation(clonePicture(pictureIn(stored.get())), c.orientation);
        EXPECT_EQ(pictureIn(upright.get()).width(), turned->width());
        EXPECT_EQ(colours(pictureIn(upright.get())), colours(*turned));

        LumLoadInfo info{};
        Handle reduced(lumLoadReducedImage(LUM_FLAG_UPRIGHT, path.c_str(), fixedScale, asUser(0.5f), &info));
        Handle reducedStored(lumLoadReducedImage(0, path.c_str(), fixedScale, asUser(0.5f), nullptr));
        ASSERT_TRUE(reduced && reducedStored);
        EXPECT_EQ(info.orientation, c.orientation);
        EXPECT_EQ(info.width, turned->width());
        EXPECT_EQ(info.height, turned->height());
        const auto reducedTurned =
            applyOrientation(clonePicture(pictureIn(reducedStored.get())), c.orientation);
        EXPECT_EQ(pictureIn(reduced.get()).width(), reducedTurned->width());
        EXPECT_EQ(colours(pictureIn(reduced.get())), colours(*reducedTurned));
    }
}

TEST(Orientation, AHeifIsTurnedOnceByItsOwnBoxes)
{
    // Written with irot/imir for orientation 6 and the same orientation in
    // its Exif, as cameras and phones write them: libheif turns it as it
    // decodes, and the Exif must not turn it a second time (a 180-degree
    // picture, as wide as stored).
    heif_encoder* encoder = nullptr;
    std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(), heif_context_free);
    // AV1: libheif's HEVC encoder (x265) leaves an allocation behind.
    if (heif_context_get_encoder_for_format(context.get(), heif_compression_AV1, &encoder).code !=
        heif_error_Ok)
        GTEST_SKIP() << "no AV1 encoder";
    constexpr int kWidth = 64, kHeight = 32;
    heif_image* image = nullptr;
    ASSERT_EQ(
        heif_image_create(kWidth, kHeight, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image).code,
        heif_error_Ok);
    heif_image_add_plane(image, heif_channel_interleaved, kWidth, kHeight, 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    // The stored picture's left half red, its right half blue.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = plane + y * stride + x * 3;
            p[0] = x < kWidth / 2 ? 220 : 20;
            p[1] = 20;
            p[2] = x < kWidth / 2 ? 20 : 220;
        }
    heif_encoder_set_lossy_quality(encoder, 90);
    heif_encoding_options* options = heif_encoding_options_alloc();
    options->image_orientation = heif_orientation_rotate_90_cw;
    heif_image_handle* handle = nullptr;
    ASSERT_EQ(heif_context_encode_image(context.get(), image, encoder, options, &handle).code, heif_error_Ok);
    const auto exif = exifBlock(6, false);
    ASSERT_EQ(heif_context_add_exif_metadata(context.get(), handle, exif.data(), int(exif.size())).code,
              heif_error_Ok);
    heif_image_handle_release(handle);
    heif_encoding_options_free(options);
    heif_encoder_release(encoder);
    heif_image_release(image);
    TempDir dir;
    const std::string path = dir.file("turned.avif");
    ASSERT_EQ(heif_context_write_to_file(context.get(), path.c_str()).code, heif_error_Ok);

    EXPECT_EQ(exifOrientation(readFile(path)), 1);
    LumLoadInfo info{};
    for (const uint32_t flags : {0u, LUM_FLAG_UPRIGHT}) {
        SCOPED_TRACE(flags);
        Handle loaded(lumLoadImage(flags, path.c_str()));
        Handle reduced(lumLoadReducedImage(flags, path.c_str(), fixedScale, asUser(0.5f), &info));
        ASSERT_TRUE(loaded && reduced);
        const Picture& upright = pictureIn(loaded.get());
        ASSERT_EQ(upright.width(), kHeight);
        ASSERT_EQ(upright.height(), kWidth);
        // Turned a quarter clockwise, the stored left (red) is on top.
        EXPECT_GT(redOf(upright.colorAt(kHeight / 2, 4)), 150u);
        EXPECT_GT(blueOf(upright.colorAt(kHeight / 2, kWidth - 5)), 150u);
        EXPECT_EQ(info.orientation, 1);
        EXPECT_EQ(info.width, kHeight);
        EXPECT_EQ(pictureIn(reduced.get()).width(), kHeight / 2);
    }
}

TEST(Orientation, EveryDepthTurnsPixelForPixel)
{
    // A 3 x 2 picture of distinct pixels turned by each orientation, against
    // the mapping written out by hand for orientation 6 (a quarter turn
    // clockwise) and 5 (the transpose).
    for (const int32_t depth : {1, 4, 8, 24, 32}) {
        SCOPED_TRACE(depth);
        Handle handle = noisePicture(3, 2, depth, 11);
        const Picture& stored = pictureIn(handle.get());
        auto copy = clonePicture(stored);
        auto turned = applyOrientation(std::move(copy), 6);
        ASSERT_TRUE(turned);
        ASSERT_EQ(turned->width(), 2);
        ASSERT_EQ(turned->height(), 3);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 2; ++x)
                EXPECT_EQ(turned->colorAt(x, y), stored.colorAt(y, 1 - x));
        auto transposed = applyOrientation(clonePicture(stored), 5);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 2; ++x)
                EXPECT_EQ(transposed->colorAt(x, y), stored.colorAt(y, x));
        // Turning back: 6 then 8 gives the stored picture.
        auto back = applyOrientation(applyOrientation(clonePicture(stored), 6), 8);
        EXPECT_EQ(colours(*back), colours(stored));
    }
}

TEST(Orientation, TheReaderKeepsToTheBytesPresent)
{
    // Cut anywhere, a file's orientation is its own or 1, never a read past
    // the end.
    const auto bytes = readFile(kOrientation + "portrait_7.jpg");
    for (size_t size = 0; size < 400 && size < bytes.size(); ++size) {
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(size));
        const int32_t value = exifOrientation(cut);
        EXPECT_TRUE(value == 1 || value == 7) << size;
    }
}

} // namespace
} // namespace lumora::test

namespace lumora::test {
namespace {

// A TIFF of the picture's rows as they are, 8 or 16 bits a sample, with its
// own orientation entry.
void writeOrientedTiff(const std::string& path, const Picture& picture, uint16_t bits, uint16_t orientation)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(picture.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(picture.height()));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, orientation);
    const size_t perSample = bits / 8;
    std::vector<uint8_t> line(size_t(picture.width()) * 3 * perSample);
    for (int32_t y = 0; y < picture.height(); ++y) {
        for (int32_t x = 0; x < picture.width(); ++x)
            for (int c = 0; c < 3; ++c) {
                const uint8_t value = picture.row(y)[x * 3 + 2 - c];
                if (bits == 8) {
                    line[size_t(x) * 3 + c] = value;
                } else {
                    const uint16_t wide = uint16_t(value * 257);
                    std::memcpy(&line[(size_t(x) * 3 + c) * 2], &wide, 2);
                }
            }
        TIFFWriteScanline(tiff, line.data(), uint32_t(y), 0);
    }
    TIFFClose(tiff);
}

TEST(Orientation, TiffRowsAreTurnedOnceByTheirOwnEntry)
{
    // As stored, the picture is the rows as the file holds them; upright, the
    // same rows turned by the entry: libtiff's general reader (16-bit files)
    // flips by the entry on its own, which must not add to the turn.
    TempDir dir;
    Handle source = photoPicture(23, 14, 9);
    const Picture& rows = pictureIn(source.get());
    for (const uint16_t bits : {8, 16})
        for (const uint16_t orientation : {1, 2, 3, 4, 5, 6, 7, 8}) {
            SCOPED_TRACE(std::to_string(bits) + "-bit, orientation " + std::to_string(orientation));
            const std::string path = dir.file("turned.tif");
            writeOrientedTiff(path, rows, bits, orientation);
            Handle stored(lumLoadImage(0, path.c_str())),
                upright(lumLoadImage(LUM_FLAG_UPRIGHT, path.c_str()));
            ASSERT_TRUE(stored && upright);
            EXPECT_EQ(colours(pictureIn(stored.get())), colours(rows));
            const auto turned = applyOrientation(clonePicture(rows), orientation);
            EXPECT_EQ(pictureIn(upright.get()).width(), turned->width());
            EXPECT_EQ(colours(pictureIn(upright.get())), colours(*turned));
        }
}

} // namespace
} // namespace lumora::test

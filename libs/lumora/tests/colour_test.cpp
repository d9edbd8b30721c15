// Pictures carrying a wide-gamut profile in each container that can carry
// one, read back and converted to the screen's profile, against Little CMS's
// own conversion of the same decoded pixels.
#include <gtest/gtest.h>

#include <lcms2.h>
#include <libheif/heif.h>
#include <tiffio.h>
#include <turbojpeg.h>
#include <webp/mux.h>
#include <zlib.h>

#include <QImage>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>

#include "cmyk_test_profile.h"
#include "codecs/nclx_profile.h"
#include "codecs/saved_profile.h"
#include "colour/colour_match.h"
#include "test_support.h"

namespace lumora::test {
namespace {

using Bytes = std::vector<uint8_t>;

using codecs::savedProfile;

// A D65 matrix-shaper profile with blue at (0.15, 0.06) and one curve.
Bytes rgbProfile(cmsCIExyY red, cmsCIExyY green, double gamma)
{
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{red, green, {0.15, 0.06, 1.0}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    Bytes out = savedProfile(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(curve);
    return out;
}

// Primaries close to AdobeRGB's (1998) with a 2.2 curve.
Bytes wideProfile()
{
    return rgbProfile({0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, 2.2);
}

// A display a little wider than sRGB with a pure 1.8 curve, so the target
// matters too.
Bytes displayProfile()
{
    return rgbProfile({0.68, 0.32, 1.0}, {0.265, 0.69, 1.0}, 1.8);
}

Bytes srgbProfile()
{
    return savedProfile(cmsCreate_sRGBProfile());
}

uint32_t bigEndian(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}
void putBigEndian(Bytes& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

void insertPngChunk(Bytes& png, const char* type, const Bytes& body)
{
    Bytes chunk;
    putBigEndian(chunk, uint32_t(body.size()));
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), body.begin(), body.end());
    putBigEndian(chunk, uint32_t(crc32(0, chunk.data() + 4, uInt(body.size() + 4))));
    const size_t afterHeader = 8 + 12 + bigEndian(&png[8]);
    png.insert(png.begin() + ptrdiff_t(afterHeader), chunk.begin(), chunk.end());
}

Bytes pngIccChunk(const Bytes& profile)
{
    uLongf size = compressBound(uLong(profile.size()));
    Bytes compressed(size);
    compress(compressed.data(), &size, profile.data(), uLong(profile.size()));
    Bytes body{'w', 'i', 'd', 'e', 0, 0};
    body.insert(body.end(), compressed.begin(), compressed.begin() + ptrdiff_t(size));
    return body;
}

// The profile in two APP2 segments, the second first: readers must join
// them by sequence number, not by order of appearance.
void insertJpegProfile(Bytes& jpeg, const Bytes& profile, bool dropFirst = false)
{
    const size_t half = profile.size() / 2;
    const auto segment = [&](int sequence, size_t from, size_t to) {
        Bytes s{0xFF, 0xE2};
        const size_t length = 2 + 14 + (to - from);
        s.push_back(uint8_t(length >> 8));
        s.push_back(uint8_t(length));
        const char tag[] = "ICC_PROFILE";
        s.insert(s.end(), tag, tag + 12);
        s.push_back(uint8_t(sequence));
        s.push_back(2);
        s.insert(s.end(), profile.begin() + ptrdiff_t(from), profile.begin() + ptrdiff_t(to));
        return s;
    };
    Bytes segments = segment(2, half, profile.size());
    if (!dropFirst) {
        const Bytes first = segment(1, 0, half);
        segments.insert(segments.end(), first.begin(), first.end());
    }
    jpeg.insert(jpeg.begin() + 2, segments.begin(), segments.end());
}

void writeTiff(const std::string& path, const Picture& picture, const Bytes& profile)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(picture.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(picture.height()));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(profile.size()), profile.data());
    Bytes line(size_t(picture.width()) * 3);
    for (int32_t y = 0; y < picture.height(); ++y) {
        for (int32_t x = 0; x < picture.width(); ++x) {
            const uint8_t* p = picture.row(y) + x * 3;
            line[size_t(x) * 3] = p[2];
            line[size_t(x) * 3 + 1] = p[1];
            line[size_t(x) * 3 + 2] = p[0];
        }
        TIFFWriteScanline(tiff, line.data(), uint32_t(y), 0);
    }
    TIFFClose(tiff);
}

Bytes webpWithProfile(const Bytes& webp, const Bytes& profile)
{
    const WebPData image{webp.data(), webp.size()};
    WebPMux* mux = WebPMuxCreate(&image, 1);
    const WebPData icc{profile.data(), profile.size()};
    WebPMuxSetChunk(mux, "ICCP", &icc, 1);
    WebPData assembled{};
    WebPMuxAssemble(mux, &assembled);
    Bytes out(assembled.bytes, assembled.bytes + assembled.size);
    WebPDataClear(&assembled);
    WebPMuxDelete(mux);
    return out;
}

Bytes fileProfile(const std::string& path)
{
    const int32_t length = lumGetColorProfile(path.c_str(), nullptr, 0);
    if (length <= 0)
        return {};
    Bytes out(static_cast<size_t>(length));
    EXPECT_EQ(lumGetColorProfile(path.c_str(), out.data(), uint32_t(out.size())), length);
    return out;
}

// Little CMS's conversion of the picture's rows (blue, green, red).
std::vector<uint8_t> referenceConversion(const Picture& picture, const Bytes& source, const Bytes& target)
{
    cmsHPROFILE from = cmsOpenProfileFromMem(source.data(), cmsUInt32Number(source.size()));
    cmsHPROFILE to = target.empty() ? cmsCreate_sRGBProfile()
                                    : cmsOpenProfileFromMem(target.data(), cmsUInt32Number(target.size()));
    const int bytes = picture.bitsPerPixel() / 8;
    cmsHTRANSFORM transform = cmsCreateTransform(from, bytes == 4 ? TYPE_BGRA_8 : TYPE_BGR_8, to,
                                                 bytes == 4 ? TYPE_BGRA_8 : TYPE_BGR_8, INTENT_PERCEPTUAL,
                                                 cmsFLAGS_NOOPTIMIZE | cmsFLAGS_COPY_ALPHA);
    std::vector<uint8_t> out;
    std::vector<uint8_t> row(size_t(picture.width()) * size_t(bytes));
    for (int32_t y = 0; y < picture.height(); ++y) {
        cmsDoTransform(transform, picture.row(y), row.data(), cmsUInt32Number(picture.width()));
        out.insert(out.end(), row.begin(), row.end());
    }
    cmsDeleteTransform(transform);
    cmsCloseProfile(from);
    cmsCloseProfile(to);
    return out;
}

std::vector<uint8_t> rowsOf(const Picture& picture)
{
    std::vector<uint8_t> out;
    const size_t rowBytes = size_t(picture.width()) * size_t(picture.bitsPerPixel() / 8);
    for (int32_t y = 0; y < picture.height(); ++y)
        out.insert(out.end(), picture.row(y), picture.row(y) + rowBytes);
    return out;
}

// At most one code off (Little CMS rounds through 16 bits), and the stored
// values far from the converted ones, so a skipped conversion cannot pass.
void expectMatches(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected,
                   const std::vector<uint8_t>& stored)
{
    ASSERT_EQ(actual.size(), expected.size());
    int worst = 0;
    double storedError = 0;
    for (size_t i = 0; i < actual.size(); ++i) {
        worst = std::max(worst, std::abs(int(actual[i]) - int(expected[i])));
        storedError += std::abs(int(stored[i]) - int(expected[i]));
    }
    EXPECT_LE(worst, 1);
    EXPECT_GT(storedError / double(actual.size()), 3.0);
}

// An AVIF (HEIF with AV1, whose encoder frees all it takes) of the picture
// with the profile in its colr box; false when there is no AV1 encoder.
bool writeHeif(const std::string& path, const Picture& picture, const Bytes& profile)
{
    std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(), heif_context_free);
    heif_encoder* encoder = nullptr;
    if (heif_context_get_encoder_for_format(context.get(), heif_compression_AV1, &encoder).code !=
        heif_error_Ok)
        return false;
    heif_image* image = nullptr;
    heif_image_create(picture.width(), picture.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB,
                      &image);
    heif_image_add_plane(image, heif_channel_interleaved, picture.width(), picture.height(), 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int32_t y = 0; y < picture.height(); ++y)
        for (int32_t x = 0; x < picture.width(); ++x)
            for (int c = 0; c < 3; ++c)
                plane[y * stride + x * 3 + c] = picture.row(y)[x * 3 + 2 - c];
    heif_image_set_raw_color_profile(image, "prof", profile.data(), profile.size());
    heif_encoder_set_lossy_quality(encoder, 90);
    const bool written =
        heif_context_encode_image(context.get(), image, encoder, nullptr, nullptr).code == heif_error_Ok &&
        heif_context_write_to_file(context.get(), path.c_str()).code == heif_error_Ok;
    heif_encoder_release(encoder);
    heif_image_release(image);
    return written;
}

struct TaggedFile {
    const char* name;
    std::function<void(const std::string& path, const Picture& picture, const Bytes& profile)> write;
    bool tagsASavedFile = true; // else write makes the file itself
};

TEST(ColourManagement, TaggedPicturesInEveryContainerMatchLittleCms)
{
    const Bytes wide = wideProfile();
    TempDir dir;
    const TaggedFile files[] = {
        {"tagged.jpg",
         [](const std::string& path, const Picture&, const Bytes& profile) {
             Bytes jpeg = readFile(path);
             insertJpegProfile(jpeg, profile);
             writeFile(path, jpeg);
         }},
        {"tagged.png",
         [](const std::string& path, const Picture&, const Bytes& profile) {
             Bytes png = readFile(path);
             insertPngChunk(png, "iCCP", pngIccChunk(profile));
             writeFile(path, png);
         }},
        {"tagged.tif", [](const std::string& path, const Picture& picture,
                          const Bytes& profile) { writeTiff(path, picture, profile); }},
        {"tagged.webp",
         [](const std::string& path, const Picture&, const Bytes& profile) {
             writeFile(path, webpWithProfile(readFile(path), profile));
         }},
        {"tagged.avif",
         [](const std::string& path, const Picture& picture, const Bytes& profile) {
             ASSERT_TRUE(writeHeif(path, picture, profile));
         },
         false},
    };
    // The last a screen whose pure 2.2 curve rises steeply from black.
    const Bytes targets[] = {{}, displayProfile(), rgbProfile({0.68, 0.32, 1.0}, {0.265, 0.69, 1.0}, 2.2)};
    Handle original = photoPicture(61, 37, 5);
    for (const TaggedFile& file : files) {
        SCOPED_TRACE(file.name);
        const std::string path = dir.file(file.name);
        if (file.tagsASavedFile)
            ASSERT_EQ(lumSaveImage(0, original.get(), path.c_str(), nullptr), 0);
        file.write(path, pictureIn(original.get()), wide);
        EXPECT_EQ(fileProfile(path), wide);
        for (const Bytes& target : targets) {
            Handle loaded(lumLoadImage(0, path.c_str()));
            ASSERT_NE(loaded, nullptr);
            const Picture& picture = pictureIn(loaded.get());
            const std::vector<uint8_t> stored = rowsOf(picture);
            const std::vector<uint8_t> expected = referenceConversion(picture, wide, target);
            ASSERT_EQ(lumMatchColors(loaded.get(), wide.data(), uint32_t(wide.size()),
                                     target.empty() ? nullptr : target.data(), uint32_t(target.size())),
                      0);
            expectMatches(rowsOf(picture), expected, stored);
        }
    }
}

// Widths around the vector kernels' groups of eight and their 28-byte reach,
// in both pixel sizes, against Little CMS pixel by pixel.
TEST(ColourManagement, EveryRowLengthAndPixelSizeMatches)
{
    const Bytes wide = wideProfile();
    for (int32_t depth : {24, 32})
        for (int32_t width : {1, 7, 8, 9, 10, 11, 17, 18, 33}) {
            SCOPED_TRACE(testing::Message() << depth << " bits, width " << width);
            Handle picture = noisePicture(width, 3, depth, uint32_t(width));
            const std::vector<uint8_t> before = rowsOf(pictureIn(picture.get()));
            const std::vector<uint8_t> expected = referenceConversion(pictureIn(picture.get()), wide, {});
            ASSERT_EQ(lumMatchColors(picture.get(), wide.data(), uint32_t(wide.size()), nullptr, 0), 0);
            expectMatches(rowsOf(pictureIn(picture.get())), expected, before);
            if (depth == 32)
                for (size_t i = 3; i < before.size(); i += 4)
                    ASSERT_EQ(rowsOf(pictureIn(picture.get()))[i], before[i]) << "the fourth byte is kept";
        }
}

// The corners and edges of the colour cube, where a wide source's colours
// fall furthest outside a narrower screen: the sums the matrix makes are
// at their most negative and their largest there, and must still land on
// the screen's darkest and brightest codes rather than spill into a
// neighbouring channel.
TEST(ColourManagement, ExtremeColoursMatchLittleCms)
{
    const Bytes wide = wideProfile();
    const uint8_t levels[] = {0, 1, 2, 5, 128, 250, 254, 255};
    // The last a screen whose pure 2.2 curve rises steeply from black.
    const Bytes targets[] = {{}, displayProfile(), rgbProfile({0.68, 0.32, 1.0}, {0.265, 0.69, 1.0}, 2.2)};
    for (int32_t depth : {24, 32})
        for (const Bytes& target : targets) {
            SCOPED_TRACE(testing::Message() << depth << " bits, target of " << target.size() << " bytes");
            Handle picture(lumCreateImage(0, 8, 64, depth, 0));
            Picture& p = pictureIn(picture.get());
            for (int32_t y = 0; y < 64; ++y)
                for (int32_t x = 0; x < 8; ++x) {
                    uint8_t* pixel = p.row(y) + x * (depth / 8);
                    pixel[0] = levels[x];
                    pixel[1] = levels[y % 8];
                    pixel[2] = levels[y / 8];
                }
            const std::vector<uint8_t> expected = referenceConversion(p, wide, target);
            ASSERT_EQ(lumMatchColors(picture.get(), wide.data(), uint32_t(wide.size()),
                                     target.empty() ? nullptr : target.data(), uint32_t(target.size())),
                      0);
            const std::vector<uint8_t> actual = rowsOf(p);
            for (size_t i = 0; i < actual.size(); ++i)
                if (depth == 24 || i % 4 != 3)
                    ASSERT_LE(std::abs(int(actual[i]) - int(expected[i])), 1) << "byte " << i;
        }
}

TEST(ColourManagement, PalettedPicturesHaveTheirPaletteConverted)
{
    const Bytes wide = wideProfile();
    Handle picture = noisePicture(5, 5, 8, 3);
    Picture& p = pictureIn(picture.get());
    const std::vector<uint8_t> pixels = rowsOf(p);
    auto palette = Picture::create(256, 1, 32);
    std::memcpy(palette->row(0), p.palette(), 1024);
    const std::vector<uint8_t> stored = rowsOf(*palette);
    const std::vector<uint8_t> expected = referenceConversion(*palette, wide, {});
    ASSERT_EQ(lumMatchColors(picture.get(), wide.data(), uint32_t(wide.size()), nullptr, 0), 0);
    std::memcpy(palette->row(0), p.palette(), 1024);
    expectMatches(rowsOf(*palette), expected, stored);
    EXPECT_EQ(rowsOf(p), pixels);
}

// What files without a usable profile give, and what the conversion does
// with what they give.
TEST(ColourManagement, UntaggedAndUnusableProfilesLeaveThePictureAsStored)
{
    TempDir dir;
    Handle original = photoPicture(16, 16, 9);
    const std::string plain = dir.file("plain.png"), srgb = dir.file("srgb.png"),
                      chunk = dir.file("chunk.jpg");
    for (const std::string& path : {plain, srgb})
        ASSERT_EQ(lumSaveImage(0, original.get(), path.c_str(), nullptr), 0);
    ASSERT_EQ(lumSaveImage(0, original.get(), chunk.c_str(), nullptr), 0);
    Bytes png = readFile(srgb);
    insertPngChunk(png, "sRGB", {0});
    writeFile(srgb, png);
    Bytes jpeg = readFile(chunk);
    insertJpegProfile(jpeg, wideProfile(), /*dropFirst=*/true);
    writeFile(chunk, jpeg);

    EXPECT_EQ(lumGetColorProfile(plain.c_str(), nullptr, 0), 0);
    EXPECT_EQ(lumGetColorProfile(chunk.c_str(), nullptr, 0), 0) << "a profile missing a chunk is not used";
    EXPECT_EQ(lumGetColorProfile(dir.file("missing.png").c_str(), nullptr, 0), LUM_ERROR);
    // An sRGB picture on an sRGB screen: nothing to do.
    const Bytes fromChunk = fileProfile(srgb);
    ASSERT_FALSE(fromChunk.empty());
    Handle loaded(lumLoadImage(0, srgb.c_str()));
    const std::vector<uint8_t> before = rowsOf(pictureIn(loaded.get()));
    EXPECT_EQ(lumMatchColors(loaded.get(), fromChunk.data(), uint32_t(fromChunk.size()), nullptr, 0), 1);
    EXPECT_EQ(lumMatchColors(loaded.get(), nullptr, 0, nullptr, 0), 1);
    const Bytes junk(200, 7);
    EXPECT_EQ(lumMatchColors(loaded.get(), junk.data(), uint32_t(junk.size()), nullptr, 0), LUM_ERROR);
    EXPECT_EQ(rowsOf(pictureIn(loaded.get())), before);
    EXPECT_EQ(lumMatchColors(nullptr, fromChunk.data(), uint32_t(fromChunk.size()), nullptr, 0), LUM_ERROR);
}

// Camera photos mostly carry an sRGB profile of their own, whose bytes
// differ from the screen's sRGB but whose colours do not: those display
// copies are left as they are (no cost per copy), and the profile is read
// from the real files.
TEST(ColourManagement, CameraSrgbProfilesOnAnSrgbScreenChangeNothing)
{
    for (const char* name : {"Nikon_D70.jpg", "Pentax_K10D.jpg"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string(PELORA_SHARED_DIR) + "/data/exif-samples/jpg/" + name;
        const Bytes profile = fileProfile(path);
        ASSERT_GT(profile.size(), 132u);
        Handle picture = photoPicture(40, 20, 4);
        const std::vector<uint8_t> before = rowsOf(pictureIn(picture.get()));
        const std::vector<uint8_t> expected = referenceConversion(pictureIn(picture.get()), profile, {});
        EXPECT_EQ(lumMatchColors(picture.get(), profile.data(), uint32_t(profile.size()), nullptr, 0), 1);
        EXPECT_EQ(rowsOf(pictureIn(picture.get())), before);
        for (size_t i = 0; i < before.size(); ++i)
            ASSERT_LE(std::abs(int(before[i]) - int(expected[i])), 1)
                << "byte " << i << " as Little CMS converts it";
    }
}

// Whether a pair changes nothing is decided on the profiles: an sRGB that
// differs only in its description is skipped, one whose red is a hair
// redder moves the most saturated colours by a code and is converted.
TEST(ColourManagement, OnlyProfilesThatActAlikeAreSkipped)
{
    const auto srgbWithRed = [](double redX, const char* name) {
        cmsHPROFILE profile = cmsCreate_sRGBProfile();
        const cmsCIExyY white{0.3127, 0.3290, 1.0};
        const cmsCIExyYTRIPLE primaries{{redX, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
        cmsHPROFILE nudged = cmsCreateRGBProfile(&white, &primaries, nullptr);
        for (cmsTagSignature tag : {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag})
            cmsWriteTag(profile, tag, cmsReadTag(nudged, tag));
        cmsCloseProfile(nudged);
        cmsMLU* description = cmsMLUalloc(nullptr, 1);
        cmsMLUsetASCII(description, "en", "US", name);
        cmsWriteTag(profile, cmsSigProfileDescriptionTag, description);
        cmsMLUfree(description);
        return savedProfile(profile);
    };
    const struct {
        Bytes profile;
        bool skipped;
    } cases[] = {{srgbWithRed(0.64, "camera sRGB"), true}, {srgbWithRed(0.642, "redder sRGB"), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.skipped ? "alike" : "a hair apart");
        Handle picture = noisePicture(64, 64, 24, 5);
        const std::vector<uint8_t> before = rowsOf(pictureIn(picture.get()));
        const std::vector<uint8_t> expected = referenceConversion(pictureIn(picture.get()), c.profile, {});
        EXPECT_EQ(lumMatchColors(picture.get(), c.profile.data(), uint32_t(c.profile.size()), nullptr, 0),
                  c.skipped ? 1 : 0);
        const std::vector<uint8_t> after = rowsOf(pictureIn(picture.get()));
        EXPECT_EQ(after == before, c.skipped);
        for (size_t i = 0; i < after.size(); ++i)
            ASSERT_LE(std::abs(int(after[i]) - int(expected[i])), 1) << "byte " << i;
    }
}

// Grey JPEG and PNG files carrying a grey profile (a pure 1.8 curve, far
// from the screen's sRGB near black): the levels of the picture's grey
// palette, and those of a 24-bit copy of it, become what Little CMS's
// general transform makes of each level.
TEST(ColourManagement, GreyProfilesConvertGreyPictures)
{
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 1.8);
    const Bytes grey = savedProfile(cmsCreateGrayProfile(cmsD50_xyY(), curve));
    cmsFreeToneCurve(curve);
    uint8_t ramp[256];
    for (int v = 0; v < 256; ++v)
        ramp[v] = uint8_t(v);
    uint8_t expected[256][3];
    {
        cmsHPROFILE from = cmsOpenProfileFromMem(grey.data(), cmsUInt32Number(grey.size()));
        cmsHPROFILE to = cmsCreate_sRGBProfile();
        cmsHTRANSFORM t =
            cmsCreateTransform(from, TYPE_GRAY_8, to, TYPE_BGR_8, INTENT_PERCEPTUAL, cmsFLAGS_NOOPTIMIZE);
        cmsDoTransform(t, ramp, expected, 256);
        cmsDeleteTransform(t);
        cmsCloseProfile(from);
        cmsCloseProfile(to);
    }
    const auto expectLevels = [&](const uint8_t* bgr, int step, const uint8_t* levels, int count) {
        int worst = 0, moved = 0;
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < 3; ++c) {
                worst = std::max(worst, std::abs(int(bgr[i * step + c]) - int(expected[levels[i]][c])));
                moved += std::abs(int(bgr[i * step + c]) - int(levels[i]));
            }
        EXPECT_LE(worst, 1);
        EXPECT_GT(moved / (3 * count), 3) << "a skipped conversion leaves the levels";
    };

    TempDir dir;
    QImage levels(256, 2, QImage::Format_Grayscale8);
    for (int y = 0; y < levels.height(); ++y)
        std::memcpy(levels.scanLine(y), ramp, 256);
    for (const char* name : {"grey.png", "grey.jpg"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.file(name);
        ASSERT_TRUE(levels.save(QString::fromStdString(path), nullptr, 100));
        Bytes file = readFile(path);
        if (std::string(name).ends_with(".png"))
            insertPngChunk(file, "iCCP", pngIccChunk(grey));
        else
            insertJpegProfile(file, grey);
        writeFile(path, file);
        ASSERT_EQ(fileProfile(path), grey);
        Handle loaded(lumLoadImage(0, path.c_str()));
        ASSERT_NE(loaded, nullptr);
        Picture& picture = pictureIn(loaded.get());
        ASSERT_TRUE(picture.isPaletted());
        ASSERT_EQ(lumMatchColors(loaded.get(), grey.data(), uint32_t(grey.size()), nullptr, 0), 0);
        expectLevels(reinterpret_cast<const uint8_t*>(picture.palette()), 4, ramp, 256);
    }
    Handle copy(lumCreateImage(0, 256, 1, 24, 0));
    uint8_t* row = pictureIn(copy.get()).row(0);
    for (int v = 0; v < 256; ++v)
        row[3 * v] = row[3 * v + 1] = row[3 * v + 2] = uint8_t(v);
    ASSERT_EQ(lumMatchColors(copy.get(), grey.data(), uint32_t(grey.size()), nullptr, 0), 0);
    expectLevels(row, 3, ramp, 256);
}

Bytes cmykProfile()
{
    return cmykTestProfile();
}

// A CMYK JPEG with a CMYK profile is drawn into sRGB through the profile as
// Little CMS converts its samples (libjpeg marks its CMYK files as Adobe's,
// stored inverted); its display copy then counts as sRGB.
TEST(ColourManagement, CmykJpegsAreDrawnThroughTheirProfile)
{
    const int width = 24, height = 16;
    Bytes inks(size_t(width) * height * 4);
    for (size_t i = 0; i < inks.size(); ++i)
        inks[i] = uint8_t((i * 37 + i / 4 * 11) % 256);
    tjhandle encoder = tjInitCompress();
    unsigned char* encoded = nullptr;
    unsigned long encodedSize = 0;
    ASSERT_EQ(tjCompress2(encoder, inks.data(), width, width * 4, height, TJPF_CMYK, &encoded, &encodedSize,
                          TJSAMP_444, 95, 0),
              0);
    Bytes jpeg(encoded, encoded + encodedSize);
    tjFree(encoded);
    tjDestroy(encoder);
    const Bytes profile = cmykProfile();
    insertJpegProfile(jpeg, profile);
    TempDir dir;
    const std::string path = dir.file("inks.jpg");
    writeFile(path, jpeg);
    ASSERT_EQ(fileProfile(path), profile);

    // The samples as the decoder sees them, through Little CMS.
    tjhandle decoder = tjInitDecompress();
    Bytes samples(inks.size());
    ASSERT_EQ(tjDecompress2(decoder, jpeg.data(), jpeg.size(), samples.data(), width, width * 4, height,
                            TJPF_CMYK, 0),
              0);
    tjDestroy(decoder);
    const Bytes expected = inksThroughProfile(samples, TYPE_CMYK_8_REV, profile);
    ASSERT_FALSE(expected.empty());

    Handle loaded(lumLoadImage(0, path.c_str()));
    ASSERT_NE(loaded, nullptr);
    const Picture& picture = pictureIn(loaded.get());
    ASSERT_EQ(picture.bitsPerPixel(), 32);
    int worst = 0, fromProducts = 0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                const size_t at = (size_t(y) * width + x) * 4;
                worst = std::max(worst, std::abs(int(picture.row(y)[x * 4 + c]) - int(expected[at + c])));
                const int product = samples[at + 2 - c] * samples[at + 3] / 255;
                fromProducts = std::max(fromProducts, std::abs(product - int(expected[at + c])));
            }
    EXPECT_LE(worst, 3) << "Little CMS's own precalculated grid against its exact pipeline";
    EXPECT_GT(fromProducts, 20) << "the plain ink products would not pass";
    const Bytes rows = rowsOf(picture);
    EXPECT_EQ(lumMatchColors(loaded.get(), profile.data(), uint32_t(profile.size()), nullptr, 0), 1);
    EXPECT_EQ(rowsOf(picture), rows) << "already sRGB";
}

// HEIF's nclx code points made into a profile: its curve is the stated
// transfer's decoding curve, its colorants the stated primaries adapted to
// D50 (the red one's luminance as sRGB and Display P3 profiles state it);
// sRGB itself, nothing stated and the HDR curves give none.
TEST(ColourManagement, HeifCodePointsMakeAProfileUnlessSrgb)
{
    const float d65[2] = {0.3127f, 0.3290f};
    struct Primaries {
        int code;
        float red[2], green[2], blue[2];
        double redLuminance; // the D50 red colorant's Y
    };
    const Primaries bt709{1, {0.64f, 0.33f}, {0.30f, 0.60f}, {0.15f, 0.06f}, 0.2225};
    const Primaries unstated{2, {0.64f, 0.33f}, {0.30f, 0.60f}, {0.15f, 0.06f}, 0};
    const Primaries p3{12, {0.68f, 0.32f}, {0.265f, 0.69f}, {0.15f, 0.06f}, 0.2412};
    const struct {
        const Primaries& primaries;
        int transfer;
        double atHalf; // linear light of code 0.5; negative: no profile
    } cases[] = {
        {bt709, 13, -1},                                       // sRGB: as stored
        {unstated, 2, -1},                                     // nothing stated
        {bt709, 16, -1},                                       // PQ
        {bt709, 1, std::pow((0.5 + 0.099) / 1.099, 1 / 0.45)}, // BT.709 camera curve
        {bt709, 4, std::pow(0.5, 2.2)},
        {p3, 13, std::pow((0.5 + 0.055) / 1.055, 2.4)}, // Display P3
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "primaries " << c.primaries.code << ", transfer " << c.transfer);
        codecs::NclxColour colour;
        colour.primaries = c.primaries.code;
        colour.transfer = c.transfer;
        std::copy_n(c.primaries.red, 2, colour.red);
        std::copy_n(c.primaries.green, 2, colour.green);
        std::copy_n(c.primaries.blue, 2, colour.blue);
        std::copy_n(d65, 2, colour.white);
        const Bytes profile = codecs::nclxProfile(colour);
        if (c.atHalf < 0) {
            EXPECT_TRUE(profile.empty());
            continue;
        }
        cmsHPROFILE opened = cmsOpenProfileFromMem(profile.data(), cmsUInt32Number(profile.size()));
        ASSERT_NE(opened, nullptr);
        const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(opened, cmsSigRedTRCTag));
        const auto* red = static_cast<const cmsCIEXYZ*>(cmsReadTag(opened, cmsSigRedColorantTag));
        ASSERT_TRUE(curve && red);
        EXPECT_NEAR(cmsEvalToneCurveFloat(curve, 0.5f), c.atHalf, 1e-3);
        EXPECT_NEAR(red->Y, c.primaries.redLuminance, 2e-3);
        cmsCloseProfile(opened);
    }
}

// gAMA and cHRM without iCCP describe the picture's colours; the profile
// made from them converts like one Little CMS makes from the same numbers.
TEST(ColourManagement, PngGammaAndChromaticitiesMakeAProfile)
{
    TempDir dir;
    const std::string path = dir.file("gamma.png");
    Handle original = photoPicture(20, 10, 2);
    ASSERT_EQ(lumSaveImage(0, original.get(), path.c_str(), nullptr), 0);
    Bytes png = readFile(path);
    Bytes gamma, chromaticities;
    putBigEndian(gamma, 45455);
    for (uint32_t v : {31270u, 32900u, 64000u, 33000u, 21000u, 71000u, 15000u, 6000u})
        putBigEndian(chromaticities, v);
    insertPngChunk(png, "gAMA", gamma);
    insertPngChunk(png, "cHRM", chromaticities);
    writeFile(path, png);
    const Bytes profile = fileProfile(path);
    ASSERT_FALSE(profile.empty());
    Handle loaded(lumLoadImage(0, path.c_str()));
    const std::vector<uint8_t> expected = referenceConversion(pictureIn(loaded.get()), wideProfile(), {});
    ASSERT_EQ(lumMatchColors(loaded.get(), profile.data(), uint32_t(profile.size()), nullptr, 0), 0);
    int worst = 0;
    const std::vector<uint8_t> actual = rowsOf(pictureIn(loaded.get()));
    for (size_t i = 0; i < actual.size(); ++i)
        worst = std::max(worst, std::abs(int(actual[i]) - int(expected[i])));
    EXPECT_LE(worst, 2) << "1/0.45455 is within a hair of the 2.2 curve";
}

} // namespace
} // namespace lumora::test

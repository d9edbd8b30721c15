// The reduced load against what it stands for: lumLoadImage, then
// lumCreateImage at the truncated size and lumCopy of the whole picture.
// Colour JPEGs take the streamed route (decoded row by row and blended behind
// the decoder), everything else the whole decode; both must give the same
// bytes, the same record and the same failures.
#include <gtest/gtest.h>

#include <QImage>
#include <QImageWriter>
#include <gif_lib.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sched.h>
#include <thread>

#include "codecs/codec_table.h"
#include "model/services.h"
#include "test_support.h"

namespace lumora::test {
namespace {

const std::string kSamples = std::string(PELORA_SHARED_DIR) + "/data/exif-samples";
const std::string kPictures = std::string(PELORA_SOURCE_DIR) + "/samples/pictures";
const uint8_t kScanStart[] = {0xFF, 0xDA};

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

// The two-step form, as the viewer did it before the reduced load.
Handle loadThenCopy(const std::string& path, float scale)
{
    Handle full(lumLoadImage(0, path.c_str()));
    if (!full || scale == 0.0f)
        return full;
    int32_t w = 0, h = 0, depth = 0;
    lumGetImageData(full.get(), &w, &h, &depth);
    const int32_t tw = int32_t(float(w) * scale), th = int32_t(float(h) * scale);
    Handle reduced(lumCreateImage(0, tw, th, depth, 0));
    if (!reduced)
        return nullptr;
    LumTransform t{};
    t.right = w;
    t.bottom = h;
    t.depth = depth;
    t.scaleX = scale;
    t.scaleY = scale;
    t.outWidth = tw;
    t.outHeight = th;
    if (lumCopy(0, 0, &t, full.get(), reduced.get(), nullptr) < 0)
        return nullptr;
    return reduced;
}

// TurboJPEG's whole decode into packed 24-bit rows; empty when it fails.
std::vector<uint8_t> turboDecode(const std::vector<uint8_t>& bytes)
{
    tjhandle tj = tjInitDecompress();
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    std::vector<uint8_t> pixels;
    auto* data = const_cast<unsigned char*>(bytes.data());
    if (tjDecompressHeader3(tj, data, (unsigned long)bytes.size(), &width, &height, &subsampling,
                            &colourspace) == 0) {
        pixels.resize(size_t(width) * size_t(height) * 3);
        if (tjDecompress2(tj, data, (unsigned long)bytes.size(), pixels.data(), width, 0, height, TJPF_BGR,
                          0) != 0 &&
            tjGetErrorCode(tj) == TJERR_FATAL)
            pixels.clear();
    }
    tjDestroy(tj);
    return pixels;
}

void expectSameBytes(LumHandle* expected, LumHandle* actual)
{
    ASSERT_EQ(expected == nullptr, actual == nullptr);
    if (!expected)
        return;
    const Picture& e = pictureIn(expected);
    const Picture& a = pictureIn(actual);
    ASSERT_EQ(e.width(), a.width());
    ASSERT_EQ(e.height(), a.height());
    ASSERT_EQ(e.bitsPerPixel(), a.bitsPerPixel());
    for (int32_t y = 0; y < e.height(); ++y)
        ASSERT_EQ(std::memcmp(e.row(y), a.row(y), size_t(e.stride())), 0) << "row " << y;
    EXPECT_EQ(std::memcmp(e.palette(), a.palette(), sizeof(PaletteEntry) * 256), 0);
}

class ReducedLoad : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Our own encoder (4:2:0) at a size that fills no MCU evenly, Qt's
        // progressive writer, greyscale, and a lossless format.
        Handle photo = photoPicture(733, 411, 5);
        ASSERT_EQ(lumSaveImage(0, photo.get(), file("odd.jpg").c_str(), nullptr), LUM_OK);
        ASSERT_EQ(lumSaveImage(0, photo.get(), file("odd.png").c_str(), nullptr), LUM_OK);
        const QImage image(QString::fromStdString(file("odd.png")));
        QImageWriter progressive(QString::fromStdString(file("progressive.jpg")), "jpeg");
        progressive.setProgressiveScanWrite(true);
        ASSERT_TRUE(progressive.write(image));
        ASSERT_TRUE(
            image.convertToFormat(QImage::Format_Grayscale8).save(QString::fromStdString(file("grey.jpg"))));
        // A file cut short: libjpeg pads it and warns of the early end.
        auto bytes = readFile(file("odd.jpg"));
        bytes.resize(bytes.size() * 2 / 3);
        writeFile(file("cut.jpg"), bytes);
        // A stray marker half-way through the scan: a warning, the rest of the
        // scan grey, then a fatal error after the last row, which TurboJPEG
        // counts as a warning and keeps the picture (found by the fuzz target).
        bytes = readFile(kPictures + "/harbour-intel.jpg");
        const size_t scan =
            size_t(std::search(bytes.begin(), bytes.end(), std::begin(kScanStart), std::end(kScanStart)) -
                   bytes.begin());
        ASSERT_LT(scan, bytes.size());
        const size_t middle = scan + (bytes.size() - scan) / 2;
        bytes.insert(bytes.begin() + long(middle), {0xFF, 0x6C});
        writeFile(file("stray-marker.jpg"), bytes);
    }
    static void TearDownTestSuite() { folder.reset(); }
    static std::string file(const char* name)
    {
        if (!folder)
            folder = std::make_unique<TempDir>();
        return folder->file(name);
    }
    static std::unique_ptr<TempDir> folder;
};
std::unique_ptr<TempDir> ReducedLoad::folder;

TEST_F(ReducedLoad, GivesTheBytesOfLoadThenCopy)
{
    const std::string files[] = {
        file("odd.jpg"),
        file("stray-marker.jpg"),
        file("progressive.jpg"),
        file("grey.jpg"),
        file("odd.png"),
        kPictures + "/harbour-intel.jpg",
        kPictures + "/large-6000x4000.jpg",
        kSamples + "/jpg/Reconyx_HC500_Hyperfire.jpg",
        kSamples + "/jpg/Canon_PowerShot_S40.jpg",
        kSamples + "/jpg/tests/42_IndexError.jpg",
    };
    // The viewer's factors (0.3 to 0.7 and fit factors either side of a half),
    // an enlargement, and 0 for the whole picture.
    const float scales[] = {0.3f, 0.6f, 0.7f, 0.2133333f, 0.739f, 1.28f, 0.0f};
    for (const std::string& path : files) {
        if (!std::filesystem::exists(path)) {
            ADD_FAILURE() << path << " is missing";
            continue;
        }
        for (float scale : scales) {
            if (scale > 1.0f && std::filesystem::file_size(path) > 1000000)
                continue; // an enlarged 24-megapixel picture says nothing more
            SCOPED_TRACE(path + " at " + std::to_string(scale));
            const Handle expected = loadThenCopy(path, scale);
            LumLoadInfo info{};
            const Handle actual(lumLoadReducedImage(0, path.c_str(), fixedScale, asUser(scale), &info));
            expectSameBytes(expected.get(), actual.get());
            Handle full(lumLoadImage(0, path.c_str()));
            ASSERT_NE(full, nullptr);
            const Picture& whole = pictureIn(full.get());
            EXPECT_EQ(info.width, whole.width());
            EXPECT_EQ(info.height, whole.height());
            EXPECT_EQ(info.bitsPerPixel, whole.bitsPerPixel());
            EXPECT_EQ(info.scale, scale);
        }
    }
}

// The blender is kept by the loading thread from one load to the next and
// ends with it; with one processor to run on it sleeps rather than watch
// for rows. Loads from threads of both kinds, one after another and side by
// side, give the bytes of load-then-copy.
TEST_F(ReducedLoad, KeptBlenderGivesTheSameBytesOnOneProcessorAndOnMany)
{
    const std::string path = kPictures + "/harbour-intel.jpg";
    const Handle expected = loadThenCopy(path, 0.6f);
    ASSERT_NE(expected, nullptr);
    auto loads = [&](bool oneProcessor, int count) {
        if (oneProcessor) {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(sched_getcpu(), &set);
            ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
        }
        for (int i = 0; i < count; ++i) {
            LumLoadInfo info{};
            const Handle actual(lumLoadReducedImage(0, path.c_str(), fixedScale, asUser(0.6f), &info));
            expectSameBytes(expected.get(), actual.get());
        }
    };
    for (const bool oneProcessor : {true, false}) {
        SCOPED_TRACE(oneProcessor ? "one processor" : "every processor");
        std::thread(loads, oneProcessor, 3).join();
    }
    std::thread first(loads, true, 3), second(loads, false, 3);
    first.join();
    second.join();
}

// Large baseline files are decoded by two threads, the bottom part skipping
// the rows above it. Forced on every file (small ones too) and at uneven
// splits, each split must still give load-then-copy's bytes and failures.
TEST_F(ReducedLoad, TwoPartDecodeGivesTheSameBytes)
{
    std::vector<std::string> files = {file("odd.jpg"),
                                      file("cut.jpg"),
                                      file("stray-marker.jpg"),
                                      file("progressive.jpg"),
                                      kPictures + "/damaged.jpg",
                                      kPictures + "/large-6000x4000.jpg",
                                      kSamples + "/jpg/tests/42_IndexError.jpg"};
    // Camera files from many makers: their encoders lay out scans, restart
    // intervals and subsampling each their own way.
    for (const auto& entry : std::filesystem::directory_iterator(kSamples + "/jpg"))
        if (entry.path().extension() == ".jpg")
            files.push_back(entry.path().string());
    std::sort(files.begin() + 7, files.end());
    const double shares[] = {0.0, 0.05, 0.5, 0.93};
    for (const std::string& path : files) {
        const std::vector<uint8_t> bytes = readFile(path);
        // The whole decode in two parts against TurboJPEG's own.
        const std::vector<uint8_t> turbo = turboDecode(bytes);
        for (double share : {0.0, 0.5}) {
            SCOPED_TRACE(path + " whole, top share " + std::to_string(share));
            const auto parts = codecs::decodeJpegInTwoParts(bytes, share);
            if (!parts)
                continue; // damaged or progressive: left to TurboJPEG
            ASSERT_EQ(turbo.size(), size_t(parts->width()) * size_t(parts->height()) * 3);
            for (int32_t y = 0; y < parts->height(); ++y)
                ASSERT_EQ(std::memcmp(parts->row(y), turbo.data() + size_t(y) * size_t(parts->width()) * 3,
                                      size_t(parts->width()) * 3),
                          0)
                    << "row " << y;
        }
        for (float scale : {0.3f, 0.739f}) {
            const Handle expected = loadThenCopy(path, scale);
            for (double share : shares) {
                if (share != 0.0 && share != 0.5 && path.find("/jpg/") != std::string::npos &&
                    path.find("42_") == std::string::npos)
                    continue; // every camera file once, the uneven splits on a few
                SCOPED_TRACE(path + " at " + std::to_string(scale) + ", top share " + std::to_string(share));
                LumLoadInfo info{};
                auto actual = decodeReducedBytes(bytes, fixedScale, asUser(scale), info, {1, share});
                if (!expected) {
                    // Only a file cut short comes where the whole load fails.
                    EXPECT_TRUE(!actual || info.damaged);
                    continue;
                }
                ASSERT_TRUE(actual);
                const Picture& e = pictureIn(expected.get());
                ASSERT_EQ(e.byteSize(), actual->byteSize());
                EXPECT_EQ(std::memcmp(e.pixels(), actual->pixels(), e.byteSize()), 0);
            }
        }
    }
}

TEST_F(ReducedLoad, FailsWhereLoadThenCopyFails)
{
    struct Case {
        std::string path;
        float scale;
        bool decodes; // info tells the file's size
        bool damaged; // shown for what it holds, where lumLoadImage refuses it
    };
    const Case cases[] = {
        {file("cut.jpg"), 0.3f, true, true}, // early end
        {kPictures + "/damaged.jpg", 0.5f, true, true},
        {kSamples + "/jpg/corrupted.jpg", 0.25f, true, false}, // damaged camera file with warnings
        {file("missing.jpg"), 0.5f, false, false},
        {file("odd.jpg"), 0.001f, true, false}, // the copy would be empty
        {file("odd.jpg"), 3.5f, true, false},   // beyond the copy's scale limit
        {file("odd.jpg"), -0.5f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " at " + std::to_string(c.scale));
        const Handle expected = loadThenCopy(c.path, c.scale);
        LumLoadInfo info{};
        const Handle actual(lumLoadReducedImage(0, c.path.c_str(), fixedScale, asUser(c.scale), &info));
        EXPECT_EQ(info.width > 0, c.decodes);
        EXPECT_EQ(info.damaged, c.damaged ? 1 : 0);
        if (c.damaged)
            EXPECT_TRUE(actual && !expected);
        else
            expectSameBytes(expected.get(), actual.get());
    }
    // Without a reduction every picture comes whole; without a path nothing.
    const Handle whole(lumLoadReducedImage(0, file("odd.jpg").c_str(), nullptr, 0, nullptr));
    const Handle plain(lumLoadImage(0, file("odd.jpg").c_str()));
    expectSameBytes(plain.get(), whole.get());
    EXPECT_EQ(lumLoadReducedImage(0, nullptr, fixedScale, 0, nullptr), nullptr);
}

TEST(DamagedFiles, AFileCutShortShowsTheRowsItHolds)
{
    // A picture whose top half is dark and bottom half bright, saved in each
    // format and cut at two thirds of its bytes: the reduced load (whole,
    // scale 0) marks it damaged, keeps the top rows as the whole file has
    // them and leaves the bottom grey (or background); lumLoadImage refuses it.
    TempDir dir;
    Handle picture(lumCreateImage(0, 96, 96, 24, 0));
    Picture& p = pictureIn(picture.get());
    for (int32_t y = 0; y < 96; ++y)
        for (int32_t x = 0; x < 96; ++x)
            p.setColorAt(x, y, y < 48 ? packColor(40 + x, 20, 10) : packColor(230, 220, 210 - x));
    for (const char* name : {"cut.jpg", "cut.png", "cut.gif"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.file(name);
        ASSERT_EQ(lumSaveImage(0, picture.get(), path.c_str(), nullptr), LUM_OK);
        Handle whole(lumLoadImage(0, path.c_str()));
        ASSERT_TRUE(whole);
        // Cut in the last third of the picture's coded data, after the
        // headers (and the GIF's palette of 256 colours).
        auto bytes = readFile(path);
        const std::string kind(name);
        const std::string text = kind == "cut.jpg" ? "\xFF\xDA" : kind == "cut.png" ? "IDAT" : ",";
        const std::vector<uint8_t> marker(text.begin(), text.end());
        const auto from = bytes.begin() + (kind == "cut.gif" ? 13 + 768 : 0);
        const size_t dataStart =
            size_t(std::search(from, bytes.end(), marker.begin(), marker.end()) - bytes.begin());
        ASSERT_LT(dataStart, bytes.size());
        bytes.resize(dataStart + (bytes.size() - dataStart) * 2 / 3);
        writeFile(path, bytes);
        EXPECT_FALSE(Handle(lumLoadImage(0, path.c_str())));
        LumLoadInfo info{};
        Handle shown(lumLoadReducedImage(0, path.c_str(), nullptr, 0, &info));
        ASSERT_TRUE(shown);
        EXPECT_EQ(info.damaged, 1);
        EXPECT_EQ(info.width, 96);
        const Picture& s = pictureIn(shown.get());
        const Picture& w = pictureIn(whole.get());
        // The top rows as the whole file gives them.
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 96; ++x)
                ASSERT_EQ(s.colorAt(x, y), w.colorAt(x, y)) << x << ", " << y;
        // The last row is not the picture's bright one.
        EXPECT_LT(redOf(s.colorAt(48, 95)), 200);
        // Reduced, it is marked too.
        LumLoadInfo reducedInfo{};
        Handle reduced(lumLoadReducedImage(0, path.c_str(), fixedScale, asUser(0.5f), &reducedInfo));
        ASSERT_TRUE(reduced);
        EXPECT_EQ(reducedInfo.damaged, 1);
        EXPECT_EQ(pictureIn(reduced.get()).width(), 48);
    }
}

TEST(DamagedFiles, AnInterlacedGifCutPartWayFillsTheRowsOfThePassesItLacks)
{
    // Row y holds palette index y + 1 (index 0 is the background), written
    // in the four passes of an interlaced frame and cut in the last pass:
    // every row then shows the nearest row read above it, never background
    // stripes between the rows of the passes that came.
    TempDir dir;
    const std::string path = dir.file("interlaced.gif");
    constexpr int kSide = 96;
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    ASSERT_NE(gif, nullptr);
    std::vector<GifColorType> colours(256);
    for (int i = 0; i < 256; ++i)
        colours[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i)};
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    EGifPutScreenDesc(gif, kSide, kSide, 8, 0, map);
    EGifPutImageDesc(gif, 0, 0, kSide, kSide, true, nullptr);
    for (const auto& [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
        for (int y = first; y < kSide; y += step) {
            std::vector<GifPixelType> line(kSide, GifPixelType(y + 1));
            EGifPutLine(gif, line.data(), kSide);
        }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);

    auto bytes = readFile(path);
    bytes.resize(bytes.size() * 5 / 6);
    writeFile(path, bytes);
    LumLoadInfo info{};
    Handle shown(lumLoadReducedImage(0, path.c_str(), nullptr, 0, &info));
    ASSERT_TRUE(shown);
    EXPECT_EQ(info.damaged, 1);
    const Picture& p = pictureIn(shown.get());
    int spread = 0;
    for (int32_t y = 0; y < kSide; ++y) {
        const int grey = int(redOf(p.colorAt(kSide / 2, y)));
        EXPECT_GE(grey, y + 1 - 7) << y;
        EXPECT_LE(grey, y + 1) << y;
        spread += grey != y + 1;
    }
    EXPECT_GT(spread, 0);
}

} // namespace
} // namespace lumora::test

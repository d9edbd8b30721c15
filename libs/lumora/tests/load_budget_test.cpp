// Every load keeps within one memory budget: files whose declared size their
// bytes cannot hold, or whose decode would take more than the budget, are
// refused before anything large is allocated, and pictures too large to be
// held whole come reduced, decoded row by row. Each load runs in a process
// of its own (lumora_load_probe) under an address-space limit, and its peak
// resident size is checked.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "codecs/codec_table.h"
#include "load/load_budget.h"
#include "model/services.h"
#include "test_support.h"

namespace lumora::test {
namespace {

const std::string kCorpus = LUMORA_CORPUS_DIR;

// A fuzz seed of the reduced load starts with the byte that picks its scale.
std::string withoutScaleByte(const std::string& seed, const TempDir& dir)
{
    auto bytes = readFile(seed);
    bytes.erase(bytes.begin());
    const std::string path = dir.file("file");
    writeFile(path, bytes);
    return path;
}

std::map<std::string, long> probe(const std::string& mode, const std::string& path, float scale, int limitMb)
{
    const std::string command = std::string(LUMORA_LOAD_PROBE) + " " + mode + " '" + path + "' " +
                                std::to_string(scale) + " " + std::to_string(limitMb);
    std::map<std::string, long> values;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return values;
    char line[512] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    values["exit"] = pclose(pipe);
    if (read) {
        std::istringstream fields(line);
        std::string field;
        while (fields >> field)
            if (const auto eq = field.find('='); eq != std::string::npos)
                values[field.substr(0, eq)] = std::strtol(field.c_str() + eq + 1, nullptr, 10);
    }
    return values;
}

TEST(LoadBudget, BombsAreRefusedBeforeTheirMemoryIsTaken)
{
    TempDir dir;
    const std::string jpegBomb = withoutScaleByte(kCorpus + "/reduced_load/progressive-65500-bomb.jpg", dir);
    const std::string tiffBomb = kCorpus + "/decode/tiff-lzw-11000x12000.tif";
    struct Case {
        const char* mode;
        std::string path;
        float scale;
    } cases[] = {
        {"reduced", jpegBomb, 0.02f}, {"reduced", jpegBomb, 0.0f}, {"whole", jpegBomb, 0.0f},
        {"reduced", tiffBomb, 0.1f},  {"whole", tiffBomb, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.path + " at " + std::to_string(c.scale));
        auto result = probe(c.mode, c.path, c.scale, 1024);
        ASSERT_EQ(result["exit"], 0);
        EXPECT_EQ(result["loaded"], 0);
        EXPECT_LT(result["growthKb"], 64 * 1024) << result["ms"] << " ms";
    }
}

TEST(LoadBudget, DeclaredSizesTheBytesCannotHoldAreRefused)
{
    // A JPEG's Huffman data spends at least a bit on every block; LZW at
    // most 4096 bytes on a code of at least nine bits.
    TempDir dir;
    const auto bomb = readFile(withoutScaleByte(kCorpus + "/reduced_load/progressive-65500-bomb.jpg", dir));
    EXPECT_FALSE(codecs::jpegAffordable(bomb, 0));
    const auto seed = readFile(kCorpus + "/reduced_load/seed-24-at-0.7.jpg");
    EXPECT_TRUE(codecs::jpegAffordable({seed.data() + 1, seed.size() - 1}, 0));
    EXPECT_FALSE(plausibleExpansion(11000ull * 12000 * 4, 182, 4096 * 8 / 9 + 1));
    EXPECT_TRUE(plausibleExpansion(1000ull * 1000 * 3, 3000, 1032));
}

TEST(LoadBudget, ABudgetOfItsOwnRefusesWhatWouldPassIt)
{
    // A 1200 x 1000 picture decodes within the machine's budget but not
    // within one of a megabyte.
    TempDir dir;
    Handle picture = photoPicture(1200, 1000, 5);
    for (const char* name : {"a.png", "a.jpg", "a.tif"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.file(name);
        ASSERT_EQ(lumSaveImage(0, picture.get(), path.c_str(), nullptr), LUM_OK);
        Handle whole(lumLoadImage(0, path.c_str()));
        EXPECT_TRUE(whole);
        setLoadBudgetBytes(1 << 20);
        Handle refused(lumLoadImage(0, path.c_str()));
        setLoadBudgetBytes(0);
        EXPECT_FALSE(refused);
    }
}

// A 24-bit PNG of width x height whose rows are a horizontal ramp, red
// rising across and green down the picture, written fast (level 1).
void writeRampPng(const std::string& path, uint32_t width, uint32_t height)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_compression_level(png, 1);
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(size_t(width) * 3);
    for (uint32_t x = 0; x < width; ++x)
        row[size_t(x) * 3] = uint8_t(x * 256 / width);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t green = uint8_t(y * 256 / height);
        for (uint32_t x = 0; x < width; ++x)
            row[size_t(x) * 3 + 1] = green;
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

TEST(LoadBudget, APictureTooLargeToHoldComesReducedRowByRow)
{
    // 400 megapixels: 1.2 GB of rows that are never held at once.
    TempDir dir;
    const std::string path = dir.file("huge.png");
    writeRampPng(path, 20000, 20000);
    auto result = probe("reduced", path, 0.05f, 600);
    ASSERT_EQ(result["exit"], 0);
    ASSERT_EQ(result["loaded"], 1);
    EXPECT_EQ(result["width"], 1000);
    EXPECT_EQ(result["height"], 1000);
    EXPECT_EQ(result["fileWidth"], 20000);
    EXPECT_LT(result["growthKb"], 600 * 1024) << result["ms"] << " ms";
    // The whole load still refuses it; wanted whole, it comes as large as
    // may be held.
    EXPECT_EQ(probe("whole", path, 0, 600)["loaded"], 0);
    LumLoadInfo info{};
    Handle fitted(lumLoadReducedImage(0, path.c_str(), nullptr, 0, &info));
    ASSERT_TRUE(fitted);
    EXPECT_GT(info.scale, 0.1f);
    EXPECT_LT(info.scale, 1.0f);
    // The ramp survives the reduction: red rises left to right, green top
    // to bottom.
    const Picture& shown = pictureIn(fitted.get());
    const uint32_t topLeft = shown.colorAt(0, 0),
                   bottomRight = shown.colorAt(shown.width() - 1, shown.height() - 1);
    EXPECT_LT(redOf(topLeft), 8);
    EXPECT_GT(redOf(bottomRight), 247);
    EXPECT_LT(greenOf(topLeft), 8);
    EXPECT_GT(greenOf(bottomRight), 247);
}

} // namespace
} // namespace lumora::test

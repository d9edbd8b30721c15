/*
 * Makes the inputs the tests run on and flattens pictures into vectors that can be compared with
 * ==. The picture makers create an image through the C interface, write its pixels through the
 * Picture behind the handle and return the owning handle. Each seeds its own std::mt19937, so one
 * call never shifts the numbers another draws. colours() and alphas() walk the rows in the same
 * order, so equal indices mean the same pixel.
 */
#include "test_support.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <unistd.h>

namespace lumora::test {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "lumora-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so it needs the writable string, which afterwards
    // holds the real folder name.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    // The error_code overload reports failure without throwing; an exception leaving a destructor
    // would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

Handle noisePicture(int32_t width, int32_t height, int32_t bitsPerPixel, uint32_t seed, bool alpha)
{
    Handle handle(lumCreateImage(0, width, height, bitsPerPixel, alpha ? LUM_OPTION_ALPHA : 0));
    // The caller gets the empty handle to check; pictureIn would read through the null pointer.
    if (!handle)
        return handle;
    Picture& p = pictureIn(handle.get());
    std::mt19937 random(seed);
    for (int i = 0; i < p.paletteSize(); ++i)
        p.palette()[i] = PaletteEntry{uint8_t(random()), uint8_t(random()), uint8_t(random()), 0};
    for (int32_t y = 0; y < p.height(); ++y) {
        for (int32_t x = 0; x < p.width(); ++x) {
            if (p.isPaletted()) {
                p.setIndexAt(x, y, random() % uint32_t(p.paletteSize()));
            } else {
                p.setColorAt(x, y, random() & 0xFFFFFFu);
                // The fourth byte is written directly into the row. With alpha it takes one more
                // draw per pixel, so the same seed gives different colours with and without alpha.
                if (bitsPerPixel == 32)
                    p.row(y)[size_t(x) * 4 + 3] = alpha ? uint8_t(random()) : 0;
            }
        }
    }
    return handle;
}

Handle photoPicture(int32_t width, int32_t height, uint32_t seed)
{
    Handle handle(lumCreateImage(0, width, height, 24, 0));
    Picture& p = pictureIn(handle.get());
    std::mt19937 random(seed);
    const double fx = 6.2831853 / width, fy = 6.2831853 / height;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = p.row(y);
        for (int32_t x = 0; x < width; ++x) {
            // -8 to 8, added equally to all three channels below.
            const int noise = int(random() % 17) - 8;
            const double r = 128 + 100 * std::sin(x * fx * 3 + y * fy);
            const double g = 128 + 100 * std::sin(y * fy * 2 - x * fx);
            const double b = 128 + 100 * std::cos((x + y) * fx * 1.5);
            // The waves span 28 to 228 and noise widens that to 20 to 236, so the limits are not
            // reached; the cast drops the fraction.
            auto clamp = [](double v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); };
            row[3 * x] = clamp(b + noise);
            row[3 * x + 1] = clamp(g + noise);
            row[3 * x + 2] = clamp(r + noise);
        }
    }
    return handle;
}

std::vector<uint32_t> colours(const Picture& picture)
{
    std::vector<uint32_t> out;
    out.reserve(size_t(picture.width()) * size_t(picture.height()));
    for (int32_t y = 0; y < picture.height(); ++y)
        for (int32_t x = 0; x < picture.width(); ++x)
            out.push_back(picture.colorAt(x, y));
    return out;
}

std::vector<uint8_t> alphas(const Picture& picture)
{
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < picture.height(); ++y)
        for (int32_t x = 0; x < picture.width(); ++x)
            out.push_back(picture.row(y)[size_t(x) * 4 + 3]);
    return out;
}

std::vector<uint8_t> readFile(const std::string& path)
{
    // A file that cannot be opened gives an empty vector, just as an empty file does.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace lumora::test

// Exact count of the distinct colours of a picture. Every 24-bit colour has
// one bit in a 16-million-bit set (2 MiB), so a photograph with millions of
// colours counts in one pass without chains or rehashing.
#include <cstdlib>
#include <memory>

#include "model/handle.h"
#include "model/progress.h"
#include "operations.h"

namespace lumora {

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

} // namespace

int32_t countColor(LumHandle* handle, const LumCallback* callback)
{
    const Picture* picture = pictureOf(handle);
    if (!picture || picture->width() < 1 || picture->height() < 1)
        return LUM_ERROR;
    const int32_t width = picture->width(), height = picture->height();
    ProgressReporter progress(callback, LUM_PROGRESS_COLOR_COUNT, int64_t(width) * height);

    std::unique_ptr<uint64_t[], FreeDeleter> seen(
        static_cast<uint64_t*>(std::calloc(size_t{1} << 18, sizeof(uint64_t))));
    if (!seen)
        return LUM_ERROR;
    int64_t distinct = 0;
    auto count = [&](uint32_t color) {
        uint64_t& word = seen[color >> 6];
        const uint64_t bit = uint64_t{1} << (color & 63);
        distinct += (word & bit) == 0;
        word |= bit;
    };

    if (picture->isPaletted()) {
        // Two indices of the same colour count once: mark the indices in use,
        // then count their colours.
        bool used[256] = {};
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x)
                used[picture->indexAt(x, y)] = true;
            progress.advanceBy(width);
        }
        for (int i = 0; i < picture->paletteSize(); ++i) {
            if (used[i]) {
                const PaletteEntry& e = picture->palette()[i];
                count(packColor(e.red, e.green, e.blue));
            }
        }
    } else if (picture->bitsPerPixel() == 16) {
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x)
                count(picture->colorAt(x, y));
            progress.advanceBy(width);
        }
    } else {
        const size_t bytes = size_t(picture->bitsPerPixel() / 8);
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* p = picture->row(y);
            for (int32_t x = 0; x < width; ++x, p += bytes)
                count(uint32_t(p[2]) | (uint32_t(p[1]) << 8) | (uint32_t(p[0]) << 16));
            progress.advanceBy(width);
        }
    }
    progress.finish();
    return int32_t(distinct);
}

} // namespace lumora

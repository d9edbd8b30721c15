// Pieces every in-place operation of src/ops/ shares: the grey level, the
// per-call colour memo, walking a region row by row, and recording the
// finished change in the undo history.
#pragma once

#include <cstdint>
#include <vector>

#include "model/handle.h"
#include "model/history.h"
#include "model/progress.h"
#include "model/rectangle.h"
#include "ops/colour.h"
#include "pixel_io.h"

namespace lumora::ops {

inline double luminanceOf(uint32_t color)
{
    return 0.2989 * redOf(color) + 0.5866 * greenOf(color) + 0.1145 * blueOf(color);
}

// trunc(Y): the grey level of filters, thresholds and curves (Y never leaves
// 0 ... 255 by more than rounding, and clampTruncate keeps it inside).
inline uint32_t greyOf(uint32_t color)
{
    return clampTruncate(luminanceOf(color));
}

// What every operation does once its change is made: record the new state
// unless the caller asked not to or the handle keeps no history.
inline int32_t finishChange(LumHandle* handle, uint32_t mode, UndoAction action)
{
    return wantsHistory(handle, mode) ? recordState(*handle, action) : int32_t{LUM_OK};
}

// Remembers the result computed for a source colour during one call, so that
// each distinct colour of a region is worked out about once. Direct-mapped:
// a colliding colour simply replaces the older one. Lives for one call only,
// so nothing of one picture can leak into another or race with another call.
class ColorMemo {
public:
    explicit ColorMemo(int64_t pixels)
    {
        int bits = 8;
        while (bits < 18 && (int64_t{1} << bits) < pixels)
            ++bits;
        shift_ = 32 - bits;
        slots_.assign(size_t{1} << bits, 0);
    }

    // Starts fetching the slot of color, so that a whole row of look-ups waits
    // for memory once rather than once per pixel.
    void prefetch(uint32_t color) const { __builtin_prefetch(&slots_[(color * 0x9E3779B1u) >> shift_]); }

    // The memoised result of color, computing it with compute(color) on a miss.
    template <typename Compute>
    uint32_t get(uint32_t color, Compute&& compute)
    {
        uint64_t& slot = slots_[(color * 0x9E3779B1u) >> shift_];
        const uint64_t tag = uint64_t(color | 0x01000000u) << 32;
        if ((slot & 0xFFFFFFFF00000000ull) == tag)
            return uint32_t(slot);
        const uint32_t result = compute(color);
        slot = tag | result;
        return result;
    }

private:
    std::vector<uint64_t> slots_;
    int shift_ = 24;
};

// Replaces every pixel of the region by transform(its colour), memoised per
// colour, reporting one work item per pixel.
template <typename Transform>
void mapRegion(Picture& picture, const Rect& region, ProgressReporter& progress, Transform&& transform)
{
    ColorMemo memo(int64_t(region.width()) * region.height());
    std::vector<uint32_t> row(size_t(region.width()));
    for (int32_t y = region.top; y < region.bottom; ++y) {
        pixels::readRow(picture, y, region.left, region.width(), row.data());
        for (uint32_t color : row)
            memo.prefetch(color);
        for (uint32_t& color : row)
            color = memo.get(color, transform);
        pixels::writeRow(picture, y, region.left, region.width(), row.data());
        progress.advanceBy(region.width());
    }
}

// Replaces every palette entry by transform(its colour). Palette procedures
// report only their first and last progress.
template <typename Transform>
void mapPalette(Picture& picture, Transform&& transform)
{
    for (int32_t i = 0; i < picture.paletteSize(); ++i)
        pixels::setPaletteColor(picture, i, transform(pixels::paletteColor(picture, i)));
}

} // namespace lumora::ops

// Neighbourhood filters: 3 x 3 median and 5 x 5 kernels over a rectangle.
//
// The rectangle, widened by the window's half size with edge pixels
// replicated, is copied row by row into a small ring of window rows ahead of
// the rows being written (filter_window.h); every window reads those rows
// only, so results never feed later windows. The channels stay interleaved
// as the picture holds them, so a 24-bit row is copied in with one memcpy
// and its results are written straight back, and the row kernels compute
// exactly the integers of the per-pixel rule (kernel_rows.h).
#include <cstdint>
#include <optional>
#include <vector>

#include "filter_plan.h"
#include "filter_window.h"
#include "kernel_rows.h"
#include "op_support.h"
#include "operations.h"

namespace lumora {

namespace {

using filters::FilterPlan;
using filters::FilterWindow;

// Threshold to black or white by trunc(Y), then inversion, as the mode asks.
uint32_t finishColor(uint32_t color, const FilterPlan& plan)
{
    if (plan.threshold >= 0)
        color = int32_t(ops::greyOf(color)) > plan.threshold ? 0xFFFFFFu : 0u;
    if (plan.invert)
        color ^= 0xFFFFFFu;
    return color;
}

// The colours of one row of results: grey levels become red, green and blue
// alike; otherwise values are blue, green, red [, fourth byte] per pixel.
void packResults(const uint8_t* values, int32_t channels, int32_t width, const FilterPlan& plan,
                 uint32_t* colors)
{
    const bool finishing = plan.threshold >= 0 || plan.invert;
    for (int32_t x = 0; x < width; ++x) {
        const uint8_t* p = values + size_t(x) * size_t(channels);
        colors[x] = channels == 1 ? packColor(p[0], p[0], p[0]) : packColor(p[2], p[1], p[0]);
        if (finishing)
            colors[x] = finishColor(colors[x], plan);
    }
}

void runFilter(Picture& picture, const Rect& region, const FilterPlan& plan, FilterWindow& window,
               ProgressReporter& progress)
{
    const int32_t half = plan.halfSize(), span = 2 * half;
    for (int32_t row = 0; row < span; ++row)
        window.load(row);
    const int32_t width = region.width(), channels = window.channels();
    const int32_t count = width * channels;
    // Results go straight into the picture row when they are its own bytes
    // and nothing more is done to them.
    const bool inPlace = window.direct() && plan.threshold < 0 && !plan.invert;
    std::vector<uint8_t> values(inPlace ? 0 : size_t(count));
    std::vector<uint32_t> colors(inPlace ? 0 : size_t(width));
    std::optional<filters::MedianRows> median;
    std::optional<filters::KernelRows> kernel;
    if (plan.median)
        median.emplace(channels, count);
    else
        kernel.emplace(plan, channels, count);
    for (int32_t row = 0; row < region.height(); ++row) {
        window.load(row + span);
        uint8_t* line = picture.row(region.top + row);
        uint8_t* out = inPlace ? line + size_t(region.left) * size_t(channels) : values.data();
        if (median)
            median->run(window, row, out);
        else
            kernel->run(window, row, out);
        if (!inPlace) {
            packResults(values.data(), channels, width, plan, colors.data());
            pixels::writeRow(picture, region.top + row, region.left, width, colors.data());
        } else if (channels == 4) { // the fourth byte stays as it was
            const uint8_t* source = window.row(row + half) + size_t(half) * 4;
            for (int32_t x = 0; x < width; ++x)
                out[4 * x + 3] = source[4 * x + 3];
        }
        progress.advanceBy(width);
    }
}

} // namespace

int32_t filter(uint32_t mode, LumFilterParams* params, LumHandle* handle, const LumCallback* callback)
{
    Picture* picture = pictureOf(handle);
    if (!picture)
        return LUM_ERROR;
    if (picture->isPaletted())
        return LUM_ERROR_PALETTED;
    if (!params)
        return LUM_ERROR;
    if (!normaliseRect(params->left, params->top, params->right, params->bottom, picture->width(),
                       picture->height()))
        return LUM_ERROR;
    FilterPlan plan;
    if (!filters::planFilter(mode, *params, plan))
        return LUM_ERROR;
    const Rect region{params->left, params->top, params->right, params->bottom};
    FilterWindow window;
    if (!window.prepare(*picture, region, plan.halfSize(), plan.grey))
        return LUM_ERROR_WORK_COPY;
    ProgressReporter progress(callback, LUM_PROGRESS_FILTER, int64_t(region.width()) * region.height());
    runFilter(*picture, region, plan, window, progress);
    progress.finish();
    return ops::finishChange(handle, mode, UndoAction::Filter);
}

} // namespace lumora

// Neighbourhood filters: 3 x 3 median and 5 x 5 kernels over a rectangle.
//
// The rectangle, widened by the window's half size with edge pixels
// replicated, is copied row by row into planes of channel values (or of grey
// levels) ahead of the rows being written; every window reads those planes
// only, so results never feed later windows. Working plane by plane and row by row keeps the inner loops
// simple enough for the compiler to vectorise while computing exactly the
// integers of the per-pixel rule.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "../operations.h"
#include "filter_plan.h"
#include "op_support.h"
#include "wide_vectors.h"

namespace lumora {

namespace {

using filters::FilterPlan;
using filters::Kernel;

// The widened region as planes of 8-bit values (channels, or grey levels).
// Only the 2h + 1 rows the windows of one output row need are kept, in a
// ring: widened row r + 2h is copied in just before output row r is worked
// out, and the picture row it comes from (top + r + h, or an edge row) is
// never one already written, so every window reads source values only.
class WorkingCopy {
public:
    // False when memory for the rows is short.
    bool prepare(const Picture& picture, const Rect& region, int32_t half, bool grey)
    {
        picture_ = &picture;
        region_ = region;
        half_ = half;
        grey_ = grey;
        width = region.width() + 2 * half;
        planeCount = grey ? 1 : 3;
        ringRows_ = 2 * half + 1;
        firstX_ = std::max(0, region.left - half);
        endX_ = std::min(picture.width(), region.right + half);
        const int32_t bytes = picture.bitsPerPixel() / 8;
        direct_ = !grey && (bytes == 3 || bytes == 4);
        try {
            for (int p = 0; p < planeCount; ++p)
                planes_[p].resize(size_t(width) * size_t(ringRows_));
            source_.resize(size_t(endX_ - firstX_));
            // Byte offset in a picture row of each widened column.
            offsets_.resize(size_t(width));
            for (int32_t column = 0; column < width; ++column)
                offsets_[size_t(column)] =
                    std::clamp(region.left - half + column, 0, picture.width() - 1) * bytes;
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    // Copies widened row `row` (0 is the row h above the region's top), edge
    // pixels replicated, into the ring.
    void load(int32_t row)
    {
        const Picture& picture = *picture_;
        const int32_t y = std::clamp(region_.top - half_ + row, 0, picture.height() - 1);
        const size_t base = size_t(row % ringRows_) * size_t(width);
        if (direct_) { // blue, green, red bytes straight from the row
            const uint8_t* line = picture.row(y);
            uint8_t* red = planes_[0].data() + base;
            uint8_t* green = planes_[1].data() + base;
            uint8_t* blue = planes_[2].data() + base;
            for (int32_t column = 0; column < width; ++column) {
                const uint8_t* p = line + offsets_[size_t(column)];
                blue[column] = p[0];
                green[column] = p[1];
                red[column] = p[2];
            }
            return;
        }
        pixels::readRow(picture, y, firstX_, endX_ - firstX_, source_.data());
        for (int32_t column = 0; column < width; ++column) {
            const int32_t x = std::clamp(region_.left - half_ + column, 0, picture.width() - 1);
            const uint32_t color = source_[size_t(x - firstX_)];
            if (grey_) {
                planes_[0][base + size_t(column)] = uint8_t(ops::greyOf(color));
            } else {
                planes_[0][base + size_t(column)] = redOf(color);
                planes_[1][base + size_t(column)] = greenOf(color);
                planes_[2][base + size_t(column)] = blueOf(color);
            }
        }
    }

    // Widened row `row` of a plane from column x; the row must be in the ring.
    const uint8_t* at(int plane, int32_t x, int32_t row) const
    {
        return planes_[plane].data() + size_t(row % ringRows_) * size_t(width) + size_t(x);
    }

    int32_t width = 0; // region width + 2 * half size
    int planeCount = 0;

private:
    const Picture* picture_ = nullptr;
    Rect region_{};
    int32_t half_ = 0;
    bool grey_ = false;
    int32_t ringRows_ = 1;
    int32_t firstX_ = 0, endX_ = 0;
    bool direct_ = false;
    std::vector<int32_t> offsets_;
    std::vector<uint8_t> planes_[3];
    std::vector<uint32_t> source_;
};

inline uint8_t median3(uint8_t a, uint8_t b, uint8_t c)
{
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// One output row of the 3 x 3 median of one plane. Each column of three is
// sorted once and shared by the three windows that contain it; the median of
// the nine is then the median of (largest column minimum, median of column
// medians, smallest column maximum). Plain loops over restrict pointers, so
// the compiler turns them into byte-wise vector minima and maxima.
void medianRow(const WorkingCopy& copy, int plane, int32_t row, int32_t width, uint8_t* __restrict out,
               uint8_t* __restrict low, uint8_t* __restrict mid, uint8_t* __restrict high)
{
    const uint8_t* __restrict a = copy.at(plane, 0, row);
    const uint8_t* __restrict b = copy.at(plane, 0, row + 1);
    const uint8_t* __restrict c = copy.at(plane, 0, row + 2);
    for (int32_t x = 0; x < copy.width; ++x) {
        const uint8_t lo = std::min(a[x], b[x]), hi = std::max(a[x], b[x]);
        low[x] = std::min(lo, c[x]);
        high[x] = std::max(hi, c[x]);
        mid[x] = std::max(lo, std::min(hi, c[x]));
    }
    for (int32_t x = 0; x < width; ++x) {
        const uint8_t maxLow = std::max(std::max(low[x], low[x + 1]), low[x + 2]);
        const uint8_t minHigh = std::min(std::min(high[x], high[x + 1]), high[x + 2]);
        out[x] = median3(maxLow, median3(mid[x], mid[x + 1], mid[x + 2]), minHigh);
    }
}

// min(255, |s / divisor + offset|) for every sum a kernel can reach, so the
// per-pixel division becomes a table look-up.
struct ResultTable {
    int64_t lowest = 0;
    std::vector<int32_t> values;
};

int64_t scaled(int64_t sum, const FilterPlan& plan)
{
    const int64_t v = std::llabs(sum / plan.divisor + plan.offset);
    return std::min<int64_t>(v, 255);
}

// Sums of one kernel over 8-bit values lie in 255 x (negative weights) ...
// 255 x (positive weights). Kernels whose sums could leave 32 bits or whose
// table would be large are computed directly in 64 bits instead.
bool makeTable(const Kernel& kernel, const FilterPlan& plan, ResultTable& table)
{
    int64_t negative = 0, positive = 0;
    for (const auto& row : kernel)
        for (int32_t k : row)
            (k < 0 ? negative : positive) += k;
    const int64_t lowest = 255 * negative, highest = 255 * positive;
    if (highest - lowest >= (int64_t{1} << 20))
        return false;
    table.lowest = lowest;
    table.values.resize(size_t(highest - lowest + 1));
    for (int64_t s = lowest; s <= highest; ++s)
        table.values[size_t(s - lowest)] = int32_t(scaled(s, plan));
    return true;
}

// min(255, |s / divisor + offset|) of 16-bit sums, added to result when
// adding (the second kernel of an edge magnitude). The quotient is taken in
// single precision: |s| < 2^15 and |divisor| < 512, so a quotient that is not
// a whole number lies at least 1/512 from one, far beyond the rounding of a
// float near 2^15 (2^-9 / 2), and truncation gives the integer quotient.
LUMORA_ROW_KERNEL(narrowResults, (const int16_t* __restrict sums, int32_t* __restrict result, bool adding, float divisor, int32_t offset, int32_t width), (sums, result, adding, divisor, offset, width))
{
    for (int32_t x = 0; x < width; ++x) {
        int32_t v = int32_t(float(sums[x]) / divisor) + offset;
        v = v < 0 ? -v : v;
        v = v < 255 ? v : 255;
        result[x] = (adding ? result[x] : 0) + v;
    }
}

// The five taps of one kernel row (one source column offset, five source
// rows) on 16-bit sums at once, so the sums go through memory once per five
// taps: sums[x] += w0 a[x] + w1 b[x] + w2 c[x] + w3 d[x] + w4 e[x].
struct FiveTaps {
    const uint8_t* source[5];
    int16_t weight[5];
};

LUMORA_ROW_KERNEL(addNarrowTaps, (int16_t* __restrict sums, const FiveTaps& taps, int32_t width), (sums, taps, width))
{
    const uint8_t* __restrict a = taps.source[0];
    const uint8_t* __restrict b = taps.source[1];
    const uint8_t* __restrict c = taps.source[2];
    const uint8_t* __restrict d = taps.source[3];
    const uint8_t* __restrict e = taps.source[4];
    const int16_t wa = taps.weight[0], wb = taps.weight[1], wc = taps.weight[2], wd = taps.weight[3],
                  we = taps.weight[4];
    for (int32_t x = 0; x < width; ++x)
        sums[x] = int16_t(sums[x] + wa * int16_t(a[x]) + wb * int16_t(b[x]) + wc * int16_t(c[x]) +
                          wd * int16_t(d[x]) + we * int16_t(e[x]));
}

template <typename Sum>
void kernelSums(const WorkingCopy& copy, int plane, int32_t row, int32_t width,
                const Kernel& kernel, Sum* __restrict sums)
{
    std::fill(sums, sums + width, Sum{0});
    for (int i = 0; i < 5; ++i) {
        if constexpr (sizeof(Sum) == 2) {
            FiveTaps taps;
            bool any = false;
            for (int j = 0; j < 5; ++j) {
                taps.source[j] = copy.at(plane, i, row + j);
                taps.weight[j] = int16_t(kernel[i][j]);
                any = any || kernel[i][j] != 0;
            }
            if (any)
                addNarrowTaps(sums, taps, width);
            continue;
        }
        for (int j = 0; j < 5; ++j) {
            const Sum k = kernel[i][j];
            if (k == 0)
                continue;
            const uint8_t* __restrict source = copy.at(plane, i, row + j);
            for (int32_t x = 0; x < width; ++x)
                sums[x] += k * Sum(source[x]);
        }
    }
}

// One output row of a kernel filter of one plane, values 0 ... 255. Sums are
// kept in the narrowest integers that cannot overflow for the kernel: 16 bits
// for every built-in kernel (eight lanes per vector), 32 bits for moderate
// custom kernels, 64 bits (and a direct division) for the rest.
class KernelRow {
public:
    KernelRow(const FilterPlan& plan, int32_t width) : plan_(plan)
    {
        int64_t weight = 0;
        bool tabled = true;
        for (int k = 0; k < plan.kernelCount; ++k) {
            tabled = tabled && makeTable(plan.kernels[k], plan, tables_[k]);
            int64_t sum = 0;
            for (const auto& line : plan.kernels[k])
                for (int32_t c : line)
                    sum += c < 0 ? -int64_t(c) : int64_t(c);
            weight = std::max(weight, sum);
        }
        width_ = static_cast<size_t>(width);
        if (!tabled)
            sums64_.resize(width_);
        else if (255 * weight <= INT16_MAX && plan.divisor > -512 && plan.divisor < 512)
            sums16_.resize(width_);
        else
            sums32_.resize(width_);
        result_.resize(width_);
    }

    void run(const WorkingCopy& copy, int plane, int32_t row, int32_t width, uint8_t* out)
    {
        for (int k = 0; k < plan_.kernelCount; ++k) {
            if (!sums16_.empty()) {
                kernelSums(copy, plane, row, width, plan_.kernels[k], sums16_.data());
                narrowResults(sums16_.data(), result_.data(), k != 0, float(plan_.divisor),
                              plan_.offset, width);
            } else if (!sums32_.empty()) {
                kernelSums(copy, plane, row, width, plan_.kernels[k], sums32_.data());
                addFromTable(k, sums32_.data(), width);
            } else {
                kernelSums(copy, plane, row, width, plan_.kernels[k], sums64_.data());
                for (int32_t x = 0; x < width; ++x)
                    result_[x] = (k ? result_[x] : 0) + int32_t(scaled(sums64_[x], plan_));
            }
        }
        for (int32_t x = 0; x < width; ++x)
            out[x] = uint8_t(std::min(result_[x], 255));
    }

private:
    template <typename Sum>
    void addFromTable(int k, const Sum* sums, int32_t width)
    {
        const int32_t* table = tables_[k].values.data();
        const int32_t lowest = int32_t(tables_[k].lowest);
        for (int32_t x = 0; x < width; ++x)
            result_[x] = (k ? result_[x] : 0) + table[int32_t(sums[x]) - lowest];
    }

    const FilterPlan& plan_;
    size_t width_ = 0;
    ResultTable tables_[2];
    std::vector<int16_t> sums16_;
    std::vector<int32_t> sums32_;
    std::vector<int64_t> sums64_;
    std::vector<int32_t> result_;
};

// Threshold to black or white by trunc(Y), then inversion, as the mode asks.
uint32_t finishColor(uint32_t color, const FilterPlan& plan)
{
    if (plan.threshold >= 0)
        color = int32_t(ops::greyOf(color)) > plan.threshold ? 0xFFFFFFu : 0u;
    if (plan.invert)
        color ^= 0xFFFFFFu;
    return color;
}

void runFilter(Picture& picture, const Rect& region, const FilterPlan& plan, WorkingCopy& copy,
               ProgressReporter& progress)
{
    const int32_t span = 2 * plan.halfSize();
    for (int32_t row = 0; row < span; ++row)
        copy.load(row);
    const int32_t width = region.width();
    std::vector<uint8_t> channels[3];
    for (auto& channel : channels)
        channel.resize(static_cast<size_t>(width));
    std::vector<uint8_t> low, mid, high;
    std::unique_ptr<KernelRow> kernel;
    if (plan.median) {
        low.resize(size_t(copy.width));
        mid.resize(size_t(copy.width));
        high.resize(size_t(copy.width));
    } else {
        kernel = std::make_unique<KernelRow>(plan, width);
    }
    const bool finishing = plan.threshold >= 0 || plan.invert;
    const int32_t bytes = picture.bitsPerPixel() / 8;
    std::vector<uint32_t> colors(static_cast<size_t>(width));
    for (int32_t row = 0; row < region.height(); ++row) {
        copy.load(row + span);
        for (int p = 0; p < copy.planeCount; ++p) {
            if (plan.median)
                medianRow(copy, p, row, width, channels[p].data(), low.data(), mid.data(), high.data());
            else
                kernel->run(copy, p, row, width, channels[p].data());
        }
        const uint8_t* red = channels[0].data();
        const uint8_t* green = channels[copy.planeCount == 3 ? 1 : 0].data();
        const uint8_t* blue = channels[copy.planeCount == 3 ? 2 : 0].data();
        if (!finishing && (bytes == 3 || bytes == 4)) { // the fourth byte stays
            uint8_t* p = picture.row(region.top + row) + size_t(region.left) * size_t(bytes);
            for (int32_t x = 0; x < width; ++x, p += bytes) {
                p[0] = blue[x];
                p[1] = green[x];
                p[2] = red[x];
            }
            progress.advanceBy(width);
            continue;
        }
        for (int32_t x = 0; x < width; ++x) {
            colors[x] = packColor(red[x], green[x], blue[x]);
            if (finishing)
                colors[x] = finishColor(colors[x], plan);
        }
        pixels::writeRow(picture, region.top + row, region.left, width, colors.data());
        progress.advanceBy(width);
    }
}

} // namespace

int32_t filter(uint32_t mode, LumFilterParams* params, LumHandle* handle,
               const LumCallback* callback)
{
    Picture* picture = pictureOf(handle);
    if (!picture)
        return LUM_ERROR;
    if (picture->isPaletted())
        return LUM_ERROR_PALETTED;
    if (!params)
        return LUM_ERROR;
    if (!normaliseRect(params->left, params->top, params->right, params->bottom,
                       picture->width(), picture->height()))
        return LUM_ERROR;
    FilterPlan plan;
    if (!filters::planFilter(mode, *params, plan))
        return LUM_ERROR;
    const Rect region{params->left, params->top, params->right, params->bottom};
    WorkingCopy copy;
    if (!copy.prepare(*picture, region, plan.halfSize(), plan.grey))
        return LUM_ERROR_WORK_COPY;
    ProgressReporter progress(callback, LUM_PROGRESS_FILTER,
                              int64_t(region.width()) * region.height());
    runFilter(*picture, region, plan, copy, progress);
    progress.finish();
    return ops::finishChange(handle, mode, UndoAction::Filter);
}

} // namespace lumora

/*
 * Works out one output row of a 3 x 3 median or of one or two 5 x 5 kernels, chunk by chunk, from
 * rows the filter window must already hold. The constructors size the chunk buffers once and, for
 * kernels, pick the sum width from the largest total the weights can reach. Each run sends its
 * chunks down the path of that width. The first kernel of a pair writes to first_, and the second
 * adds those values to its own, capped at 255.
 */
#include "kernel_rows.h"

#include <algorithm>
#include <cstdlib>

#include "filter_rows.h"

namespace lumora::filters {

namespace {

// Values per chunk: the five window rows, the column sums of up to five
// filters and the results of one chunk come to about 30 KB.
constexpr int32_t kChunk = 2048;

// The division truncates toward zero before the offset is added, and the sign is dropped last: sum
// -10 with divisor 4 and offset 1 gives -2 + 1 = -1, so 1.
int64_t scaled(int64_t sum, const FilterPlan& plan)
{
    const int64_t v = std::llabs(sum / plan.divisor + plan.offset);
    return std::min<int64_t>(v, 255);
}

// 255 times this sum of |c| bounds the partial sums too, in whatever order the taps are added.
int64_t absoluteWeight(const Kernel& kernel)
{
    int64_t sum = 0;
    for (const auto& line : kernel)
        for (int32_t c : line)
            sum += std::llabs(int64_t(c));
    return sum;
}

} // namespace

// The buffers hold 2 x channels values beyond a chunk, because the last pixel's median needs the
// two columns after it. mid_ and high_ take their size from low_, which must stay declared before
// them.
MedianRows::MedianRows(int32_t channels, int32_t count)
    : channels_(channels),
      count_(count),
      low_(size_t(kChunk + 2 * channels)),
      mid_(low_.size()),
      high_(low_.size())
{
}

void MedianRows::run(const FilterWindow& window, int32_t row, uint8_t* out)
{
    const uint8_t* top = window.row(row);
    const uint8_t* middle = window.row(row + 1);
    const uint8_t* bottom = window.row(row + 2);
    for (int32_t x = 0; x < count_; x += kChunk) {
        const int32_t n = std::min(kChunk, count_ - x);
        medianColumns(top + x, middle + x, bottom + x, n + 2 * channels_, low_.data(), mid_.data(),
                      high_.data());
        medianAcross(low_.data(), mid_.data(), high_.data(), channels_, n, out + x);
    }
}

// The plan is kept by reference and read again in run, so it must outlive this object.
KernelRows::KernelRows(const FilterPlan& plan, int32_t channels, int32_t count)
    : plan_(plan), channels_(channels), count_(count)
{
    // Sums of one kernel over 8-bit values lie in 255 x (negative weights)
    // ... 255 x (positive weights).
    int64_t weight = 0;
    bool tabled = true;
    for (int k = 0; k < plan.kernelCount; ++k) {
        weight = std::max(weight, absoluteWeight(plan.kernels[k]));
        int64_t negative = 0, positive = 0;
        for (const auto& line : plan.kernels[k])
            for (int32_t c : line)
                (c < 0 ? negative : positive) += c;
        // The limit is a |weight| total of 4112, as 255 x 4112 = 1048560 lies just under 2^20. One
        // kernel above it sends both to 64-bit sums.
        tabled = tabled && 255 * (positive - negative) < (int64_t{1} << 20);
        if (!tabled)
            continue;
        ResultTable& table = tables_[k];
        // Entry s answers for the sum lowest + s. Weights adding up to -4 and +5 give lowest -1020
        // and 255 x 9 + 1 = 2296 entries.
        table.lowest = 255 * negative;
        table.values.resize(size_t(255 * (positive - negative) + 1));
        for (size_t s = 0; s < table.values.size(); ++s)
            table.values[s] = uint8_t(scaled(table.lowest + int64_t(s), plan));
    }
    // 255 x 128 = 32640 fits 16 bits and 255 x 129 = 32895 does not, so narrow sums need a
    // |weight| total of at most 128.
    if (tabled && 255 * weight <= INT16_MAX) {
        // With an offset the sign of the quotient matters, and a multiply of |s| has lost it.
        if (plan.offset == 0)
            quotient_ = findExactQuotient(plan.divisor, int32_t(255 * weight));
        // Without an exact multiply the float quotient covers |divisor| < 512.
        if (quotient_ || (plan.divisor > -512 && plan.divisor < 512))
            width_ = Width::Narrow;
        else
            width_ = Width::Wide;
    } else {
        width_ = tabled ? Width::Wide : Width::Widest;
    }
    const size_t chunk = size_t(std::min(kChunk, count));
    if (width_ == Width::Narrow) {
        for (int k = 0; k < plan.kernelCount; ++k) {
            splits_[k] = splitIntoColumns(plan.kernels[k]);
            // An all-zero kernel still gets one buffer, since narrowChunk points its empty taps
            // there. The extra 4 x channels values serve the tap four columns on.
            for (int f = 0; f < std::max(1, splits_[k].count); ++f)
                columns_[k][f].assign(chunk + size_t(4 * channels), 0);
        }
        if (!quotient_)
            sums16_.resize(chunk);
    } else if (width_ == Width::Wide) {
        sums32_.resize(chunk);
    } else {
        sums64_.resize(chunk);
    }
    if (plan.kernelCount > 1)
        first_.resize(chunk);
}

void KernelRows::run(const FilterWindow& window, int32_t row, uint8_t* out)
{
    const uint8_t* rows[5];
    for (int j = 0; j < 5; ++j)
        rows[j] = window.row(row + j);
    for (int32_t x = 0; x < count_; x += kChunk) {
        const int32_t n = std::min(kChunk, count_ - x);
        const uint8_t* at[5];
        for (int j = 0; j < 5; ++j)
            at[j] = rows[j] + x;
        for (int k = 0; k < plan_.kernelCount; ++k) {
            const uint8_t* prior = k ? first_.data() : nullptr;
            uint8_t* to = k + 1 < plan_.kernelCount ? first_.data() : out + x;
            switch (width_) {
            case Width::Narrow:
                narrowChunk(k, at, n, prior, to);
                break;
            case Width::Wide:
                directChunk(k, at, n, prior, to, sums32_.data());
                break;
            case Width::Widest:
                directChunk(k, at, n, prior, to, sums64_.data());
                break;
            }
        }
    }
}

void KernelRows::narrowChunk(int k, const uint8_t* const rows[5], int32_t count, const uint8_t* prior,
                             uint8_t* out)
{
    const ColumnFilters& split = splits_[k];
    int16_t* columns[5];
    for (int f = 0; f < 5; ++f)
        columns[f] = columns_[k][f].data();
    columnSums(rows, split, count + 4 * channels_, columns);
    RowTaps taps;
    for (int i = 0; i < 5; ++i) {
        const ColumnFilters::Tap& tap = split.taps[i];
        // Window rows begin two columns left of the output, so column x + i - 2 starts i x
        // channels_ values in.
        taps.sources[i] =
            tap.filter < 0 ? columns_[k][0].data() : columns_[k][tap.filter].data() + i * channels_;
        taps.factors[i] = tap.filter < 0 ? int16_t{0} : tap.factor;
    }
    if (quotient_) {
        kernelQuotients(taps, count, *quotient_, prior, out);
        return;
    }
    kernelSums(taps, count, sums16_.data());
    narrowQuotients(sums16_.data(), count, plan_.divisor, plan_.offset, prior, out);
}

// Large custom kernels: all 25 taps straight from the window rows.
template <typename Sum>
void KernelRows::directChunk(int k, const uint8_t* const rows[5], int32_t count, const uint8_t* prior,
                             uint8_t* out, Sum* __restrict sums)
{
    std::fill(sums, sums + count, Sum{0});
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            // The first kernel index is the column and the second the window row.
            const Sum weight = plan_.kernels[k][i][j];
            if (weight == 0)
                continue;
            const uint8_t* __restrict source = rows[j] + i * channels_;
            for (int32_t x = 0; x < count; ++x)
                sums[x] += weight * Sum(source[x]);
        }
    for (int32_t x = 0; x < count; ++x) {
        // 64-bit sums are divided here; 32-bit ones index the table, where the lowest possible sum
        // lands on entry 0.
        const int32_t v = sizeof(Sum) == 8 ? int32_t(scaled(sums[x], plan_))
                                           : tables_[k].values[size_t(sums[x] - tables_[k].lowest)];
        out[x] = uint8_t(std::min(v + (prior ? prior[x] : 0), 255));
    }
}

} // namespace lumora::filters

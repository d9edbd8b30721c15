// One output row of a filter, all channels at once: values 0 ... 255 for
// every interleaved value of the rectangle's row, worked out from the
// filter window's rows. Rows are taken in chunks of a few thousand values so
// that the intermediate sums stay in the first-level cache.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "filter_plan.h"
#include "filter_window.h"
#include "kernel_split.h"

namespace lumora::filters {

// The 3 x 3 median of each channel.
class MedianRows {
public:
    MedianRows(int32_t channels, int32_t count);
    // Output row `row` (its window rows are row ... row + 2) into out[0 ... count).
    void run(const FilterWindow& window, int32_t row, uint8_t* out);

private:
    int32_t channels_, count_;
    std::vector<uint8_t> low_, mid_, high_;
};

// One or two 5 x 5 kernels: min(255, sum over kernels of min(255, |s / divisor
// + offset|)). Sums are kept in the narrowest integers that cannot overflow
// for the kernel: 16 bits for every built-in kernel (split into column
// filters, 32 or 16 lanes per vector), 32 bits for moderate custom kernels,
// 64 bits (and a direct division) for the rest.
class KernelRows {
public:
    KernelRows(const FilterPlan& plan, int32_t channels, int32_t count);
    // Output row `row` (its window rows are row ... row + 4) into out[0 ... count).
    void run(const FilterWindow& window, int32_t row, uint8_t* out);

private:
    enum class Width { Narrow, Wide, Widest };
    struct ResultTable {
        int64_t lowest = 0;
        std::vector<uint8_t> values;
    };

    void narrowChunk(int k, const uint8_t* const rows[5], int32_t count, const uint8_t* prior, uint8_t* out);
    template <typename Sum>
    void directChunk(int k, const uint8_t* const rows[5], int32_t count, const uint8_t* prior, uint8_t* out,
                     Sum* sums);

    const FilterPlan& plan_;
    int32_t channels_, count_;
    Width width_ = Width::Narrow;
    ColumnFilters splits_[2];
    std::optional<ExactQuotient> quotient_; // narrow sums with offset 0
    std::vector<int16_t> columns_[2][5];    // column filter sums of one chunk
    std::vector<int16_t> sums16_;
    std::vector<int32_t> sums32_;
    std::vector<int64_t> sums64_;
    ResultTable tables_[2];      // wide sums
    std::vector<uint8_t> first_; // the first kernel's results of a pair
};

} // namespace lumora::filters

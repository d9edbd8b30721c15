// Row kernels of the neighbourhood filters, over rows of interleaved 8-bit
// channel values (blue, green, red [, fourth byte] per pixel, or one grey
// level). Elements step by `stride` values (the channel count) from one pixel
// to the next, so the window of element e at column offset i is e + i x
// stride. Each kernel has a baseline, an AVX2 and an AVX-512 build, chosen at
// run time; all give the same integers.
#pragma once

#include <cstdint>

#include "kernel_split.h"

namespace lumora::filters {

// out[f][t] = sum of split.weights[f][j] x rows[j][t], j = 0 ... 4, t < count,
// for every filter f of split.
void columnSums(const uint8_t* const rows[5], const ColumnFilters& split, int32_t count,
                int16_t* const out[5]);

// The horizontal half of a split kernel: sum of factors[i] x sources[i][e]
// (sources already offset by the column of tap i; a factor 0 adds nothing).
struct RowTaps {
    const int16_t* sources[5];
    int16_t factors[5];
};

// min(255, prior[e] + |s| / |divisor|) for the tap sums s of RowTaps, the
// quotient taken as q says; prior may be null (nothing added).
void kernelQuotients(const RowTaps& taps, int32_t count, const ExactQuotient& q, const uint8_t* prior,
                     uint8_t* out);

// The same sums as kernelQuotients, stored.
void kernelSums(const RowTaps& taps, int32_t count, int16_t* sums);

// min(255, prior[e] + min(255, |trunc(s / divisor) + offset|)) of 16-bit sums
// for any divisor with |divisor| < 512 and any offset.
void narrowQuotients(const int16_t* sums, int32_t count, int32_t divisor, int32_t offset,
                     const uint8_t* prior, uint8_t* out);

// The 3 x 3 median in two steps: each column of three rows sorted into low,
// mid and high (count elements), then for element e the median of its three
// columns e, e + stride, e + 2 stride.
void medianColumns(const uint8_t* top, const uint8_t* middle, const uint8_t* bottom, int32_t count,
                   uint8_t* low, uint8_t* mid, uint8_t* high);
void medianAcross(const uint8_t* low, const uint8_t* mid, const uint8_t* high, int32_t stride, int32_t count,
                  uint8_t* out);

} // namespace lumora::filters

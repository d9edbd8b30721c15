// Row kernels of the axis-aligned bilinear copy. The rule's sample,
//   (s01 gx + s11 fx) fy + (s00 gx + s10 fx) gy,
// splits into a horizontal blend of each of the two source rows,
// h = s(x) gx + s(x+1) fx, and a vertical blend of the two, hb fy + ht gy.
// Each step is the same double operation in the same order as the rule (the
// project forbids fused multiply-adds), so keeping h per source row and
// reusing it for every destination row that reads that row gives the rule's
// bytes exactly. The AVX2 forms work across the channels of one pixel (the
// reads are scattered, the channels side by side) and are chosen by the
// processor's vector level.
#pragma once

#include <cstdint>
#include <vector>

namespace lumora {

// What the AVX-512 kernels work out once for the columns of a copy, since
// every row reads the same columns: for each whole group of eight columns,
// the byte offset its source bytes start at, how many bytes they span, and
// each column's offset from the start (one byte each).
constexpr int32_t kGroupColumns = 8;
struct ColumnGroup {
    int32_t base = 0, need = 0;
    uint64_t relative = 0;
};
std::vector<ColumnGroup> planColumnGroups(const int32_t* offsets, int32_t n, int32_t pixelBytes);

// Horizontal blend of one source row for n columns: column k reads the pixel
// at byte offset offsets[k] (groups: planColumnGroups of the offsets) and the one pixelBytes after it, never past
// rowBytes (the row's stride); out[4k] to out[4k + 2] receive the blue, green
// and red blends (out[4k + 3] is scratch).
void blendRowHorizontally(const uint8_t* row, const int32_t* offsets, const ColumnGroup* groups,
                          const double* fraction, const double* rest, int32_t n, int32_t pixelBytes,
                          int32_t rowBytes, double* out);

// Vertical blend of two horizontal blends (laid out as above) with the row's
// fraction, truncated and clamped to 0..255, into n blue, green, red bytes
// (bgr[k outStep] .. bgr[k outStep + 2]; a fourth byte between is left alone).
void blendRowsVertically(const double* top, const double* bottom, double fraction, double rest, int32_t n,
                         int32_t outStep, uint8_t* bgr);

// Both blends at once for a pair of source rows no other destination row
// reads (a reduction): the same operations, without keeping the
// horizontal blends. rowBytes: the bytes a source row holds (its stride),
// beyond which nothing is read.
void blendRowPair(const uint8_t* top, const uint8_t* bottom, const int32_t* offsets,
                  const ColumnGroup* groups, const double* fraction, const double* rest, int32_t n,
                  int32_t pixelBytes, int32_t rowBytes, double rowFraction, double rowRest, int32_t outStep,
                  uint8_t* bgr);

} // namespace lumora

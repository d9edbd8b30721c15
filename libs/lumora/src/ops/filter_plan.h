// What a filter mode word asks for: the window, the kernels and their
// divisor, and the grey, threshold and invert steps.
//
// Kernels are five rows of five with the row index selecting the source
// column and the column index the source row: coefficient k[i][j] weighs the
// pixel at (x + i - 2, y + j - 2).
#pragma once

#include <cstdint>

#include "lumora.h"

namespace lumora::filters {

using Kernel = int32_t[5][5];

struct FilterPlan {
    bool median = false; // 3 x 3 median, no kernels
    int kernelCount = 1; // 1, or 2 for the edge magnitudes and mirrored custom kernels
    Kernel kernels[2] = {};
    int32_t divisor = 1;
    int32_t offset = 0;
    bool grey = false;      // filter trunc(Y) instead of the three channels
    int32_t threshold = -1; // black and white above/below this grey level, -1 none
    bool invert = false;
    int halfSize() const { return median ? 1 : 2; }
};

// Decodes mode (and, for the custom kind 0xFF0, the record's kernel). False
// for a mode whose low digit is neither 0 nor 1 and for a zero divisor.
bool planFilter(uint32_t mode, const LumFilterParams& params, FilterPlan& plan);

} // namespace lumora::filters

// Two rewrites of a kernel filter that cut its work per pixel while keeping
// every integer of the direct rule.
//
// Column filters: row i of a kernel weighs the five source rows around y at
// source column x + i - 2, so the 25-term sum is five vertical 5-tap sums
// taken at neighbouring columns, and a kernel row that is a whole multiple of
// an earlier one reuses that row's vertical sums. The built-in blurs need
// three vertical sums instead of five, the edges one or two. Integer sums in
// any order give the same total (16-bit lanes wrap, and the total fits).
//
// Exact quotients: |s| / |divisor| for every |s| up to a bound, as one
// unsigned 16 x 16-bit high multiply and a shift, checked value by value.
#pragma once

#include <cstdint>
#include <optional>

#include "filter_plan.h"

namespace lumora::filters {

struct ColumnFilters {
    int count = 0;              // distinct vertical filters, 0 ... 5
    int16_t weights[5][5] = {}; // filter f: weights of source rows y - 2 ... y + 2
    struct Tap {
        int filter = -1;    // -1: kernel row i is all zero
        int16_t factor = 0; // kernel row i = factor x weights[filter]
    } taps[5];              // per kernel row i, source column x + i - 2
};

// The kernel as column filters; every coefficient must fit 16 bits.
ColumnFilters splitIntoColumns(const Kernel& kernel);

struct ExactQuotient {
    bool identity = false; // |divisor| 1: the quotient is |s|
    uint16_t multiplier = 0;
    int shift = 0; // quotient = ((|s| x multiplier) >> 16) >> shift
};

// A multiplier and shift giving |s| / |divisor| exactly for 0 <= |s| <=
// largest (at most 32767), or nothing when no 16-bit multiplier does.
std::optional<ExactQuotient> findExactQuotient(int32_t divisor, int32_t largest);

inline uint16_t quotientOf(uint16_t magnitude, const ExactQuotient& q)
{
    if (q.identity)
        return magnitude;
    return uint16_t(((uint32_t(magnitude) * q.multiplier) >> 16) >> q.shift);
}

} // namespace lumora::filters

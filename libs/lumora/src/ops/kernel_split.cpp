/*
 * Looks for cheaper integer forms of a 5 x 5 kernel and its divisor, and accepts one only after
 * checking it exactly. splitIntoColumns asks wholeMultiple whether a row can reuse a stored
 * filter, and findExactQuotient tries quotientOf on the whole range. The two entry points share no
 * state.
 */
#include "kernel_split.h"

#include <cstdlib>

namespace lumora::filters {

namespace {

// factor such that row == factor x base, or 0 when there is none.
int32_t wholeMultiple(const int32_t (&row)[5], const int16_t (&base)[5])
{
    int32_t factor = 0;
    // The first non-zero base entry fixes the only possible factor: base {0, 2, 4, 2, 0} and row
    // {0, 6, 12, 6, 0} give 6 / 2 = 3, which the second loop confirms.
    for (int j = 0; j < 5; ++j)
        if (base[j] != 0) {
            if (row[j] % base[j] != 0)
                return 0;
            factor = row[j] / base[j];
            break;
        }
    for (int j = 0; j < 5; ++j)
        if (int64_t(factor) * base[j] != row[j])
            return 0;
    return factor;
}

} // namespace

ColumnFilters splitIntoColumns(const Kernel& kernel)
{
    ColumnFilters split;
    for (int i = 0; i < 5; ++i) {
        bool zero = true;
        for (int32_t k : kernel[i])
            zero = zero && k == 0;
        if (zero)
            continue;
        for (int f = 0; f < split.count; ++f)
            if (const int32_t factor = wholeMultiple(kernel[i], split.weights[f])) {
                split.taps[i] = {f, int16_t(factor)};
                break;
            }
        if (split.taps[i].filter >= 0)
            continue;
        for (int j = 0; j < 5; ++j)
            split.weights[split.count][j] = int16_t(kernel[i][j]);
        split.taps[i] = {split.count++, 1};
    }
    return split;
}

std::optional<ExactQuotient> findExactQuotient(int32_t divisor, int32_t largest)
{
    const int64_t d = std::llabs(int64_t(divisor));
    if (d == 0 || largest < 0 || largest > 32767)
        return std::nullopt;
    if (d == 1)
        return ExactQuotient{true, 0, 0};
    // More shift means more precision; the widest shift whose multiplier
    // still fits 16 bits is tried first.
    for (int shift = 15; shift >= 0; --shift) {
        // Rounded up, since a multiplier rounded down would put exact multiples one too low. For d
        // = 9, shift 3 is the first to fit, with 58255.
        const int64_t multiplier = ((int64_t{1} << (16 + shift)) + d - 1) / d;
        if (multiplier > 0xFFFF)
            continue;
        const ExactQuotient q{false, uint16_t(multiplier), shift};
        bool exact = true;
        for (int32_t s = 0; s <= largest && exact; ++s)
            exact = quotientOf(uint16_t(s), q) == s / d;
        if (exact)
            return q;
    }
    return std::nullopt;
}

} // namespace lumora::filters

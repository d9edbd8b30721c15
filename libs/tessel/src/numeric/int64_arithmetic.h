// 64-bit integer arithmetic for hosts without a 64-bit integer type. Sums,
// differences and products wrap modulo 2^64.
#ifndef TESSEL_NUMERIC_INT64_ARITHMETIC_H
#define TESSEL_NUMERIC_INT64_ARITHMETIC_H

#include <cstdint>

namespace tessel::numeric {

constexpr int64_t wrappingAdd(int64_t a, int64_t b)
{
    return int64_t(uint64_t(a) + uint64_t(b));
}
constexpr int64_t wrappingSubtract(int64_t a, int64_t b)
{
    return int64_t(uint64_t(a) - uint64_t(b));
}
constexpr int64_t wrappingMultiply(int64_t a, int64_t b)
{
    return int64_t(uint64_t(a) * uint64_t(b));
}

// Truncates toward zero. The two quotients the processor would trap on get
// defined values instead: a zero divisor gives 0, and -2^63 / -1 gives -2^63
// (the true quotient 2^63 wrapped, as the other operations wrap).
constexpr int64_t safeDivide(int64_t a, int64_t b)
{
    if (b == 0) {
        return 0;
    }
    if (b == -1) {
        return wrappingSubtract(0, a);
    }
    return a / b;
}

constexpr int32_t compare(int64_t a, int64_t b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// "&h" or "0x" (either letter case) and 1 to 16 lower-case hexadecimal
// digits; any other character, no digit or more than 16 give 0. Anything else
// is decimal: leading white space, an optional sign, digits up to the first
// other character, saturating at the ends of the range. Null gives 0.
int64_t parseInt64(const char* text);

} // namespace tessel::numeric

#endif

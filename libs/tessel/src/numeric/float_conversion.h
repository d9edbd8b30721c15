// Floating point to integer and to text.
#ifndef TESSEL_NUMERIC_FLOAT_CONVERSION_H
#define TESSEL_NUMERIC_FLOAT_CONVERSION_H

#include <cstdint>
#include <optional>
#include <string>

namespace tessel::numeric {

// Truncation toward zero. A value outside the target range, or not a number,
// gives the integer-indefinite value of x86 conversions: the most negative
// integer of the width.
int32_t truncateToInt32(double value);
int64_t truncateToInt64(double value);

// 16-bit results are the low 16 bits of the 32-bit conversion, so anything
// outside the 32-bit range comes out as 0.
inline int16_t truncateToInt16(double value)
{
    return int16_t(uint16_t(uint32_t(truncateToInt32(value))));
}

// The printf text of value for format 0 ("%e"), 1 ("%f"), 2 ("%g") or
// 3 ("%a"), always with '.' as the decimal point, cut to 255 characters;
// nullopt for any other format.
std::optional<std::string> doubleText(double value, int32_t format);

constexpr std::size_t kDoubleTextLongest = 255;

} // namespace tessel::numeric

#endif

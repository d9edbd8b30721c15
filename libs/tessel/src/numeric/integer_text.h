// Integers as text for the to-string conversions: unsigned in radix 2, 8, 10
// and 16 (lower-case digits), signed decimal for radix -10, no padding.
#ifndef TESSEL_NUMERIC_INTEGER_TEXT_H
#define TESSEL_NUMERIC_INTEGER_TEXT_H

#include <cstdint>
#include <optional>
#include <string>

namespace tessel::numeric {

// The text of the low widthBits (16, 32 or 64) of value: sign-extended from
// that width for radix -10, zero-extended otherwise. nullopt for any other
// radix.
std::optional<std::string> integerText(uint64_t value, int widthBits, int32_t radix);

// The least capacity a pre-filled buffer must have before anything is
// written: enough for the longest text of the width and radix, except 19 for
// 64-bit decimal, whose longest text has 20 digits.
std::optional<std::size_t> minimumCapacity(int widthBits, int32_t radix);

// Writes the text and its terminating zero into a pre-filled buffer, whose
// current string length is its capacity: only when that capacity reaches the
// minimum and the text fits in it; otherwise the buffer is left as it is.
void writeIntegerText(uint64_t value, int widthBits, int32_t radix, char* buffer);

} // namespace tessel::numeric

#endif

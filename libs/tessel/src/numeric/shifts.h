// Shifts whose count is first reduced to the width (count & 7, 15, 31, 63),
// as the x86 shift instructions do for 32 and 64 bits, so that no count is
// undefined. Right shifts fill with zeros; left shifts drop what leaves the
// width.
#ifndef TESSEL_NUMERIC_SHIFTS_H
#define TESSEL_NUMERIC_SHIFTS_H

#include <cstdint>

namespace tessel::numeric {

template <typename Unsigned>
constexpr Unsigned shiftLeft(Unsigned value, uint32_t count)
{
    return Unsigned(value << (count & (sizeof(Unsigned) * 8 - 1)));
}

template <typename Unsigned>
constexpr Unsigned shiftRight(Unsigned value, uint32_t count)
{
    return Unsigned(value >> (count & (sizeof(Unsigned) * 8 - 1)));
}

} // namespace tessel::numeric

#endif

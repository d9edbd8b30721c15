// The sample point and the fixed capacity that sizes every stroke buffer.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace corvel {

// One sample in client pixels (x then y), as the sampler buffer holds it.
struct Point {
    int32_t x = 0;
    int32_t y = 0;

    friend bool operator==(const Point&, const Point&) = default;
};

// Sampler buffer, slope array, working copy and trace rows all hold this many.
inline constexpr int kCapacity = 256;
inline constexpr int kMaxChangePoints = 8;

// Every conversion from floating point to integer truncates toward zero. Values
// outside the int32 range (only reachable with absurd coordinates) saturate and
// NaN gives 0, so a hostile track can never reach an undefined conversion.
inline int32_t truncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

} // namespace corvel

// Plain transcriptions of the picture rules, written pixel by pixel in the
// order the rules are stated (columns outer, rows inner), with no memo and no
// sharing of code with the library. Tests compare the operations against them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "../test_support.h"

namespace lumora::reference {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

inline Rgb rgbOf(uint32_t c)
{
    return {int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)};
}
inline uint32_t packed(Rgb c)
{
    return uint32_t(c.r) | (uint32_t(c.g) << 8) | (uint32_t(c.b) << 16);
}

inline double lum(Rgb c)
{
    return 0.2989 * c.r + 0.5866 * c.g + 0.1145 * c.b;
}
inline double cbOf(Rgb c)
{
    return 0.5 * c.b - (0.1688 * c.r + 0.3312 * c.g);
}
inline double crOf(Rgb c)
{
    return 0.5 * c.r - 0.4184 * c.g - 0.0816 * c.b;
}

inline int clampTrunc(double v)
{
    return v < 0 ? 0 : v > 255 ? 255 : int(v);
}

inline Rgb back(double y, double cb, double cr)
{
    double r = 0.999859 * y + 1.14265e-5 * cb + 1.402087703 * cr;
    double g = 0.999864 * y - 0.344102 * cb - 0.714225835 * cr;
    double b = 1.001063054 * y + 1.771795196 * cb + 0.000231069 * cr;
    if (r < 0 || g < 0 || b < 0) {
        const double m = std::min({0.0, r, g, b});
        y = y - m;
        r = 0.999859 * y + 1.14265e-5 * cb + 1.402087703 * cr;
        g = 0.999864 * y - 0.344102 * cb - 0.714225835 * cr;
        b = 1.001063054 * y + 1.771795196 * cb + 0.000231069 * cr;
    }
    return {clampTrunc(r), clampTrunc(g), clampTrunc(b)};
}

// Every pixel of a deep picture, in row order, through rule; pixels outside
// the rectangle keep their colour.
inline std::vector<uint32_t> applyPerPixel(const std::vector<uint32_t>& before, int width, int left, int top,
                                           int right, int bottom, const std::function<Rgb(Rgb)>& rule)
{
    std::vector<uint32_t> out = before;
    for (int x = left; x < right; ++x)
        for (int y = top; y < bottom; ++y)
            out[size_t(y * width + x)] = packed(rule(rgbOf(before[size_t(y * width + x)])));
    return out;
}

} // namespace lumora::reference

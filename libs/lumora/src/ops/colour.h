// Luminance-chrominance arithmetic shared by the tone, quality, filter and
// colour-reduction operations. Double precision throughout, every conversion
// to an integer truncates toward zero (the build forbids fused multiply-add so
// the truncated results are the same on every machine).
#pragma once

#include <cstdint>

#include "model/picture.h"

namespace lumora {

struct YCbCr {
    double y = 0;
    double cb = 0;
    double cr = 0;
};

inline YCbCr toYCbCr(double red, double green, double blue)
{
    YCbCr out;
    out.y = 0.2989 * red + 0.5866 * green + 0.1145 * blue;
    out.cb = 0.5 * blue - (0.1688 * red + 0.3312 * green);
    out.cr = 0.5 * red - 0.4184 * green - 0.0816 * blue;
    return out;
}

inline YCbCr toYCbCr(uint32_t color)
{
    return toYCbCr(redOf(color), greenOf(color), blueOf(color));
}

inline uint8_t clampTruncate(double value)
{
    if (value <= 0)
        return 0;
    if (value >= 255)
        return 255;
    return uint8_t(value);
}

// Back to a packed colour 0x00BBGGRR. A triple that would give a negative
// component is brightened instead of clipped, so the colour keeps its hue and
// saturation: Y is raised by the most negative component and the three are
// computed again.
inline uint32_t fromYCbCr(YCbCr c)
{
    auto solve = [&](double y, double& r, double& g, double& b) {
        r = 0.999859 * y + 1.14265e-5 * c.cb + 1.402087703 * c.cr;
        g = 0.999864 * y - 0.344102 * c.cb - 0.714225835 * c.cr;
        b = 1.001063054 * y + 1.771795196 * c.cb + 0.000231069 * c.cr;
    };
    double r, g, b;
    solve(c.y, r, g, b);
    if (r < 0 || g < 0 || b < 0) {
        double m = 0;
        if (r < m)
            m = r;
        if (g < m)
            m = g;
        if (b < m)
            m = b;
        solve(c.y - m, r, g, b);
    }
    return packColor(clampTruncate(r), clampTruncate(g), clampTruncate(b));
}

} // namespace lumora

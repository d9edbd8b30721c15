// The hue value of the histogram: trunc((atan2(Cr, Cb) * 180 / pi + 90) * 17 / 12).
//
// For Cb > 0 the scaled value lies in (0, 255) and grows with t = Cr / Cb, so
// its integer part is the number of bin boundaries at or below t. The tangent
// of each boundary angle is tabled once; a coarse arctangent picks the
// neighbourhood and comparisons settle the bin. Wherever t lies within a hair
// of a boundary (or Cb <= 0) the formula itself decides, so the result is the
// formula's everywhere; a test runs every 24-bit colour through both.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

namespace lumora {

namespace hue_detail {

constexpr double kDegrees = 57.29577951308232;
constexpr double kScale = 1.4166666666666667;

// kBoundaryTangents[k], k = 1..254: the t from which the value reaches k.
extern const std::array<double, 256> kBoundaryTangents;

inline double formula(double cr, double cb)
{
    return (std::atan2(cr, cb) * kDegrees + 90) * kScale;
}

// Within 3e-3 radians of atan(t), about a quarter of one bin.
inline double coarseArctangent(double t)
{
    const double a = std::fabs(t);
    const double z = a <= 1 ? a : 1 / a;
    double angle = 0.7853981633974483 * z - z * (z - 1) * (0.2447 + 0.0663 * z);
    if (a > 1)
        angle = 1.5707963267948966 - angle;
    return t < 0 ? -angle : angle;
}

inline bool near(double t, double boundary)
{
    return std::fabs(t - boundary) <= 1e-9 * (1 + std::fabs(boundary));
}

} // namespace hue_detail

// The value as the formula gives it, for any Cr and Cb not both zero.
inline int32_t hueValue(double cr, double cb)
{
    using namespace hue_detail;
    if (!(cb > 0))
        return int32_t(formula(cr, cb));
    const double t = cr / cb;
    const auto& b = kBoundaryTangents;
    int32_t h = int32_t((coarseArctangent(t) * kDegrees + 90) * kScale);
    h = h < 0 ? 0 : h > 254 ? 254 : h;
    while (h > 0 && t < b[size_t(h)])
        --h;
    while (h < 254 && t >= b[size_t(h) + 1])
        ++h;
    if ((h > 0 && near(t, b[size_t(h)])) || (h < 254 && near(t, b[size_t(h) + 1])))
        return int32_t(formula(cr, cb));
    return h;
}

} // namespace lumora

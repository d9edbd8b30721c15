#include "hue_scale.h"

namespace lumora::hue_detail {

namespace {

std::array<double, 256> boundaryTangents()
{
    std::array<double, 256> tangent{};
    for (int k = 1; k <= 254; ++k)
        tangent[size_t(k)] = std::tan((k / kScale - 90) / kDegrees);
    return tangent;
}

} // namespace

// A constant table, filled once when the library is loaded.
const std::array<double, 256> kBoundaryTangents = boundaryTangents();

} // namespace lumora::hue_detail

// The hue value of the histogram: trunc((atan2(Cr, Cb) * 180 / pi + 90) * 17 / 12).
#pragma once

#include <cstdint>

namespace lumora {

// The value as the formula gives it, for any Cr and Cb not both zero.
int32_t hueValue(double cr, double cb);

} // namespace lumora

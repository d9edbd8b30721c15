// The quality shift of a whole row at once, in arrays of doubles the compiler
// vectorises: the trigonometry-free form of FastQualityShift (tone_rules.h),
// with every pixel it cannot be sure of marked for the exact rule.
#pragma once

#include <cstdint>
#include <vector>

#include "tone_rules.h"

namespace lumora::ops {

class QualityRows {
public:
    QualityRows(const tone::QualityShift& shift, int32_t width);

    // Shifts colors[0 ... count) in place; doubtful[x] is set where the
    // result must come from tone::shiftQuality instead.
    void run(uint32_t* colors, uint8_t* doubtful, int32_t count);

private:
    double factor_, cosHue_, sinHue_, brightness_;
    std::vector<double> y_, cb_, cr_;
};

} // namespace lumora::ops

// The file-information texts of the side panel: grouped byte counts and
// their unit, attribute letters, and the histogram scaled to the panel.
#pragma once

#include "lumora.h"

#include <QString>

#include <cstdint>

namespace pelora::viewer {

// The decimal digits of a byte count with a comma before every group of
// three from the right: 1234567 gives "1,234,567".
QString groupDigits(int64_t bytes);

// The unit of a size: index 1 bytes, 2 KB, 3 MB, 4 GB, 5 TB, and its divisor.
struct SizeUnit {
    int index = 1;
    double divisor = 1.0;
};
SizeUnit sizeUnit(int64_t bytes);

// A, C, E, H, R, S in that order, "_" for each attribute bit that is clear.
QString attributeLetters(uint32_t attributes);

// Scales each of the six histograms to 0..60 against its peak count.
void scaleHistogram(LumHistogram& histogram);

} // namespace pelora::viewer

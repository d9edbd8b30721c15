// The counting of the histogram's samples, row by row. Each sample adds one
// to six tables (red, green, blue, luminance, hue, chroma); a hue or chroma
// outside 0..255 goes to a bin that is never read, so counting takes no
// branch. Neighbouring samples often share a value, so the counts are spread
// over several copies of each table: an increment then rarely waits for the
// one before it.
#pragma once

#include <cstdint>

#include "lumora.h"

namespace lumora {

struct HistogramCounts {
    static constexpr int kCopies = 4;
    static constexpr int32_t kOutside = 256;
    uint32_t bins[kCopies][6][257] = {};

    // Adds the counts to the caller's record (not the peaks).
    void addTo(LumHistogram& histogram) const;
};

// The six bins of one colour by the rule (kOutside for a hue or chroma that
// falls outside 0..255).
void binsOf(uint8_t red, uint8_t green, uint8_t blue, int32_t bins[6]);

// Counts count samples of a row of 24- or 32-bit pixels (blue, green, red
// first), sample k at byte k x advance; rowBytes bounds what is read.
void countSamples(const uint8_t* row, int32_t count, int32_t advance, int32_t rowBytes,
                  HistogramCounts& counts);

} // namespace lumora

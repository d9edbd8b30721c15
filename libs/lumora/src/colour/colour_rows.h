// The row kernel of a transform between two matrix-shaper profiles, the
// kind nearly every camera, phone and screen uses: each channel through its
// curve to linear light, a 3 x 3 matrix, then the target's inverse curves.
// Little CMS's own 8-bit path costs several times the budget of a display
// copy, so the profiles' curves and colorants are read with it and turned
// into tables walked here.
#pragma once

#include <cstdint>

namespace lumora::colour {

// The target curves are indexed by the float bits of the linear value:
// from 2^-16 to 1 that is 16 exponents of 1024 steps, each a relative step
// of 2^-10, fine enough in the shadows where a gamma curve is steepest.
inline constexpr uint32_t kOutputFloorBits = 0x37800000; // 2^-16
inline constexpr int kOutputShift = 13;
inline constexpr int kOutputEntries = ((0x3F800000 - kOutputFloorBits) >> kOutputShift) + 1;

struct MatrixShaperTables {
    // For source red, green and blue codes: what the code adds to the
    // target's linear red, green and blue (the matrix column times the
    // code's linear light), and a zero, so that a pixel is three vector
    // loads and two additions.
    alignas(16) float contribution[3][256][4];
    uint8_t output[3][kOutputEntries]; // target red, green, blue: linear light to code
    // The table each target channel reads: where the channels share a
    // curve (nearly always), all read the first, so that the tables the
    // kernel walks fit the first-level cache.
    const uint8_t* outputOf[3];
};

// Index of the output tables for a linear value (clamped to 0..1).
uint32_t outputIndex(float linear);

// One row of blue, green, red pixels, bytesPerPixel 3 or 4 (the fourth byte
// is left as it is).
void matchRow(const MatrixShaperTables& tables, uint8_t* row, int32_t width, int bytesPerPixel);

} // namespace lumora::colour

// The row kernel of a transform between two matrix-shaper profiles, the
// kind nearly every camera, phone and screen uses: each channel through its
// curve to linear light, a 3 x 3 matrix, then the target's inverse curves.
// Little CMS's own 8-bit path costs several times the budget of a display
// copy, so the profiles' curves and colorants are read with it and turned
// into integer tables walked here.
#pragma once

#include <cstdint>

namespace lumora::colour {

// A pixel's linear light is held as three fixed-point lanes of one 64-bit
// word, so that the matrix is three table reads and two plain additions.
// Every table entry is biased to be non-negative and the biases are chosen
// so that no lane's sum can reach the next lane: no carry ever crosses.
inline constexpr int kLaneBits = 21;
// The top 16 bits of a lane index the output tables: a step of at most
// 2^-15 of linear light when the lanes span two units (a wide source on a
// narrow screen), fine enough for the steep start of a gamma curve.
inline constexpr int kIndexBits = 16;
inline constexpr int kIndexShift = kLaneBits - kIndexBits;
inline constexpr int kOutputEntries = 1 << kIndexBits;

struct MatrixShaperTables {
    // For source blue, green and red codes (the order the bytes are in):
    // what the code adds to the target's blue, green and red lanes.
    uint64_t contribution[3][256];
    uint8_t output[3][kOutputEntries]; // target blue, green, red: lane index to code
    // The table each target channel reads: where the channels share a
    // curve (nearly always), all read the first, so that fewer cache lines
    // are walked.
    const uint8_t* outputOf[3];
};

// The output table index of each lane of a sum (blue, green, red).
// The top lane ends below bit 63, so its index needs no mask.
inline uint32_t laneIndex(uint64_t sum, int lane)
{
    const uint64_t shifted = sum >> (lane * kLaneBits + kIndexShift);
    return lane == 2 ? uint32_t(shifted) : uint32_t(shifted) & (kOutputEntries - 1);
}

// One row of blue, green, red pixels, bytesPerPixel 3 or 4 (the fourth byte
// is left as it is).
void matchRow(const MatrixShaperTables& tables, uint8_t* row, int32_t width, int bytesPerPixel);

} // namespace lumora::colour

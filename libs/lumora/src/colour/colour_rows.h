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
// Up to 16 bits of a lane index the output tables: a step of at most
// 2^-15 of linear light when the lanes span two units (a wide source on a
// narrow screen), 2^-14 for whole lanes (below).
inline constexpr int kIndexBits = 16;
inline constexpr int kOutputEntries = 1 << kIndexBits;

// Two layouts of the lanes. Whole lanes are 16-bit pieces of the word (bits
// 0, 16 and 32) whose sums are the output index as they stand: one
// zero-extension or one shift a lane. A sum of three rounded entries is
// then up to 1.5 steps from the exact value, too coarse where a screen's
// curve rises steeply from black (a pure 2.2 gamma); lanes with 5 fraction
// bits (21 bits apart) cut that to a twentieth of a step for the cost of a
// shift and a mask more a lane.
// Whole lanes' sums stay below 2^15, so they read only the first half of
// an output table: 32 KB walked where 64 KB spilled out of the first-level
// cache, for a step twice as coarse, which the accuracy check allows for
// nearly every screen.
enum class Lanes { Whole, Fine };

inline constexpr int kWholeLaneEntries = 1 << 15;

constexpr int fractionBits(Lanes lanes)
{
    return lanes == Lanes::Whole ? 0 : 5;
}
constexpr int laneBits(Lanes lanes)
{
    return kIndexBits + fractionBits(lanes);
}

struct MatrixShaperTables {
    Lanes lanes = Lanes::Whole;
    // For source blue, green and red codes (the order the bytes are in):
    // what the code adds to the target's blue, green and red lanes.
    uint64_t contribution[3][256];
    // Target blue, green, red: lane index to code. Where the target's three
    // curves give one table (nearly always), every lane reads the first, so
    // that fewer cache lines are walked.
    bool oneOutput = false;
    uint8_t output[3][kOutputEntries];
};

// The output table index of each lane of a sum (blue, green, red). The top
// lane ends below bit 64, so its index needs no mask.
template <Lanes lanes>
inline uint32_t laneIndex(uint64_t sum, int lane)
{
    if constexpr (lanes == Lanes::Whole)
        return lane == 0 ? uint16_t(sum) : lane == 1 ? uint32_t(sum) >> 16 : uint32_t(sum >> 32);
    const uint64_t shifted = sum >> (lane * laneBits(lanes) + fractionBits(lanes));
    return lane == 2 ? uint32_t(shifted) : uint32_t(shifted) & (kOutputEntries - 1);
}

// One row of blue, green, red pixels, bytesPerPixel 3 or 4 (the fourth byte
// is left as it is).
void matchRow(const MatrixShaperTables& tables, uint8_t* row, int32_t width, int bytesPerPixel);

} // namespace lumora::colour

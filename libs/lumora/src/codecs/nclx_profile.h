// The colour a HEIF file states as code points (its nclx colr box: the
// primaries, the transfer characteristics) rather than as an ICC profile,
// made into a profile so that it converts like any other.
#pragma once

#include <cstdint>
#include <vector>

namespace lumora::codecs {

struct NclxColour {
    int primaries = 2; // ITU-T H.273 colour primaries; 2: unspecified
    int transfer = 2;  // ITU-T H.273 transfer characteristics; 2: unspecified
    // The primaries' and the white's chromaticities, x then y.
    float red[2] = {}, green[2] = {}, blue[2] = {}, white[2] = {};
};

// An RGB profile of the colours; empty where they are sRGB's (shown as
// stored, like an untagged picture), unspecified, or carried by a curve a
// profile cannot hold (the HDR curves PQ and HLG).
std::vector<uint8_t> nclxProfile(const NclxColour& colour);

} // namespace lumora::codecs

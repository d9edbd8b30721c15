// Converting a picture's colours from the profile its file carries to the
// profile of the screen it is shown on, through Little CMS. Meant for the
// small display copy a viewer builds, not the picture at full size.
#pragma once

#include <cstdint>
#include <span>

#include "model/picture.h"

namespace lumora::colour {

using ProfileBytes = std::span<const uint8_t>;

enum class MatchResult {
    Converted,  // the pixels (or the palette) now hold the target's values
    Unchanged,  // nothing to do: the same profile, or a picture kind left as stored
    BadProfile, // the source could not be read as an RGB, grey or CMYK profile
};

// Converts 24- and 32-bit pixels (the fourth byte kept) and the palette of
// paletted pictures; 16-bit pictures are left alone. A grey source profile
// takes the picture's pixels as grey levels, each channel on its own; a
// CMYK one stands for sRGB (the decoder drew the inks into sRGB through
// it). An empty target means sRGB, as does a target that is not a usable
// RGB profile. Transforms are kept by the hash of both profiles, so a step
// through pictures from one camera builds one.
MatchResult matchColours(Picture& picture, ProfileBytes source, ProfileBytes target);

} // namespace lumora::colour

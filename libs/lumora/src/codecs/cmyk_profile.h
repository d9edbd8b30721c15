// Print separations drawn through the profile they were separated for: a
// CMYK JPEG carrying a CMYK profile (common in print work) is turned into
// sRGB by Little CMS's general transform as it is decoded, since the
// pictures the library holds are RGB and the ink products alone give
// colours far from what the press shows.
#pragma once

#include <cstdint>

#include "codecs/codec_table.h"
#include "model/picture.h"

namespace lumora::codecs {

// Fills the 32-bit picture (the fourth byte left as it is) from its width x
// height samples of four bytes; inverted: the samples are 255 less the ink,
// as Adobe's files store them. False, with the picture untouched, when the
// file carries no usable CMYK profile.
bool cmykRowsThroughProfile(Bytes file, const uint8_t* cmyk, Picture& picture, bool inverted);

} // namespace lumora::codecs

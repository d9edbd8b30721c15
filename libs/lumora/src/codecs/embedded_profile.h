// The colour profile a picture file carries, read from the file's bytes
// without decoding its pixels: JPEG APP2 "ICC_PROFILE" segments joined in
// their sequence order, PNG iCCP (or a profile made from sRGB, or from gAMA
// with cHRM, when there is none), TIFF tag 34675, the WebP ICCP chunk and
// the HEIF colr box (an ICC profile, or one made from its nclx code points).
#pragma once

#include <cstdint>
#include <vector>

#include "codecs/codec_table.h"

namespace lumora::codecs {

// The ICC profile's bytes; empty when the file says nothing about its
// colours, or says it in a form that cannot be trusted (a missing JPEG
// chunk, a damaged iCCP stream): such a picture is shown as stored.
std::vector<uint8_t> embeddedColourProfile(Bytes bytes);

} // namespace lumora::codecs

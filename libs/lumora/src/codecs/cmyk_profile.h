// Print separations drawn through the profile they were separated for: a
// CMYK JPEG or TIFF carrying a CMYK profile (common in print work) is turned
// into sRGB by Little CMS's general transform as it is decoded, since the
// pictures the library holds are RGB and the ink products alone give
// colours far from what the press shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "codecs/codec_table.h"
#include "model/picture.h"

namespace lumora::codecs {

// A file's CMYK profile made into a transform to sRGB, shared by the threads
// that draw bands of its rows (it holds no one-colour cache).
class CmykToSrgb {
public:
    // Null when the file carries no usable CMYK profile. inverted: the
    // samples are 255 less the ink, as Adobe's JPEGs store them; outBytes:
    // 3 for blue, green, red, 4 for those and a fourth byte left as it is.
    static std::unique_ptr<CmykToSrgb> forFile(Bytes file, bool inverted, int outBytes);
    ~CmykToSrgb();
    CmykToSrgb(const CmykToSrgb&) = delete;
    CmykToSrgb& operator=(const CmykToSrgb&) = delete;

    // height rows of width pixels, four bytes each back to back, into rows
    // of outStride bytes; a large picture is shared out in bands of rows
    // on the calling thread's kept helpers.
    void draw(const uint8_t* cmyk, int32_t width, int32_t height, uint8_t* out, size_t outStride) const;

private:
    explicit CmykToSrgb(void* transform) : transform_(transform) {}
    void* transform_;
};

// Fills the 32-bit picture (the fourth byte left as it is) from its width x
// height samples of four bytes. False, with the picture untouched, when the
// file carries no usable CMYK profile.
bool cmykRowsThroughProfile(Bytes file, const uint8_t* cmyk, Picture& picture, bool inverted);

} // namespace lumora::codecs

// Bytes taken as a colour profile, the picture's own or the screen's (the
// screen's comes from a root window property any client can set), used on
// small 24-bit, 32-bit and paletted pictures: the colorants and curves read
// into tables, the sameness check and the row kernels all meet what a
// hostile file could hold. The first byte picks the role.
#include <lcms2.h>

#include <cstdint>
#include <span>
#include <vector>

#include "codecs/saved_profile.h"
#include "colour/colour_match.h"
#include "model/picture.h"

namespace {

// Every level on each channel, so that the kernels walk the whole of
// their tables' ranges.
void fillRamps(lumora::Picture& picture)
{
    const int bytes = picture.bitsPerPixel() / 8;
    for (int32_t y = 0; y < picture.height(); ++y) {
        uint8_t* row = picture.row(y);
        for (int32_t x = 0; x < picture.width() * bytes; ++x)
            row[x] = uint8_t(x * 7 + y * 31);
    }
}

// A wide-gamut camera profile to stand for the picture's own when the
// bytes are the screen's.
std::vector<uint8_t> wideGamutProfile()
{
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    auto out = lumora::codecs::savedProfile(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(curve);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool asScreen = (data[0] & 1) != 0;
    static const std::vector<uint8_t> camera = wideGamutProfile();
    const std::span<const uint8_t> profile(data + 1, size - 1);
    for (int32_t depth : {24, 32, 8}) {
        // An odd width: the rows' tails are converted one pixel at a time.
        auto picture = lumora::Picture::create(67, 4, depth, true);
        if (!picture)
            return 0;
        if (picture->isPaletted())
            for (int32_t i = 0; i < picture->paletteSize(); ++i)
                picture->palette()[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 3), 0};
        else
            fillRamps(*picture);
        if (asScreen)
            lumora::colour::matchColours(*picture, camera, profile);
        else
            lumora::colour::matchColours(*picture, profile, {});
    }
    return 0;
}

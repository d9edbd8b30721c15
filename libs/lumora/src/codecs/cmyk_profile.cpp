#include "codecs/cmyk_profile.h"

#include <lcms2.h>

#include <algorithm>

#include "codecs/embedded_profile.h"
#include "threads/kept_helpers.h"

namespace lumora::codecs {

bool cmykRowsThroughProfile(Bytes file, const uint8_t* cmyk, Picture& picture, bool inverted)
{
    const std::vector<uint8_t> bytes = embeddedColourProfile(file);
    if (bytes.empty() || picture.bitsPerPixel() != 32)
        return false;
    cmsHPROFILE source = cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
    if (!source)
        return false;
    cmsHTRANSFORM transform = nullptr;
    if (cmsGetColorSpace(source) == cmsSigCmykData) {
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        if (srgb) {
            // No one-colour cache: the bands below share the transform.
            transform = cmsCreateTransform(source, inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8, srgb,
                                           TYPE_BGRA_8, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
            cmsCloseProfile(srgb);
        }
    }
    cmsCloseProfile(source);
    if (!transform)
        return false;
    // Little CMS's grid interpolation costs several times the decode, so a
    // large picture is shared out in bands of rows.
    const auto width = size_t(picture.width());
    const int64_t pixels = int64_t(width) * picture.height();
    const auto bands =
        int32_t(std::clamp<int64_t>(pixels >> 20, 1, std::min<int64_t>(usableProcessors(), 8)));
    const auto bandStart = [&](int32_t band) { return int32_t(int64_t(picture.height()) * band / bands); };
    runOnKeptHelpers(bands, [&](int32_t band) {
        for (int32_t y = bandStart(band); y < bandStart(band + 1); ++y)
            cmsDoTransform(transform, cmyk + size_t(y) * width * 4, picture.row(y), cmsUInt32Number(width));
    });
    cmsDeleteTransform(transform);
    return true;
}

} // namespace lumora::codecs

#include "codecs/cmyk_profile.h"

#include <lcms2.h>

#include "codecs/embedded_profile.h"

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
            transform = cmsCreateTransform(source, inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8, srgb, TYPE_BGRA_8,
                                           INTENT_PERCEPTUAL, 0);
            cmsCloseProfile(srgb);
        }
    }
    cmsCloseProfile(source);
    if (!transform)
        return false;
    const auto width = size_t(picture.width());
    for (int32_t y = 0; y < picture.height(); ++y)
        cmsDoTransform(transform, cmyk + size_t(y) * width * 4, picture.row(y), cmsUInt32Number(width));
    cmsDeleteTransform(transform);
    return true;
}

} // namespace lumora::codecs

/*
 * Turns four-byte CMYK samples into blue, green, red pixels through the ICC profile carried by the
 * same file. forFile builds a Little CMS transform from that profile, draw runs it over the rows
 * in bands, and cmykRowsThroughProfile joins the two for a 32-bit picture. When no transform can
 * be made, nothing has been written to the picture. The bands share one transform and write
 * separate rows, so they need no lock.
 */
#include "codecs/cmyk_profile.h"

#include <lcms2.h>

#include <algorithm>
#include <vector>

#include "codecs/embedded_profile.h"
#include "threads/kept_helpers.h"

namespace lumora::codecs {

std::unique_ptr<CmykToSrgb> CmykToSrgb::forFile(Bytes file, bool inverted, int outBytes)
{
    if (outBytes != 3 && outBytes != 4)
        return nullptr;
    const std::vector<uint8_t> bytes = embeddedColourProfile(file);
    if (bytes.empty())
        return nullptr;
    cmsHPROFILE source = cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
    if (!source)
        return nullptr;
    cmsHTRANSFORM transform = nullptr;
    // A profile for another colour space, such as RGB, leaves transform null: its channels would
    // not match four-ink samples.
    if (cmsGetColorSpace(source) == cmsSigCmykData) {
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        if (srgb) {
            // Without cmsFLAGS_NOCACHE the transform would remember the last colour converted,
            // state that the threads in draw would then share.
            transform = cmsCreateTransform(source, inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8, srgb,
                                           outBytes == 3 ? TYPE_BGR_8 : TYPE_BGRA_8, INTENT_PERCEPTUAL,
                                           cmsFLAGS_NOCACHE);
            cmsCloseProfile(srgb);
        }
    }
    // The finished transform no longer needs its profiles, so both are closed on success and
    // failure alike.
    cmsCloseProfile(source);
    if (!transform)
        return nullptr;
    return std::unique_ptr<CmykToSrgb>(new CmykToSrgb(transform));
}

CmykToSrgb::~CmykToSrgb()
{
    cmsDeleteTransform(static_cast<cmsHTRANSFORM>(transform_));
}

void CmykToSrgb::draw(const uint8_t* cmyk, int32_t width, int32_t height, uint8_t* out,
                      size_t outStride) const
{
    // Little CMS's grid interpolation costs several times the decode (some
    // 50 ns a pixel), so anything from a quarter of a megapixel (a band of
    // a large TIFF's rows among them) is shared out in bands of rows: waking
    // a helper costs far less than its share.
    const auto w = size_t(width);
    const int64_t pixels = int64_t(width) * height;
    // One band for each whole 262,144 pixels: 3,000,000 pixels give 11, cut to 8 or to the
    // processor count if that is lower.
    const auto bands =
        int32_t(std::clamp<int64_t>(pixels >> 18, 1, std::min<int64_t>(usableProcessors(), 8)));
    // Ten rows in 3 bands start at 0, 3 and 6 and end at 10; each band ends where the next starts,
    // so no row is missed or drawn twice.
    const auto bandStart = [&](int32_t band) { return int32_t(int64_t(height) * band / bands); };
    runOnKeptHelpers(bands, [&](int32_t band) {
        for (int32_t y = bandStart(band); y < bandStart(band + 1); ++y)
            cmsDoTransform(static_cast<cmsHTRANSFORM>(transform_), cmyk + size_t(y) * w * 4,
                           out + size_t(y) * outStride, cmsUInt32Number(w));
    });
}

bool cmykRowsThroughProfile(Bytes file, const uint8_t* cmyk, Picture& picture, bool inverted)
{
    if (picture.bitsPerPixel() != 32)
        return false;
    const auto transform = CmykToSrgb::forFile(file, inverted, 4);
    if (!transform)
        return false;
    transform->draw(cmyk, picture.width(), picture.height(), picture.pixels(), size_t(picture.stride()));
    return true;
}

} // namespace lumora::codecs

#include "codecs/nclx_profile.h"

#include <lcms2.h>

#include <cmath>

#include "codecs/saved_profile.h"

namespace lumora::codecs {

namespace {

constexpr int kPrimariesBt709 = 1, kUnspecified = 2;
constexpr int kTransferSrgb = 13;

// The curve from code to linear light, as a Little CMS parametric curve of
// type 4: (a x + b)^g from d on, c x below.
cmsToneCurve* decodingCurve(int transfer)
{
    switch (transfer) {
    case 1:  // BT.709
    case 6:  // BT.601
    case 14: // BT.2020, 10 bits
    case 15: // BT.2020, 12 bits
    {
        // The camera curve's inverse: 1.099 L^0.45 - 0.099 from L = 0.018 on, 4.5 L below.
        const double p[5] = {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081};
        return cmsBuildParametricToneCurve(nullptr, 4, p);
    }
    case kUnspecified: // what unlabelled pictures are taken to be
    case kTransferSrgb: {
        const double p[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
        return cmsBuildParametricToneCurve(nullptr, 4, p);
    }
    case 4: // BT.470 System M
        return cmsBuildGamma(nullptr, 2.2);
    case 5: // BT.470 System B, G
        return cmsBuildGamma(nullptr, 2.8);
    case 8:
        return cmsBuildGamma(nullptr, 1.0);
    default:
        return nullptr;
    }
}

bool chromaticity(const float xy[2])
{
    return std::isfinite(xy[0]) && std::isfinite(xy[1]) && xy[0] > 0 && xy[0] < 1 && xy[1] > 0 && xy[1] < 1;
}

} // namespace

std::vector<uint8_t> nclxProfile(const NclxColour& colour)
{
    if (colour.primaries == kUnspecified && colour.transfer == kUnspecified)
        return {};
    if (colour.primaries == kPrimariesBt709 && colour.transfer == kTransferSrgb)
        return {};
    if (!chromaticity(colour.red) || !chromaticity(colour.green) || !chromaticity(colour.blue) ||
        !chromaticity(colour.white))
        return {};
    cmsToneCurve* curve = decodingCurve(colour.transfer);
    if (!curve)
        return {};
    const cmsCIExyY white{colour.white[0], colour.white[1], 1.0};
    const cmsCIExyYTRIPLE primaries{{colour.red[0], colour.red[1], 1.0},
                                    {colour.green[0], colour.green[1], 1.0},
                                    {colour.blue[0], colour.blue[1], 1.0}};
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    return savedProfile(profile);
}

} // namespace lumora::codecs

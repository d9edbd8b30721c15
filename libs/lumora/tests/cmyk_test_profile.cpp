/*
 * Gives tests a CMYK profile built in memory and a reference conversion of inks made by lcms2
 * directly. The profile is a grid from four inks to Lab: a sampler computes a simple RGB mix for
 * each node and sends it through an sRGB-to-Lab transform. The conversion opens any profile from
 * bytes and returns BGRA pixels.
 */
#include "cmyk_test_profile.h"

#include <lcms2.h>

#include <cmath>

#include "codecs/saved_profile.h"

namespace lumora::test {
namespace {

// Full black ink leaves 0.4 of the light, so black alone gives 26214 in each RGB channel.
// Returning 0 would stop the sampling.
int sampleInks(const cmsUInt16Number in[], cmsUInt16Number out[], void* toLab)
{
    const double black = 1 - 0.6 * in[3] / 65535.0;
    cmsUInt16Number rgb[3];
    for (int c = 0; c < 3; ++c)
        rgb[c] = cmsUInt16Number(std::lround((1 - in[c] / 65535.0) * black * 65535));
    cmsDoTransform(static_cast<cmsHTRANSFORM>(toLab), rgb, out, 1);
    return 1;
}

} // namespace

std::vector<uint8_t> cmykTestProfile()
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile(), lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_16, lab, TYPE_Lab_16, INTENT_PERCEPTUAL, 0);
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 4.3);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 4, 3);
    cmsStage* grid = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
    cmsStageSampleCLut16bit(grid, sampleInks, toLab, 0);
    // Saved as an A-to-B table, which wants curves on both sides of the grid.
    cmsPipelineInsertStage(pipeline, cmsAT_BEGIN, cmsStageAllocToneCurves(nullptr, 4, nullptr));
    // The pipeline owns the stages inserted into it, so cmsPipelineFree releases the grid too.
    cmsPipelineInsertStage(pipeline, cmsAT_END, grid);
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsWriteTag(profile, cmsSigAToB0Tag, pipeline);
    cmsPipelineFree(pipeline);
    cmsDeleteTransform(toLab);
    cmsCloseProfile(srgb);
    cmsCloseProfile(lab);
    return codecs::savedProfile(profile);
}

std::vector<uint8_t> inksThroughProfile(const std::vector<uint8_t>& inks, uint32_t inkFormat,
                                        const std::vector<uint8_t>& profile)
{
    // Inks and BGRA both take four bytes a pixel, so the sizes match. The alpha bytes stay 0, as
    // lcms2 leaves them alone without cmsFLAGS_COPY_ALPHA. An unusable profile gives an empty
    // vector.
    std::vector<uint8_t> out(inks.size());
    cmsHPROFILE from = cmsOpenProfileFromMem(profile.data(), cmsUInt32Number(profile.size()));
    cmsHPROFILE to = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform = from && to ? cmsCreateTransform(from, inkFormat, to, TYPE_BGRA_8,
                                                              INTENT_PERCEPTUAL, cmsFLAGS_NOOPTIMIZE)
                                         : nullptr;
    if (transform)
        cmsDoTransform(transform, inks.data(), out.data(), cmsUInt32Number(inks.size() / 4));
    else
        out.clear();
    if (transform)
        cmsDeleteTransform(transform);
    if (from)
        cmsCloseProfile(from);
    if (to)
        cmsCloseProfile(to);
    return out;
}

} // namespace lumora::test

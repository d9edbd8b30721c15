// The cost of matching a 1920 x 1080 display copy to the screen: an
// AdobeRGB-like picture shown on an sRGB screen and on a wide screen with a
// pure 1.8 curve, on one thread, against Little CMS's own 8-bit transform.
#include <benchmark/benchmark.h>

#include <lcms2.h>

#include <string>
#include <vector>

#include "../tests/test_support.h"
#include "codecs/saved_profile.h"

namespace {

using lumora::test::Handle;

std::vector<uint8_t> rgbProfile(double rx, double ry, double gx, double gy, double gamma)
{
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{{rx, ry, 1.0}, {gx, gy, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    auto out = lumora::codecs::savedProfile(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(curve);
    return out;
}

void matchDisplayCopy(benchmark::State& state, bool wideScreen, int depth, int width = 1920,
                      int height = 1080)
{
    const auto source = rgbProfile(0.64, 0.33, 0.21, 0.71, 2.2);
    const auto screen = wideScreen ? rgbProfile(0.68, 0.32, 0.265, 0.69, 1.8) : std::vector<uint8_t>{};
    Handle picture = lumora::test::photoPicture(width, height, 1);
    Handle copy(lumCreateImage(0, width, height, depth, 0));
    LumTransform whole{};
    whole.right = width;
    whole.bottom = height;
    whole.depth = depth;
    whole.scaleX = whole.scaleY = 1.0f;
    for (auto _ : state) {
        state.PauseTiming();
        lumCopy(0, 0, &whole, picture.get(), copy.get(), nullptr);
        state.ResumeTiming();
        benchmark::DoNotOptimize(lumMatchColors(copy.get(), source.data(), uint32_t(source.size()),
                                                screen.empty() ? nullptr : screen.data(),
                                                uint32_t(screen.size())));
    }
}

void BM_MatchDisplayCopyToSrgb(benchmark::State& state)
{
    matchDisplayCopy(state, false, 24);
}
void BM_MatchDisplayCopyToWideScreen(benchmark::State& state)
{
    matchDisplayCopy(state, true, 24);
}
void BM_MatchDisplayCopy32Bit(benchmark::State& state)
{
    matchDisplayCopy(state, false, 32);
}
// A sixteenth of the pixels, all within the processor's second-level cache:
// the kernel's own cost beside the memory traffic of a full copy.
void BM_MatchCachedSixteenthCopy(benchmark::State& state)
{
    matchDisplayCopy(state, false, 24, 480, 270);
}

// The first display of a picture whose profile is new: the transform built
// and, for a camera's own sRGB profile on an sRGB screen, found to leave
// every colour as it is, so the copy is not touched. Nine profiles that
// differ only in their description, one more than the transforms kept, so
// every call builds its transform again.
void BM_FirstUseOfAnSrgbLookAlike(benchmark::State& state)
{
    std::vector<std::vector<uint8_t>> profiles;
    for (int i = 0; i < 9; ++i) {
        cmsHPROFILE profile = cmsCreate_sRGBProfile();
        cmsMLU* description = cmsMLUalloc(nullptr, 1);
        cmsMLUsetASCII(description, "en", "US", ("camera sRGB " + std::to_string(i)).c_str());
        cmsWriteTag(profile, cmsSigProfileDescriptionTag, description);
        cmsMLUfree(description);
        profiles.push_back(lumora::codecs::savedProfile(profile));
    }
    Handle copy(lumCreateImage(0, 1920, 1080, 24, 0));
    size_t next = 0;
    for (auto _ : state) {
        const auto& profile = profiles[next++ % profiles.size()];
        benchmark::DoNotOptimize(
            lumMatchColors(copy.get(), profile.data(), uint32_t(profile.size()), nullptr, 0));
    }
}

// What Little CMS's own optimised 8-bit transform costs on the same rows.
void BM_LittleCmsOwnTransform(benchmark::State& state)
{
    const auto source = rgbProfile(0.64, 0.33, 0.21, 0.71, 2.2);
    cmsHPROFILE from = cmsOpenProfileFromMem(source.data(), cmsUInt32Number(source.size()));
    cmsHPROFILE to = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform = cmsCreateTransform(from, TYPE_BGR_8, to, TYPE_BGR_8, INTENT_PERCEPTUAL, 0);
    Handle picture = lumora::test::photoPicture(1920, 1080, 1);
    auto& p = lumora::test::pictureIn(picture.get());
    std::vector<uint8_t> out(size_t(p.stride()));
    for (auto _ : state)
        for (int32_t y = 0; y < p.height(); ++y)
            cmsDoTransform(transform, p.row(y), out.data(), 1920);
    cmsDeleteTransform(transform);
    cmsCloseProfile(from);
    cmsCloseProfile(to);
}

BENCHMARK(BM_MatchDisplayCopyToSrgb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchDisplayCopyToWideScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchDisplayCopy32Bit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchCachedSixteenthCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstUseOfAnSrgbLookAlike)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LittleCmsOwnTransform)->Unit(benchmark::kMillisecond);

} // namespace

// The picture operations on camera-sized pictures: the viewer's display path
// (gamma and saturation on 1920 x 1080), the filters and median cut, and a
// filter and a tone operation on 4000 x 3000 and 6000 x 4000.
//
// LUMORA_BENCH_PICTURE may name a 24-bit picture file to use in place of the
// made-up picture of its size, so that other programs can be timed on the
// very same pixels (bench/compare.sh).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "../tests/test_support.h"

namespace lumora::test {
namespace {

// The picture LUMORA_BENCH_PICTURE names when it has this size and 24 bits,
// else a made-up photograph.
Handle sourcePicture(int32_t width, int32_t height)
{
    if (const char* path = std::getenv("LUMORA_BENCH_PICTURE"); path && *path) {
        Handle loaded(lumLoadImage(0, path));
        if (loaded) {
            const Picture& p = pictureIn(loaded.get());
            if (p.width() == width && p.height() == height && p.bitsPerPixel() == 24)
                return loaded;
        }
    }
    return photoPicture(width, height, 1920);
}

// One picture per size, made once; every iteration starts from its pixels.
struct Pictures {
    Handle source;
    Handle work;
    Pictures(int32_t width, int32_t height)
        : source(sourcePicture(width, height)), work(lumCreateImage(0, width, height, 24, 0))
    {
        reset();
    }
    void reset()
    {
        Picture& to = pictureIn(work.get());
        std::memcpy(to.pixels(), pictureIn(source.get()).pixels(), to.byteSize());
    }
};

Pictures& picturesOf(int32_t width, [[maybe_unused]] int32_t height)
{
    if (width == 1920) {
        static Pictures full(1920, 1080);
        return full;
    }
    if (width == 4000) {
        static Pictures large(4000, 3000);
        return large;
    }
    static Pictures huge(6000, 4000);
    return huge;
}

template <typename Operation>
void run(benchmark::State& state, Operation&& operation)
{
    const int32_t width = int32_t(state.range(0)), height = int32_t(state.range(1));
    Pictures& pictures = picturesOf(width, height);
    for (auto _ : state) {
        state.PauseTiming();
        pictures.reset();
        state.ResumeTiming();
        if (operation(pictures.work.get(), width, height) != 0)
            state.SkipWithError("operation failed");
    }
    state.SetItemsProcessed(state.iterations() * int64_t(width) * height);
}

void Gamma(benchmark::State& state)
{
    run(state, [](LumHandle* h, int32_t w, int32_t hh) {
        LumGammaParams params{0.8, 0, 0, 0, w, hh};
        return lumAdjustGamma(0, LUM_MODE_NO_UNDO, &params, h, nullptr);
    });
}

void Saturation(benchmark::State& state)
{
    run(state, [](LumHandle* h, int32_t w, int32_t hh) {
        LumQualityParams params{0, 0, -60, 0, 0, 0, 0, w, hh};
        return lumAdjustQuality(0, LUM_MODE_NO_UNDO, &params, h, nullptr);
    });
}

void Filter(benchmark::State& state, uint32_t mode)
{
    run(state, [mode](LumHandle* h, int32_t w, int32_t hh) {
        LumFilterParams params{};
        params.right = w;
        params.bottom = hh;
        return lumFilter(0, mode | LUM_MODE_NO_UNDO, &params, h, nullptr);
    });
}

void Median3x3(benchmark::State& state)
{
    Filter(state, 0x001);
}
void Blur5x5(benchmark::State& state)
{
    Filter(state, 0x041);
}

void MedianCut256(benchmark::State& state)
{
    const int32_t width = int32_t(state.range(0)), height = int32_t(state.range(1));
    Pictures& pictures = picturesOf(width, height);
    Handle destination(lumCreateImage(0, width, height, 8, 0));
    for (auto _ : state)
        if (lumDecolor(0, 0x300 | LUM_MODE_NO_UNDO, pictures.source.get(), destination.get(), nullptr) != 0)
            state.SkipWithError("median cut failed");
    state.SetItemsProcessed(state.iterations() * int64_t(width) * height);
}

BENCHMARK(Gamma)->Args({1920, 1080})->Args({4000, 3000})->Unit(benchmark::kMillisecond);
BENCHMARK(Saturation)->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(Median3x3)
    ->Args({1920, 1080})
    ->Args({4000, 3000})
    ->Args({6000, 4000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Blur5x5)->Args({1920, 1080})->Args({4000, 3000})->Args({6000, 4000})->Unit(benchmark::kMillisecond);
BENCHMARK(MedianCut256)->Args({1920, 1080})->Unit(benchmark::kMillisecond);

} // namespace
} // namespace lumora::test

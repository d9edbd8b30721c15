// The viewer's hot paths on a 6000 x 4000 photograph: loading the JPEG
// (against TurboJPEG's own full-size decode of the same file), the 0.3
// bilinear reduction, a fitted display copy, the colour count and the
// histogram.
#include <benchmark/benchmark.h>

#include <turbojpeg.h>

#include <random>

#include "../tests/test_support.h"
#include "services.h"

namespace lumora::test {
namespace {

constexpr int32_t kWidth = 6000;
constexpr int32_t kHeight = 4000;

// Plasma (midpoint displacement) plus noise, encoded at quality 90, 4:2:0.
struct LargeJpeg {
    TempDir dir;
    std::string path = dir.file("large.jpg");
    std::vector<uint8_t> bytes;

    LargeJpeg()
    {
        std::mt19937 random(6000);
        const int size = 4097;
        std::vector<float> plasma[3];
        for (auto& channel : plasma) {
            channel.assign(size_t(size) * size, 0);
            auto at = [&](int x, int y) -> float& { return channel[size_t(y) * size + size_t(x)]; };
            for (int corner = 0; corner < 4; ++corner)
                at((corner & 1) * (size - 1), (corner >> 1) * (size - 1)) = float(random() % 256);
            float amplitude = 128;
            for (int step = size - 1; step > 1; step /= 2, amplitude *= 0.55f) {
                const int half = step / 2;
                auto jitter = [&] { return (float(random() % 2001) / 1000.0f - 1.0f) * amplitude; };
                for (int y = half; y < size; y += step)
                    for (int x = half; x < size; x += step)
                        at(x, y) = (at(x - half, y - half) + at(x + half, y - half) +
                                    at(x - half, y + half) + at(x + half, y + half)) / 4 + jitter();
                for (int y = 0; y < size; y += half)
                    for (int x = (y / half % 2 == 0) ? half : 0; x < size; x += step) {
                        float total = 0;
                        int count = 0;
                        if (x >= half) { total += at(x - half, y); ++count; }
                        if (x + half < size) { total += at(x + half, y); ++count; }
                        if (y >= half) { total += at(x, y - half); ++count; }
                        if (y + half < size) { total += at(x, y + half); ++count; }
                        at(x, y) = total / float(count) + jitter();
                    }
            }
        }
        Handle picture(lumCreateImage(0, kWidth, kHeight, 24, 0));
        Picture& p = pictureIn(picture.get());
        for (int32_t y = 0; y < kHeight; ++y) {
            uint8_t* row = p.row(y);
            for (int32_t x = 0; x < kWidth; ++x)
                for (int c = 0; c < 3; ++c) {
                    const float v = plasma[c][size_t(y * (size - 1) / kHeight) * size +
                                              size_t(x * (size - 1) / kWidth)] +
                                    float(int(random() % 49) - 24);
                    row[3 * x + c] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
                }
        }
        LumCallback quality{};
        quality.function.quality = [](int32_t* q, uint64_t) { *q = 90; };
        if (lumSaveImage(4, picture.get(), path.c_str(), &quality) != LUM_OK)
            std::abort();
        bytes = readFile(path);
    }
};

LargeJpeg& largeJpeg()
{
    static LargeJpeg jpeg;
    return jpeg;
}

void TurboJpegDecode(benchmark::State& state)
{
    auto& jpeg = largeJpeg();
    tjhandle tj = tjInitDecompress();
    std::vector<uint8_t> out(size_t(kWidth) * 3 * kHeight);
    for (auto _ : state) {
        const auto bytes = readFile(jpeg.path); // the same file reading lumLoadImage does
        tjDecompress2(tj, bytes.data(), (unsigned long)bytes.size(), out.data(), kWidth, kWidth * 3,
                      kHeight, TJPF_BGR, 0);
        benchmark::DoNotOptimize(out.data());
    }
    tjDestroy(tj);
    state.counters["fileBytes"] = double(jpeg.bytes.size());
}
BENCHMARK(TurboJpegDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

void LoadImage(benchmark::State& state)
{
    auto& jpeg = largeJpeg();
    for (auto _ : state) {
        Handle h(lumLoadImage(0, jpeg.path.c_str()));
        benchmark::DoNotOptimize(h.get());
    }
}
BENCHMARK(LoadImage)->Unit(benchmark::kMillisecond)->UseRealTime();

LumTransform scaled(int32_t width, int32_t height, float scale)
{
    LumTransform t{};
    t.right = width;
    t.bottom = height;
    t.scaleX = t.scaleY = scale;
    return t;
}

void LoadAndReduce(benchmark::State& state)
{
    auto& jpeg = largeJpeg();
    for (auto _ : state) {
        Handle h(lumLoadImage(0, jpeg.path.c_str()));
        LumTransform t = scaled(kWidth, kHeight, 0.3f);
        lumCopy(0, 4, &t, h.get(), nullptr, nullptr);
        Handle reduced(lumCreateImage(0, t.outWidth, t.outHeight, 24, 0));
        lumCopy(0, 0x80000000, &t, h.get(), reduced.get(), nullptr);
        benchmark::DoNotOptimize(reduced.get());
    }
}
BENCHMARK(LoadAndReduce)->Unit(benchmark::kMillisecond)->UseRealTime();

Handle& loadedLarge()
{
    static Handle h(lumLoadImage(0, largeJpeg().path.c_str()));
    return h;
}

void ReduceBilinear(benchmark::State& state)
{
    LumHandle* source = loadedLarge().get();
    LumTransform t = scaled(kWidth, kHeight, 0.3f);
    lumCopy(0, 4, &t, source, nullptr, nullptr);
    Handle reduced(lumCreateImage(0, t.outWidth, t.outHeight, 24, 0));
    for (auto _ : state)
        lumCopy(0, 0x80000000, &t, source, reduced.get(), nullptr);
}
BENCHMARK(ReduceBilinear)->Unit(benchmark::kMillisecond)->UseRealTime();

// The image view turns pictures in quarter turns through the same copy.
void QuarterTurnReduction(benchmark::State& state)
{
    LumHandle* source = loadedLarge().get();
    LumTransform t = scaled(kWidth, kHeight, 0.3f);
    t.angle = 90;
    lumCopy(0, 4, &t, source, nullptr, nullptr);
    Handle reduced(lumCreateImage(0, t.outWidth, t.outHeight, 24, 0));
    for (auto _ : state)
        lumCopy(0, 0x80000000, &t, source, reduced.get(), nullptr);
}
BENCHMARK(QuarterTurnReduction)->Unit(benchmark::kMillisecond)->UseRealTime();

void FittedDisplayCopy(benchmark::State& state)
{
    Handle source = photoPicture(1800, 1200, 7);
    LumTransform t = scaled(1800, 1200, 1000.0f / 1800.0f);
    lumCopy(0, 4, &t, source.get(), nullptr, nullptr);
    Handle display(lumCreateImage(0, t.outWidth, t.outHeight, 24, 0));
    for (auto _ : state)
        lumCopy(0, 0, &t, source.get(), display.get(), nullptr);
    state.counters["width"] = t.outWidth;
    state.counters["height"] = t.outHeight;
}
BENCHMARK(FittedDisplayCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

void CountColours(benchmark::State& state)
{
    LumHandle* source = loadedLarge().get();
    int32_t colours = 0;
    for (auto _ : state)
        colours = lumCountColor(0, 0, source, nullptr);
    state.counters["colours"] = colours;
}
BENCHMARK(CountColours)->Unit(benchmark::kMillisecond)->UseRealTime();

void Histogram(benchmark::State& state)
{
    LumHandle* source = loadedLarge().get();
    for (auto _ : state) {
        LumHistogram histogram{};
        lumGetHistogram(0, source, &histogram, nullptr);
        benchmark::DoNotOptimize(histogram.peakCount[0]);
    }
}
BENCHMARK(Histogram)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace lumora::test

// The viewer's hot paths on a 6000 x 4000 photograph: loading the JPEG
// (against TurboJPEG's own full-size decode of the same file), the 0.3
// bilinear reduction, a fitted display copy, the colour count and the
// histogram.
#include <benchmark/benchmark.h>

#include <turbojpeg.h>

#include <chrono>
#include <cstdlib>
#include <random>

#include "../tests/test_support.h"
#include "model/services.h"

namespace lumora::test {
namespace {

// The 3:2 sides set the buffer sizes, the JPEG and the transforms of the large benchmarks, so they
// have to change together.
constexpr int32_t kWidth = 6000;
constexpr int32_t kHeight = 4000;

// Plasma (midpoint displacement) plus noise, encoded at quality 90, 4:2:0.
struct LargeJpeg {
    // Declared before path, whose initializer calls dir.file: members are initialized in
    // declaration order.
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
                        at(x, y) = (at(x - half, y - half) + at(x + half, y - half) + at(x - half, y + half) +
                                    at(x + half, y + half)) /
                                       4 +
                                   jitter();
                for (int y = 0; y < size; y += half)
                    for (int x = (y / half % 2 == 0) ? half : 0; x < size; x += step) {
                        float total = 0;
                        int count = 0;
                        if (x >= half) {
                            total += at(x - half, y);
                            ++count;
                        }
                        if (x + half < size) {
                            total += at(x + half, y);
                            ++count;
                        }
                        if (y >= half) {
                            total += at(x, y - half);
                            ++count;
                        }
                        if (y + half < size) {
                            total += at(x, y + half);
                            ++count;
                        }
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
                    const float v =
                        plasma[c][size_t(y * (size - 1) / kHeight) * size + size_t(x * (size - 1) / kWidth)] +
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

// Built on the first call and then shared. The benchmarks call it ahead of their timing loops, so
// making the picture is not timed.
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
        tjDecompress2(tj, bytes.data(), (unsigned long)bytes.size(), out.data(), kWidth, kWidth * 3, kHeight,
                      TJPF_BGR, 0);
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

// Covers the whole picture at one scale, with angle and destination offset zero. outWidth and
// outHeight stay 0 until a measuring lumCopy (mode 4) fills them, so that call must come before
// the destination is created.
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
        // Mode 4 measures without touching a destination, so null is allowed there. For 0.3 the
        // result is roughly 1800 x 1200.
        lumCopy(0, 4, &t, h.get(), nullptr, nullptr);
        Handle reduced(lumCreateImage(0, t.outWidth, t.outHeight, 24, 0));
        // The mode is LUM_MODE_NO_UNDO with a zero low byte: a plain copy that records no history.
        lumCopy(0, 0x80000000, &t, h.get(), reduced.get(), nullptr);
        benchmark::DoNotOptimize(reduced.get());
    }
}
BENCHMARK(LoadAndReduce)->Unit(benchmark::kMillisecond)->UseRealTime();

// One decoded picture shared by several benchmarks. They must treat it as read-only, or the
// results would depend on the order in which they run.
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
    // Measuring and allocation stay outside the loop, so the timing covers the copy alone, unlike
    // LoadAndReduce.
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
    // Must be set before the measuring call: the turn swaps the sides of the result, and the
    // destination is sized from it.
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
    // Fits the width to 1000 pixels: the scale is about 0.556, which takes the height of 1200 to
    // about 667.
    LumTransform t = scaled(1800, 1200, 1000.0f / 1800.0f);
    lumCopy(0, 4, &t, source.get(), nullptr, nullptr);
    // Created without LUM_FLAG_HISTORY, so the copies below can use mode 0 and still keep no undo
    // states.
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
    // Publishing the last count shows which colour load the time belongs to and keeps the result
    // in use.
    state.counters["colours"] = colours;
}
BENCHMARK(CountColours)->Unit(benchmark::kMillisecond)->UseRealTime();

void Histogram(benchmark::State& state)
{
    LumHandle* source = loadedLarge().get();
    for (auto _ : state) {
        // Zeroed anew in the loop because lumGetHistogram adds to the counts; a reused record
        // would pile up the totals of earlier iterations.
        LumHistogram histogram{};
        lumGetHistogram(0, source, &histogram, nullptr);
        benchmark::DoNotOptimize(histogram.peakCount[0]);
    }
}
BENCHMARK(Histogram)->Unit(benchmark::kMillisecond)->UseRealTime();

// The next-picture step on a 2 MP photograph (1732 x 1155) as the viewer
// takes it in a 1280 x 760 window on a 1920 x 1040 work area: the decode
// alone, the reduced load (0.739 to 1280 x 853), the display copies of the
// reduced picture (fitted at 0.6945 into the view, and the visible span at
// 200 %) and its histogram.
constexpr int32_t kSmallWidth = 1732;
constexpr int32_t kSmallHeight = 1155;
// Sensitive in its last digit: 1732 times this is about 1279.99997, which rounds to 1280 as a
// float before truncation, while the next smaller float gives 1279. The height comes to 853.58,
// cut to 853.
constexpr float kSmallReduction = 0.739030004f;
// Applied to the reduced picture: 1280 times this is 889.00 and 853 times this is 592.4.
constexpr float kSmallFit = 0.694531262f;

// LUMORA_BENCH_2MP may name a 1732 x 1155 JPEG to use in place of the one
// made from the large picture (such as the viewer benchmark's, made from the
// 24 MP sample: its decode is far quicker than that of the noisy one here).
struct SmallJpeg {
    // This initializer runs before the constructor body, so the large picture is made even when
    // the environment variable supplies a file.
    std::string path = largeJpeg().dir.file("two-mp.jpg");
    SmallJpeg()
    {
        if (const char* given = std::getenv("LUMORA_BENCH_2MP"); given && *given) {
            LumLoadInfo info{};
            // A null reduction loads the file whole. If decoding fails, info.width is 0, the size
            // test does not match and the made-up picture is used instead.
            Handle probe(lumLoadReducedImage(0, given, nullptr, 0, &info));
            if (info.width == kSmallWidth && info.height == kSmallHeight) {
                path = given;
                return;
            }
        }
        // Averaged over boxes, as a smooth scaling would make it (the noise
        // of the large picture mostly averages out).
        Handle large(lumLoadImage(0, largeJpeg().path.c_str()));
        const Picture& from = pictureIn(large.get());
        Handle small(lumCreateImage(0, kSmallWidth, kSmallHeight, 24, 0));
        Picture& to = pictureIn(small.get());
        for (int32_t y = 0; y < kSmallHeight; ++y) {
            // One box ends where the next begins, so no source row is skipped or used twice: y 0
            // takes rows 0 to 2, y 1 rows 3 to 5, and y 1154 ends at 4000.
            const int32_t y0 = y * kHeight / kSmallHeight, y1 = (y + 1) * kHeight / kSmallHeight;
            for (int32_t x = 0; x < kSmallWidth; ++x) {
                const int32_t x0 = x * kWidth / kSmallWidth, x1 = (x + 1) * kWidth / kSmallWidth;
                for (int c = 0; c < 3; ++c) {
                    int32_t total = 0;
                    for (int32_t sy = y0; sy < y1; ++sy)
                        for (int32_t sx = x0; sx < x1; ++sx)
                            total += from.row(sy)[3 * sx + c];
                    // Boxes are 3 or 4 pixels on a side, so the divisor lies between 9 and 16 and
                    // the truncated mean fits a byte.
                    to.row(y)[3 * x + c] = uint8_t(total / ((y1 - y0) * (x1 - x0)));
                }
            }
        }
        LumCallback quality{};
        quality.function.quality = [](int32_t* q, uint64_t) { *q = 90; };
        if (lumSaveImage(4, small.get(), path.c_str(), &quality) != LUM_OK)
            std::abort();
    }
};

SmallJpeg& smallJpeg()
{
    static SmallJpeg jpeg;
    return jpeg;
}

void TurboJpegDecode2MP(benchmark::State& state)
{
    // Read once ahead of the loop, so this times decoding from memory, whereas TurboJpegDecode
    // includes the file reading.
    const auto bytes = readFile(smallJpeg().path);
    tjhandle tj = tjInitDecompress();
    std::vector<uint8_t> out(size_t(kSmallWidth) * 3 * kSmallHeight);
    for (auto _ : state) {
        tjDecompress2(tj, bytes.data(), (unsigned long)bytes.size(), out.data(), kSmallWidth, kSmallWidth * 3,
                      kSmallHeight, TJPF_BGR, 0);
        benchmark::DoNotOptimize(out.data());
    }
    tjDestroy(tj);
}
BENCHMARK(TurboJpegDecode2MP)->Unit(benchmark::kMillisecond)->UseRealTime();

void LoadReduced2MP(benchmark::State& state)
{
    const std::string& path = smallJpeg().path;
    // Ignores the size it is given and returns the fixed scale. Having no capture, the lambda
    // converts to the plain function pointer LumReductionFn.
    auto reduction = [](int32_t, int32_t, int32_t, uint64_t) { return kSmallReduction; };
    for (auto _ : state) {
        LumLoadInfo info{};
        Handle h(lumLoadReducedImage(0, path.c_str(), reduction, 0, &info));
        benchmark::DoNotOptimize(h.get());
    }
}
BENCHMARK(LoadReduced2MP)->Unit(benchmark::kMillisecond)->UseRealTime();

// The two above in turns within each iteration, so the ratio holds while the
// machine's speed drifts: load_per_decode is what the reduced load costs
// against the decode alone.
void LoadReducedPerDecode2MP(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const std::string& path = smallJpeg().path;
    auto reduction = [](int32_t, int32_t, int32_t, uint64_t) { return kSmallReduction; };
    tjhandle tj = tjInitDecompress();
    std::vector<uint8_t> out(size_t(kSmallWidth) * 3 * kSmallHeight);
    double decodeSeconds = 0, loadSeconds = 0;
    bool decodeFirst = true;
    for (auto _ : state) {
        auto decode = [&] {
            const auto start = Clock::now();
            const auto bytes = readFile(path); // the same file reading the load does
            tjDecompress2(tj, bytes.data(), (unsigned long)bytes.size(), out.data(), kSmallWidth,
                          kSmallWidth * 3, kSmallHeight, TJPF_BGR, 0);
            decodeSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        };
        auto load = [&] {
            const auto start = Clock::now();
            LumLoadInfo info{};
            Handle h(lumLoadReducedImage(0, path.c_str(), reduction, 0, &info));
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            loadSeconds += seconds;
            state.SetIterationTime(seconds);
        };
        if (decodeFirst) {
            decode();
            load();
        } else {
            load();
            decode();
        }
        decodeFirst = !decodeFirst;
    }
    tjDestroy(tj);
    state.counters["decode_ms"] = 1000.0 * decodeSeconds / double(state.iterations());
    state.counters["load_per_decode"] = loadSeconds / decodeSeconds;
}
BENCHMARK(LoadReducedPerDecode2MP)->Unit(benchmark::kMillisecond)->UseManualTime();

// A 3-megapixel camera photo stored on its side (orientation 6), reduced as
// the viewer's fitted window asks: 0: upright, at the scale that fills the
// window's width with the portrait (a larger copy, which a reduction chosen
// on the upright size would give); 1: as stored, at the landscape's scale;
// 2: upright at the landscape's scale, as the viewer asks for it, the same
// blend as 1, so that the two differ by the turning alone.
void LoadReducedCamera(benchmark::State& state)
{
    const std::string path = std::string(PELORA_SHARED_DIR) + "/data/exif-samples/jpg/hdr/canon_hdr_YES.jpg";
    static const float scales[] = {1280.0f / 1536.0f, 1280.0f / 2048.0f, 1280.0f / 2048.0f};
    const uint32_t flags = state.range(0) == 1 ? 0 : LUM_FLAG_UPRIGHT;
    auto reduction = [](int32_t, int32_t, int32_t, uint64_t user) { return scales[user]; };
    for (auto _ : state) {
        LumLoadInfo info{};
        Handle h(lumLoadReducedImage(flags, path.c_str(), reduction, uint64_t(state.range(0)), &info));
        if (!h) {
            state.SkipWithError("camera photo missing");
            return;
        }
    }
}
BENCHMARK(LoadReducedCamera)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The blend of the reduced load on its own: the same copy from a picture
// already decoded.
void Reduce2MP(benchmark::State& state)
{
    // Static because the benchmark function may be entered several times while the iteration count
    // is being settled; the file is decoded on the first entry.
    static Handle source(lumLoadImage(0, smallJpeg().path.c_str()));
    LumTransform t = scaled(kSmallWidth, kSmallHeight, kSmallReduction);
    lumCopy(0, 4, &t, source.get(), nullptr, nullptr);
    Handle reduced(lumCreateImage(0, t.outWidth, t.outHeight, 24, 0));
    for (auto _ : state)
        lumCopy(0, 0x80000000, &t, source.get(), reduced.get(), nullptr);
}
BENCHMARK(Reduce2MP)->Unit(benchmark::kMillisecond)->UseRealTime();

Handle& reducedSmall()
{
    // The lambda runs once and gathers the callback and the info record that the load needs into a
    // single initializer.
    static Handle h = [] {
        auto reduction = [](int32_t, int32_t, int32_t, uint64_t) { return kSmallReduction; };
        LumLoadInfo info{};
        return Handle(lumLoadReducedImage(0, smallJpeg().path.c_str(), reduction, 0, &info));
    }();
    return h;
}

// The view's copy: the whole picture fitted (with the view's 2-pixel
// margin), or at 200 % the span of a 1258 x 700 view at the picture's centre.
void DisplayCopy2MP(benchmark::State& state)
{
    LumHandle* source = reducedSmall().get();
    const Picture& p = pictureIn(source);
    // The registered argument picks the case: 0 is the fitted copy, 1 the 200 % span.
    const bool zoomed = state.range(0) != 0;
    LumTransform t = scaled(p.width(), p.height(), zoomed ? 2.0f : kSmallFit);
    int32_t width = 0, height = 0;
    if (zoomed) {
        width = 1258;
        height = 700;
        // At 200 % the source span is half the view, 629 x 350. Centred in 1280 x 853 it runs from
        // 325 to 954 and from 251 to 601, and doubling fills 1258 x 700 exactly.
        t.left = (p.width() - width / 2) / 2;
        t.top = (p.height() - height / 2) / 2;
        t.right = t.left + width / 2;
        t.bottom = t.top + height / 2;
    }
    lumCopy(0, 4, &t, source, nullptr, nullptr);
    if (!zoomed) {
        // Set after measuring, since the display needs the measured size plus the offset. The
        // margin lies at the left and top; the copy reaches the right and bottom edges.
        t.destX = t.destY = 2;
        width = t.outWidth + 2;
        height = t.outHeight + 2;
    }
    Handle display(lumCreateImage(0, width, height, 24, 0));
    for (auto _ : state)
        lumCopy(0, 0, &t, source, display.get(), nullptr);
    state.counters["width"] = t.outWidth;
    state.counters["height"] = t.outHeight;
}
BENCHMARK(DisplayCopy2MP)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void Histogram2MP(benchmark::State& state)
{
    LumHandle* source = reducedSmall().get();
    for (auto _ : state) {
        // Starts from zero in each iteration for the same reason as in Histogram: the call
        // accumulates.
        LumHistogram histogram{};
        lumGetHistogram(0, source, &histogram, nullptr);
        benchmark::DoNotOptimize(histogram.peakCount[0]);
    }
}
BENCHMARK(Histogram2MP)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace lumora::test

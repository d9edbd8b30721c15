// Six sampled histograms (red, green, blue, luminance, hue, chroma) with the
// peak of each. The hue and chroma values are the side panel's own scales:
// hue counts only angles of about -90 to +90 degrees, chroma only nearly
// neutral colours; both quirks are part of what the panel has always shown.
// The counting itself is in histogram_rows.cpp.
#include <memory>

#include "histogram/histogram_rows.h"
#include "model/handle.h"
#include "model/progress.h"
#include "operations.h"

namespace lumora {

namespace {

int32_t samplingStep(int64_t pixels)
{
    if (pixels > 5000000)
        return 8;
    if (pixels <= 2500000)
        return 2;
    return 4;
}

void findPeak(const uint32_t* bins, uint32_t& peakBin, uint32_t& peakCount)
{
    uint32_t best = bins[0];
    for (uint32_t i = 1; i < 256; ++i) {
        if (bins[i] > best) {
            best = bins[i];
            peakBin = i;
        }
    }
    peakCount = best;
}

} // namespace

int32_t getHistogram(LumHandle* handle, LumHistogram* histogram, const LumCallback* callback)
{
    const Picture* picture = pictureOf(handle);
    if (!picture || !histogram)
        return LUM_ERROR;
    LumHistogram& h = *histogram;
    h.bitsPerPixel = uint32_t(picture->bitsPerPixel());
    const int32_t width = picture->width(), height = picture->height();
    const int64_t pixels = int64_t(width) * height;
    const int32_t step = samplingStep(pixels);
    ProgressReporter progress(callback, LUM_PROGRESS_HISTOGRAM, pixels / (int64_t(step) * step));

    // The counts do not depend on the order of the samples, so they are taken
    // row by row, along the memory, rather than column by column, into local
    // tables that are added to the caller's record at the end.
    auto counts = std::make_unique<HistogramCounts>();
    const int32_t bytesPerPixel = picture->bitsPerPixel() / 8;
    const int32_t samples = (width + step - 1) / step;
    for (int32_t y = 0; y < height; y += step) {
        if (bytesPerPixel == 3 || bytesPerPixel == 4) {
            countSamples(picture->row(y), samples, step * bytesPerPixel, picture->stride(), *counts);
        } else {
            int32_t bins[6];
            for (int32_t x = 0, k = 0; x < width; x += step, ++k) {
                const uint32_t color = picture->colorAt(x, y);
                binsOf(redOf(color), greenOf(color), blueOf(color), bins);
                for (int channel = 0; channel < 6; ++channel)
                    ++counts->bins[k % HistogramCounts::kCopies][channel][bins[channel]];
            }
        }
        progress.advanceBy(samples);
    }
    counts->addTo(h);
    const uint32_t* tables[6] = {h.red, h.green, h.blue, h.luminance, h.hue, h.chroma};
    for (int i = 0; i < 6; ++i)
        findPeak(tables[i], h.peakBin[i], h.peakCount[i]);
    progress.finish();
    return LUM_OK;
}

} // namespace lumora

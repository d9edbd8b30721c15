// Six sampled histograms (red, green, blue, luminance, hue, chroma) with the
// peak of each. The hue and chroma values are the side panel's own scales:
// hue counts only angles of about -90 to +90 degrees, chroma only nearly
// neutral colours; both quirks are part of what the panel has always shown.
#include <cmath>

#include "handle.h"
#include "hue_scale.h"
#include "operations.h"
#include "progress.h"

namespace lumora {

namespace {

struct Tones {
    int32_t luminance = 0;
    int32_t hue = 0;
    int32_t chroma = 0;
};

// Values outside the bins are only ever tested for being outside, so the
// trigonometry is skipped where the result is sure to fall outside: a chroma
// with Cr² + Cb² >= 1.02 gives at least trunc(1.0099 * 255) = 257, and a hue
// with Cb < 0 and |Cb| > |Cr| / 50 lies more than 1.1 degrees beyond +-90
// degrees, which gives at most -1 or at least 256.
constexpr int32_t kOutside = -1000;

inline Tones tonesOf(uint32_t color)
{
    const double r = redOf(color), g = greenOf(color), b = blueOf(color);
    Tones t;
    t.luminance = int32_t(0.2989 * r + 0.5866 * g + 0.1145 * b);
    const double cb = 0.5 * b - (0.3312 * g + 0.1688 * r);
    const double cr = 0.5 * r - 0.4184 * g - 0.0816 * b;
    if (cb == 0)
        t.hue = 0;
    else if (cb < 0 && -cb * 50 > std::fabs(cr))
        t.hue = kOutside;
    else
        t.hue = hueValue(cr, cb);
    const double square = cr * cr + cb * cb;
    t.chroma = square >= 1.02 ? kOutside : int32_t(std::sqrt(square) * 255);
    return t;
}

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
    uint32_t counts[6][256] = {};
    uint32_t previous = 0;
    Tones tones = tonesOf(0);
    auto count = [&counts, &previous, &tones](uint32_t color) {
        if (color != previous) {
            tones = tonesOf(color);
            previous = color;
        }
        ++counts[0][redOf(color)];
        ++counts[1][greenOf(color)];
        ++counts[2][blueOf(color)];
        ++counts[3][tones.luminance];
        if (uint32_t(tones.hue) <= 255)
            ++counts[4][tones.hue];
        if (uint32_t(tones.chroma) <= 255)
            ++counts[5][tones.chroma];
    };
    const int32_t bytesPerPixel = picture->bitsPerPixel() / 8;
    for (int32_t y = 0; y < height; y += step) {
        if (bytesPerPixel == 3 || bytesPerPixel == 4) {
            const size_t advance = size_t(step) * size_t(bytesPerPixel);
            const uint8_t* p = picture->row(y);
            for (int32_t x = 0; x < width; x += step, p += advance)
                count(packColor(p[2], p[1], p[0]));
        } else {
            for (int32_t x = 0; x < width; x += step)
                count(picture->colorAt(x, y));
        }
        progress.advanceBy((width + step - 1) / step);
    }
    uint32_t* totals[6] = {h.red, h.green, h.blue, h.luminance, h.hue, h.chroma};
    for (int i = 0; i < 6; ++i)
        for (int bin = 0; bin < 256; ++bin)
            totals[i][bin] += counts[i][bin];
    const uint32_t* tables[6] = {h.red, h.green, h.blue, h.luminance, h.hue, h.chroma};
    for (int i = 0; i < 6; ++i)
        findPeak(tables[i], h.peakBin[i], h.peakCount[i]);
    progress.finish();
    return LUM_OK;
}

} // namespace lumora

// Tone adjustments: contrast stretch, gamma curve and the caller's tone curve.
// Deep pictures change pixel by pixel inside the rectangle; paletted pictures
// change through their palette, whatever the rectangle.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "luminance_rows.h"
#include "op_support.h"
#include "operations.h"
#include "tone_rules.h"

namespace lumora {

namespace {

// Values of the low byte of mode. Any other value stretches the rectangle between its darkest and
// lightest samples.
constexpr uint32_t kStretchHistogram = 0;
constexpr uint32_t kStretchAmount = 1;
constexpr uint32_t kStretchWholeImage = 2;

// The luminance range a stretch maps onto 0 ... 255.
struct ToneRange {
    double low = 0;
    // Used as a divisor, so both measuring functions replace 0 by 1. It can be negative when the
    // requested amount exceeds the measured spread.
    double range = 1;
};

// Samples the rectangle in a checkerboard (column x contributes the rows
// top + (x mod 2), + 2, ...), which halves the work and still sees every
// region of the picture.
ToneRange measureRegion(const Picture& picture, const Rect& region, uint32_t stretch, int32_t amount)
{
    std::vector<uint32_t> row(size_t(region.width()));
    uint64_t bins[256] = {};
    double low = 0, high = 0;
    bool seen = false;
    for (int32_t y = region.top; y < region.bottom; ++y) {
        pixels::readRow(picture, y, region.left, region.width(), row.data());
        // Sampled when (y - top) and x have the same parity.
        int32_t x = region.left;
        // With left = 3 and top = 5, row 5 starts at column 4 and row 6 at column 3. In a region
        // one column wide, every other row therefore contributes nothing.
        if ((uint32_t(x) & 1u) != (uint32_t(y - region.top) & 1u))
            ++x;
        for (; x < region.right; x += 2) {
            const double luminance = ops::luminanceOf(row[size_t(x - region.left)]);
            if (stretch == kStretchHistogram) {
                // Clamping keeps the index within the 256 bins even if rounding carries the
                // luminance slightly past either end.
                ++bins[clampTruncate(luminance)];
            } else if (!seen) {
                low = high = luminance;
                seen = true;
            } else {
                low = std::min(low, luminance);
                high = std::max(high, luminance);
            }
        }
    }
    ToneRange result;
    if (stretch == kStretchHistogram) {
        // Levels holding less than a hundredth of the most frequent level do
        // not count: a few stray pixels must not pin the stretch.
        const uint64_t largest = *std::max_element(bins, bins + 256);
        int first = -1, last = -1;
        for (int i = 0; i < 256; ++i) {
            // The integer division drops levels under one percent: with largest = 5000, a level
            // counted 50 times gives 1 and stays, while 49 gives 0 and is ignored. Testing largest
            // first avoids dividing by zero when nothing was sampled.
            if (largest && bins[i] * 100 / largest != 0) {
                if (first < 0)
                    first = i;
                last = i;
            }
        }
        // If levels 40 to 200 survive, low is 40 and range is 160.
        result.low = first < 0 ? 0 : first;
        result.range = first < 0 ? 0 : last - first;
    } else {
        result.low = low;
        result.range = high - low;
        // A positive amount narrows the range and so steepens the stretch: a spread of 180 with
        // amount 30 leaves 150. A negative amount widens it and flattens the result. The low end
        // stays where it was measured.
        if (stretch == kStretchAmount)
            result.range -= amount;
    }
    // A single flat tone has no spread, and the stretch divides by this value.
    if (result.range == 0)
        result.range = 1;
    return result;
}

// Measures every palette entry, whether or not a pixel uses it. There are no pixel counts here, so
// the histogram mode falls back to the plain darkest-to-lightest range.
ToneRange measurePalette(const Picture& picture, uint32_t stretch, int32_t amount)
{
    double low = 0, high = 0;
    for (int32_t i = 0; i < picture.paletteSize(); ++i) {
        const double luminance = ops::luminanceOf(pixels::paletteColor(picture, i));
        low = i == 0 ? luminance : std::min(low, luminance);
        high = i == 0 ? luminance : std::max(high, luminance);
    }
    ToneRange result{low, high - low};
    if (stretch == kStretchAmount)
        result.range -= amount;
    if (result.range == 0)
        result.range = 1;
    return result;
}

Rect rectOf(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    return Rect{left, top, right, bottom};
}

// Shared tail of both gamma entry points. The caller must already have checked the handle and
// normalised the region, because neither is tested again here.
int32_t applyCurve(uint32_t mode, const uint8_t* curve, int32_t channel, const Rect& region,
                   LumHandle* handle, const LumCallback* callback, int32_t kind, UndoAction action)
{
    Picture& picture = *pictureOf(handle);
    auto transform = [&](uint32_t color) { return tone::curveColor(color, curve, channel); };
    if (picture.isPaletted()) {
        ProgressReporter progress(callback, kind, picture.paletteSize());
        ops::mapPalette(picture, transform);
        progress.finish();
    } else {
        ProgressReporter progress(callback, kind, int64_t(region.width()) * region.height());
        // Only the low four bits choose the path, so 0x12 counts as channel 2, while curveColor
        // still receives the whole value. Single channels go through the memoised per-colour rule;
        // everything else takes the row-wise luminance path.
        const int32_t which = channel & 15;
        if (which >= 1 && which <= 3) {
            ops::mapRegion(picture, region, progress, transform);
        } else {
            ops::LuminanceRows rows(region.width());
            rows.run(picture, region, progress, 0, rows.curve(curve));
        }
        progress.finish();
    }
    return ops::finishChange(handle, mode, action);
}

} // namespace

// Stretches the luminance range found by measuring the picture first. Apart from the early return
// for a zero amount, the caller's rectangle is normalised in place, so params may come back
// changed.
int32_t adjustContrast(uint32_t mode, LumContrastParams* params, LumHandle* handle,
                       const LumCallback* callback)
{
    Picture* picture = pictureOf(handle);
    if (!picture || !params)
        return LUM_ERROR;
    const uint32_t stretch = mode & 0xFFu;
    if (stretch == kStretchAmount) {
        // The limits themselves are accepted, and amount is checked only in the mode that uses it.
        if (params->amount > 101 || params->amount < -101)
            return LUM_ERROR;
        if (params->amount == 0)
            return LUM_OK; // nothing to stretch: not even the rectangle is looked at
    }
    if (!normaliseRect(params->left, params->top, params->right, params->bottom, picture->width(),
                       picture->height()))
        return LUM_ERROR;
    const Rect region = rectOf(params->left, params->top, params->right, params->bottom);
    const int32_t channel = params->channel;

    if (picture->isPaletted()) {
        // A palette is shared by the whole picture, so the rectangle, though validated above, has
        // no influence on this branch.
        if (stretch == kStretchWholeImage)
            return LUM_ERROR_PALETTED;
        // The range must be complete before mapPalette starts, since that overwrites the entries
        // being measured.
        const ToneRange range = measurePalette(*picture, stretch, params->amount);
        ProgressReporter progress(callback, LUM_PROGRESS_CONTRAST, picture->paletteSize(), true);
        ops::mapPalette(*picture, [&](uint32_t color) {
            return tone::stretchColor(color, range.low, range.range, channel);
        });
        progress.finish();
        return ops::finishChange(handle, mode, UndoAction::Contrast);
    }

    // Measuring has to finish before rows.run, which rewrites the same pixels in place.
    const ToneRange range = measureRegion(*picture, region, stretch, params->amount);
    // Mode 2 measures in the rectangle but stretches the whole picture.
    const Rect target =
        stretch == kStretchWholeImage ? Rect{0, 0, picture->width(), picture->height()} : region;
    ProgressReporter progress(callback, LUM_PROGRESS_CONTRAST, int64_t(target.width()) * target.height(),
                              true);
    // The row buffers are sized by the target, not the measured region: in mode 2 the target can
    // be wider, and buffers of the region's width would be overrun.
    ops::LuminanceRows rows(target.width());
    rows.run(*picture, target, progress, channel, ops::LuminanceRows::Stretch{range.low, range.range});
    progress.finish();
    return ops::finishChange(handle, mode, UndoAction::Contrast);
}

// Turns the exponent into a 256-entry curve and applies it like a caller's tone curve.
int32_t adjustGamma(uint32_t mode, LumGammaParams* params, LumHandle* handle, const LumCallback* callback)
{
    Picture* picture = pictureOf(handle);
    if (!picture || !params)
        return LUM_ERROR;
    // Written as "inside" so that a NaN exponent is refused too.
    if (!(params->gamma >= 0.01 && params->gamma <= 5.01))
        return LUM_ERROR;
    // This return comes before the rectangle is examined, so an exponent such as 1.0 succeeds even
    // with an unusable rectangle and records no history.
    if (params->gamma > 0.999 && params->gamma < 1.009)
        return LUM_OK; // close enough to the identity to change nothing
    if (!normaliseRect(params->left, params->top, params->right, params->bottom, picture->width(),
                       picture->height()))
        return LUM_ERROR;
    // A local array is enough, because applyCurve finishes with the curve before it returns.
    uint8_t curve[256];
    tone::gammaCurve(params->gamma, curve);
    return applyCurve(mode, curve, params->channel,
                      rectOf(params->left, params->top, params->right, params->bottom), handle, callback,
                      LUM_PROGRESS_GAMMA, UndoAction::Gamma);
}

// Applies the caller's own curve directly. There is no shortcut for an identity curve: it still
// runs over the picture and goes through finishChange like any other.
int32_t adjustGamma2(uint32_t mode, LumToneCurveParams* params, LumHandle* handle,
                     const LumCallback* callback)
{
    Picture* picture = pictureOf(handle);
    if (!picture || !params)
        return LUM_ERROR;
    if (!normaliseRect(params->left, params->top, params->right, params->bottom, picture->width(),
                       picture->height()))
        return LUM_ERROR;
    return applyCurve(mode, params->curve, params->channel,
                      rectOf(params->left, params->top, params->right, params->bottom), handle, callback,
                      LUM_PROGRESS_TONE_CURVE, UndoAction::ToneCurve);
}

} // namespace lumora

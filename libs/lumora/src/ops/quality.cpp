// Quality adjustment: hue, brightness and saturation in the luminance-
// chrominance plane, optionally sparing the colours near a reference colour.
#include <cstdint>

#include "op_support.h"
#include "operations.h"
#include "quality_rows.h"
#include "tone_rules.h"

namespace lumora {

namespace {

constexpr uint32_t kSelective = 0x100;

bool within(int32_t value, int32_t limit)
{
    return value >= -limit && value <= limit;
}

} // namespace

int32_t adjustQuality(uint32_t mode, const LumQualityParams* params, LumHandle* handle,
                      const LumCallback* callback)
{
    Picture* picture = pictureOf(handle);
    if (!picture || !params)
        return LUM_ERROR;
    // A private copy: unlike the other operations this one never rewrites the
    // caller's rectangle.
    LumQualityParams own = *params;
    if (!within(own.hue, 181) || !within(own.brightness, 101) || !within(own.saturation, 101))
        return LUM_ERROR;
    // The threshold is checked only for plain selective mode; with any other
    // high bit set (bit 31 included) any threshold is taken as it is.
    if ((mode & 0xFFFFFF00u) == kSelective && (own.threshold < 0 || own.threshold > 65536))
        return LUM_ERROR;
    if (!normaliseRect(own.left, own.top, own.right, own.bottom, picture->width(), picture->height()))
        return LUM_ERROR;

    const bool selective = (mode & kSelective) != 0;
    const tone::QualityShift shift{own.hue, own.brightness, own.saturation};
    const uint32_t reference = uint32_t(own.reference) & 0xFFFFFFu;
    const int32_t threshold = own.threshold;

    if (picture->isPaletted()) {
        // For palettes a threshold of 65536 or more protects nothing.
        const bool protects = selective && threshold < 65536;
        ProgressReporter progress(callback, LUM_PROGRESS_QUALITY, picture->paletteSize());
        ops::mapPalette(*picture, [&](uint32_t color) {
            if (protects && tone::squaredDistance(color, reference) < threshold)
                return color;
            return tone::shiftQuality(color, shift);
        });
        progress.finish();
    } else {
        const Rect region{own.left, own.top, own.right, own.bottom};
        ProgressReporter progress(callback, LUM_PROGRESS_QUALITY, int64_t(region.width()) * region.height());
        const int32_t width = region.width();
        ops::QualityRows rows(shift, width);
        std::vector<uint32_t> source(static_cast<size_t>(width)), result(static_cast<size_t>(width));
        std::vector<uint8_t> doubtful(static_cast<size_t>(width));
        for (int32_t y = region.top; y < region.bottom; ++y) {
            pixels::readRow(*picture, y, region.left, width, source.data());
            result = source;
            rows.run(result.data(), doubtful.data(), width);
            for (int32_t x = 0; x < width; ++x) {
                const uint32_t color = source[size_t(x)];
                if (selective && tone::squaredDistance(color, reference) < threshold)
                    result[size_t(x)] = color;
                else if (doubtful[size_t(x)])
                    result[size_t(x)] = tone::shiftQuality(color, shift);
            }
            pixels::writeRow(*picture, y, region.left, width, result.data());
            progress.advanceBy(width);
        }
        progress.finish();
    }
    return ops::finishChange(handle, mode, UndoAction::Quality);
}

} // namespace lumora

#include "luminance_rows.h"

namespace lumora::ops {

// Four doubles per instruction where the processor has them; the arithmetic
// (no fused multiply-add in either clone) and so the bytes are the same.
#define LUMORA_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))

LUMORA_WIDE_VECTORS void LuminanceRows::split(int32_t width)
{
    const uint32_t* __restrict colors = colors_.data();
    uint32_t* __restrict source = source_.data();
    double* __restrict y = y_.data();
    double* __restrict cb = cb_.data();
    double* __restrict cr = cr_.data();
    for (int32_t x = 0; x < width; ++x) {
        const uint32_t c = colors[x];
        source[x] = c;
        const double red = double(c & 0xFFu), green = double((c >> 8) & 0xFFu),
                     blue = double((c >> 16) & 0xFFu);
        y[x] = 0.2989 * red + 0.5866 * green + 0.1145 * blue;
        cb[x] = 0.5 * blue - (0.1688 * red + 0.3312 * green);
        cr[x] = 0.5 * red - 0.4184 * green - 0.0816 * blue;
    }
}

// The way back with the lift: when a component comes out negative, Y is
// raised by the most negative one and the three are computed again. Raising
// by m = min(0, R, G, B) always is the same thing, since m = 0 leaves Y as it
// is, and keeps the loop free of branches.
LUMORA_WIDE_VECTORS void LuminanceRows::join(int32_t width)
{
    uint32_t* __restrict colors = colors_.data();
    const double* __restrict y = y_.data();
    const double* __restrict cb = cb_.data();
    const double* __restrict cr = cr_.data();
    for (int32_t x = 0; x < width; ++x) {
        double red = 0.999859 * y[x] + 1.14265e-5 * cb[x] + 1.402087703 * cr[x];
        double green = 0.999864 * y[x] - 0.344102 * cb[x] - 0.714225835 * cr[x];
        double blue = 1.001063054 * y[x] + 1.771795196 * cb[x] + 0.000231069 * cr[x];
        double lowest = red < 0.0 ? red : 0.0;
        lowest = green < lowest ? green : lowest;
        lowest = blue < lowest ? blue : lowest;
        const double lifted = y[x] - lowest;
        red = 0.999859 * lifted + 1.14265e-5 * cb[x] + 1.402087703 * cr[x];
        green = 0.999864 * lifted - 0.344102 * cb[x] - 0.714225835 * cr[x];
        blue = 1.001063054 * lifted + 1.771795196 * cb[x] + 0.000231069 * cr[x];
        // Clamp to 0 ... 255, then truncate.
        red = red > 0.0 ? (red < 255.0 ? red : 255.0) : 0.0;
        green = green > 0.0 ? (green < 255.0 ? green : 255.0) : 0.0;
        blue = blue > 0.0 ? (blue < 255.0 ? blue : 255.0) : 0.0;
        colors[x] = uint32_t(int32_t(red)) | (uint32_t(int32_t(green)) << 8) |
                    (uint32_t(int32_t(blue)) << 16);
    }
}

LuminanceRows::Curve LuminanceRows::curve(const uint8_t table[256])
{
    Curve result{};
    for (int i = 0; i < 256; ++i)
        result.levels[i] = table[i];
    result.index = index_.data();
    return result;
}

LUMORA_WIDE_VECTORS void LuminanceRows::Curve::operator()(double* __restrict y, int32_t count) const
{
    int32_t* __restrict at = index;
    for (int32_t x = 0; x < count; ++x)
        at[x] = int32_t(y[x] > 0.0 ? (y[x] < 255.0 ? y[x] : 255.0) : 0.0);
    for (int32_t x = 0; x < count; ++x)
        y[x] = levels[at[x]];
}

LUMORA_WIDE_VECTORS void LuminanceRows::Stretch::operator()(double* __restrict y, int32_t count) const
{
    for (int32_t x = 0; x < count; ++x)
        y[x] = (y[x] - low) * 255.0 / range;
}

void LuminanceRows::keepOtherChannels(int32_t width, int32_t channel)
{
    const uint32_t keep = channel == 1 ? 0xFFFF00u : channel == 2 ? 0xFF00FFu : 0x00FFFFu;
    for (int32_t x = 0; x < width; ++x)
        colors_[size_t(x)] = (colors_[size_t(x)] & ~keep & 0xFFFFFFu) | (source_[size_t(x)] & keep);
}

} // namespace lumora::ops

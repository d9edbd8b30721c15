#include "luminance_rows.h"

namespace lumora::ops {

// Four doubles per instruction where the processor has them; the arithmetic
// (no fused multiply-add in either clone) and so the bytes are the same.
#define LUMORA_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))

namespace {

// Y, Cb and Cr of one pixel, exactly as toYCbCr computes them.
inline __attribute__((always_inline)) void toTriple(double red, double green, double blue, double& y,
                                                     double& cb, double& cr)
{
    y = 0.2989 * red + 0.5866 * green + 0.1145 * blue;
    cb = 0.5 * blue - (0.1688 * red + 0.3312 * green);
    cr = 0.5 * red - 0.4184 * green - 0.0816 * blue;
}

// The way back with the lift: when a component comes out negative, Y is
// raised by the most negative one and the three are computed again. Raising
// by m = min(0, R, G, B) always is the same thing, since m = 0 leaves Y as it
// is, and keeps the loop free of branches. Then clamp to 0 ... 255 and truncate.
inline __attribute__((always_inline)) void fromTriple(double y, double cb, double cr, uint32_t& red,
                                                       uint32_t& green, uint32_t& blue)
{
    double r = 0.999859 * y + 1.14265e-5 * cb + 1.402087703 * cr;
    double g = 0.999864 * y - 0.344102 * cb - 0.714225835 * cr;
    double b = 1.001063054 * y + 1.771795196 * cb + 0.000231069 * cr;
    double lowest = r < 0.0 ? r : 0.0;
    lowest = g < lowest ? g : lowest;
    lowest = b < lowest ? b : lowest;
    const double lifted = y - lowest;
    r = 0.999859 * lifted + 1.14265e-5 * cb + 1.402087703 * cr;
    g = 0.999864 * lifted - 0.344102 * cb - 0.714225835 * cr;
    b = 1.001063054 * lifted + 1.771795196 * cb + 0.000231069 * cr;
    red = uint32_t(int32_t(r > 0.0 ? (r < 255.0 ? r : 255.0) : 0.0));
    green = uint32_t(int32_t(g > 0.0 ? (g < 255.0 ? g : 255.0) : 0.0));
    blue = uint32_t(int32_t(b > 0.0 ? (b < 255.0 ? b : 255.0) : 0.0));
}

} // namespace

LUMORA_WIDE_VECTORS void LuminanceRows::splitBytes3(const uint8_t* __restrict pixels, int32_t width)
{
    double* __restrict y = y_.data();
    double* __restrict cb = cb_.data();
    double* __restrict cr = cr_.data();
    for (int32_t x = 0; x < width; ++x)
        toTriple(pixels[3 * x + 2], pixels[3 * x + 1], pixels[3 * x], y[x], cb[x], cr[x]);
}

LUMORA_WIDE_VECTORS void LuminanceRows::splitBytes4(const uint8_t* __restrict pixels, int32_t width)
{
    double* __restrict y = y_.data();
    double* __restrict cb = cb_.data();
    double* __restrict cr = cr_.data();
    for (int32_t x = 0; x < width; ++x)
        toTriple(pixels[4 * x + 2], pixels[4 * x + 1], pixels[4 * x], y[x], cb[x], cr[x]);
}

LUMORA_WIDE_VECTORS void LuminanceRows::joinBytes3(uint8_t* __restrict pixels, int32_t width)
{
    const double* __restrict y = y_.data();
    const double* __restrict cb = cb_.data();
    const double* __restrict cr = cr_.data();
    for (int32_t x = 0; x < width; ++x) {
        uint32_t red, green, blue;
        fromTriple(y[x], cb[x], cr[x], red, green, blue);
        pixels[3 * x] = uint8_t(blue);
        pixels[3 * x + 1] = uint8_t(green);
        pixels[3 * x + 2] = uint8_t(red);
    }
}

// The fourth byte of a 32-bit pixel is left as it is.
LUMORA_WIDE_VECTORS void LuminanceRows::joinBytes4(uint8_t* __restrict pixels, int32_t width)
{
    const double* __restrict y = y_.data();
    const double* __restrict cb = cb_.data();
    const double* __restrict cr = cr_.data();
    for (int32_t x = 0; x < width; ++x) {
        uint32_t red, green, blue;
        fromTriple(y[x], cb[x], cr[x], red, green, blue);
        pixels[4 * x] = uint8_t(blue);
        pixels[4 * x + 1] = uint8_t(green);
        pixels[4 * x + 2] = uint8_t(red);
    }
}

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
        toTriple(double(c & 0xFFu), double((c >> 8) & 0xFFu), double((c >> 16) & 0xFFu), y[x], cb[x], cr[x]);
    }
}

LUMORA_WIDE_VECTORS void LuminanceRows::join(int32_t width)
{
    uint32_t* __restrict colors = colors_.data();
    const double* __restrict y = y_.data();
    const double* __restrict cb = cb_.data();
    const double* __restrict cr = cr_.data();
    for (int32_t x = 0; x < width; ++x) {
        uint32_t red, green, blue;
        fromTriple(y[x], cb[x], cr[x], red, green, blue);
        colors[x] = red | (green << 8) | (blue << 16);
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

/*
 * Takes rows of pixels apart into Y, Cb and Cr held as doubles, and puts them together again once
 * Y has been changed. A split call fills y_, cb_ and cr_, a Curve or Stretch rewrites Y values in
 * place, and a join call turns the three buffers back into bytes or colours, so a join needs an
 * earlier split of at least its width. On the colour path split also saves the row in source_,
 * from which keepOtherChannels restores two channels after join.
 */
#include "luminance_rows.h"

#include "wide_vectors.h"

namespace lumora::ops {

namespace {

// Y, Cb and Cr of one pixel, exactly as toYCbCr computes them.
inline __attribute__((always_inline)) void toTriple(double red, double green, double blue, double& y,
                                                    double& cb, double& cr)
{
    // The Y weights add up to 1 and those of Cb and Cr to 0, so a grey pixel has its level as Y
    // and 0 as Cb and Cr, up to rounding. Regrouping the terms could change the last bits.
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
    // Y 10, Cb 0 and Cr -20 give red near -18.04, so Y is lifted to about 28.04. The second pass
    // then gives red -0.003, green 42.3 and blue 28.07, stored as 0, 42 and 28.
    const double lifted = y - lowest;
    r = 0.999859 * lifted + 1.14265e-5 * cb + 1.402087703 * cr;
    g = 0.999864 * lifted - 0.344102 * cb - 0.714225835 * cr;
    b = 1.001063054 * lifted + 1.771795196 * cb + 0.000231069 * cr;
    // The Y factor of red is just under 1, so a lifted component can stay slightly below 0 and the
    // lower clamp is still needed. A NaN fails the first test and becomes 0, which keeps the
    // conversion to integer defined.
    red = uint32_t(int32_t(r > 0.0 ? (r < 255.0 ? r : 255.0) : 0.0));
    green = uint32_t(int32_t(g > 0.0 ? (g < 255.0 ? g : 255.0) : 0.0));
    blue = uint32_t(int32_t(b > 0.0 ? (b < 255.0 ? b : 255.0) : 0.0));
}

LUMORA_ROW_KERNEL(splitBytes3Row,
                  (const uint8_t* __restrict pixels, double* __restrict y, double* __restrict cb,
                   double* __restrict cr, int32_t width),
                  (pixels, y, cb, cr, width))
{
    for (int32_t x = 0; x < width; ++x)
        toTriple(pixels[3 * x + 2], pixels[3 * x + 1], pixels[3 * x], y[x], cb[x], cr[x]);
}

LUMORA_ROW_KERNEL(splitBytes4Row,
                  (const uint8_t* __restrict pixels, double* __restrict y, double* __restrict cb,
                   double* __restrict cr, int32_t width),
                  (pixels, y, cb, cr, width))
{
    for (int32_t x = 0; x < width; ++x)
        toTriple(pixels[4 * x + 2], pixels[4 * x + 1], pixels[4 * x], y[x], cb[x], cr[x]);
}

LUMORA_ROW_KERNEL(joinBytes3Row,
                  (uint8_t* __restrict pixels, const double* __restrict y, const double* __restrict cb,
                   const double* __restrict cr, int32_t width),
                  (pixels, y, cb, cr, width))
{
    for (int32_t x = 0; x < width; ++x) {
        uint32_t red, green, blue;
        fromTriple(y[x], cb[x], cr[x], red, green, blue);
        pixels[3 * x] = uint8_t(blue);
        pixels[3 * x + 1] = uint8_t(green);
        pixels[3 * x + 2] = uint8_t(red);
    }
}

// The fourth byte of a 32-bit pixel is left as it is.
LUMORA_ROW_KERNEL(joinBytes4Row,
                  (uint8_t* __restrict pixels, const double* __restrict y, const double* __restrict cb,
                   const double* __restrict cr, int32_t width),
                  (pixels, y, cb, cr, width))
{
    for (int32_t x = 0; x < width; ++x) {
        uint32_t red, green, blue;
        fromTriple(y[x], cb[x], cr[x], red, green, blue);
        pixels[4 * x] = uint8_t(blue);
        pixels[4 * x + 1] = uint8_t(green);
        pixels[4 * x + 2] = uint8_t(red);
    }
}

LUMORA_ROW_KERNEL(splitColorsRow,
                  (const uint32_t* __restrict colors, uint32_t* __restrict source, double* __restrict y,
                   double* __restrict cb, double* __restrict cr, int32_t width),
                  (colors, source, y, cb, cr, width))
{
    // Colours hold red in the low byte, the reverse of the byte rows, which start with blue.
    for (int32_t x = 0; x < width; ++x) {
        const uint32_t c = colors[x];
        source[x] = c;
        toTriple(double(c & 0xFFu), double((c >> 8) & 0xFFu), double((c >> 16) & 0xFFu), y[x], cb[x], cr[x]);
    }
}

LUMORA_ROW_KERNEL(joinColorsRow,
                  (uint32_t* __restrict colors, const double* __restrict y, const double* __restrict cb,
                   const double* __restrict cr, int32_t width),
                  (colors, y, cb, cr, width))
{
    for (int32_t x = 0; x < width; ++x) {
        uint32_t red, green, blue;
        fromTriple(y[x], cb[x], cr[x], red, green, blue);
        // The components are already 0 ... 255, so the shifted bytes cannot overlap; the top byte
        // becomes 0.
        colors[x] = red | (green << 8) | (blue << 16);
    }
}

LUMORA_ROW_KERNEL(curveIndexRow, (const double* __restrict y, int32_t* __restrict index, int32_t count),
                  (y, index, count))
{
    // Clamping before the truncation keeps the index inside a 256-entry table: -3 gives 0, 254.9
    // gives 254 and 300 gives 255.
    for (int32_t x = 0; x < count; ++x)
        index[x] = int32_t(y[x] > 0.0 ? (y[x] < 255.0 ? y[x] : 255.0) : 0.0);
}

LUMORA_ROW_KERNEL(stretchRow, (double* __restrict y, double low, double range, int32_t count),
                  (y, low, range, count))
{
    // Maps low to 0 and low + range to 255, so range must not be 0. With low 50 and range 100, Y
    // 100 becomes 127.5 and Y 40 becomes -25.5; nothing is clamped until the join.
    for (int32_t x = 0; x < count; ++x)
        y[x] = (y[x] - low) * 255.0 / range;
}

} // namespace

void LuminanceRows::splitBytes3(const uint8_t* pixels, int32_t width)
{
    splitBytes3Row(pixels, y_.data(), cb_.data(), cr_.data(), width);
}
void LuminanceRows::splitBytes4(const uint8_t* pixels, int32_t width)
{
    splitBytes4Row(pixels, y_.data(), cb_.data(), cr_.data(), width);
}
void LuminanceRows::joinBytes3(uint8_t* pixels, int32_t width)
{
    joinBytes3Row(pixels, y_.data(), cb_.data(), cr_.data(), width);
}
void LuminanceRows::joinBytes4(uint8_t* pixels, int32_t width)
{
    joinBytes4Row(pixels, y_.data(), cb_.data(), cr_.data(), width);
}
// Unlike the byte versions, this one also fills source_, so keepOtherChannels depends on it.
void LuminanceRows::split(int32_t width)
{
    splitColorsRow(colors_.data(), source_.data(), y_.data(), cb_.data(), cr_.data(), width);
}
void LuminanceRows::join(int32_t width)
{
    joinColorsRow(colors_.data(), y_.data(), cb_.data(), cr_.data(), width);
}

// The table is copied, but index points into this object's buffer, so a Curve must not outlive it,
// and curves made from the same object share that scratch space.
LuminanceRows::Curve LuminanceRows::curve(const uint8_t table[256])
{
    Curve result{};
    for (int i = 0; i < 256; ++i)
        result.levels[i] = table[i];
    result.index = index_.data();
    return result;
}

// Indices for the whole row are worked out first and looked up afterwards, so count must not
// exceed the index buffer. Y loses its fraction here, as it becomes a table level.
void LuminanceRows::Curve::operator()(double* y, int32_t count) const
{
    curveIndexRow(y, index, count);
    for (int32_t x = 0; x < count; ++x)
        y[x] = levels[index[x]];
}

void LuminanceRows::Stretch::operator()(double* y, int32_t count) const
{
    stretchRow(y, low, range, count);
}

void LuminanceRows::keepOtherChannels(int32_t width, int32_t channel)
{
    // The mask marks the two channels taken from source_: 1 changes red only, 2 green only, and
    // other values blue only. For channel 1, result 0x605040 over source 0x302010 gives 0x302040.
    const uint32_t keep = channel == 1 ? 0xFFFF00u : channel == 2 ? 0xFF00FFu : 0x00FFFFu;
    for (int32_t x = 0; x < width; ++x)
        colors_[size_t(x)] = (colors_[size_t(x)] & ~keep & 0xFFFFFFu) | (source_[size_t(x)] & keep);
}

} // namespace lumora::ops

/*
 * Recolours a row of pixels with plain double arithmetic and flags those whose bytes might differ
 * from the exact rule. The constructor evaluates the trigonometry once, and run passes the stored
 * factors to the row kernel. Colours are overwritten in place, so the caller must keep its own
 * copy of the source to recompute flagged pixels.
 */
#include "quality_rows.h"

#include <cmath>
#include <numbers>

#include "wide_vectors.h"

namespace lumora::ops {

// Saturation is a percentage change: 50 gives a factor of 1.5, and -100 gives 0, which leaves only
// grey. Hue is in degrees.
QualityRows::QualityRows(const tone::QualityShift& shift, int32_t width)
    : factor_(1.0 + shift.saturation / 100.0),
      cosHue_(std::cos(shift.hue * std::numbers::pi / 180.0)),
      sinHue_(std::sin(shift.hue * std::numbers::pi / 180.0)),
      brightness_(shift.brightness),
      y_(size_t(width)),
      cb_(size_t(width)),
      cr_(size_t(width))
{
}

namespace {

// Is a final component too close to a whole number (where truncation turns)
// to trust? Components below 1 or above 255 clamp or truncate to the same
// byte whatever their last digits.
inline int nearStep(double v)
{
    constexpr double margin = tone::FastQualityShift::kMargin;
    // Bitwise rather than short-circuit operators keep the loop branch-free.
    // Components stay within a few hundred, so the conversion cannot overflow.
    const bool inside = (v > 1.0 - margin) & (v < 255.0 + margin);
    const double fraction = v - double(int32_t(v));
    // Both ends count: just above a whole number a tiny error gives the byte below, just under one
    // it gives the byte above.
    return int(inside) & (int(fraction < margin) | int(fraction > 1.0 - margin));
}

inline uint32_t byteOf(double v)
{
    // Clamping comes before the conversion, so 255.7 gives 255 and -3 gives 0.
    return uint32_t(int32_t(v > 0.0 ? (v < 255.0 ? v : 255.0) : 0.0));
}

// The two arrays must not overlap: __restrict promises the compiler that writing a flag never
// changes a colour still to be read.
LUMORA_ROW_KERNEL(shiftRow,
                  (uint32_t* __restrict colors, uint8_t* __restrict doubtful, int32_t count, double f,
                   double ch, double sh, double bright),
                  (colors, doubtful, count, f, ch, sh, bright))
{
    constexpr double margin = tone::FastQualityShift::kMargin;
    for (int32_t x = 0; x < count; ++x) {
        const uint32_t c = colors[x];
        const double red = double(c & 0xFFu), green = double((c >> 8) & 0xFFu),
                     blue = double((c >> 16) & 0xFFu);
        const double y = 0.2989 * red + 0.5866 * green + 0.1145 * blue + bright;
        const double cb0 = 0.5 * blue - (0.1688 * red + 0.3312 * green);
        const double cr0 = 0.5 * red - 0.4184 * green - 0.0816 * blue;
        // Hue rotates the chroma pair and saturation scales it; brightness has already gone into y
        // alone.
        const double cb = f * (cb0 * ch - cr0 * sh);
        const double cr = f * (cb0 * sh + cr0 * ch);
        double r = 0.999859 * y + 1.14265e-5 * cb + 1.402087703 * cr;
        double g = 0.999864 * y - 0.344102 * cb - 0.714225835 * cr;
        double b = 1.001063054 * y + 1.771795196 * cb + 0.000231069 * cr;
        // So close to zero, rounding could decide whether the lift below applies, so the exact
        // rule takes over.
        const int nearZero = (int(r < margin) & int(r > -margin)) | (int(g < margin) & int(g > -margin)) |
                             (int(b < margin) & int(b > -margin));
        // A negative component raises the luminance by its shortfall instead of being cut off,
        // which keeps the chroma. With r = -20, y grows by 20 and r ends near -0.003, which byteOf
        // turns into 0.
        double lowest = r < 0.0 ? r : 0.0;
        lowest = g < lowest ? g : lowest;
        lowest = b < lowest ? b : lowest;
        const double lifted = y - lowest;
        r = 0.999859 * lifted + 1.14265e-5 * cb + 1.402087703 * cr;
        g = 0.999864 * lifted - 0.344102 * cb - 0.714225835 * cr;
        b = 1.001063054 * lifted + 1.771795196 * cb + 0.000231069 * cr;
        doubtful[x] = uint8_t(nearZero | nearStep(r) | nearStep(g) | nearStep(b));
        colors[x] = byteOf(r) | (byteOf(g) << 8) | (byteOf(b) << 16);
    }
}

} // namespace

void QualityRows::run(uint32_t* colors, uint8_t* doubtful, int32_t count)
{
    shiftRow(colors, doubtful, count, factor_, cosHue_, sinHue_, brightness_);
}

} // namespace lumora::ops

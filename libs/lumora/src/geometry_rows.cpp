#include "geometry_rows.h"

#include "ops/wide_vectors.h"

namespace lumora {

namespace {

LUMORA_ROW_KERNEL(horizontalKernel,
                  (const uint8_t* row, const int32_t* offsets, const double* fraction, const double* rest,
                   int32_t n, int32_t pixelBytes, double* out),
                  (row, offsets, fraction, rest, n, pixelBytes, out))
{
    double* blue = out;
    double* green = out + n;
    double* red = out + 2 * n;
    for (int32_t k = 0; k < n; ++k) {
        const uint8_t* left = row + offsets[k];
        const uint8_t* right = left + pixelBytes;
        blue[k] = double(left[0]) * rest[k] + double(right[0]) * fraction[k];
        green[k] = double(left[1]) * rest[k] + double(right[1]) * fraction[k];
        red[k] = double(left[2]) * rest[k] + double(right[2]) * fraction[k];
    }
}

// Values below 0 or above 255 come only from samples extrapolated left of or
// above the source; they are clamped, as the pixel-by-pixel walk does.
inline uint8_t clampedByte(double value)
{
    const int32_t truncated = int32_t(value);
    return uint8_t(truncated < 0 ? 0 : truncated > 255 ? 255 : truncated);
}

LUMORA_ROW_KERNEL(verticalKernel,
                  (const double* top, const double* bottom, double fraction, double rest, int32_t n,
                   int32_t outStep, uint8_t* bgr),
                  (top, bottom, fraction, rest, n, outStep, bgr))
{
    for (int32_t k = 0; k < n; ++k) {
        uint8_t* p = bgr + size_t(k) * size_t(outStep);
        p[0] = clampedByte(bottom[k] * fraction + top[k] * rest);
        p[1] = clampedByte(bottom[n + k] * fraction + top[n + k] * rest);
        p[2] = clampedByte(bottom[2 * n + k] * fraction + top[2 * n + k] * rest);
    }
}

// Twelve scattered byte reads per column dominate here; the wide builds,
// which must gather them lane by lane, measured slower than the baseline,
// so this one is built once.
void pairKernel(const uint8_t* top, const uint8_t* bottom, const int32_t* offsets, const double* fraction,
                const double* rest, int32_t n, int32_t pixelBytes, double rowFraction, double rowRest,
                int32_t outStep, uint8_t* bgr)
{
    for (int32_t k = 0; k < n; ++k) {
        const uint8_t* a = top + offsets[k];
        const uint8_t* b = bottom + offsets[k];
        const uint8_t* c = a + pixelBytes;
        const uint8_t* e = b + pixelBytes;
        uint8_t* p = bgr + size_t(k) * size_t(outStep);
        for (int ch = 0; ch < 3; ++ch) {
            const double upper = double(a[ch]) * rest[k] + double(c[ch]) * fraction[k];
            const double lower = double(b[ch]) * rest[k] + double(e[ch]) * fraction[k];
            p[ch] = clampedByte(lower * rowFraction + upper * rowRest);
        }
    }
}

} // namespace

void blendRowHorizontally(const uint8_t* row, const int32_t* offsets, const double* fraction,
                          const double* rest, int32_t n, int32_t pixelBytes, double* out)
{
    horizontalKernel(row, offsets, fraction, rest, n, pixelBytes, out);
}

void blendRowsVertically(const double* top, const double* bottom, double fraction, double rest, int32_t n,
                         int32_t outStep, uint8_t* bgr)
{
    verticalKernel(top, bottom, fraction, rest, n, outStep, bgr);
}

void blendRowPair(const uint8_t* top, const uint8_t* bottom, const int32_t* offsets, const double* fraction,
                  const double* rest, int32_t n, int32_t pixelBytes, double rowFraction, double rowRest,
                  int32_t outStep, uint8_t* bgr)
{
    pairKernel(top, bottom, offsets, fraction, rest, n, pixelBytes, rowFraction, rowRest, outStep, bgr);
}

} // namespace lumora

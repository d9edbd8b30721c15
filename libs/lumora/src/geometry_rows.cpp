/*
 * Blends rows of 8-bit pixels bilinearly, with precomputed byte offsets and weights for each
 * output column. One route takes two steps: a source row is blended sideways into doubles, then
 * two such rows are blended vertically into bytes. The other does both steps at once from two
 * source rows, with the same products and sums. Each entry point picks an AVX2 or a plain loop
 * through ops::vectorLevel(), and the wide loops that read source pixels hand columns near the
 * row's end back to the plain ones.
 */
#include "geometry_rows.h"

#include "ops/wide_vectors.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace lumora {

namespace {

// Values below 0 or above 255 come only from samples extrapolated left of or
// above the source; they are clamped, as the pixel-by-pixel walk does.
inline uint8_t clampedByte(double value)
{
    // The cast drops the fraction instead of rounding: 254.9 gives 254 and -0.9 gives 0.
    const int32_t truncated = int32_t(value);
    return uint8_t(truncated < 0 ? 0 : truncated > 255 ? 255 : truncated);
}

// Fills columns from..to-1, with k indexing the tables and the output absolutely, so a caller can
// request a single column. Each column takes four doubles in out, of which the fourth is left
// unwritten here.
void horizontalPlain(const uint8_t* row, const int32_t* offsets, const double* fraction, const double* rest,
                     int32_t from, int32_t to, int32_t pixelBytes, double* out)
{
    for (int32_t k = from; k < to; ++k) {
        const uint8_t* left = row + offsets[k];
        // The right neighbour is read even when its weight is 0, so a whole pixel must follow
        // every offset.
        const uint8_t* right = left + pixelBytes;
        for (int ch = 0; ch < 3; ++ch)
            out[4 * k + ch] = double(left[ch]) * rest[k] + double(right[ch]) * fraction[k];
    }
}

// One pair of weights serves the whole row. Output pixels lie outStep bytes apart and only three
// bytes of each are written, so with a step of 4 the fourth byte keeps its value.
void verticalPlain(const double* top, const double* bottom, double fraction, double rest, int32_t n,
                   int32_t outStep, uint8_t* bgr)
{
    for (int32_t k = 0; k < n; ++k) {
        uint8_t* p = bgr + size_t(k) * size_t(outStep);
        for (int ch = 0; ch < 3; ++ch)
            p[ch] = clampedByte(bottom[4 * k + ch] * fraction + top[4 * k + ch] * rest);
    }
}

// The pair kernel is dominated by twelve scattered byte reads per column, so
// its wide form works across the channels of one pixel instead of across
// columns: blue, green, red (and a fourth lane that is never stored) of the
// four samples in one register each, with the same operations per lane as
// the plain form.
void pairPlain(const uint8_t* top, const uint8_t* bottom, const int32_t* offsets, const double* fraction,
               const double* rest, int32_t from, int32_t to, int32_t pixelBytes, double rowFraction,
               double rowRest, int32_t outStep, uint8_t* bgr)
{
    for (int32_t k = from; k < to; ++k) {
        const uint8_t* a = top + offsets[k];
        const uint8_t* b = bottom + offsets[k];
        const uint8_t* c = a + pixelBytes;
        const uint8_t* e = b + pixelBytes;
        uint8_t* p = bgr + size_t(k) * size_t(outStep);
        for (int ch = 0; ch < 3; ++ch) {
            // With a = 10, c = 20 and both weights 0.5, upper is 15; if lower is 40, rowFraction
            // 0.25 and rowRest 0.75, the sum is 21.25 and 21 is stored.
            const double upper = double(a[ch]) * rest[k] + double(c[ch]) * fraction[k];
            const double lower = double(b[ch]) * rest[k] + double(e[ch]) * fraction[k];
            p[ch] = clampedByte(lower * rowFraction + upper * rowRest);
        }
    }
}

#if defined(__x86_64__)
// Widens four bytes to doubles, byte 0 in lane 0. All four must be readable, even for a 3-byte
// pixel; memcpy allows any alignment.
__attribute__((target("avx2"))) inline __m256d channelsAt(const uint8_t* pixel)
{
    int32_t four;
    std::memcpy(&four, pixel, 4);
    return _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(four)));
}

// Truncation toward zero, then saturation to 0..255 through 16 bits: the
// clamp of the plain form for every value a blend can take. Stores lanes
// 0 to 2.
__attribute__((target("avx2"))) inline void storeChannels(__m256d value, uint8_t* p)
{
    const __m128i truncated = _mm256_cvttpd_epi32(value);
    // Signed saturation to 16 bits comes first, then unsigned to 8: 300 stays 300 and becomes 255,
    // -3 becomes 0.
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(truncated, truncated), _mm_setzero_si128());
    const int32_t packed = _mm_cvtsi128_si32(bytes);
    p[0] = uint8_t(packed);
    // A fourth lane of 128 or more makes packed negative, but the cast keeps only the low eight
    // bits, so the shifted-in sign does not matter.
    p[1] = uint8_t(packed >> 8);
    p[2] = uint8_t(packed >> 16);
}

__attribute__((target("avx2"))) void horizontalWide(const uint8_t* row, const int32_t* offsets,
                                                    const double* fraction, const double* rest, int32_t n,
                                                    int32_t pixelBytes, int32_t rowBytes, double* out)
{
    for (int32_t k = 0; k < n; ++k) {
        // The right pixel is loaded as four bytes. With 3-byte pixels and a 30-byte row, offset 21
        // ends at byte 28 and fits, while offset 24 would need 31 and goes to the plain form.
        if (offsets[k] + pixelBytes + 4 > rowBytes) {
            horizontalPlain(row, offsets, fraction, rest, k, k + 1, pixelBytes, out);
            continue;
        }
        const uint8_t* left = row + offsets[k];
        // Multiplication and addition stay separate, as in the plain form; a fused step would
        // round differently and could shift a truncated byte by one.
        const __m256d blend = _mm256_add_pd(_mm256_mul_pd(channelsAt(left), _mm256_set1_pd(rest[k])),
                                            _mm256_mul_pd(channelsAt(left + pixelBytes), _mm256_set1_pd(fraction[k])));
        // Writes all four lanes, so out must hold 4 * n doubles, the last column included.
        _mm256_storeu_pd(out + 4 * k, blend);
    }
}

__attribute__((target("avx2"))) void verticalWide(const double* top, const double* bottom, double fraction,
                                                  double rest, int32_t n, int32_t outStep, uint8_t* bgr)
{
    const __m256d f = _mm256_set1_pd(fraction), r = _mm256_set1_pd(rest);
    for (int32_t k = 0; k < n; ++k) {
        // The fourth lane may hold anything, since the plain horizontal form skips it; it cannot
        // affect the three lanes stored.
        const __m256d value = _mm256_add_pd(_mm256_mul_pd(_mm256_loadu_pd(bottom + 4 * k), f),
                                            _mm256_mul_pd(_mm256_loadu_pd(top + 4 * k), r));
        storeChannels(value, bgr + size_t(k) * size_t(outStep));
    }
}

__attribute__((target("avx2"))) void pairWide(const uint8_t* top, const uint8_t* bottom, const int32_t* offsets,
                                              const double* fraction, const double* rest, int32_t n,
                                              int32_t pixelBytes, int32_t rowBytes, double rowFraction,
                                              double rowRest, int32_t outStep, uint8_t* bgr)
{
    const __m256d rf = _mm256_set1_pd(rowFraction), rr = _mm256_set1_pd(rowRest);
    for (int32_t k = 0; k < n; ++k) {
        // Four bytes are read from the right-hand pixel: a 3-byte pixel too
        // near the end of its row takes the plain form.
        if (offsets[k] + pixelBytes + 4 > rowBytes) {
            // Passing k and k + 1 does just this column, at the same output position the wide form
            // would use.
            pairPlain(top, bottom, offsets, fraction, rest, k, k + 1, pixelBytes, rowFraction, rowRest, outStep,
                      bgr);
            continue;
        }
        const __m256d fx = _mm256_set1_pd(fraction[k]), gx = _mm256_set1_pd(rest[k]);
        const uint8_t* a = top + offsets[k];
        const uint8_t* b = bottom + offsets[k];
        const __m256d upper = _mm256_add_pd(_mm256_mul_pd(channelsAt(a), gx), _mm256_mul_pd(channelsAt(a + pixelBytes), fx));
        const __m256d lower = _mm256_add_pd(_mm256_mul_pd(channelsAt(b), gx), _mm256_mul_pd(channelsAt(b + pixelBytes), fx));
        const __m256d value = _mm256_add_pd(_mm256_mul_pd(lower, rf), _mm256_mul_pd(upper, rr));
        storeChannels(value, bgr + size_t(k) * size_t(outStep));
    }
}
#endif

void pairKernel(const uint8_t* top, const uint8_t* bottom, const int32_t* offsets, const double* fraction,
                const double* rest, int32_t n, int32_t pixelBytes, int32_t rowBytes, double rowFraction,
                double rowRest, int32_t outStep, uint8_t* bgr)
{
#if defined(__x86_64__)
    // The AVX2 code is compiled by function attribute, so this run-time test must precede any call
    // to it: a processor lacking those instructions would fault.
    if (ops::vectorLevel() >= 1) {
        pairWide(top, bottom, offsets, fraction, rest, n, pixelBytes, rowBytes, rowFraction, rowRest, outStep, bgr);
        return;
    }
#endif
    (void)rowBytes;
    pairPlain(top, bottom, offsets, fraction, rest, 0, n, pixelBytes, rowFraction, rowRest, outStep, bgr);
}

} // namespace

// First step of the two-step route. The results stay unrounded and unclamped, so that only the
// vertical step truncates.
void blendRowHorizontally(const uint8_t* row, const int32_t* offsets, const double* fraction,
                          const double* rest, int32_t n, int32_t pixelBytes, int32_t rowBytes, double* out)
{
#if defined(__x86_64__)
    if (ops::vectorLevel() >= 1) {
        horizontalWide(row, offsets, fraction, rest, n, pixelBytes, rowBytes, out);
        return;
    }
#endif
    (void)rowBytes;
    horizontalPlain(row, offsets, fraction, rest, 0, n, pixelBytes, out);
}

// Second step: top and bottom are rows in the four-doubles-per-pixel layout of
// blendRowHorizontally, and fraction is the weight of bottom.
void blendRowsVertically(const double* top, const double* bottom, double fraction, double rest, int32_t n,
                         int32_t outStep, uint8_t* bgr)
{
#if defined(__x86_64__)
    if (ops::vectorLevel() >= 1) {
        verticalWide(top, bottom, fraction, rest, n, outStep, bgr);
        return;
    }
#endif
    verticalPlain(top, bottom, fraction, rest, n, outStep, bgr);
}

// Needs no intermediate buffer. Both rows share the offsets, the column weights and rowBytes, so
// that length must hold for top and bottom alike.
void blendRowPair(const uint8_t* top, const uint8_t* bottom, const int32_t* offsets, const double* fraction,
                  const double* rest, int32_t n, int32_t pixelBytes, int32_t rowBytes, double rowFraction,
                  double rowRest, int32_t outStep, uint8_t* bgr)
{
    pairKernel(top, bottom, offsets, fraction, rest, n, pixelBytes, rowBytes, rowFraction, rowRest, outStep, bgr);
}

} // namespace lumora

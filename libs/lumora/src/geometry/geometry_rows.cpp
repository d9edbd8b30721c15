#include "geometry_rows.h"

#include "ops/wide_vectors.h"

#include <algorithm>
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
    const int32_t truncated = int32_t(value);
    return uint8_t(truncated < 0 ? 0 : truncated > 255 ? 255 : truncated);
}

void horizontalPlain(const uint8_t* row, const int32_t* offsets, const double* fraction, const double* rest,
                     int32_t from, int32_t to, int32_t pixelBytes, double* out)
{
    for (int32_t k = from; k < to; ++k) {
        const uint8_t* left = row + offsets[k];
        const uint8_t* right = left + pixelBytes;
        for (int ch = 0; ch < 3; ++ch)
            out[4 * k + ch] = double(left[ch]) * rest[k] + double(right[ch]) * fraction[k];
    }
}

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
            const double upper = double(a[ch]) * rest[k] + double(c[ch]) * fraction[k];
            const double lower = double(b[ch]) * rest[k] + double(e[ch]) * fraction[k];
            p[ch] = clampedByte(lower * rowFraction + upper * rowRest);
        }
    }
}

#if defined(__x86_64__)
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
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(truncated, truncated), _mm_setzero_si128());
    const int32_t packed = _mm_cvtsi128_si32(bytes);
    p[0] = uint8_t(packed);
    p[1] = uint8_t(packed >> 8);
    p[2] = uint8_t(packed >> 16);
}

__attribute__((target("avx2"))) void horizontalWide(const uint8_t* row, const int32_t* offsets,
                                                    const double* fraction, const double* rest, int32_t n,
                                                    int32_t pixelBytes, int32_t rowBytes, double* out)
{
    for (int32_t k = 0; k < n; ++k) {
        if (offsets[k] + pixelBytes + 4 > rowBytes) {
            horizontalPlain(row, offsets, fraction, rest, k, k + 1, pixelBytes, out);
            continue;
        }
        const uint8_t* left = row + offsets[k];
        const __m256d blend =
            _mm256_add_pd(_mm256_mul_pd(channelsAt(left), _mm256_set1_pd(rest[k])),
                          _mm256_mul_pd(channelsAt(left + pixelBytes), _mm256_set1_pd(fraction[k])));
        _mm256_storeu_pd(out + 4 * k, blend);
    }
}

__attribute__((target("avx2"))) void verticalWide(const double* top, const double* bottom, double fraction,
                                                  double rest, int32_t n, int32_t outStep, uint8_t* bgr)
{
    const __m256d f = _mm256_set1_pd(fraction), r = _mm256_set1_pd(rest);
    for (int32_t k = 0; k < n; ++k) {
        const __m256d value = _mm256_add_pd(_mm256_mul_pd(_mm256_loadu_pd(bottom + 4 * k), f),
                                            _mm256_mul_pd(_mm256_loadu_pd(top + 4 * k), r));
        storeChannels(value, bgr + size_t(k) * size_t(outStep));
    }
}

__attribute__((target("avx2"))) void pairWide(const uint8_t* top, const uint8_t* bottom,
                                              const int32_t* offsets, const double* fraction,
                                              const double* rest, int32_t n, int32_t pixelBytes,
                                              int32_t rowBytes, double rowFraction, double rowRest,
                                              int32_t outStep, uint8_t* bgr)
{
    const __m256d rf = _mm256_set1_pd(rowFraction), rr = _mm256_set1_pd(rowRest);
    for (int32_t k = 0; k < n; ++k) {
        // Four bytes are read from the right-hand pixel: a 3-byte pixel too
        // near the end of its row takes the plain form.
        if (offsets[k] + pixelBytes + 4 > rowBytes) {
            pairPlain(top, bottom, offsets, fraction, rest, k, k + 1, pixelBytes, rowFraction, rowRest,
                      outStep, bgr);
            continue;
        }
        const __m256d fx = _mm256_set1_pd(fraction[k]), gx = _mm256_set1_pd(rest[k]);
        const uint8_t* a = top + offsets[k];
        const uint8_t* b = bottom + offsets[k];
        const __m256d upper =
            _mm256_add_pd(_mm256_mul_pd(channelsAt(a), gx), _mm256_mul_pd(channelsAt(a + pixelBytes), fx));
        const __m256d lower =
            _mm256_add_pd(_mm256_mul_pd(channelsAt(b), gx), _mm256_mul_pd(channelsAt(b + pixelBytes), fx));
        const __m256d value = _mm256_add_pd(_mm256_mul_pd(lower, rf), _mm256_mul_pd(upper, rr));
        storeChannels(value, bgr + size_t(k) * size_t(outStep));
    }
}

// The AVX-512 forms work across eight columns at a time, one register per
// channel, so no lane is wasted on a fourth channel. The bytes of a group of
// columns are read with masked loads (nothing past the row's bytes is read)
// and put in order by one byte permutation: the left-hand pixels' blues,
// greens and reds, then the right-hand pixels', eight bytes each. The
// horizontal blends they keep are laid out by groups as well (see
// planarIndex), which only the AVX-512 horizontal and vertical kernels read.
constexpr int32_t kGroup = kGroupColumns;

inline size_t planarIndex(int32_t k, int32_t channel)
{
    return size_t(k / kGroup) * 32 + size_t(channel) * kGroup + size_t(k % kGroup);
}

void horizontalPlanar(const uint8_t* row, const int32_t* offsets, const double* fraction, const double* rest,
                      int32_t from, int32_t to, int32_t pixelBytes, double* out)
{
    for (int32_t k = from; k < to; ++k) {
        const uint8_t* left = row + offsets[k];
        const uint8_t* right = left + pixelBytes;
        for (int ch = 0; ch < 3; ++ch)
            out[planarIndex(k, ch)] = double(left[ch]) * rest[k] + double(right[ch]) * fraction[k];
    }
}

void verticalPlanar(const double* top, const double* bottom, double fraction, double rest, int32_t from,
                    int32_t to, int32_t outStep, uint8_t* bgr)
{
    for (int32_t k = from; k < to; ++k) {
        uint8_t* p = bgr + size_t(k) * size_t(outStep);
        for (int ch = 0; ch < 3; ++ch)
            p[ch] = clampedByte(bottom[planarIndex(k, ch)] * fraction + top[planarIndex(k, ch)] * rest);
    }
}

// GCC 12's AVX-512 headers pass an undefined vector as the unused merge
// source of their masked builtins, which its own uninitialised-value check
// then reports at every use.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#pragma GCC diagnostic ignored "-Wuninitialized"

#define LUMORA_AVX512 __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl,avx512vbmi")))

// The six channel bytes of a group's columns, in the order above, from a
// source row. The group's bytes lie within 128 bytes of its first column's
// for any reduction down to about 0.17; further reductions copy the pixels
// side by side first.
struct GroupReader {
    int32_t pixelBytes, rowBytes;
    __m512i steps; // added to each column's offset: the channel, and pixelBytes for the right-hand pixel

    LUMORA_AVX512 GroupReader(int32_t bytes, int32_t stride) : pixelBytes(bytes), rowBytes(stride)
    {
        const auto spread = [](int64_t value) { return value * 0x0101010101010101LL; };
        steps = _mm512_set_epi64(0, 0, spread(bytes + 2), spread(bytes + 1), spread(bytes), spread(2),
                                 spread(1), 0);
    }

    LUMORA_AVX512 __m512i read(const uint8_t* row, const int32_t* offsets, const ColumnGroup& group) const
    {
        __m512i low, high;
        if (group.need <= 128) {
            if (group.base + 128 <= rowBytes) {
                // Whole loads where the row goes on far enough: masked ones
                // cost more on some processors.
                low = _mm512_loadu_si512(row + group.base);
                high = _mm512_loadu_si512(row + group.base + 64);
            } else {
                const int32_t need = group.need;
                low = _mm512_maskz_loadu_epi8(need >= 64 ? ~__mmask64{0} : (__mmask64{1} << need) - 1,
                                              row + group.base);
                high = need > 64 ? _mm512_maskz_loadu_epi8(need >= 128 ? ~__mmask64{0}
                                                                       : (__mmask64{1} << (need - 64)) - 1,
                                                           row + group.base + 64)
                                 : _mm512_setzero_si512();
            }
        } else {
            alignas(64) uint8_t staged[64] = {};
            for (int32_t k = 0; k < kGroup; ++k)
                std::memcpy(staged + 2 * pixelBytes * k, row + offsets[k], size_t(2 * pixelBytes));
            low = _mm512_load_si512(staged);
            high = _mm512_setzero_si512();
        }
        const __m512i index = _mm512_add_epi8(_mm512_set1_epi64(int64_t(group.relative)), steps);
        return _mm512_permutex2var_epi8(low, index, high);
    }
};

// Channel j (0..5) of what GroupReader::read gives, as eight doubles.
struct GroupChannels {
    __m512d value[6];

    LUMORA_AVX512 explicit GroupChannels(__m512i bytes)
    {
        const __m512i words[3] = {_mm512_cvtepu8_epi32(_mm512_castsi512_si128(bytes)),
                                  _mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(bytes, 1)),
                                  _mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(bytes, 2))};
        for (int i = 0; i < 3; ++i) {
            value[2 * i] = _mm512_cvtepi32_pd(_mm512_castsi512_si256(words[i]));
            value[2 * i + 1] = _mm512_cvtepi32_pd(_mm512_extracti64x4_epi64(words[i], 1));
        }
    }
};

// Truncation toward zero, the clamp to 0..255, and the bytes of eight
// pixels stored outStep apart (3 or 4; a fourth byte is left alone).
struct GroupWriter {
    __m512i index;
    __mmask64 mask;

    LUMORA_AVX512 explicit GroupWriter(int32_t outStep)
    {
        alignas(64) uint8_t order[64] = {};
        uint64_t bits = 0;
        for (int k = 0; k < kGroup; ++k)
            for (int ch = 0; ch < 3; ++ch) {
                // Blue and green come from the first table (dwords 0-7 and
                // 8-15), red from the second (index 64 on).
                order[outStep * k + ch] = uint8_t(32 * ch + 4 * k);
                bits |= uint64_t{1} << (outStep * k + ch);
            }
        index = _mm512_load_si512(order);
        mask = bits;
    }

    LUMORA_AVX512 void write(__m512d blue, __m512d green, __m512d red, uint8_t* bgr) const
    {
        const __m512i zero = _mm512_setzero_si512(), top = _mm512_set1_epi32(255);
        const __m512i blueGreen = _mm512_min_epi32(
            _mm512_max_epi32(_mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvttpd_epi32(blue)),
                                                _mm512_cvttpd_epi32(green), 1),
                             zero),
            top);
        const __m512i reds =
            _mm512_min_epi32(_mm512_max_epi32(_mm512_castsi256_si512(_mm512_cvttpd_epi32(red)), zero), top);
        _mm512_mask_storeu_epi8(bgr, mask, _mm512_permutex2var_epi8(blueGreen, index, reds));
    }
};

LUMORA_AVX512 void horizontalWidest(const uint8_t* row, const int32_t* offsets, const ColumnGroup* groups,
                                    const double* fraction, const double* rest, int32_t n, int32_t pixelBytes,
                                    int32_t rowBytes, double* out)
{
    const GroupReader reader(pixelBytes, rowBytes);
    int32_t k = 0;
    for (; k + kGroup <= n; k += kGroup) {
        const GroupChannels c(reader.read(row, offsets + k, groups[k / kGroup]));
        const __m512d gx = _mm512_loadu_pd(rest + k), fx = _mm512_loadu_pd(fraction + k);
        double* group = out + planarIndex(k, 0);
        for (int ch = 0; ch < 3; ++ch)
            _mm512_storeu_pd(group + kGroup * ch, _mm512_add_pd(_mm512_mul_pd(c.value[ch], gx),
                                                                _mm512_mul_pd(c.value[3 + ch], fx)));
    }
    horizontalPlanar(row, offsets, fraction, rest, k, n, pixelBytes, out);
}

LUMORA_AVX512 void verticalWidest(const double* top, const double* bottom, double fraction, double rest,
                                  int32_t n, int32_t outStep, uint8_t* bgr)
{
    const GroupWriter writer(outStep);
    const __m512d f = _mm512_set1_pd(fraction), r = _mm512_set1_pd(rest);
    int32_t k = 0;
    for (; k + kGroup <= n; k += kGroup) {
        const size_t at = planarIndex(k, 0);
        __m512d value[3];
        for (int ch = 0; ch < 3; ++ch)
            value[ch] = _mm512_add_pd(_mm512_mul_pd(_mm512_loadu_pd(bottom + at + kGroup * ch), f),
                                      _mm512_mul_pd(_mm512_loadu_pd(top + at + kGroup * ch), r));
        writer.write(value[0], value[1], value[2], bgr + size_t(k) * size_t(outStep));
    }
    verticalPlanar(top, bottom, fraction, rest, k, n, outStep, bgr);
}

LUMORA_AVX512 void pairWidest(const uint8_t* top, const uint8_t* bottom, const int32_t* offsets,
                              const ColumnGroup* groups, const double* fraction, const double* rest,
                              int32_t n, int32_t pixelBytes, int32_t rowBytes, double rowFraction,
                              double rowRest, int32_t outStep, uint8_t* bgr)
{
    const GroupReader reader(pixelBytes, rowBytes);
    const GroupWriter writer(outStep);
    const __m512d rf = _mm512_set1_pd(rowFraction), rr = _mm512_set1_pd(rowRest);
    int32_t k = 0;
    for (; k + kGroup <= n; k += kGroup) {
        const ColumnGroup& group = groups[k / kGroup];
        const GroupChannels upper(reader.read(top, offsets + k, group)),
            lower(reader.read(bottom, offsets + k, group));
        const __m512d gx = _mm512_loadu_pd(rest + k), fx = _mm512_loadu_pd(fraction + k);
        __m512d value[3];
        for (int ch = 0; ch < 3; ++ch) {
            const __m512d u =
                _mm512_add_pd(_mm512_mul_pd(upper.value[ch], gx), _mm512_mul_pd(upper.value[3 + ch], fx));
            const __m512d l =
                _mm512_add_pd(_mm512_mul_pd(lower.value[ch], gx), _mm512_mul_pd(lower.value[3 + ch], fx));
            value[ch] = _mm512_add_pd(_mm512_mul_pd(l, rf), _mm512_mul_pd(u, rr));
        }
        writer.write(value[0], value[1], value[2], bgr + size_t(k) * size_t(outStep));
    }
    pairPlain(top, bottom, offsets, fraction, rest, k, n, pixelBytes, rowFraction, rowRest, outStep, bgr);
}

#pragma GCC diagnostic pop
#endif

void pairKernel(const uint8_t* top, const uint8_t* bottom, const int32_t* offsets, const ColumnGroup* groups,
                const double* fraction, const double* rest, int32_t n, int32_t pixelBytes, int32_t rowBytes,
                double rowFraction, double rowRest, int32_t outStep, uint8_t* bgr)
{
#if defined(__x86_64__)
    if (ops::vectorLevel() >= 2) {
        pairWidest(top, bottom, offsets, groups, fraction, rest, n, pixelBytes, rowBytes, rowFraction,
                   rowRest, outStep, bgr);
        return;
    }
    if (ops::vectorLevel() >= 1) {
        pairWide(top, bottom, offsets, fraction, rest, n, pixelBytes, rowBytes, rowFraction, rowRest, outStep,
                 bgr);
        return;
    }
#endif
    (void)rowBytes;
    pairPlain(top, bottom, offsets, fraction, rest, 0, n, pixelBytes, rowFraction, rowRest, outStep, bgr);
}

} // namespace

void blendRowHorizontally(const uint8_t* row, const int32_t* offsets, const ColumnGroup* groups,
                          const double* fraction, const double* rest, int32_t n, int32_t pixelBytes,
                          int32_t rowBytes, double* out)
{
#if defined(__x86_64__)
    if (ops::vectorLevel() >= 2) {
        horizontalWidest(row, offsets, groups, fraction, rest, n, pixelBytes, rowBytes, out);
        return;
    }
    if (ops::vectorLevel() >= 1) {
        horizontalWide(row, offsets, fraction, rest, n, pixelBytes, rowBytes, out);
        return;
    }
#endif
    (void)rowBytes;
    horizontalPlain(row, offsets, fraction, rest, 0, n, pixelBytes, out);
}

void blendRowsVertically(const double* top, const double* bottom, double fraction, double rest, int32_t n,
                         int32_t outStep, uint8_t* bgr)
{
#if defined(__x86_64__)
    if (ops::vectorLevel() >= 2) {
        verticalWidest(top, bottom, fraction, rest, n, outStep, bgr);
        return;
    }
    if (ops::vectorLevel() >= 1) {
        verticalWide(top, bottom, fraction, rest, n, outStep, bgr);
        return;
    }
#endif
    verticalPlain(top, bottom, fraction, rest, n, outStep, bgr);
}

void blendRowPair(const uint8_t* top, const uint8_t* bottom, const int32_t* offsets,
                  const ColumnGroup* groups, const double* fraction, const double* rest, int32_t n,
                  int32_t pixelBytes, int32_t rowBytes, double rowFraction, double rowRest, int32_t outStep,
                  uint8_t* bgr)
{
    pairKernel(top, bottom, offsets, groups, fraction, rest, n, pixelBytes, rowBytes, rowFraction, rowRest,
               outStep, bgr);
}

std::vector<ColumnGroup> planColumnGroups(const int32_t* offsets, int32_t n, int32_t pixelBytes)
{
    std::vector<ColumnGroup> groups(size_t(n / kGroupColumns));
    for (size_t g = 0; g < groups.size(); ++g) {
        const int32_t* at = offsets + g * kGroupColumns;
        // The columns run either way (a negative scale mirrors them).
        const auto [lowest, highest] = std::minmax_element(at, at + kGroupColumns);
        ColumnGroup& group = groups[g];
        group.base = *lowest;
        group.need = *highest - *lowest + 2 * pixelBytes;
        for (int32_t k = 0; k < kGroupColumns; ++k) {
            // Beyond 128 bytes the pixels are copied side by side first.
            const int32_t relative = group.need <= 128 ? at[k] - group.base : 2 * pixelBytes * k;
            group.relative |= uint64_t(relative) << (8 * k);
        }
    }
    return groups;
}

} // namespace lumora

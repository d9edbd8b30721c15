// The matrix-shaper row kernels: a baseline one and one for AVX2, which
// take the same steps in the same order (no fused multiply-add), so both give
// the same bytes.
#include "colour/colour_rows.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "ops/wide_vectors.h"

namespace lumora::colour {

namespace {

inline float clampUnit(float v)
{
    v = v > 0.0f ? v : 0.0f;
    return v < 1.0f ? v : 1.0f;
}

inline void matchPixel(const MatrixShaperTables& t, uint8_t* p)
{
    const float b = t.linear[2][p[0]], g = t.linear[1][p[1]], r = t.linear[0][p[2]];
    const float* m = t.matrix;
    const float outR = m[0] * r + m[1] * g + m[2] * b;
    const float outG = m[3] * r + m[4] * g + m[5] * b;
    const float outB = m[6] * r + m[7] * g + m[8] * b;
    p[0] = t.output[2][outputIndex(outB)];
    p[1] = t.output[1][outputIndex(outG)];
    p[2] = t.output[0][outputIndex(outR)];
}

#if defined(__x86_64__)
#pragma GCC push_options
#pragma GCC target("avx2")
inline __m256i outputIndices(__m256 v)
{
    v = _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(1.0f));
    const __m256i bits = _mm256_sub_epi32(_mm256_castps_si256(v), _mm256_set1_epi32(int(kOutputFloorBits)));
    return _mm256_max_epi32(_mm256_srai_epi32(bits, kOutputShift), _mm256_setzero_si256());
}

// Eight pixels whose blue, green and red codes sit in the low bytes of the
// lanes; returns blue | green << 8 | red << 16 per lane.
inline __m256i matchEight(const MatrixShaperTables& t, __m256i blue,
                                                          __m256i green, __m256i red)
{
    const __m256 b = _mm256_i32gather_ps(t.linear[2], blue, 4);
    const __m256 g = _mm256_i32gather_ps(t.linear[1], green, 4);
    const __m256 r = _mm256_i32gather_ps(t.linear[0], red, 4);
    const float* m = t.matrix;
    const auto row = [&](int i) {
        return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(m[i]), r),
                                           _mm256_mul_ps(_mm256_set1_ps(m[i + 1]), g)),
                             _mm256_mul_ps(_mm256_set1_ps(m[i + 2]), b));
    };
    const __m256i byte = _mm256_set1_epi32(0xFF);
    const auto lookUp = [&](const uint8_t* table, __m256 value) {
        return _mm256_and_si256(
            _mm256_i32gather_epi32(reinterpret_cast<const int*>(table), outputIndices(value), 1), byte);
    };
    const __m256i outR = lookUp(t.output[0], row(0));
    const __m256i outG = lookUp(t.output[1], row(3));
    const __m256i outB = lookUp(t.output[2], row(6));
    return _mm256_or_si256(outB, _mm256_or_si256(_mm256_slli_epi32(outG, 8), _mm256_slli_epi32(outR, 16)));
}

// Shuffle that puts byte c of each of four 3-byte pixels in the low byte of
// a lane, in both halves.
inline __m256i spreadChannel(char c)
{
    return _mm256_setr_epi8(c, -1, -1, -1, char(3 + c), -1, -1, -1, char(6 + c), -1, -1, -1, char(9 + c), -1, -1,
                            -1, c, -1, -1, -1, char(3 + c), -1, -1, -1, char(6 + c), -1, -1, -1, char(9 + c), -1,
                            -1, -1);
}

int32_t matchRowAvx2(const MatrixShaperTables& t, uint8_t* row, int32_t width,
                                                     int bytesPerPixel)
{
    int32_t x = 0;
    const __m256i byte = _mm256_set1_epi32(0xFF);
    if (bytesPerPixel == 4) {
        for (; x + 8 <= width; x += 8) {
            uint8_t* p = row + size_t(x) * 4;
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
            const __m256i colours = matchEight(t, _mm256_and_si256(v, byte),
                                               _mm256_and_si256(_mm256_srli_epi32(v, 8), byte),
                                               _mm256_and_si256(_mm256_srli_epi32(v, 16), byte));
            const __m256i kept = _mm256_and_si256(v, _mm256_set1_epi32(int(0xFF000000u)));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_or_si256(kept, colours));
        }
        return x;
    }
    const __m256i spreadBlue = spreadChannel(0), spreadGreen = spreadChannel(1), spreadRed = spreadChannel(2);
    const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5,
                                          6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    // Each group reads 16 bytes from its fifth pixel on, so it needs 28
    // bytes of the row; the rest go through the baseline.
    for (; x + 10 <= width; x += 8) {
        uint8_t* p = row + size_t(x) * 3;
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12));
        const __m256i v = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
        const __m256i colours = matchEight(t, _mm256_shuffle_epi8(v, spreadBlue), _mm256_shuffle_epi8(v, spreadGreen),
                                           _mm256_shuffle_epi8(v, spreadRed));
        const __m256i packed = _mm256_shuffle_epi8(colours, pack);
        // The first half's four spare bytes land on the second half's
        // pixels, written next; nothing past the group is touched.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(packed));
        const __m128i second = _mm256_extracti128_si256(packed, 1);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 12), second);
        const uint32_t last = uint32_t(_mm_extract_epi32(second, 2));
        std::memcpy(p + 20, &last, 4);
    }
    return x;
}
#pragma GCC pop_options
#endif

} // namespace

uint32_t outputIndex(float linear)
{
    const float v = clampUnit(linear);
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return bits < kOutputFloorBits ? 0 : (bits - kOutputFloorBits) >> kOutputShift;
}

void matchRow(const MatrixShaperTables& tables, uint8_t* row, int32_t width, int bytesPerPixel)
{
    int32_t x = 0;
#if defined(__x86_64__)
    if (ops::vectorLevel() >= 1)
        x = matchRowAvx2(tables, row, width, bytesPerPixel);
#endif
    for (; x < width; ++x)
        matchPixel(tables, row + size_t(x) * size_t(bytesPerPixel));
}

} // namespace lumora::colour

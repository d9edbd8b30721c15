// The matrix-shaper row kernel. It is SSE2 only, which every x86-64
// processor has: vector gathers were tried for eight pixels at a time and
// cost more than these per-pixel loads of four-wide table entries.
#include "colour/colour_rows.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lumora::colour {

namespace {

constexpr float kOutputFloor = 1.0f / 65536.0f; // the float of kOutputFloorBits

#if defined(__SSE2__)
// The target indices of one pixel: its three output table entries, packed
// as words (each below 2^15).
inline uint64_t indicesOf(const MatrixShaperTables& t, const uint8_t* p)
{
    // Blue, green, red in memory; the sum runs red, green, blue.
    __m128 v = _mm_add_ps(_mm_add_ps(_mm_load_ps(t.contribution[0][p[2]]), _mm_load_ps(t.contribution[1][p[1]])),
                          _mm_load_ps(t.contribution[2][p[0]]));
    v = _mm_min_ps(_mm_max_ps(v, _mm_set1_ps(kOutputFloor)), _mm_set1_ps(1.0f));
    const __m128i index =
        _mm_srli_epi32(_mm_sub_epi32(_mm_castps_si128(v), _mm_set1_epi32(int(kOutputFloorBits))), kOutputShift);
    return uint64_t(_mm_cvtsi128_si64(_mm_packs_epi32(index, index)));
}

// The tables are passed as values: a byte store may alias anything, and
// read through the record they would be fetched again for every byte.
inline void store(const uint8_t* red, const uint8_t* green, const uint8_t* blue, uint64_t words, uint8_t* p)
{
    const uint8_t r = red[words & 0xFFFF], g = green[(words >> 16) & 0xFFFF], b = blue[(words >> 32) & 0xFFFF];
    p[2] = r;
    p[1] = g;
    p[0] = b;
}
#else
inline void matchPixel(const MatrixShaperTables& t, uint8_t* p)
{
    float sum[3];
    for (int c = 0; c < 3; ++c)
        sum[c] = (t.contribution[0][p[2]][c] + t.contribution[1][p[1]][c]) + t.contribution[2][p[0]][c];
    p[2] = t.outputOf[0][outputIndex(sum[0])];
    p[1] = t.outputOf[1][outputIndex(sum[1])];
    p[0] = t.outputOf[2][outputIndex(sum[2])];
}
#endif

} // namespace

uint32_t outputIndex(float linear)
{
    float v = linear > kOutputFloor ? linear : kOutputFloor;
    v = v < 1.0f ? v : 1.0f;
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return (bits - kOutputFloorBits) >> kOutputShift;
}

void matchRow(const MatrixShaperTables& tables, uint8_t* row, int32_t width, int bytesPerPixel)
{
#if defined(__SSE2__)
    // Two passes over runs of pixels, the indices first and then the
    // looked-up codes: one pass per pixel is a single long chain of
    // dependent loads and vector steps, and the processor overlapped too
    // few pixels of it to keep its units busy.
    constexpr int32_t kRun = 256;
    uint64_t indices[kRun];
    for (int32_t start = 0; start < width; start += kRun) {
        const int32_t count = std::min(kRun, width - start);
        uint8_t* first = row + size_t(start) * size_t(bytesPerPixel);
        const uint8_t* in = first;
        for (int32_t i = 0; i < count; ++i, in += bytesPerPixel)
            indices[i] = indicesOf(tables, in);
        uint8_t* out = first;
        const uint8_t *red = tables.outputOf[0], *green = tables.outputOf[1], *blue = tables.outputOf[2];
        for (int32_t i = 0; i < count; ++i, out += bytesPerPixel)
            store(red, green, blue, indices[i], out);
    }
#else
    uint8_t* p = row;
    for (int32_t x = 0; x < width; ++x, p += bytesPerPixel)
        matchPixel(tables, p);
#endif
}

} // namespace lumora::colour

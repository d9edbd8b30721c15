// The matrix-shaper row kernel. It is SSE2 only, which every x86-64
// processor has: vector gathers were tried for eight pixels at a time and
// cost more than these per-pixel loads of four-wide table entries.
#include "colour/colour_rows.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lumora::colour {

namespace {

constexpr float kOutputFloor = 1.0f / 65536.0f; // the float of kOutputFloorBits

#if defined(__SSE2__)
inline void matchPixel(const MatrixShaperTables& t, uint8_t* p)
{
    // Blue, green, red in memory; the sum runs red, green, blue. Every
    // byte is read before any is written: a byte store may alias anything,
    // and the compiler would reload what it had.
    const uint32_t blue = p[0], green = p[1], red = p[2];
    __m128 v = _mm_add_ps(_mm_add_ps(_mm_load_ps(t.contribution[0][red]), _mm_load_ps(t.contribution[1][green])),
                          _mm_load_ps(t.contribution[2][blue]));
    v = _mm_min_ps(_mm_max_ps(v, _mm_set1_ps(kOutputFloor)), _mm_set1_ps(1.0f));
    // Indices stay below 2^15, so each is the low half of its lane.
    const __m128i index =
        _mm_srli_epi32(_mm_sub_epi32(_mm_castps_si128(v), _mm_set1_epi32(int(kOutputFloorBits))), kOutputShift);
    const uint8_t outRed = t.output[0][_mm_extract_epi16(index, 0)];
    const uint8_t outGreen = t.output[1][_mm_extract_epi16(index, 2)];
    const uint8_t outBlue = t.output[2][_mm_extract_epi16(index, 4)];
    p[0] = outBlue;
    p[1] = outGreen;
    p[2] = outRed;
}
#else
inline void matchPixel(const MatrixShaperTables& t, uint8_t* p)
{
    float sum[3];
    for (int c = 0; c < 3; ++c)
        sum[c] = (t.contribution[0][p[2]][c] + t.contribution[1][p[1]][c]) + t.contribution[2][p[0]][c];
    p[2] = t.output[0][outputIndex(sum[0])];
    p[1] = t.output[1][outputIndex(sum[1])];
    p[0] = t.output[2][outputIndex(sum[2])];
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
    uint8_t* p = row;
    for (int32_t x = 0; x < width; ++x, p += bytesPerPixel)
        matchPixel(tables, p);
}

} // namespace lumora::colour

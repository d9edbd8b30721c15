/*
 * Holds the inner loops of the filters, each working on one row at a time. A kernel is applied in
 * two stages: columnSums combines five source rows into 16-bit sums, then kernelQuotients, or
 * kernelSums followed by narrowQuotients, combines five of those sums and brings the result to a
 * byte. The median has its own pair, medianColumns and then medianAcross. The public functions at
 * the end choose or forward to the row kernels above them.
 */
#include "filter_rows.h"

#include <algorithm>

#include "wide_vectors.h"

namespace lumora::filters {

namespace {

LUMORA_ROW_KERNEL(columnSumsRow,
                  (const uint8_t* const* rows, const int16_t* weights, int32_t count,
                   int16_t* __restrict out),
                  (rows, weights, count, out))
{
    const uint8_t* __restrict a = rows[0];
    const uint8_t* __restrict b = rows[1];
    const uint8_t* __restrict c = rows[2];
    const uint8_t* __restrict d = rows[3];
    const uint8_t* __restrict e = rows[4];
    const int16_t wa = weights[0], wb = weights[1], wc = weights[2], wd = weights[3], we = weights[4];
    // The total is cut to 16 bits. It is exact for any pixels as long as the absolute weights add
    // up to at most 128, since 128 x 255 = 32640 still fits.
    for (int32_t t = 0; t < count; ++t)
        out[t] = int16_t(wa * int16_t(a[t]) + wb * int16_t(b[t]) + wc * int16_t(c[t]) + wd * int16_t(d[t]) +
                         we * int16_t(e[t]));
}

// Filters whose weights mirror about the centre row (every built-in blur and
// sharpen) weigh the sums of rows 0 and 4 and of rows 1 and 3: three products
// a filter, and the rows are read once for up to three filters.
template <int Filters>
inline __attribute__((always_inline)) void
mirroredColumnSums(const uint8_t* __restrict a, const uint8_t* __restrict b, const uint8_t* __restrict c,
                   const uint8_t* __restrict d, const uint8_t* __restrict e, const int16_t (*weights)[5],
                   int32_t count, int16_t* __restrict first, int16_t* __restrict second,
                   int16_t* __restrict third)
{
    int16_t outer[3] = {}, inner[3] = {}, centre[3] = {};
    for (int f = 0; f < Filters; ++f)
        outer[f] = weights[f][0], inner[f] = weights[f][1], centre[f] = weights[f][2];
    for (int32_t t = 0; t < count; ++t) {
        // The sum of two bytes is at most 510, so pairing the rows before weighing cannot
        // overflow.
        const int16_t edges = int16_t(a[t] + e[t]), near = int16_t(b[t] + d[t]), middle = int16_t(c[t]);
        first[t] = int16_t(outer[0] * edges + inner[0] * near + centre[0] * middle);
        // Compiled out for fewer filters, which is why mirroredSumsRow may pass null for the
        // outputs it does not need.
        if constexpr (Filters > 1)
            second[t] = int16_t(outer[1] * edges + inner[1] * near + centre[1] * middle);
        if constexpr (Filters > 2)
            third[t] = int16_t(outer[2] * edges + inner[2] * near + centre[2] * middle);
    }
}

LUMORA_ROW_KERNEL(mirroredSumsRow,
                  (const uint8_t* const* rows, const int16_t (*weights)[5], int filters, int32_t count,
                   int16_t* const* out),
                  (rows, weights, filters, count, out))
{
    const uint8_t *a = rows[0], *b = rows[1], *c = rows[2], *d = rows[3], *e = rows[4];
    if (filters == 1)
        mirroredColumnSums<1>(a, b, c, d, e, weights, count, out[0], nullptr, nullptr);
    else if (filters == 2)
        mirroredColumnSums<2>(a, b, c, d, e, weights, count, out[0], out[1], nullptr);
    else
        mirroredColumnSums<3>(a, b, c, d, e, weights, count, out[0], out[1], out[2]);
}

LUMORA_ROW_KERNEL(kernelSumsRow, (const RowTaps& taps, int32_t count, int16_t* __restrict sums),
                  (taps, count, sums))
{
    const int16_t* __restrict a = taps.sources[0];
    const int16_t* __restrict b = taps.sources[1];
    const int16_t* __restrict c = taps.sources[2];
    const int16_t* __restrict d = taps.sources[3];
    const int16_t* __restrict e = taps.sources[4];
    const int16_t fa = taps.factors[0], fb = taps.factors[1], fc = taps.factors[2], fd = taps.factors[3],
                  fe = taps.factors[4];
    for (int32_t x = 0; x < count; ++x)
        sums[x] = int16_t(fa * a[x] + fb * b[x] + fc * c[x] + fd * d[x] + fe * e[x]);
}

// The quotient is taken in single precision: |s| < 2^15 and |divisor| < 512,
// so a quotient that is not a whole number lies at least 1/512 from one, far
// beyond the rounding of a float near 2^15 (2^-9 / 2), and truncation gives
// the integer quotient.
LUMORA_ROW_KERNEL(narrowQuotientsRow,
                  (const int16_t* __restrict sums, int32_t count, float divisor, int32_t offset,
                   const uint8_t* __restrict prior, uint8_t* __restrict out),
                  (sums, count, divisor, offset, prior, out))
{
    for (int32_t x = 0; x < count; ++x) {
        // The offset is added to the signed quotient before the sign is dropped. A sum of -700
        // with divisor 7 and offset 10 gives -100, then -90, then 90; with a prior of 200 that
        // makes 290, stored as 255.
        int32_t v = int32_t(float(sums[x]) / divisor) + offset;
        v = v < 0 ? -v : v;
        v = std::min(v, 255) + (prior ? prior[x] : 0);
        out[x] = uint8_t(std::min(v, 255));
    }
}

inline uint8_t median3(uint8_t a, uint8_t b, uint8_t c)
{
    // For 5, 9 and 7 the smaller of the first two is 5 and the larger 9; min(9, 7) is 7 and max(5,
    // 7) gives 7.
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

LUMORA_ROW_KERNEL(medianColumnsRow,
                  (const uint8_t* __restrict a, const uint8_t* __restrict b, const uint8_t* __restrict c,
                   int32_t count, uint8_t* __restrict low, uint8_t* __restrict mid, uint8_t* __restrict high),
                  (a, b, c, count, low, mid, high))
{
    // Sorts the three pixels of each column without branches. For 8, 3 and 5, lo is 3 and hi is 8,
    // so low becomes 3, high 8 and mid max(3, min(8, 5)) = 5.
    for (int32_t x = 0; x < count; ++x) {
        const uint8_t lo = std::min(a[x], b[x]), hi = std::max(a[x], b[x]);
        low[x] = std::min(lo, c[x]);
        high[x] = std::max(hi, c[x]);
        mid[x] = std::max(lo, std::min(hi, c[x]));
    }
}

// The median of nine is the median of (largest column minimum, median of the
// column medians, smallest column maximum).
LUMORA_ROW_KERNEL(medianAcrossRow,
                  (const uint8_t* __restrict low, const uint8_t* __restrict mid,
                   const uint8_t* __restrict high, int32_t stride, int32_t count, uint8_t* __restrict out),
                  (low, mid, high, stride, count, out))
{
    // stride is the distance between horizontal neighbours in array elements. The three inputs
    // must hold count + 2 x stride entries, and out[x] belongs to the middle column, at x +
    // stride.
    const uint8_t* __restrict low1 = low + stride;
    const uint8_t* __restrict low2 = low + 2 * stride;
    const uint8_t* __restrict mid1 = mid + stride;
    const uint8_t* __restrict mid2 = mid + 2 * stride;
    const uint8_t* __restrict high1 = high + stride;
    const uint8_t* __restrict high2 = high + 2 * stride;
    for (int32_t x = 0; x < count; ++x) {
        // With columns (1, 2, 3), (4, 5, 6) and (7, 8, 9), maxLow is 7, the median of the middles
        // is 5 and minHigh is 3; the median of those three is 5, as for all nine values.
        const uint8_t maxLow = std::max(std::max(low[x], low1[x]), low2[x]);
        const uint8_t minHigh = std::min(std::min(high[x], high1[x]), high2[x]);
        out[x] = median3(maxLow, median3(mid[x], mid1[x], mid2[x]), minHigh);
    }
}

// The tap sums wrap in 16-bit lanes as int16 arithmetic does, and their total
// fits them. Where the outer and the inner pairs of factors are equal (the
// blurs', the sharpens' and the edges that respond to changes from row to
// row), each pair is added before it is weighed: three products instead of
// five. A shift below 16 (as every ExactQuotient's is) lets the
// compiler keep the shifts in 16-bit lanes too.
template <bool Identity, bool Mirrored>
inline __attribute__((always_inline)) void
tapQuotients(const int16_t* __restrict a, const int16_t* __restrict b, const int16_t* __restrict c,
             const int16_t* __restrict d, const int16_t* __restrict e, const int16_t* factors, int32_t count,
             uint16_t multiplier, int shift, const uint8_t* __restrict prior, uint8_t* __restrict out)
{
    const int16_t fa = factors[0], fb = factors[1], fc = factors[2], fd = factors[3], fe = factors[4];
    shift &= 15;
    for (int32_t x = 0; x < count; ++x) {
        const int16_t s = Mirrored
                              ? int16_t(fa * int16_t(a[x] + e[x]) + fb * int16_t(b[x] + d[x]) + fc * c[x])
                              : int16_t(fa * a[x] + fb * b[x] + fc * c[x] + fd * d[x] + fe * e[x]);
        // Dropping the sign before dividing gives the same result as truncating toward zero and
        // dropping it afterwards. The unsigned type also has room for 32768, the magnitude of the
        // lowest int16_t.
        const uint16_t magnitude = uint16_t(s < 0 ? -s : s);
        // Divides by multiplying and shifting. A divisor of 10, for instance, can be expressed as
        // multiplier 52429 and shift 3: 1000 x 52429 >> 16 is 800, and 800 >> 3 is 100. The
        // uint32_t cast keeps the product from overflowing a signed int.
        const uint16_t quotient =
            Identity ? magnitude : uint16_t(uint16_t((uint32_t(magnitude) * multiplier) >> 16) >> shift);
        // The quotient is at most 32768, so adding a byte cannot wrap 16 bits, and one cap at the
        // end is enough.
        const uint16_t v = uint16_t(quotient + (prior ? prior[x] : 0));
        out[x] = uint8_t(v < 255 ? v : 255);
    }
}

LUMORA_ROW_KERNEL(kernelQuotientsRow,
                  (const RowTaps& taps, int32_t count, const ExactQuotient& q, const uint8_t* prior,
                   uint8_t* out),
                  (taps, count, q, prior, out))
{
    const int16_t* const* s = taps.sources;
    const int16_t* f = taps.factors;
    // Mirrored factors allow the cheaper form, but identity is tested first and uses the
    // five-product form even when they mirror. It passes 0 for multiplier and shift because
    // neither affects its result.
    const bool mirrored = f[0] == f[4] && f[1] == f[3];
    if (q.identity)
        tapQuotients<true, false>(s[0], s[1], s[2], s[3], s[4], f, count, 0, 0, prior, out);
    else if (mirrored)
        tapQuotients<false, true>(s[0], s[1], s[2], s[3], s[4], f, count, q.multiplier, q.shift, prior, out);
    else
        tapQuotients<false, false>(s[0], s[1], s[2], s[3], s[4], f, count, q.multiplier, q.shift, prior, out);
}

} // namespace

// Computes one row of sums per filter. Consecutive filters with mirrored weights are gathered into
// groups of up to three that share one pass over the rows, and any other filter runs alone. Two
// mirrored filters, a plain one and another mirrored one thus take three passes. Each turn
// advances f by at least one, so the loop ends.
void columnSums(const uint8_t* const rows[5], const ColumnFilters& split, int32_t count,
                int16_t* const out[5])
{
    for (int f = 0; f < split.count;) {
        int group = 0;
        while (group < 3 && f + group < split.count) {
            const int16_t* w = split.weights[f + group];
            if (w[0] != w[4] || w[1] != w[3])
                break;
            ++group;
        }
        if (group == 0) {
            columnSumsRow(rows, split.weights[f], count, out[f]);
            ++f;
            continue;
        }
        mirroredSumsRow(rows, split.weights + f, group, count, out + f);
        f += group;
    }
}

// Does the work of kernelSums and narrowQuotients in one pass, but has no offset parameter; a
// filter with an offset needs the other two. A null prior adds nothing.
void kernelQuotients(const RowTaps& taps, int32_t count, const ExactQuotient& q, const uint8_t* prior,
                     uint8_t* out)
{
    kernelQuotientsRow(taps, count, q, prior, out);
}

void kernelSums(const RowTaps& taps, int32_t count, int16_t* sums)
{
    kernelSumsRow(taps, count, sums);
}

// The divisor must not be 0, and the bounds stated at narrowQuotientsRow must hold for the float
// quotient to be exact.
void narrowQuotients(const int16_t* sums, int32_t count, int32_t divisor, int32_t offset,
                     const uint8_t* prior, uint8_t* out)
{
    narrowQuotientsRow(sums, count, float(divisor), offset, prior, out);
}

// First median step: its three outputs are the inputs of medianAcross, so count here has to
// include the two extra columns that step reads.
void medianColumns(const uint8_t* top, const uint8_t* middle, const uint8_t* bottom, int32_t count,
                   uint8_t* low, uint8_t* mid, uint8_t* high)
{
    medianColumnsRow(top, middle, bottom, count, low, mid, high);
}

void medianAcross(const uint8_t* low, const uint8_t* mid, const uint8_t* high, int32_t stride, int32_t count,
                  uint8_t* out)
{
    medianAcrossRow(low, mid, high, stride, count, out);
}

} // namespace lumora::filters

#include "histogram_rows.h"

#include <cmath>
#include <cstring>

#include "histogram/hue_scale.h"
#include "ops/wide_vectors.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace lumora {

namespace {

// Values outside the bins are only ever tested for being outside, so the
// trigonometry is skipped where the result is sure to fall outside: a chroma
// with Cr² + Cb² >= 1.02 gives at least trunc(1.0099 * 255) = 257, and a hue
// with Cb < 0 and |Cb| > |Cr| / 50 lies more than 1.1 degrees beyond +-90
// degrees, which gives at most -1 or at least 256.
inline int32_t inside(int32_t value)
{
    return uint32_t(value) <= 255 ? value : HistogramCounts::kOutside;
}

inline int32_t hueOf(double cr, double cb)
{
    if (cb == 0)
        return 0;
    if (cb < 0 && -cb * 50 > std::fabs(cr))
        return HistogramCounts::kOutside;
    return inside(hueValue(cr, cb));
}

// One sample at a time. Neighbouring samples of a photograph often have the
// very same colour: a run of one colour is worked out once and added to its
// bins when the run ends, each run to the next copy of the tables.
struct Runs {
    int32_t bins[6] = {};
    int32_t previous = -1;
    uint32_t run = 0;
    int copy = 0;

    void add(const uint8_t* p, HistogramCounts& counts)
    {
        const int32_t colour = p[0] | p[1] << 8 | p[2] << 16;
        if (colour != previous) {
            end(counts);
            binsOf(p[2], p[1], p[0], bins);
            previous = colour;
        }
        ++run;
    }
    void end(HistogramCounts& counts)
    {
        if (run == 0)
            return;
        for (int channel = 0; channel < 6; ++channel)
            counts.bins[copy][channel][bins[channel]] += run;
        copy = (copy + 1) % HistogramCounts::kCopies;
        run = 0;
    }
};

void countPlain(const uint8_t* row, int32_t from, int32_t to, int32_t advance, HistogramCounts& counts,
                Runs& runs)
{
    for (int32_t k = from; k < to; ++k)
        runs.add(row + size_t(k) * size_t(advance), counts);
}

#if defined(__x86_64__)
// GCC 12's AVX-512 headers pass an undefined vector as the unused merge
// source of their masked builtins, which its own uninitialised-value check
// then reports at every use.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#pragma GCC diagnostic ignored "-Wuninitialized"

#define LUMORA_AVX512 __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl,avx512vbmi")))

// The bytes of eight samples k..k+7 (sample j at byte j x advance): blue in
// dwords 0-7 and green in 8-15 of the first vector, red in 0-7 of the
// second, each zero-extended. Samples within 128 bytes of the first one are
// put in order by byte permutations of two loads; farther ones are picked
// one by one.
struct SampleReader {
    int32_t advance, rowBytes;
    bool windowed;
    __m512i blueGreen, red; // permutation indexes
    __mmask64 lowBytes;     // byte 0 of each dword

    LUMORA_AVX512 SampleReader(int32_t step, int32_t bytes)
        : advance(step), rowBytes(bytes), windowed(7 * step + 3 <= 128)
    {
        alignas(64) uint8_t first[64] = {}, second[64] = {};
        for (int j = 0; j < 8; ++j) {
            first[4 * j] = uint8_t(windowed ? j * step : 4 * j);
            first[32 + 4 * j] = uint8_t((windowed ? j * step : 4 * j) + 1);
            second[4 * j] = uint8_t((windowed ? j * step : 4 * j) + 2);
        }
        blueGreen = _mm512_load_si512(first);
        red = _mm512_load_si512(second);
        lowBytes = 0x1111111111111111ULL;
    }

    // Whether the eight samples from k on can be read this way: the window
    // (or every sample's four bytes) lies inside the row.
    bool fits(int32_t k) const
    {
        return windowed ? k * advance + 128 <= rowBytes : (k + 7) * advance + 4 <= rowBytes;
    }

    LUMORA_AVX512 void read(const uint8_t* row, int32_t k, __m512i& blueGreenBytes, __m256i& redBytes) const
    {
        const uint8_t* p = row + size_t(k) * size_t(advance);
        __m512i low, high = _mm512_setzero_si512();
        if (windowed) {
            low = _mm512_loadu_si512(p);
            high = _mm512_loadu_si512(p + 64);
        } else {
            alignas(64) uint32_t picked[16] = {};
            for (int j = 0; j < 8; ++j)
                std::memcpy(&picked[j], p + size_t(j) * size_t(advance), 4);
            low = _mm512_load_si512(picked);
        }
        blueGreenBytes = _mm512_maskz_permutex2var_epi8(lowBytes, low, blueGreen, high);
        redBytes = _mm512_castsi512_si256(_mm512_maskz_permutex2var_epi8(lowBytes, low, red, high));
    }
};

// low + high x: two terms of the arctangent's series in x = w².
LUMORA_AVX512 inline __m512d termPair(double low, double high, __m512d x)
{
    return _mm512_add_pd(_mm512_set1_pd(low), _mm512_mul_pd(_mm512_set1_pd(high), x));
}

// Eight samples' bins, from their bytes: the tones in double lanes with the
// scalar operations in the same order. The hue (Cb > 0) comes from an
// arctangent good to a ten-thousandth of a bin, which gives the formula's
// bin wherever the value is not within a thousandth of a bin of a whole
// number. Those lanes, and Cb < 0 close to the vertical, are left for the
// scalar rule: the mask returned. bins[c] receives channel c's eight bins.
LUMORA_AVX512 inline __mmask8 groupBins(__m256i blueBytes, __m256i greenBytes, __m256i redBytes,
                                        int32_t* bins, int32_t binStride, double* crs, double* cbs)
{
    using namespace hue_detail;
    const __m512d zero = _mm512_setzero_pd();
    const __m512d signBit = _mm512_set1_pd(-0.0);
    const double margin = 1e-3;
    const __m512d b = _mm512_cvtepi32_pd(blueBytes), g = _mm512_cvtepi32_pd(greenBytes),
                  r = _mm512_cvtepi32_pd(redBytes);
    const __m512d luminance = _mm512_add_pd(
        _mm512_add_pd(_mm512_mul_pd(_mm512_set1_pd(0.2989), r), _mm512_mul_pd(_mm512_set1_pd(0.5866), g)),
        _mm512_mul_pd(_mm512_set1_pd(0.1145), b));
    const __m512d cb = _mm512_sub_pd(
        _mm512_mul_pd(_mm512_set1_pd(0.5), b),
        _mm512_add_pd(_mm512_mul_pd(_mm512_set1_pd(0.3312), g), _mm512_mul_pd(_mm512_set1_pd(0.1688), r)));
    const __m512d cr = _mm512_sub_pd(
        _mm512_sub_pd(_mm512_mul_pd(_mm512_set1_pd(0.5), r), _mm512_mul_pd(_mm512_set1_pd(0.4184), g)),
        _mm512_mul_pd(_mm512_set1_pd(0.0816), b));

    // Chroma: only nearly neutral colours fall inside.
    const __m512d square = _mm512_add_pd(_mm512_mul_pd(cr, cr), _mm512_mul_pd(cb, cb));
    const __mmask8 neutral = _mm512_cmp_pd_mask(square, _mm512_set1_pd(1.02), _CMP_LT_OQ);
    __m256i chroma = _mm256_set1_epi32(HistogramCounts::kOutside);
    if (neutral) {
        const __m256i value = _mm512_cvttpd_epi32(_mm512_mul_pd(_mm512_sqrt_pd(square), _mm512_set1_pd(255)));
        chroma = _mm256_mask_min_epu32(chroma, neutral, value, chroma);
    }

    // Hue where Cb > 0: atan2(Cr, Cb) from the smaller of |Cr| and Cb over
    // the larger (z <= 1), past tan(pi / 8) through
    // atan(z) = pi / 4 + atan((z - 1) / (z + 1)), so the series runs for
    // |w| <= 0.4143 to the 11th power (the first term left out is below
    // 8.2e-7 radians, 7e-5 of a bin).
    const __mmask8 positive = _mm512_cmp_pd_mask(cb, zero, _CMP_GT_OQ);
    const __m512d across = _mm512_andnot_pd(signBit, cr);
    const __m512d smaller = _mm512_min_pd(across, cb), larger = _mm512_max_pd(across, cb);
    const __mmask8 steep = _mm512_cmp_pd_mask(across, cb, _CMP_GT_OQ);
    const __mmask8 far =
        _mm512_cmp_pd_mask(smaller, _mm512_mul_pd(larger, _mm512_set1_pd(0.41421356237309503)), _CMP_GT_OQ);
    const __m512d numerator = _mm512_mask_sub_pd(smaller, far, smaller, larger);
    const __m512d denominator =
        _mm512_mask_blend_pd(positive, _mm512_set1_pd(1), _mm512_mask_add_pd(larger, far, smaller, larger));
    const __m512d w = _mm512_div_pd(numerator, denominator);
    const __m512d x = _mm512_mul_pd(w, w);
    const __m512d x2 = _mm512_mul_pd(x, x);
    const __m512d x4 = _mm512_mul_pd(x2, x2);
    const __m512d series = _mm512_add_pd(
        _mm512_add_pd(termPair(1.0, -1.0 / 3, x), _mm512_mul_pd(x2, termPair(1.0 / 5, -1.0 / 7, x))),
        _mm512_mul_pd(x4, termPair(1.0 / 9, -1.0 / 11, x)));
    __m512d angle = _mm512_mul_pd(series, w);
    angle = _mm512_mask_add_pd(angle, far, angle, _mm512_set1_pd(0.7853981633974483));
    angle = _mm512_mask_sub_pd(angle, steep, _mm512_set1_pd(1.5707963267948966), angle);
    angle = _mm512_or_pd(angle, _mm512_and_pd(cr, signBit));
    const __m512d value =
        _mm512_mul_pd(_mm512_add_pd(_mm512_mul_pd(angle, _mm512_set1_pd(kDegrees)), _mm512_set1_pd(90)),
                      _mm512_set1_pd(kScale));
    const __m512d whole = _mm512_roundscale_pd(value, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    const __m512d part = _mm512_sub_pd(value, whole);
    const __mmask8 clear = _mm512_cmp_pd_mask(part, _mm512_set1_pd(margin), _CMP_GE_OQ) &
                           _mm512_cmp_pd_mask(part, _mm512_set1_pd(1 - margin), _CMP_LE_OQ);
    const __mmask8 settled = positive & clear;
    // Cb = 0 gives 0; Cb < 0 away from the vertical lies outside.
    const __mmask8 level = _mm512_cmp_pd_mask(cb, zero, _CMP_EQ_OQ);
    const __m512d steepness = _mm512_mul_pd(_mm512_xor_pd(cb, signBit), _mm512_set1_pd(50));
    const __mmask8 beyond =
        _mm512_cmp_pd_mask(cb, zero, _CMP_LT_OQ) & _mm512_cmp_pd_mask(steepness, across, _CMP_GT_OQ);
    __m256i hue = _mm256_mask_mov_epi32(_mm256_set1_epi32(HistogramCounts::kOutside), settled,
                                        _mm512_cvttpd_epi32(whole));
    hue = _mm256_mask_mov_epi32(hue, level, _mm256_setzero_si256());

    _mm256_storeu_si256(reinterpret_cast<__m256i*>(bins), redBytes);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(bins + binStride), greenBytes);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(bins + 2 * binStride), blueBytes);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(bins + 3 * binStride), _mm512_cvttpd_epi32(luminance));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(bins + 4 * binStride), hue);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(bins + 5 * binStride), chroma);
    _mm512_storeu_pd(crs, cr);
    _mm512_storeu_pd(cbs, cb);
    return __mmask8(~(settled | level | beyond));
}

// Sixteen samples at a time (two groups of eight side by side, which keeps
// the processor busy through the division's latency), the rest one by one.
// The bins a batch stores are counted after the next batch is worked out:
// by then they are in the cache, and the counting's loads need not wait for
// the vector stores to reach it.
LUMORA_AVX512 void countWidest(const uint8_t* row, int32_t count, int32_t advance, int32_t rowBytes,
                               HistogramCounts& counts)
{
    constexpr int32_t kSamples = 16;
    constexpr int kFewRuns = 4;
    struct Batch {
        alignas(64) int32_t bins[6][kSamples];
        alignas(64) double crs[kSamples], cbs[kSamples];
        uint32_t unsettled = 0;
        bool full = false;
    };
    Batch batches[2];
    const auto countBatch = [&counts](Batch& batch) {
        for (uint32_t left = batch.unsettled; left; left &= left - 1) {
            const int lane = __builtin_ctz(left);
            batch.bins[4][lane] = hueOf(batch.crs[lane], batch.cbs[lane]);
        }
        for (int lane = 0; lane < kSamples; ++lane) {
            const int copy = lane % HistogramCounts::kCopies;
            for (int channel = 0; channel < 6; ++channel)
                ++counts.bins[copy][channel][batch.bins[channel][lane]];
        }
        batch.full = false;
    };
    const SampleReader reader(advance, rowBytes);
    Runs runs;
    __m512i before = _mm512_set1_epi32(-1); // the colour of the sample before the batch, in lane 15
    int32_t k = 0;
    for (int turn = 0; k + kSamples <= count && reader.fits(k + 8); k += kSamples, turn ^= 1) {
        __m512i blueGreen[2];
        __m256i red[2];
        reader.read(row, k, blueGreen[0], red[0]);
        reader.read(row, k + 8, blueGreen[1], red[1]);
        // A batch of a few runs of one colour each (flat or smooth parts of
        // a picture) is quicker counted by the runs.
        __m256i colour[2];
        for (int half = 0; half < 2; ++half)
            colour[half] = _mm256_or_si256(
                _mm256_or_si256(_mm512_castsi512_si256(blueGreen[half]),
                                _mm256_slli_epi32(_mm512_extracti64x4_epi64(blueGreen[half], 1), 8)),
                _mm256_slli_epi32(red[half], 16));
        const __m512i colours = _mm512_inserti64x4(_mm512_castsi256_si512(colour[0]), colour[1], 1);
        const __mmask16 changes = _mm512_cmpneq_epi32_mask(colours, _mm512_alignr_epi32(colours, before, 15));
        before = colours;
        if (__builtin_popcount(changes) <= kFewRuns) {
            countPlain(row, k, k + kSamples, advance, counts, runs);
            continue;
        }
        runs.end(counts);
        Batch& batch = batches[turn];
        // A batch of few runs in between leaves this one still to count.
        if (batch.full)
            countBatch(batch);
        batch.unsettled = 0;
        for (int32_t half = 0; half < 2; ++half)
            batch.unsettled |= uint32_t(groupBins(_mm512_castsi512_si256(blueGreen[half]),
                                                  _mm512_extracti64x4_epi64(blueGreen[half], 1), red[half],
                                                  &batch.bins[0][8 * half], kSamples, batch.crs + 8 * half,
                                                  batch.cbs + 8 * half))
                               << (8 * half);
        batch.full = true;
        if (batches[turn ^ 1].full)
            countBatch(batches[turn ^ 1]);
    }
    for (Batch& batch : batches)
        if (batch.full)
            countBatch(batch);
    countPlain(row, k, count, advance, counts, runs);
    runs.end(counts);
}

#pragma GCC diagnostic pop
#endif

} // namespace

void binsOf(uint8_t red, uint8_t green, uint8_t blue, int32_t bins[6])
{
    const double r = red, g = green, b = blue;
    const double cb = 0.5 * b - (0.3312 * g + 0.1688 * r);
    const double cr = 0.5 * r - 0.4184 * g - 0.0816 * b;
    const double square = cr * cr + cb * cb;
    bins[0] = red;
    bins[1] = green;
    bins[2] = blue;
    bins[3] = int32_t(0.2989 * r + 0.5866 * g + 0.1145 * b);
    bins[4] = hueOf(cr, cb);
    bins[5] = square >= 1.02 ? HistogramCounts::kOutside : inside(int32_t(std::sqrt(square) * 255));
}

void countSamples(const uint8_t* row, int32_t count, int32_t advance, int32_t rowBytes,
                  HistogramCounts& counts)
{
#if defined(__x86_64__)
    if (ops::vectorLevel() >= 2) {
        countWidest(row, count, advance, rowBytes, counts);
        return;
    }
#endif
    (void)rowBytes;
    Runs runs;
    countPlain(row, 0, count, advance, counts, runs);
    runs.end(counts);
}

void HistogramCounts::addTo(LumHistogram& h) const
{
    uint32_t* totals[6] = {h.red, h.green, h.blue, h.luminance, h.hue, h.chroma};
    for (int channel = 0; channel < 6; ++channel)
        for (int bin = 0; bin < 256; ++bin) {
            uint32_t total = 0;
            for (int copy = 0; copy < kCopies; ++copy)
                total += bins[copy][channel][bin];
            totals[channel][bin] += total;
        }
}

} // namespace lumora

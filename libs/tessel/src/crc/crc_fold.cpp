/*
 * Shortens a long message to 16 bytes that leave the same CRC remainder, using carry-less
 * multiplication. Four blocks are folded side by side over 64-byte strides, merged into one, and
 * that one is carried over the remaining whole blocks. The multipliers are powers of x modulo the
 * polynomial, computed on first use for the two usual polynomials. Callers must ask
 * foldingSupported first and finish the block and the tail themselves.
 */
#include "crc_fold.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tessel::crc {

uint32_t powerOfXModulo(unsigned exponent, int width, uint32_t polynomial)
{
    const uint64_t top = uint64_t(1) << width;
    uint64_t value = 1;
    for (unsigned i = 0; i < exponent; ++i) {
        value <<= 1;
        // value stays below 2^width between rounds. For width 16 and 0x1021, the sixteenth
        // doubling gives 0x10000, which the XOR with 0x11021 reduces to 0x1021.
        if ((value & top) != 0) {
            value ^= top | polynomial;
        }
    }
    return uint32_t(value);
}

#if defined(__x86_64__)

namespace {

struct FoldConstants {
    // Lanes (high, low): x^(D + 64) and x^D mod P, for D = 128 and 512.
    uint64_t byOneHigh, byOneLow, byFourHigh, byFourLow;
};

FoldConstants constantsFor(int width, uint32_t polynomial)
{
    return {powerOfXModulo(192, width, polynomial), powerOfXModulo(128, width, polynomial),
            powerOfXModulo(576, width, polynomial), powerOfXModulo(512, width, polynomial)};
}

const FoldConstants& constantsOf(int width, uint32_t polynomial)
{
    static const FoldConstants crc16 = constantsFor(16, 0x1021);
    static const FoldConstants crc32 = constantsFor(32, 0x04C11DB7);
    if (width == 16 && polynomial == 0x1021) {
        return crc16;
    }
    if (width == 32 && polynomial == 0x04C11DB7) {
        return crc32;
    }
    // Any other polynomial: computed per call (no caller uses one today).
    thread_local FoldConstants other;
    other = constantsFor(width, polynomial);
    return other;
}

__attribute__((target("pclmul,ssse3"))) inline __m128i loadBlock(const uint8_t* bytes)
{
    // The first byte of the message is the highest-order coefficient.
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)), reverse);
}

__attribute__((target("pclmul,ssse3"))) inline __m128i foldBlock(__m128i block, __m128i constants)
{
    // With the block as H * x^64 + L, moving it D bits ahead gives H * x^(D+64) + L * x^D. 0x11
    // multiplies the high lanes and 0x00 the low ones; the sum is congruent modulo P and fits in
    // 128 bits.
    return _mm_xor_si128(_mm_clmulepi64_si128(block, constants, 0x11),
                         _mm_clmulepi64_si128(block, constants, 0x00));
}

__attribute__((target("pclmul,ssse3"))) std::size_t foldWithClmul(const FoldConstants& k, int width,
                                                                  uint32_t crcRegister, const uint8_t* data,
                                                                  std::size_t length, uint8_t* last)
{
    const __m128i byOne = _mm_set_epi64x(int64_t(k.byOneHigh), int64_t(k.byOneLow));
    const __m128i byFour = _mm_set_epi64x(int64_t(k.byFourHigh), int64_t(k.byFourLow));
    // The register is lined up with the first message bits: at width 16, 0xFFFF becomes
    // 0xFFFF000000000000 in the high lane, over bytes 0 and 1.
    __m128i x0 =
        _mm_xor_si128(loadBlock(data), _mm_set_epi64x(int64_t(uint64_t(crcRegister) << (64 - width)), 0));
    __m128i x1 = loadBlock(data + 16);
    __m128i x2 = loadBlock(data + 32);
    __m128i x3 = loadBlock(data + 48);
    std::size_t at = 64;
    // length must be at least 64: the four loads above read that much, and the unsigned
    // subtraction would wrap below it.
    while (length - at >= 64) {
        x0 = _mm_xor_si128(foldBlock(x0, byFour), loadBlock(data + at));
        x1 = _mm_xor_si128(foldBlock(x1, byFour), loadBlock(data + at + 16));
        x2 = _mm_xor_si128(foldBlock(x2, byFour), loadBlock(data + at + 32));
        x3 = _mm_xor_si128(foldBlock(x3, byFour), loadBlock(data + at + 48));
        at += 64;
    }
    // Each block lies 16 bytes before the next, so the merge must run in this order for x3 to
    // gather all four.
    x1 = _mm_xor_si128(x1, foldBlock(x0, byOne));
    x2 = _mm_xor_si128(x2, foldBlock(x1, byOne));
    x3 = _mm_xor_si128(x3, foldBlock(x2, byOne));
    while (length - at >= 16) {
        x3 = _mm_xor_si128(foldBlock(x3, byOne), loadBlock(data + at));
        at += 16;
    }
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    // Reversed back to message order, so that the byte table can read the block like ordinary
    // data.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(last), _mm_shuffle_epi8(x3, reverse));
    return at;
}

} // namespace

bool foldingSupported()
{
    // Checked once per process. The folding functions are compiled for these instructions and
    // would fault on a processor that lacks them.
    static const bool supported = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
    return supported;
}

std::size_t foldToLastBlock(int width, uint32_t polynomial, uint32_t crcRegister, const uint8_t* data,
                            std::size_t length, std::array<uint8_t, 16>& last)
{
    return foldWithClmul(constantsOf(width, polynomial), width, crcRegister, data, length, last.data());
}

#else

bool foldingSupported()
{
    // Sends advanceCrc16 and advanceCrc32 to the byte table, so the stub below is not reached from
    // them.
    return false;
}

std::size_t foldToLastBlock(int, uint32_t, uint32_t, const uint8_t*, std::size_t, std::array<uint8_t, 16>&)
{
    return 0;
}

#endif

} // namespace tessel::crc

/*
 * Converts 32-bit values to and from a prefix code whose length grows with the value. Encoding
 * sends each value through a counting writer as two fields, a unary prefix and the reversed low
 * bits, so the size comes out right even when the destination is too small. Decoding pulls single
 * bits and stops at the first code it cannot complete.
 */
#include "weyl_code.h"

#include "msb_bits.h"

#include <bit>

namespace tessel::codec {
namespace {

uint32_t reverse32(uint32_t x)
{
    // Swaps neighbouring bits, then pairs, then nibbles; the byte swap finishes the reversal.
    x = ((x >> 1) & 0x55555555u) | ((x & 0x55555555u) << 1);
    x = ((x >> 2) & 0x33333333u) | ((x & 0x33333333u) << 2);
    x = ((x >> 4) & 0x0F0F0F0Fu) | ((x & 0x0F0F0F0Fu) << 4);
    return __builtin_bswap32(x);
}

} // namespace

uint64_t weylEncode(std::span<const uint32_t> values, uint8_t* destination, uint64_t capacity)
{
    CountingMsbWriter writer(destination, capacity);
    for (const uint32_t value : values) {
        const int halvings = value < 4 ? 0 : std::bit_width(value) - 2;
        // n one-bits and the zero-bit: at most 31 bits.
        writer.put(uint32_t((uint64_t(1) << (halvings + 1)) - 2), halvings + 1);
        // The n + 2 low bits go out least significant first; reversed, they
        // are an ordinary most-significant-first field of the stream.
        const int width = halvings + 2;
        // For 6, width is 3: the low bits 110 go out as 011.
        writer.put(reverse32(value) >> (32 - width), width);
    }
    return writer.finish();
}

std::size_t weylDecode(std::span<const uint8_t> source, std::span<uint32_t> values)
{
    if (values.empty()) {
        return 0;
    }
    values.back() = 0;
    LazyMsbReader reader(source);
    for (std::size_t decoded = 0; decoded < values.size(); ++decoded) {
        uint32_t bit;
        uint32_t halvings = 0;
        for (;;) {
            if (!reader.takeBit(bit)) {
                return decoded;
            }
            if (bit == 0) {
                break;
            }
            // The limit also keeps the shift below at 31 or less.
            if (++halvings > kWeylLongestPrefix) {
                return decoded;
            }
        }
        uint32_t value = 0;
        for (uint32_t k = 0; k < halvings + 2; ++k) {
            if (!reader.takeBit(bit)) {
                return decoded;
            }
            value |= bit << k;
        }
        values[decoded] = value;
    }
    return values.size();
}

} // namespace tessel::codec

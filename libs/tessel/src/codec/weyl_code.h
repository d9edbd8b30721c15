// The Weyl code: a variable-length code for 32-bit values, small values
// short. For a value v, n is the number of times v / 4 can be halved before
// it reaches 0 (0 for v < 4, else the bit length of v minus 2); the code is n
// one-bits, a zero-bit, then the n + 2 low bits of v, least significant
// first. Bits fill bytes from the most significant bit down; 7 zero bits
// flush the last byte. v = 0 codes as 000, v = 5 as 10 101.
#ifndef TESSEL_CODEC_WEYL_CODE_H
#define TESSEL_CODEC_WEYL_CODE_H

#include <cstdint>
#include <span>

namespace tessel::codec {

// A 32-bit value has at most 30 halvings; a longer run of one-bits cannot
// be a value's code.
constexpr uint32_t kWeylLongestPrefix = 30;

// The most bytes the code of count values can need (each value takes at most
// 2 * 30 + 3 bits).
constexpr uint64_t weylLongestCode(uint64_t count)
{
    return (count * 63 + 7) / 8;
}

// Codes values into destination and returns the number of bytes the code
// needs; only the first capacity bytes are stored.
uint64_t weylEncode(std::span<const uint32_t> values, uint8_t* destination, uint64_t capacity);

// Decodes values.size() values from source, setting each value it decodes;
// values[values.size() - 1] is cleared first. Returns the number of values
// decoded: fewer than asked when source ends inside a code or holds a run of
// more than 30 one-bits. Reads only the bytes the codes reach.
std::size_t weylDecode(std::span<const uint8_t> source, std::span<uint32_t> values);

} // namespace tessel::codec

#endif

// The Lempel-Ziv expander. Its ring buffer is the output itself: the ring
// position of output byte o is (N - F + o) mod N, so a match at ring position
// p, read while the next output byte is o, starts d = ((r - p - 1) mod N) + 1
// bytes back; ring bytes never written are the ring's initial zeros.
#include "lz_format.h"
#include "lz_pack.h"

#include <cstring>

namespace tessel::codec {
namespace {

// Least-significant-bit-first reader that reports running out instead of
// reading past the coded bytes.
class LsbBitReader {
public:
    explicit LsbBitReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    // Takes count bits (at most 32) into value; false when the coded bytes
    // end first.
    bool take(int count, uint32_t& value)
    {
        if (pending_ < count) {
            refill();
            if (pending_ < count) {
                return false;
            }
        }
        value = uint32_t(bits_) & uint32_t((uint64_t(1) << count) - 1);
        bits_ >>= count;
        pending_ -= count;
        return true;
    }

private:
    // Tops the bit buffer up to at least 56 bits while bytes remain. A wide
    // load may leave the following bytes above the counted bits; they are
    // the very bits the next load puts there, so OR-ing them again is
    // harmless.
    void refill()
    {
        if (bytes_.size() - next_ >= 8) {
            uint64_t word;
            std::memcpy(&word, bytes_.data() + next_, 8);
            bits_ |= word << pending_;
            const int whole = (63 - pending_) >> 3;
            next_ += std::size_t(whole);
            pending_ += whole * 8;
            return;
        }
        while (pending_ <= 56 && next_ < bytes_.size()) {
            bits_ |= uint64_t(bytes_[next_++]) << pending_;
            pending_ += 8;
        }
    }

    std::span<const uint8_t> bytes_;
    std::size_t next_ = 0;
    uint64_t bits_ = 0;
    int pending_ = 0;
};

bool takeLengthCode(LsbBitReader& reader, int longLengthBits, uint32_t& m)
{
    uint32_t group;
    uint32_t low;
    if (!reader.take(2, group)) {
        return false;
    }
    switch (group) {
    case 0:
        m = 0;
        return true;
    case 1:
        if (!reader.take(2, low))
            return false;
        m = 1 + low;
        return true;
    case 2:
        if (!reader.take(3, low))
            return false;
        m = 5 + low;
        return true;
    default:
        break;
    }
    uint32_t subgroup;
    if (!reader.take(2, subgroup)) {
        return false;
    }
    switch (subgroup) {
    case 0:
        if (!reader.take(2, low))
            return false;
        m = 13 + low;
        return true;
    case 1:
        if (!reader.take(2, low))
            return false;
        m = 17 + low;
        return true;
    case 2:
        if (!reader.take(4, low))
            return false;
        m = 21 + low;
        return true;
    default:
        return reader.take(longLengthBits, m);
    }
}

// Undoes the delta filter: each byte is the sum of itself and the byte
// restored before it.
void restoreDeltas(std::span<uint8_t> bytes)
{
    uint8_t previous = 0;
    for (uint8_t& byte : bytes) {
        byte = uint8_t(byte + previous);
        previous = byte;
    }
}

} // namespace

CodecStatus lzExpand(std::span<const uint8_t> coded, uint32_t mode, std::span<uint8_t> destination)
{
    const std::optional<LzWindow> window = lzWindowFor(mode);
    if (coded.data() == nullptr || coded.empty() || destination.data() == nullptr || destination.empty() ||
        !window) {
        return CodecStatus::BadArgument;
    }
    const std::size_t n = window->size;
    const std::size_t total = destination.size();
    uint8_t* out = destination.data();
    LsbBitReader reader(coded);
    // r - o is constant: the ring position of the next output byte o.
    const std::size_t ringStart = n - window->longestMatch;
    std::size_t o = 0;
    while (o < total) {
        uint32_t flag;
        if (!reader.take(1, flag)) {
            break;
        }
        if (flag == 1) {
            uint32_t literal;
            if (!reader.take(8, literal)) {
                break;
            }
            out[o++] = uint8_t(literal);
            continue;
        }
        uint32_t m;
        uint32_t position;
        if (!takeLengthCode(reader, int(window->longLengthBits), m) ||
            !reader.take(int(window->positionBits), position)) {
            break;
        }
        const std::size_t r = (ringStart + o) & (n - 1);
        const std::size_t distance = ((r - position - 1) & (n - 1)) + 1;
        std::size_t length = std::size_t(m) + kLzShortestMatch;
        if (length > total - o) {
            length = total - o;
        }
        // Bytes before the first output are the ring's initial zeros.
        while (length > 0 && o < distance) {
            out[o++] = 0;
            --length;
        }
        if (length == 0) {
            continue;
        }
        const uint8_t* from = out + (o - distance);
        if (distance >= length) {
            std::memcpy(out + o, from, length);
        } else {
            for (std::size_t k = 0; k < length; ++k) {
                out[o + k] = from[k];
            }
        }
        o += length;
    }
    if (o < total) {
        return CodecStatus::Damaged;
    }
    if (lzDeltaFilterOn(mode)) {
        restoreDeltas(destination);
    }
    return CodecStatus::Ok;
}

} // namespace tessel::codec

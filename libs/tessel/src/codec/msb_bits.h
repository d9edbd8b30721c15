// Most-significant-bit-first bit streams, shared by the Huffman and Weyl
// coders. Each coding run starts with an empty accumulator and ends by
// flushing the last partial byte with zero bits.
#ifndef TESSEL_CODEC_MSB_BITS_H
#define TESSEL_CODEC_MSB_BITS_H

#include <cstddef>
#include <cstdint>
#include <span>

namespace tessel::codec {

// Counts every completed byte but stores only the first capacity of them, so
// the caller learns the size it would have needed.
class CountingMsbWriter {
public:
    CountingMsbWriter(uint8_t* out, uint64_t capacity) : out_(out), capacity_(capacity) {}

    // value must fit in count bits, count at most 32.
    void put(uint32_t value, int count)
    {
        bits_ = (bits_ << count) | value;
        pending_ += count;
        while (pending_ >= 8) {
            pending_ -= 8;
            if (completed_ < capacity_) {
                out_[completed_] = uint8_t(bits_ >> pending_);
            }
            ++completed_;
        }
        bits_ &= (uint64_t(1) << pending_) - 1;
    }

    // The 7 zero bits that complete a partial last byte (and add nothing
    // when the stream ends on a byte boundary).
    uint64_t finish()
    {
        put(0, 7);
        return completed_;
    }

private:
    uint8_t* out_;
    uint64_t capacity_;
    uint64_t completed_ = 0;
    uint64_t bits_ = 0;
    int pending_ = 0;
};

// Reads bits one byte at a time and only when they are needed, so that it
// never touches a byte the code being read does not reach.
class LazyMsbReader {
public:
    explicit LazyMsbReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    bool takeBit(uint32_t& bit)
    {
        if (pending_ == 0) {
            if (next_ == bytes_.size()) {
                return false;
            }
            current_ = bytes_[next_++];
            pending_ = 8;
        }
        --pending_;
        bit = (current_ >> pending_) & 1u;
        return true;
    }

private:
    std::span<const uint8_t> bytes_;
    std::size_t next_ = 0;
    uint32_t current_ = 0;
    int pending_ = 0;
};

} // namespace tessel::codec

#endif

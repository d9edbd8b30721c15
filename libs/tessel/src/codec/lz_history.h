// The filtered bytes the Lempel-Ziv dictionary compares, as a pure function of
// the position, so that its trees can be searched out of step with the token
// writer and with each other.
//
// Positions are counted from the first source byte (the one the coder first
// reads into ring[N - F]); the ring slot of position a is (a + N - F) mod N.
// The byte at a position is what the ring holds there while any string that
// covers it is in the dictionary:
//   a < 0:       0 (the ring starts zeroed);
//   0 <= a < S:  the filtered source byte;
//   a >= S:      the ring is no longer written once the source ends, so the
//                slot keeps the byte N positions back (0 when that is before
//                the start). Only positions below S + F are ever read.
// The history keeps these bytes in a buffer indexed by position mod span (a
// power-of-two multiple of N wide enough for a block of positions, the
// window behind it and the look-ahead after it), with the first bytes
// repeated after the end so that no string is split by the wrap.
#ifndef TESSEL_CODEC_LZ_HISTORY_H
#define TESSEL_CODEC_LZ_HISTORY_H

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

namespace tessel::codec {

// The sizes the match search works with for one window.
struct LzLayout {
    uint32_t window;       // N
    uint32_t longestMatch; // F
    uint32_t span;         // positions the history holds at once
    uint32_t blockSize;    // positions searched between two token-writing rounds

    // A block, the window behind it and the look-ahead after it must fit in
    // the span without two positions in use sharing a byte. A block of a
    // quarter window keeps the positions' matches small beside the trees.
    static LzLayout forWindow(uint32_t window, uint32_t longestMatch)
    {
        return LzLayout{window, longestMatch, 2 * window, window / 4};
    }

    // Bytes a string may be read past its first: F, rounded up to whole words.
    uint32_t readSlack() const { return longestMatch + 8; }
    uint32_t mask() const { return span - 1; }
    uint32_t slotOf(int64_t position) const
    {
        return uint32_t(position + window - longestMatch) & (window - 1);
    }
};

// Reads source bytes through the optional delta filter at any position.
class LzFilteredSource {
public:
    LzFilteredSource(std::span<const uint8_t> source, bool delta) : source_(source), delta_(delta) {}

    int64_t size() const { return int64_t(source_.size()); }

    uint8_t at(int64_t position) const
    {
        const uint8_t byte = source_[std::size_t(position)];
        return delta_ ? uint8_t(byte - (position == 0 ? 0 : source_[std::size_t(position - 1)])) : byte;
    }

    // Filtered bytes of [from, from + count), all inside the source.
    void copy(int64_t from, int64_t count, uint8_t* out) const
    {
        const uint8_t* in = source_.data() + from;
        if (!delta_) {
            std::memcpy(out, in, std::size_t(count));
            return;
        }
        for (int64_t i = 0; i < count; ++i) {
            out[i] = uint8_t(in[i] - (from + i == 0 ? 0 : in[i - 1]));
        }
    }

private:
    std::span<const uint8_t> source_;
    bool delta_;
};

class LzHistory {
public:
    static std::size_t bytesNeeded(const LzLayout& layout) { return layout.span + layout.readSlack(); }

    // bytes must hold bytesNeeded bytes; they are zeroed here, which is
    // already the content of every position before the first.
    LzHistory(uint8_t* bytes, const LzLayout& layout, const LzFilteredSource& source)
        : bytes_(bytes), layout_(layout), source_(source)
    {
        std::memset(bytes_, 0, bytesNeeded(layout_));
    }

    const uint8_t* bytes() const { return bytes_; }
    uint8_t at(int64_t position) const { return bytes_[uint32_t(position) & layout_.mask()]; }

    // Makes every position below end readable. The caller keeps end at most
    // span - window positions ahead of the oldest position still searched.
    void loadUpTo(int64_t end)
    {
        while (loaded_ < end) {
            const uint32_t index = uint32_t(loaded_) & layout_.mask();
            const int64_t stop = std::min(end, loaded_ + int64_t(layout_.span - index));
            fill(loaded_, stop, bytes_ + index);
            if (index < layout_.readSlack()) {
                const uint32_t repeated =
                    uint32_t(std::min<int64_t>(stop - loaded_, layout_.readSlack() - index));
                std::memcpy(bytes_ + layout_.span + index, bytes_ + index, repeated);
            }
            loaded_ = stop;
        }
    }

private:
    void fill(int64_t from, int64_t to, uint8_t* out) const
    {
        const int64_t size = source_.size();
        const int64_t inSource = std::max<int64_t>(0, std::min(to, size) - from);
        source_.copy(from, inSource, out);
        for (int64_t a = from + inSource; a < to; ++a) {
            const int64_t back = a - layout_.window;
            out[a - from] = back >= 0 ? source_.at(back) : 0;
        }
    }

    uint8_t* bytes_;
    LzLayout layout_;
    const LzFilteredSource& source_;
    int64_t loaded_ = 0;
};

} // namespace tessel::codec

#endif

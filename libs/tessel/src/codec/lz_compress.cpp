// The Lempel-Ziv compressor. The coded form is defined in lz_format.h; the
// dictionary in lz_dictionary.h.
#include "lz_dictionary.h"
#include "lz_format.h"
#include "lz_pack.h"

#include <bit>
#include <cstring>

namespace tessel::codec {
namespace {

static_assert(std::endian::native == std::endian::little, "the word-wise code assumes little endian");

// Least-significant-bit-first writer that refuses to grow past a limit, so
// that a source which does not shrink is recognised as soon as it is certain.
class LsbBitWriter {
public:
    LsbBitWriter(uint8_t* out, uint32_t limit) : out_(out), limit_(limit) {}

    // value must fit in count bits, count at most 32.
    void put(uint32_t value, int count)
    {
        bits_ |= uint64_t(value) << pending_;
        pending_ += count;
        if (pending_ >= 32) {
            if (limit_ - written_ < 4) {
                full_ = true;
                written_ = limit_;
                pending_ = 0;
                return;
            }
            const uint32_t word = uint32_t(bits_);
            std::memcpy(out_ + written_, &word, 4);
            written_ += 4;
            bits_ >>= 32;
            pending_ -= 32;
        }
    }

    bool full() const { return full_; }

    // Flushes the complete bytes left and returns the coded size, or marks the
    // writer full when they do not fit.
    uint32_t finish()
    {
        while (!full_ && pending_ >= 8) {
            if (written_ == limit_) {
                full_ = true;
                break;
            }
            out_[written_++] = uint8_t(bits_);
            bits_ >>= 8;
            pending_ -= 8;
        }
        return written_;
    }

private:
    uint8_t* out_;
    uint32_t limit_;
    uint32_t written_ = 0;
    uint64_t bits_ = 0;
    int pending_ = 0;
    bool full_ = false;
};

void putLengthCode(LsbBitWriter& writer, uint32_t m, int longLengthBits)
{
    if (m == 0) {
        writer.put(0, 2);
    } else if (m <= 4) {
        writer.put(1, 2);
        writer.put(m - 1, 2);
    } else if (m <= 12) {
        writer.put(2, 2);
        writer.put(m - 5, 3);
    } else if (m <= 16) {
        writer.put(3 | (0 << 2) | ((m - 13) << 4), 6);
    } else if (m <= 20) {
        writer.put(3 | (1 << 2) | ((m - 17) << 4), 6);
    } else if (m <= 36) {
        writer.put(3 | (2 << 2) | ((m - 21) << 4), 8);
    } else {
        writer.put(3 | (3 << 2), 4);
        writer.put(m, longLengthBits);
    }
}

// Feeds source bytes through the optional delta filter.
class FilteredSource {
public:
    FilteredSource(std::span<const uint8_t> source, bool delta) : source_(source), delta_(delta) {}

    bool empty() const { return next_ == source_.size(); }

    uint8_t take()
    {
        const uint8_t byte = source_[next_++];
        if (!delta_) {
            return byte;
        }
        const uint8_t difference = uint8_t(byte - previous_);
        previous_ = byte;
        return difference;
    }

private:
    std::span<const uint8_t> source_;
    bool delta_;
    std::size_t next_ = 0;
    uint8_t previous_ = 0;
};

}  // namespace

CodedBytes lzCompress(std::span<const uint8_t> source, uint32_t mode, AllocateFn allocate)
{
    CodedBytes result;
    const std::optional<LzWindow> window = lzWindowFor(mode);
    if (source.data() == nullptr || source.empty() || source.size() > UINT32_MAX || !window) {
        return result;
    }
    const uint32_t sourceSize = uint32_t(source.size());
    // The writer may not reach sourceSize - 1 bytes: such a pack is refused.
    const uint32_t limit = sourceSize - 1;
    OwnedBytes work = allocateBytes(allocate, sourceSize);
    const int n = int(window->size);
    const int f = int(window->longestMatch);
    // Rounded up so that the link arrays after the ring stay aligned.
    const std::size_t ringBytes = (std::size_t(n) + f + 1 + 16 + 7) & ~std::size_t(7);
    const std::size_t links = std::size_t(n) + 257;
    OwnedBytes state =
        allocateBytes(allocate, ringBytes + links * (sizeof(LzDictionary::Node) + sizeof(int32_t)));
    if (!work || !state) {
        result.status = CodecStatus::NoMemory;
        return result;
    }
    uint8_t* ring = state.get();
    std::memset(ring, 0, ringBytes);
    auto* nodes = reinterpret_cast<LzDictionary::Node*>(state.get() + ringBytes);
    auto* parents = reinterpret_cast<int32_t*>(nodes + links);
    LzDictionary dictionary(ring, nodes, parents, n, f);

    FilteredSource input(source, lzDeltaFilterOn(mode));
    LsbBitWriter writer(work.get(), limit == 0 ? 0 : limit - 1);
    const uint32_t positionMask = uint32_t(n - 1);

    int s = 0;
    int r = n - f;
    int len = 0;
    while (len < f && !input.empty()) {
        ring[r + len] = input.take();
        ++len;
    }
    for (int i = 1; i <= f; ++i) {
        dictionary.insert(r - i);
    }
    dictionary.insert(r);

    while (len > 0 && !writer.full()) {
        int matchLength = dictionary.matchLength();
        if (matchLength > len) {
            matchLength = len;
        }
        if (matchLength < int(kLzShortestMatch)) {
            matchLength = 1;
            writer.put(1u | (uint32_t(ring[r]) << 1), 9);
        } else {
            writer.put(0, 1);
            putLengthCode(writer, uint32_t(matchLength) - kLzShortestMatch, int(window->longLengthBits));
            writer.put(uint32_t(dictionary.matchPosition()), int(window->positionBits));
        }
        int covered = 0;
        for (; covered < matchLength && !input.empty(); ++covered) {
            dictionary.remove(s);
            const uint8_t byte = input.take();
            ring[s] = byte;
            if (s < f - 1) {
                ring[s + n] = byte;
            }
            s = int(uint32_t(s + 1) & positionMask);
            r = int(uint32_t(r + 1) & positionMask);
            dictionary.insert(r);
        }
        for (; covered < matchLength; ++covered) {
            dictionary.remove(s);
            s = int(uint32_t(s + 1) & positionMask);
            r = int(uint32_t(r + 1) & positionMask);
            if (--len != 0) {
                dictionary.insert(r);
            }
        }
    }
    writer.put(0, 8);
    // The writer's limit is one below sourceSize - 1, so a full writer and a
    // size of sourceSize - 1 or more are the same verdict.
    const uint32_t codedSize = writer.finish();
    if (writer.full() || limit == 0) {
        result.status = CodecStatus::NotSmaller;
        return result;
    }
    OwnedBytes packed = allocateBytes(allocate, codedSize);
    if (!packed) {
        result.status = CodecStatus::NoMemory;
        return result;
    }
    std::memcpy(packed.get(), work.get(), codedSize);
    result.status = CodecStatus::Ok;
    result.bytes = std::move(packed);
    result.size = codedSize;
    return result;
}

}  // namespace tessel::codec

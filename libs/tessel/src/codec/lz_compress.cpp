// The Lempel-Ziv compressor. The coded form is defined in lz_format.h, the
// dictionary in lz_match_finder.h.
//
// The source goes through in blocks: the dictionary trees are run over a
// block first (split between two threads when the source is large enough),
// leaving the match of every position, and the tokens are then written from
// those matches. The writer runs one block behind the search, on the thread
// that also searches its share of the trees.
#include "lz_format.h"
#include "lz_match_finder.h"
#include "lz_pack.h"
#include "lz_search_worker.h"

#include <sched.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <numeric>
#include <optional>
#include <system_error>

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

// Writes the tokens of positions [next, to) from the matches found for the
// block that starts at from; a token may run on past to. Each tree set keeps
// its matches apart (two threads writing neighbouring entries would fight
// over cache lines), so the first byte at a position says where to look.
class TokenWriter {
public:
    TokenWriter(LsbBitWriter& writer, const LzWindow& window, const LzFilteredSource& source,
                const std::array<uint8_t, 256>& setOf)
        : writer_(writer), window_(window), source_(source), setOf_(setOf)
    {
    }

    void write(int64_t from, int64_t to, const LzMatch* const* matches)
    {
        const int64_t size = source_.size();
        while (next_ < to && !writer_.full()) {
            const uint8_t first = source_.at(next_);
            const LzMatch match = matches[setOf_[first]][next_ - from];
            const int64_t lookAhead = std::min<int64_t>(window_.longestMatch, size - next_);
            const uint32_t length = uint32_t(std::min<int64_t>(lzMatchLength(match), lookAhead));
            if (length < kLzShortestMatch) {
                writer_.put(1u | (uint32_t(first) << 1), 9);
                ++next_;
                continue;
            }
            writer_.put(0, 1);
            putLengthCode(writer_, length - kLzShortestMatch, int(window_.longLengthBits));
            writer_.put(lzMatchSlot(match), int(window_.positionBits));
            next_ += length;
        }
    }

private:
    LsbBitWriter& writer_;
    const LzWindow& window_;
    const LzFilteredSource& source_;
    const std::array<uint8_t, 256>& setOf_;
    int64_t next_ = 0;
};

// Processors this thread may run on (a pinned process may have only one, and
// then a second thread would only take turns with the first).
int usableProcessors()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) {
        return 1;
    }
    return CPU_COUNT(&set);
}

// Splits the trees between the sets, heaviest first onto the lighter set, by
// how many positions start with each byte. The first set also writes the
// tokens, which costs it about one tree search in eight.
std::array<uint8_t, 256> assignTrees(const LzFilteredSource& source, const LzLayout& layout, LzTreeSet& first,
                                     LzTreeSet* second)
{
    std::array<uint8_t, 256> setOf{};
    if (second == nullptr) {
        for (int tree = 0; tree < 256; ++tree) {
            first.addTree(uint8_t(tree));
        }
        return setOf;
    }
    std::array<uint64_t, 256> weight{};
    weight[0] = layout.longestMatch;
    constexpr int64_t kChunk = 4096;
    uint8_t chunk[kChunk];
    for (int64_t at = 0; at < source.size(); at += kChunk) {
        const int64_t count = std::min(kChunk, source.size() - at);
        source.copy(at, count, chunk);
        for (int64_t i = 0; i < count; ++i) {
            ++weight[chunk[i]];
        }
    }
    std::array<uint8_t, 256> order;
    std::iota(order.begin(), order.end(), uint8_t(0));
    std::stable_sort(order.begin(), order.end(), [&](uint8_t a, uint8_t b) { return weight[a] > weight[b]; });
    std::array<uint64_t, 2> load{uint64_t(source.size()) / 8, 0};
    for (const uint8_t tree : order) {
        const bool toFirst = load[0] <= load[1];
        load[toFirst ? 0 : 1] += weight[tree];
        (toFirst ? first : *second).addTree(tree);
        setOf[tree] = toFirst ? 0 : 1;
    }
    return setOf;
}

} // namespace

CodedBytes lzCompress(std::span<const uint8_t> source, uint32_t mode, AllocateFn allocate, LzThreads threads)
{
    CodedBytes result;
    const std::optional<LzWindow> window = lzWindowFor(mode);
    if (source.data() == nullptr || source.empty() || source.size() > UINT32_MAX || !window) {
        return result;
    }
    const uint32_t sourceSize = uint32_t(source.size());
    const LzLayout layout = LzLayout::forWindow(window->size, window->longestMatch);
    const bool twoThreads =
        threads == LzThreads::Two ||
        (threads == LzThreads::Automatic && sourceSize >= 64 * layout.blockSize && usableProcessors() >= 2);
    const int setCount = twoThreads ? 2 : 1;

    // The writer may not reach sourceSize - 1 bytes: such a pack is refused.
    const uint32_t limit = sourceSize - 1;
    OwnedBytes work = allocateBytes(allocate, sourceSize);
    const std::size_t setBytes = (LzTreeSet::bytesNeeded(layout) + 15) & ~std::size_t(15);
    const std::size_t historyBytes = (LzHistory::bytesNeeded(layout) + 15) & ~std::size_t(15);
    // For each of the two sets, the matches of the block being searched and of
    // the one being written.
    const std::size_t matchBytes = 4 * std::size_t(layout.blockSize) * sizeof(LzMatch);
    OwnedBytes state = allocateBytes(allocate, setCount * setBytes + historyBytes + matchBytes);
    if (!work || !state) {
        result.status = CodecStatus::NoMemory;
        return result;
    }
    const LzFilteredSource input(source, lzDeltaFilterOn(mode));
    LzHistory history(state.get() + setCount * setBytes, layout, input);
    auto* matches = reinterpret_cast<LzMatch*>(state.get() + setCount * setBytes + historyBytes);
    std::optional<LzTreeSet> sets[2];
    for (int i = 0; i < setCount; ++i) {
        sets[i].emplace(state.get() + i * setBytes, layout, history);
    }
    LzTreeSet* firstSet = &*sets[0];
    std::optional<LzSearchWorker> worker;
    if (twoThreads) {
        try {
            worker.emplace(*sets[1]);
        } catch (const std::system_error&) {
            // No second thread: one set runs every tree.
        } catch (const std::bad_alloc&) {
            // Likewise.
        }
    }
    const std::array<uint8_t, 256> setOf =
        assignTrees(input, layout, *firstSet, worker ? &*sets[1] : nullptr);

    LsbBitWriter writer(work.get(), limit == 0 ? 0 : limit - 1);
    TokenWriter tokens(writer, *window, input, setOf);
    const int64_t size = sourceSize;
    const int64_t block = layout.blockSize;
    const int64_t slack = layout.readSlack();
    auto matchesOf = [&](int set, int64_t blockIndex) {
        return matches + (2 * set + (blockIndex & 1)) * block;
    };
    history.loadUpTo(std::min(block, size) + slack);
    for (int64_t from = 0, index = 0; from < size && !writer.full(); from += block, ++index) {
        const int64_t to = std::min(from + block, size);
        LzMatch* const blockMatches[2] = {matchesOf(0, index), matchesOf(1, index)};
        if (worker) {
            worker->search(from, to, blockMatches[1]);
        }
        firstSet->run(from, to, blockMatches[0]);
        if (from > 0) {
            LzMatch* const previous[2] = {matchesOf(0, index - 1), matchesOf(1, index - 1)};
            tokens.write(from - block, from, previous);
        }
        if (worker) {
            worker->wait();
        }
        history.loadUpTo(std::min(to + block, size) + slack);
        if (to == size) {
            tokens.write(from, to, blockMatches);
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

} // namespace tessel::codec

#include "lz_match_finder.h"

#include <bit>
#include <cstring>

namespace tessel::codec {
namespace {

static_assert(std::endian::native == std::endian::little, "the word-wise comparisons assume little endian");

constexpr int kStepsWithoutImprovement = 21;

uint64_t loadWord(const uint8_t* bytes)
{
    uint64_t word;
    std::memcpy(&word, bytes, 8);
    return word;
}

// Bytes 1 to 8 of a string as one number that orders like the bytes.
uint64_t headOf(const uint8_t* string)
{
    return __builtin_bswap64(loadWord(string + 1));
}

} // namespace

std::size_t LzTreeSet::bytesNeeded(const LzLayout& layout)
{
    const std::size_t nodes = std::size_t(layout.window) + 257;
    // A block has one insertion and at most one deletion a position.
    const std::size_t operations = 2 * std::size_t(layout.blockSize);
    return nodes * (sizeof(Node) + sizeof(int32_t)) + operations * sizeof(uint32_t);
}

LzTreeSet::LzTreeSet(void* memory, const LzLayout& layout, const LzHistory& history)
    : layout_(layout), history_(history)
{
    const std::size_t nodes = std::size_t(layout.window) + 257;
    nodes_ = static_cast<Node*>(memory);
    parent_ = reinterpret_cast<int32_t*>(nodes_ + nodes);
    operations_ = reinterpret_cast<uint32_t*>(parent_ + nodes);
    // Only the roots start in a known state: every other node is set when its
    // string is inserted, and deletions are run only for inserted strings.
    for (int32_t root = nil(); root < int32_t(nodes); ++root) {
        nodes_[root] = Node{{nil(), nil()}, 0};
        parent_[root] = nil();
    }
}

void LzTreeSet::run(int64_t from, int64_t to, LzMatch* matches)
{
    const int64_t f = layout_.longestMatch;
    const int64_t lifetime = int64_t(layout_.window) - f + 1;
    if (from == 0 && owned_[0]) {
        // The strings before the first position, nearest first: all zeros,
        // so all in the tree of byte 0.
        for (int64_t i = 1; i <= f; ++i) {
            insert(-i);
        }
    }
    // This set's operations of the block in step order, gathered without
    // branches: with the trees split between two threads, whether a position
    // is this set's is a coin toss the processor cannot predict.
    const int64_t window = layout_.window;
    uint32_t count = 0;
    for (int64_t k = from; k < to; ++k) {
        const int64_t old = k - lifetime;
        operations_[count] = uint32_t(old - from + window) << 1 | 1u;
        count += (k > 0 && old >= -f && owned_[history_.at(old)]) ? 1 : 0;
        operations_[count] = uint32_t(k - from + window) << 1;
        count += owned_[history_.at(k)] ? 1 : 0;
    }
    constexpr uint32_t kAhead = 8;
    for (uint32_t i = 0; i < count; ++i) {
        // A deletion touches a string inserted a window ago: fetch it early.
        if (i + kAhead < count && (operations_[i + kAhead] & 1u) != 0) {
            const int64_t ahead = from + int64_t(operations_[i + kAhead] >> 1) - window;
            const uint32_t slot = layout_.slotOf(ahead);
            __builtin_prefetch(&nodes_[slot]);
            __builtin_prefetch(&parent_[slot]);
        }
        const int64_t position = from + int64_t(operations_[i] >> 1) - window;
        if ((operations_[i] & 1u) != 0) {
            remove(int32_t(layout_.slotOf(position)));
            continue;
        }
        // The next insertion walks beside this one when it goes into another
        // tree and a deletion between them does not touch this one's tree
        // (that deletion then runs first).
        const uint8_t tree = history_.at(position);
        uint32_t j = i + 1;
        if (j < count && (operations_[j] & 1u) != 0 &&
            history_.at(from + int64_t(operations_[j] >> 1) - window) != tree) {
            ++j;
        }
        if (j < count && (operations_[j] & 1u) == 0) {
            const int64_t second = from + int64_t(operations_[j] >> 1) - window;
            if (history_.at(second) != tree) {
                if (j == i + 2) {
                    remove(int32_t(layout_.slotOf(from + int64_t(operations_[i + 1] >> 1) - window)));
                }
                LzMatch both[2];
                insertTwo(position, second, both);
                matches[position - from] = both[0];
                matches[second - from] = both[1];
                i = j;
                continue;
            }
        }
        matches[position - from] = insert(position);
    }
}

// One insertion's walk down its tree, a comparison a step, so that the walks
// of two insertions into different trees can be interleaved.
class LzTreeSet::Walk {
public:
    Walk(LzTreeSet& set, int64_t position)
        : set_(set),
          position_(position),
          key_(set.history_.bytes() + (uint32_t(position) & set.layout_.mask())),
          keyHead_(headOf(key_)),
          r_(int32_t(set.layout_.slotOf(position))),
          at_(set.nil() + 1 + key_[0])
    {
        set_.nodes_[r_] = Node{{set_.nil(), set_.nil()}, keyHead_};
    }

    LzMatch match() const { return LzMatch(uint32_t(bestLength_) << 16 | uint32_t(bestNode_)); }

    // One comparison; false once the string is in the tree.
    bool step()
    {
        Node* nodes = set_.nodes_;
        const int32_t next = nodes[at_].child[right_];
        if (next == set_.nil()) {
            nodes[at_].child[right_] = r_;
            set_.parent_[r_] = at_;
            return false;
        }
        const Node& node = nodes[next];
        // Both possible next nodes are fetched while this one is compared.
        __builtin_prefetch(&nodes[node.child[0]]);
        __builtin_prefetch(&nodes[node.child[1]]);
        int length;
        if (const uint64_t diff = keyHead_ ^ node.head; diff != 0) [[likely]] {
            length = 1 + (std::countl_zero(diff) >> 3);
            right_ = keyHead_ > node.head ? 1 : 0;
        } else {
            length = set_.tailLength(key_, position_, next, right_);
        }
        // Written to compile to conditional moves: improvements are unpredictable.
        const bool longer = length > bestLength_;
        bestNode_ = longer ? next : bestNode_;
        bestLength_ = longer ? length : bestLength_;
        misses_ = longer ? 0 : misses_ + 1;
        at_ = next;
        if (length >= int(set_.layout_.longestMatch) || misses_ >= kStepsWithoutImprovement) [[unlikely]] {
            set_.replace(next, r_);
            return false;
        }
        return true;
    }

private:
    LzTreeSet& set_;
    int64_t position_;
    const uint8_t* key_;
    uint64_t keyHead_;
    int32_t r_;
    int32_t at_;
    int32_t right_ = 1;
    int misses_ = 0;
    int bestLength_ = 0;
    int32_t bestNode_ = 0;
};

LzMatch LzTreeSet::insert(int64_t position)
{
    Walk walk(*this, position);
    while (walk.step()) {
    }
    return walk.match();
}

// The walks take turns a comparison at a time, so that the loads and
// mispredictions of one overlap those of the other.
void LzTreeSet::insertTwo(int64_t first, int64_t second, LzMatch* matches)
{
    Walk a(*this, first);
    Walk b(*this, second);
    bool aGoes = true;
    bool bGoes = true;
    while (aGoes && bGoes) {
        aGoes = a.step();
        bGoes = b.step();
    }
    while (aGoes) {
        aGoes = a.step();
    }
    while (bGoes) {
        bGoes = b.step();
    }
    matches[0] = a.match();
    matches[1] = b.match();
}

// Common length of the key and a node whose bytes 1 to 8 agree, compared up
// to F eight bytes at a time; right gets whether the key sorts after the node.
// The strings in the trees lie less than N - F positions before the key, or,
// while the start-up strings go in (nearest first), less than F after it.
int LzTreeSet::tailLength(const uint8_t* key, int64_t keyPosition, int32_t nodeSlot, int32_t& right) const
{
    const int64_t ahead = int64_t((uint32_t(nodeSlot) - layout_.slotOf(keyPosition)) & (layout_.window - 1));
    const int64_t nodePosition =
        keyPosition + ahead - (ahead < int64_t(layout_.longestMatch) ? 0 : layout_.window);
    const uint8_t* node = history_.bytes() + (uint32_t(nodePosition) & layout_.mask());
    const int f = int(layout_.longestMatch);
    for (int i = 9; i < f; i += 8) {
        if (const uint64_t diff = loadWord(key + i) ^ loadWord(node + i); diff != 0) {
            const int at = i + (std::countr_zero(diff) >> 3);
            if (at >= f) {
                break;
            }
            right = key[at] > node[at] ? 1 : 0;
            return at;
        }
    }
    right = 0;
    return f;
}

// The new string takes the place of old, which leaves the tree.
void LzTreeSet::replace(int32_t old, int32_t by)
{
    parent_[by] = parent_[old];
    left(by) = left(old);
    rightChild(by) = rightChild(old);
    parent_[left(old)] = by;
    parent_[rightChild(old)] = by;
    if (rightChild(parent_[old]) == old) {
        rightChild(parent_[old]) = by;
    } else {
        left(parent_[old]) = by;
    }
    parent_[old] = nil();
}

void LzTreeSet::remove(int32_t node)
{
    if (parent_[node] == nil()) {
        return;
    }
    int32_t q;
    if (rightChild(node) == nil()) {
        q = left(node);
    } else if (left(node) == nil()) {
        q = rightChild(node);
    } else {
        q = left(node);
        if (rightChild(q) != nil()) {
            do {
                q = rightChild(q);
            } while (rightChild(q) != nil());
            rightChild(parent_[q]) = left(q);
            parent_[left(q)] = parent_[q];
            left(q) = left(node);
            parent_[left(node)] = q;
        }
        rightChild(q) = rightChild(node);
        parent_[rightChild(node)] = q;
    }
    parent_[q] = parent_[node];
    if (rightChild(parent_[node]) == node) {
        rightChild(parent_[node]) = q;
    } else {
        left(parent_[node]) = q;
    }
    parent_[node] = nil();
}

} // namespace tessel::codec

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
uint64_t headOf(const uint8_t* string) { return __builtin_bswap64(loadWord(string + 1)); }

}  // namespace

std::size_t LzTreeSet::bytesNeeded(const LzLayout& layout)
{
    return (std::size_t(layout.window) + 257) * (sizeof(Node) + sizeof(int32_t));
}

LzTreeSet::LzTreeSet(void* memory, const LzLayout& layout, const LzHistory& history)
    : layout_(layout), history_(history)
{
    const std::size_t nodes = std::size_t(layout.window) + 257;
    nodes_ = static_cast<Node*>(memory);
    parent_ = reinterpret_cast<int32_t*>(nodes_ + nodes);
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
    for (int64_t k = from; k < to; ++k) {
        if (k == 0) {
            // The strings before the first position, nearest first: all
            // zeros, so all in the tree of byte 0.
            if (owned_[0]) {
                for (int64_t i = 1; i <= f; ++i) {
                    insert(-i);
                }
            }
        } else if (const int64_t old = k - lifetime; old >= -f && owned_[history_.at(old)]) {
            remove(int32_t(layout_.slotOf(old)));
        }
        if (owned_[history_.at(k)]) {
            matches[k - from] = insert(k);
        }
    }
}

// Inserts the string at position and returns the longest match met on the way.
LzMatch LzTreeSet::insert(int64_t position)
{
    const uint8_t* key = history_.bytes() + (uint32_t(position) & layout_.mask());
    const uint64_t keyHead = headOf(key);
    const int32_t r = int32_t(layout_.slotOf(position));
    const int f = int(layout_.longestMatch);
    nodes_[r] = Node{{nil(), nil()}, keyHead};
    int32_t p = nil() + 1 + key[0];
    int32_t right = 1;
    int misses = 0;
    int bestLength = 0;
    int32_t bestNode = 0;
    for (;;) {
        const int32_t next = nodes_[p].child[right];
        if (next == nil()) {
            nodes_[p].child[right] = r;
            parent_[r] = p;
            break;
        }
        const Node& node = nodes_[next];
        // Both possible next nodes are fetched while this one is compared.
        __builtin_prefetch(&nodes_[node.child[0]]);
        __builtin_prefetch(&nodes_[node.child[1]]);
        int length;
        if (const uint64_t diff = keyHead ^ node.head; diff != 0) [[likely]] {
            length = 1 + (std::countl_zero(diff) >> 3);
            right = keyHead > node.head ? 1 : 0;
        } else {
            length = tailLength(key, position, next, right);
        }
        // Written to compile to conditional moves: improvements are unpredictable.
        const bool longer = length > bestLength;
        bestNode = longer ? next : bestNode;
        bestLength = longer ? length : bestLength;
        misses = longer ? 0 : misses + 1;
        p = next;
        if (length >= f || misses >= kStepsWithoutImprovement) [[unlikely]] {
            replace(next, r);
            break;
        }
    }
    return LzMatch(uint32_t(bestLength) << 16 | uint32_t(bestNode));
}

// Common length of the key and a node whose bytes 1 to 8 agree, compared up
// to F eight bytes at a time; right gets whether the key sorts after the node.
// The strings in the trees lie less than N - F positions before the key, or,
// while the start-up strings go in (nearest first), less than F after it.
int LzTreeSet::tailLength(const uint8_t* key, int64_t keyPosition, int32_t nodeSlot, int32_t& right) const
{
    const int64_t ahead = int64_t((uint32_t(nodeSlot) - layout_.slotOf(keyPosition)) & (layout_.window - 1));
    const int64_t nodePosition = keyPosition + ahead - (ahead < int64_t(layout_.longestMatch) ? 0 : layout_.window);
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

}  // namespace tessel::codec

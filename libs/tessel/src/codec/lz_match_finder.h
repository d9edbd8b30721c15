// The dictionary of the Lempel-Ziv compressor: the classic binary search trees
// of LZSS, one tree per first byte, with the walk cut short after 21
// comparisons in a row that find no longer match (the node it reached is
// then replaced by the new string, as on a full match). Cutting the walk keeps
// compression linear in the input; the trees then no longer order every
// string exactly, which only costs match quality.
//
// The coder inserts the string at every position and deletes every string
// N - F + 1 steps after its insertion, whatever tokens it writes, and each
// operation only touches the tree of its string's first byte. With the ring
// contents a function of the position (lz_history.h), each tree's history is
// therefore fixed in advance: the trees can be run apart from the token
// writer and from each other, as long as each tree keeps its own order. A
// tree set runs some of the trees, in position order, over a block of
// positions and keeps the match each insertion found; two sets on two threads
// hold disjoint trees in nodes of their own.
//
// Node i is the string at ring slot i, as in the ring the coder describes;
// N is the "no node" value and N + 1 + b the root of the tree of byte b.
#ifndef TESSEL_CODEC_LZ_MATCH_FINDER_H
#define TESSEL_CODEC_LZ_MATCH_FINDER_H

#include "lz_history.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace tessel::codec {

// The match an insertion found: length (0 when the tree was empty) and ring
// slot, packed as length << 16 | slot.
using LzMatch = uint32_t;
inline uint32_t lzMatchLength(LzMatch match)
{
    return match >> 16;
}
inline uint32_t lzMatchSlot(LzMatch match)
{
    return match & 0xFFFFu;
}

class LzTreeSet {
public:
    // One node of the trees: both children side by side, so that choosing one
    // needs no branch, and bytes 1 to 8 of the node's string beside them, most
    // significant first, so that one integer comparison orders most pairs.
    // Those bytes cannot change while the node is in a tree.
    struct Node {
        int32_t child[2];
        uint64_t head;
    };

    static std::size_t bytesNeeded(const LzLayout& layout);

    // memory: bytesNeeded bytes, aligned for a Node, owned by the caller.
    LzTreeSet(void* memory, const LzLayout& layout, const LzHistory& history);

    void addTree(uint8_t firstByte) { owned_[firstByte] = true; }

    // Runs the dictionary steps of positions [from, to) on this set's trees:
    // step 0 inserts the F strings before the first position and then the
    // first; every later step k deletes the string inserted N - F + 1 steps
    // earlier and inserts the string at k. The history must hold every byte
    // from from - N to to + F + 8. matches[k - from] gets the match of the
    // insertion at k, for the k whose string starts in one of these trees.
    void run(int64_t from, int64_t to, LzMatch* matches);

private:
    class Walk;

    LzMatch insert(int64_t position);
    void insertTwo(int64_t first, int64_t second, LzMatch* matches);
    int tailLength(const uint8_t* key, int64_t keyPosition, int32_t node, int32_t& right) const;
    void replace(int32_t old, int32_t by);
    void remove(int32_t node);

    int32_t nil() const { return int32_t(layout_.window); }
    int32_t& left(int32_t node) { return nodes_[node].child[0]; }
    int32_t& rightChild(int32_t node) { return nodes_[node].child[1]; }

    LzLayout layout_;
    const LzHistory& history_;
    Node* nodes_;
    int32_t* parent_;
    uint32_t* operations_;
    std::array<bool, 256> owned_{};
};

} // namespace tessel::codec

#endif

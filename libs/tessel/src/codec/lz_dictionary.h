// The dictionary of the Lempel-Ziv compressor: the classic binary search trees
// of LZSS over the ring buffer, one tree per first byte, with the walk cut
// short after 21 comparisons in a row that find no longer match. Node i is
// the string of F bytes that starts at ring[i]; N is the "no node" value and
// N + 1 + b is the root of the tree for strings starting with byte b.
//
// Cutting the walk keeps compression linear in the input: on repetitive data
// an unbounded walk visits long chains of nodes that only tie the best match.
// When the walk is cut, the node it reached is replaced by the new string, as
// on a full match; the tree then no longer orders every string exactly, which
// only costs match quality, never correctness, since every match is checked
// byte for byte against the ring.
#ifndef TESSEL_CODEC_LZ_DICTIONARY_H
#define TESSEL_CODEC_LZ_DICTIONARY_H

#include <bit>
#include <cstdint>
#include <cstring>

namespace tessel::codec {

constexpr int kLzStepsWithoutImprovement = 21;

class LzDictionary {
public:
    // One node of the trees. Both children side by side, so that choosing
    // one needs no branch, and bytes 1 to 8 of the node's string beside them,
    // so that most comparisons are settled by the cache line that was
    // fetched for the walk anyway. Those bytes cannot change while the node
    // is in a tree: the ring is only written at s, the oldest position, and
    // a node's first F bytes never reach s.
    struct Node {
        int32_t child[2];
        uint64_t head;
    };

    // ring must hold window + longestMatch + 1 bytes plus 8 bytes of slack
    // for the word-wise comparison; nodes and parent window + 257 entries.
    LzDictionary(uint8_t* ring, Node* nodes, int32_t* parent, int window, int longestMatch)
        : ring_(ring), nodes_(nodes), parent_(parent), window_(window), longestMatch_(longestMatch)
    {
        for (int i = 0; i <= window_ + 256; ++i) {
            nodes_[i] = Node{{nil(), nil()}, 0};
            parent_[i] = nil();
        }
    }

    int matchLength() const { return matchLength_; }
    int matchPosition() const { return matchPosition_; }

    // Inserts the string at r and leaves the longest match met on the way in
    // matchLength/matchPosition.
    void insert(int r)
    {
        const uint8_t* key = ring_ + r;
        int p = window_ + 1 + key[0];
        int goRight = 1;
        int stepsWithoutImprovement = 0;
        int bestLength = 0;
        int bestPosition = matchPosition_;
        uint64_t keyHead;
        std::memcpy(&keyHead, key + 1, 8);
        left(r) = right(r) = nil();
        nodes_[r].head = keyHead;
        for (;;) {
            int32_t* child = &nodes_[p].child[goRight];
            if (*child == nil()) {
                *child = r;
                parent_[r] = p;
                matchLength_ = bestLength;
                matchPosition_ = bestPosition;
                return;
            }
            p = *child;
            // Both possible next nodes are fetched while this one is
            // compared: the walk is bound by the latency of these loads.
            __builtin_prefetch(&nodes_[nodes_[p].child[0]]);
            __builtin_prefetch(&nodes_[nodes_[p].child[1]]);
            int cmp = 0;
            const int length = commonLength(key, keyHead, p, cmp);
            goRight = cmp >= 0 ? 1 : 0;
            // Written to compile to conditional moves: the walk's direction
            // and its improvements are unpredictable.
            const bool longer = length > bestLength;
            bestPosition = longer ? p : bestPosition;
            bestLength = longer ? length : bestLength;
            stepsWithoutImprovement = longer ? 0 : stepsWithoutImprovement + 1;
            if (length >= longestMatch_ || stepsWithoutImprovement >= kLzStepsWithoutImprovement) {
                break;
            }
        }
        matchLength_ = bestLength;
        matchPosition_ = bestPosition;
        // r takes the place of p, which leaves the tree.
        parent_[r] = parent_[p];
        left(r) = left(p);
        right(r) = right(p);
        parent_[left(p)] = r;
        parent_[right(p)] = r;
        if (right(parent_[p]) == p) {
            right(parent_[p]) = r;
        } else {
            left(parent_[p]) = r;
        }
        parent_[p] = nil();
    }

    void remove(int p)
    {
        if (parent_[p] == nil()) {
            return;
        }
        int q;
        if (right(p) == nil()) {
            q = left(p);
        } else if (left(p) == nil()) {
            q = right(p);
        } else {
            q = left(p);
            if (right(q) != nil()) {
                do {
                    q = right(q);
                } while (right(q) != nil());
                right(parent_[q]) = left(q);
                parent_[left(q)] = parent_[q];
                left(q) = left(p);
                parent_[left(p)] = q;
            }
            right(q) = right(p);
            parent_[right(p)] = q;
        }
        parent_[q] = parent_[p];
        if (right(parent_[p]) == p) {
            right(parent_[p]) = q;
        } else {
            left(parent_[p]) = q;
        }
        parent_[p] = nil();
    }

private:
    int nil() const { return window_; }
    int32_t& left(int node) { return nodes_[node].child[0]; }
    int32_t& right(int node) { return nodes_[node].child[1]; }

    // Length of the common prefix of the key and node p, comparing from byte
    // 1 (a tree's strings share byte 0) up to longestMatch; cmp gets the sign
    // of the first difference. Eight bytes at a time: the first differing
    // byte is the lowest set byte of the XOR of two little-endian words.
    int commonLength(const uint8_t* key, uint64_t keyHead, int p, int& cmp) const
    {
        const uint8_t* node = ring_ + p;
        if (const uint64_t diff = keyHead ^ nodes_[p].head; diff != 0) {
            const int at = 1 + (std::countr_zero(diff) >> 3);
            if (at >= longestMatch_) {
                return longestMatch_;
            }
            cmp = int(uint8_t(keyHead >> (8 * (at - 1)))) - int(uint8_t(nodes_[p].head >> (8 * (at - 1))));
            return at;
        }
        for (int i = 9; i < longestMatch_; i += 8) {
            uint64_t a;
            uint64_t b;
            std::memcpy(&a, key + i, 8);
            std::memcpy(&b, node + i, 8);
            if (const uint64_t diff = a ^ b; diff != 0) {
                const int at = i + (std::countr_zero(diff) >> 3);
                if (at >= longestMatch_) {
                    return longestMatch_;
                }
                cmp = int(key[at]) - int(node[at]);
                return at;
            }
        }
        return longestMatch_;
    }

    uint8_t* ring_;
    Node* nodes_;
    int32_t* parent_;
    int window_;
    int longestMatch_;
    int matchLength_ = 0;
    int matchPosition_ = 0;
};

}  // namespace tessel::codec

#endif

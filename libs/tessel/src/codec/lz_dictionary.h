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
    // ring must hold window + longestMatch + 1 bytes plus 8 bytes of slack
    // for the word-wise comparison; children 2 * (window + 257) entries (the
    // left and right child of each node side by side, so that choosing one
    // needs no branch), parent window + 257.
    LzDictionary(uint8_t* ring, int32_t* children, int32_t* parent, int window, int longestMatch)
        : ring_(ring), children_(children), parent_(parent), window_(window), longestMatch_(longestMatch)
    {
        for (int i = 0; i <= window_ + 256; ++i) {
            children_[2 * i] = children_[2 * i + 1] = parent_[i] = nil();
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
        left(r) = right(r) = nil();
        for (;;) {
            int32_t* child = &children_[2 * p + goRight];
            if (*child == nil()) {
                *child = r;
                parent_[r] = p;
                matchLength_ = bestLength;
                matchPosition_ = bestPosition;
                return;
            }
            p = *child;
            int cmp = 0;
            const int length = commonLength(key, ring_ + p, cmp);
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
    int32_t& left(int node) { return children_[2 * node]; }
    int32_t& right(int node) { return children_[2 * node + 1]; }

    // Length of the common prefix of key and node, comparing from byte 1 (the
    // trees already share byte 0) up to longestMatch; cmp gets the sign of
    // the first difference. Eight bytes at a time: the first differing byte
    // is the lowest set byte of the XOR of two little-endian words.
    int commonLength(const uint8_t* key, const uint8_t* node, int& cmp) const
    {
        for (int i = 1; i < longestMatch_; i += 8) {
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
    int32_t* children_;
    int32_t* parent_;
    int window_;
    int longestMatch_;
    int matchLength_ = 0;
    int matchPosition_ = 0;
};

}  // namespace tessel::codec

#endif

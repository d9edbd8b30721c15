/*
 * Turns 256 byte counts into a code tree, then reads each byte's bit path back out of it.
 * buildHuffmanTree numbers nodes as it joins them, so children always have lower numbers than
 * their parent. huffmanCodes inverts those child links and climbs from each leaf to the root.
 */
#include "huffman_tree.h"

#include <algorithm>

namespace tessel::codec {
namespace {

int lightestFree(const std::array<uint64_t, kHuffmanNodes>& weight,
                 const std::array<bool, kHuffmanNodes>& merged, int nodes, int other)
{
    int best = -1;
    for (int i = 0; i < nodes; ++i) {
        if (merged[i] || i == other) {
            continue;
        }
        // Strictly less, so the earlier node wins a tie; `<=` would change the codes.
        if (best < 0 || weight[i] < weight[best]) {
            best = i;
        }
    }
    return best;
}

} // namespace

HuffmanTree buildHuffmanTree(std::span<const uint32_t, kHuffmanLeaves> counts)
{
    HuffmanTree tree;
    std::array<uint64_t, kHuffmanNodes> weight{};
    std::array<bool, kHuffmanNodes> merged{};
    for (int i = 0; i < kHuffmanLeaves; ++i) {
        weight[i] = counts[i];
    }
    for (int k = kHuffmanLeaves; k < kHuffmanNodes; ++k) {
        const int a = lightestFree(weight, merged, k, -1);
        // Passing a keeps it from being picked twice, as it is not yet marked merged. Step k
        // starts with 512 - k free nodes, two at the last, so neither search returns -1.
        const int b = lightestFree(weight, merged, k, a);
        tree.left[k] = uint16_t(a);
        tree.right[k] = uint16_t(b);
        weight[k] = weight[a] + weight[b];
        merged[a] = true;
        merged[b] = true;
    }
    return tree;
}

std::array<HuffmanCode, kHuffmanLeaves> huffmanCodes(const HuffmanTree& tree)
{
    std::array<uint16_t, kHuffmanNodes> parent{};
    for (int k = kHuffmanLeaves; k < kHuffmanNodes; ++k) {
        parent[tree.left[k]] = uint16_t(k);
        parent[tree.right[k]] = uint16_t(k);
    }
    std::array<HuffmanCode, kHuffmanLeaves> codes{};
    for (int leaf = 0; leaf < kHuffmanLeaves; ++leaf) {
        // Walk up to the root collecting the steps leaf first, then turn
        // them round: the code is written root first.
        HuffmanCode& code = codes[leaf];
        for (int node = leaf; node != kHuffmanRoot; node = parent[node]) {
            code.bits[code.length++] = tree.right[parent[node]] == node ? 1 : 0;
        }
        std::reverse(code.bits.begin(), code.bits.begin() + code.length);
    }
    return codes;
}

} // namespace tessel::codec

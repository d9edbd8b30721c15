// The Huffman tree of the byte-wise coder: 256 leaves weighted by the byte
// counts (a count of 0 is an ordinary weight, so every byte value has a
// code) and 255 inner nodes, 256 to 510, the root last. Each new node k joins
// a = the lowest-numbered free node of smallest weight and b = the
// lowest-numbered other free node of smallest weight, a on the left (bit 0)
// and b on the right (bit 1). Ties are broken by node number so that the
// coder and the decoder, given the same counts, build the same tree.
#ifndef TESSEL_CODEC_HUFFMAN_TREE_H
#define TESSEL_CODEC_HUFFMAN_TREE_H

#include <array>
#include <cstdint>
#include <span>

namespace tessel::codec {

constexpr int kHuffmanLeaves = 256;
constexpr int kHuffmanNodes = 511;
constexpr int kHuffmanRoot = 510;

struct HuffmanTree {
    std::array<uint16_t, kHuffmanNodes> left{};
    std::array<uint16_t, kHuffmanNodes> right{};
};

// Counts are read as given; the sums are kept in 64 bits so that any table a
// damaged pack decodes to still builds a tree.
HuffmanTree buildHuffmanTree(std::span<const uint32_t, kHuffmanLeaves> counts);

// The code of one byte value: its path from the root, root first, as
// bits[0] ... bits[length - 1] (at most 255 steps).
struct HuffmanCode {
    uint32_t length = 0;
    std::array<uint8_t, kHuffmanLeaves> bits{};
};

std::array<HuffmanCode, kHuffmanLeaves> huffmanCodes(const HuffmanTree& tree);

} // namespace tessel::codec

#endif

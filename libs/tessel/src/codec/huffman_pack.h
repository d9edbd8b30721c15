// Huffman packs: the bytes coded with a tree built from their own counts
// (huffman_tree.h), bits filled from the most significant bit down, and the
// table of counts stored beside them in the Weyl code (weyl_code.h).
#ifndef TESSEL_CODEC_HUFFMAN_PACK_H
#define TESSEL_CODEC_HUFFMAN_PACK_H

#include "owned_bytes.h"

#include <cstdint>
#include <span>

namespace tessel::codec {

// The table has 512 entries: the counts of the 256 byte values, then 256
// zeros. Its Weyl code is stored in at most this many bytes; a longer code is
// cut there and cannot be decoded (no 32-bit source size reaches it).
constexpr int kHuffmanTableEntries = 512;
constexpr uint32_t kHuffmanTableCapacity = 2048;

struct HuffmanPack {
    CodecStatus status = CodecStatus::BadArgument;
    CodedBytes data;
    CodedBytes table;
};

// NotSmaller when the coded bytes would not be fewer than the source's;
// NoMemory when a buffer cannot be had.
HuffmanPack huffmanEncode(std::span<const uint8_t> source, AllocateFn allocate = &std::malloc);

// Damaged when the table cannot be decoded (or was cut) or the data ends
// before destination is full. Reads only inside data and table.
CodecStatus huffmanDecode(std::span<const uint8_t> data, std::span<const uint8_t> table,
                          std::span<uint8_t> destination);

} // namespace tessel::codec

#endif

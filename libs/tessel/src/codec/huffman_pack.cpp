#include "huffman_pack.h"

#include "huffman_tree.h"
#include "weyl_code.h"

#include <array>
#include <cstring>

namespace tessel::codec {
namespace {

// Writes codes most significant bit first, four bytes at a time. Only bits
// that belong to the stream are ever written, so a buffer of the stream's
// exact size suffices.
class WordMsbWriter {
public:
    explicit WordMsbWriter(uint8_t* out) : out_(out) {}

    // value holds count bits, count at most 32.
    void put(uint32_t value, uint32_t count)
    {
        bits_ = (bits_ << count) | value;
        pending_ += count;
        if (pending_ >= 32) {
            pending_ -= 32;
            const uint32_t word = uint32_t(bits_ >> pending_);
            out_[0] = uint8_t(word >> 24);
            out_[1] = uint8_t(word >> 16);
            out_[2] = uint8_t(word >> 8);
            out_[3] = uint8_t(word);
            out_ += 4;
        }
    }

    // The 7 zero bits that complete the last byte.
    void finish()
    {
        while (pending_ >= 8) {
            pending_ -= 8;
            *out_++ = uint8_t(bits_ >> pending_);
        }
        if (pending_ > 0) {
            *out_++ = uint8_t(bits_ << (8 - pending_));
        }
    }

private:
    uint8_t* out_;
    uint64_t bits_ = 0;
    uint32_t pending_ = 0;
};

// A code of up to 32 bits as one field, root step most significant.
struct PackedCode {
    uint32_t bits = 0;
    uint32_t length = 0;
};

} // namespace

HuffmanPack huffmanEncode(std::span<const uint8_t> source, AllocateFn allocate)
{
    HuffmanPack pack;
    if (source.data() == nullptr || source.empty() || source.size() > UINT32_MAX) {
        return pack;
    }
    std::array<uint32_t, kHuffmanTableEntries> table{};
    for (const uint8_t byte : source) {
        ++table[byte];
    }
    const HuffmanTree tree =
        buildHuffmanTree(std::span<const uint32_t, kHuffmanLeaves>(table.data(), kHuffmanLeaves));
    const std::array<HuffmanCode, kHuffmanLeaves> codes = huffmanCodes(tree);

    // The size is known from the counts before anything is coded.
    uint64_t totalBits = 0;
    for (int b = 0; b < kHuffmanLeaves; ++b) {
        totalBits += uint64_t(table[b]) * codes[b].length;
    }
    const uint64_t codedSize = (totalBits + 7) / 8;
    if (codedSize >= source.size()) {
        pack.status = CodecStatus::NotSmaller;
        return pack;
    }
    OwnedBytes data = allocateBytes(allocate, std::size_t(codedSize));
    if (!data) {
        pack.status = CodecStatus::NoMemory;
        return pack;
    }

    std::array<PackedCode, kHuffmanLeaves> packed{};
    for (int b = 0; b < kHuffmanLeaves; ++b) {
        if (codes[b].length <= 32) {
            for (uint32_t i = 0; i < codes[b].length; ++i) {
                packed[b].bits = (packed[b].bits << 1) | codes[b].bits[i];
            }
            packed[b].length = codes[b].length;
        }
    }
    WordMsbWriter writer(data.get());
    for (const uint8_t byte : source) {
        const PackedCode& code = packed[byte];
        if (code.length != 0) {
            writer.put(code.bits, code.length);
            continue;
        }
        // Codes longer than 32 bits need counts that grow like Fibonacci
        // numbers; they are rare and go out in pieces.
        const HuffmanCode& longCode = codes[byte];
        for (uint32_t i = 0; i < longCode.length;) {
            uint32_t piece = 0;
            uint32_t length = 0;
            for (; length < 32 && i < longCode.length; ++length, ++i) {
                piece = (piece << 1) | longCode.bits[i];
            }
            writer.put(piece, length);
        }
    }
    writer.finish();

    std::array<uint8_t, kHuffmanTableCapacity> tableCode{};
    const uint64_t tableNeeds = weylEncode(table, tableCode.data(), kHuffmanTableCapacity);
    const uint32_t tableSize =
        tableNeeds < kHuffmanTableCapacity ? uint32_t(tableNeeds) : kHuffmanTableCapacity;
    OwnedBytes tableBytes = allocateBytes(allocate, tableSize);
    if (!tableBytes) {
        pack.status = CodecStatus::NoMemory;
        return pack;
    }
    std::memcpy(tableBytes.get(), tableCode.data(), tableSize);

    pack.status = CodecStatus::Ok;
    pack.data = {CodecStatus::Ok, std::move(data), uint32_t(codedSize)};
    pack.table = {CodecStatus::Ok, std::move(tableBytes), tableSize};
    return pack;
}

CodecStatus huffmanDecode(std::span<const uint8_t> data, std::span<const uint8_t> table,
                          std::span<uint8_t> destination)
{
    if (data.data() == nullptr || data.empty() || table.data() == nullptr || table.empty() ||
        destination.data() == nullptr || destination.empty()) {
        return CodecStatus::BadArgument;
    }
    if (table.size() == kHuffmanTableCapacity) {
        // A table cut at the capacity has lost its end: there is no tree.
        return CodecStatus::Damaged;
    }
    std::array<uint32_t, kHuffmanTableEntries> counts{};
    if (weylDecode(table, counts) != counts.size()) {
        return CodecStatus::Damaged;
    }
    const HuffmanTree tree =
        buildHuffmanTree(std::span<const uint32_t, kHuffmanLeaves>(counts.data(), kHuffmanLeaves));

    // Where eight bits lead from the root: a leaf reached after `used` of
    // them, or (used 8) the inner node reached after all eight. Most codes
    // are settled by one look-up; the rest continue bit by bit.
    struct Step {
        uint16_t node;
        uint8_t used;
    };
    std::array<Step, 256> fromRoot{};
    for (uint32_t byte = 0; byte < 256; ++byte) {
        int node = kHuffmanRoot;
        uint8_t used = 0;
        while (node >= kHuffmanLeaves && used < 8) {
            node = ((byte >> (7 - used)) & 1u) != 0 ? tree.right[node] : tree.left[node];
            ++used;
        }
        fromRoot[byte] = {uint16_t(node), used};
    }

    // Most significant bit first; bits holds `pending` unread bits at its top.
    uint64_t bits = 0;
    int pending = 0;
    std::size_t next = 0;
    for (uint8_t& out : destination) {
        while (pending <= 56 && next < data.size()) {
            bits |= uint64_t(data[next++]) << (56 - pending);
            pending += 8;
        }
        const Step& step = fromRoot[bits >> 56];
        if (step.used > pending) {
            // The look-up ran into the zero padding past the last byte.
            return CodecStatus::Damaged;
        }
        bits <<= step.used;
        pending -= step.used;
        int node = step.node;
        while (node >= kHuffmanLeaves) {
            if (pending == 0) {
                if (next == data.size()) {
                    return CodecStatus::Damaged;
                }
                bits = uint64_t(data[next++]) << 56;
                pending = 8;
            }
            node = (bits >> 63) != 0 ? tree.right[node] : tree.left[node];
            bits <<= 1;
            --pending;
        }
        out = uint8_t(node);
    }
    return CodecStatus::Ok;
}

} // namespace tessel::codec

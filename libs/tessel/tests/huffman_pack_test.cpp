#include "codec/huffman_pack.h"

#include "codec/huffman_tree.h"
#include "codec/weyl_code.h"
#include "codec_samples.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessel::codec {
namespace {

using Bytes = std::vector<uint8_t>;

struct Packed {
    Bytes data;
    Bytes table;
};

std::optional<Packed> encode(const Bytes& source)
{
    HuffmanPack pack = huffmanEncode(source);
    if (pack.status != CodecStatus::Ok) {
        return std::nullopt;
    }
    return Packed{Bytes(pack.data.bytes.get(), pack.data.bytes.get() + pack.data.size),
                  Bytes(pack.table.bytes.get(), pack.table.bytes.get() + pack.table.size)};
}

// The tree rule written out the slow way: repeatedly sort the free nodes by
// (weight, index) and join the first two.
HuffmanTree plainTree(const std::array<uint32_t, 256>& counts)
{
    HuffmanTree tree;
    std::vector<std::pair<uint64_t, int>> free;
    for (int i = 0; i < 256; ++i) {
        free.push_back({counts[i], i});
    }
    for (int k = 256; k < 511; ++k) {
        std::sort(free.begin(), free.end());
        const auto a = free[0];
        const auto b = free[1];
        free.erase(free.begin(), free.begin() + 2);
        tree.left[k] = uint16_t(a.second);
        tree.right[k] = uint16_t(b.second);
        free.push_back({a.first + b.first, k});
    }
    return tree;
}

TEST(HuffmanPack, BuildsTheTreeByWeightThenLowestIndex)
{
    for (const Bytes& source :
         {samples::prose(50000), samples::pixels(50000), samples::runs(50000), Bytes{1, 1, 2}}) {
        std::array<uint32_t, 256> counts{};
        for (uint8_t b : source) {
            ++counts[b];
        }
        const HuffmanTree fast = buildHuffmanTree(counts);
        const HuffmanTree plain = plainTree(counts);
        EXPECT_EQ(fast.left, plain.left);
        EXPECT_EQ(fast.right, plain.right);
    }
}

// Worked by hand: in "aab" every zero-weight node joins the others first,
// then the zero node and 'b' (weight 1), then that node and 'a': 'a' codes
// as 1 and 'b' as 01, so the data is 1 1 01 and four flush zeros. The table
// codes 97 zeros (000), 2 (001), 1 (010) and 413 zeros: one set bit pair in
// byte 36.
TEST(HuffmanPack, CodesAShortSourceAsWorkedByHand)
{
    const std::optional<Packed> packed = encode(Bytes{'a', 'a', 'b'});
    ASSERT_TRUE(packed);
    EXPECT_EQ(packed->data, Bytes{0xD0});
    Bytes table(192, 0);
    table[36] = 0x05;
    EXPECT_EQ(packed->table, table);
}

TEST(HuffmanPack, RoundTripsTablesOfInputs)
{
    Bytes fibonacci;
    // Counts growing like Fibonacci numbers give codes longer than 32 bits.
    uint64_t a = 1, b = 1;
    for (int symbol = 0; symbol < 34; ++symbol) {
        fibonacci.insert(fibonacci.end(), std::size_t(a), uint8_t(symbol));
        const uint64_t next = a + b;
        a = b;
        b = next;
    }
    {
        std::array<uint32_t, 256> counts{};
        for (uint8_t byte : fibonacci) {
            ++counts[byte];
        }
        ASSERT_GT(huffmanCodes(buildHuffmanTree(counts))[0].length, 32u);
    }
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"one byte value", Bytes(1000, 'x')},
        {"prose", samples::prose(1 << 20)},
        {"pixels", samples::pixels(300000)},
        {"runs", samples::runs(100000)},
        {"two values", Bytes{0, 1, 0, 1, 0, 0, 0, 0, 0, 0}},
        {"long codes", fibonacci},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Packed> packed = encode(c.bytes);
        ASSERT_TRUE(packed);
        Bytes out(c.bytes.size());
        ASSERT_EQ(huffmanDecode(packed->data, packed->table, out), CodecStatus::Ok);
        EXPECT_TRUE(out == c.bytes);
    }
}

TEST(HuffmanPack, RefusesWhatItCannotShrink)
{
    // Every byte value equally often: eight bits each, no gain at all. (Random
    // bytes usually do shrink a little: their counts are uneven.)
    for (const Bytes& source : {Bytes{7}, samples::ramp(256 * 40)}) {
        const HuffmanPack pack = huffmanEncode(source);
        EXPECT_EQ(pack.status, CodecStatus::NotSmaller) << source.size();
        EXPECT_EQ(pack.data.bytes, nullptr);
        EXPECT_EQ(pack.table.bytes, nullptr);
    }
    EXPECT_EQ(huffmanEncode(Bytes{}).status, CodecStatus::BadArgument);
}

TEST(HuffmanPack, ReportsAFailedAllocation)
{
    const HuffmanPack pack = huffmanEncode(Bytes(1000, 0), [](std::size_t) -> void* { return nullptr; });
    EXPECT_EQ(pack.status, CodecStatus::NoMemory);
    EXPECT_EQ(pack.data.bytes, nullptr);
}

TEST(HuffmanPack, RejectsDamagedPacksWithExactResults)
{
    const Bytes source = samples::prose(5000, 6);
    const Packed packed = *encode(source);
    Bytes longTable = packed.table;
    longTable.resize(kHuffmanTableCapacity, 0);
    const struct {
        const char* name;
        Bytes data;
        Bytes table;
        std::size_t size;
        CodecStatus expected;
    } cases[] = {
        {"data cut", Bytes(packed.data.begin(), packed.data.end() - 1), packed.table, source.size(),
         CodecStatus::Damaged},
        {"more asked than coded", packed.data, packed.table, source.size() + 10, CodecStatus::Damaged},
        {"less asked than coded", packed.data, packed.table, 10, CodecStatus::Ok},
        {"table cut", packed.data, Bytes(packed.table.begin(), packed.table.begin() + 20), source.size(),
         CodecStatus::Damaged},
        {"table of the cut-off size", packed.data, longTable, source.size(), CodecStatus::Damaged},
        {"table of one-bits", packed.data, Bytes(64, 0xFF), source.size(), CodecStatus::Damaged},
        {"no data", Bytes{}, packed.table, source.size(), CodecStatus::BadArgument},
        {"no table", packed.data, Bytes{}, source.size(), CodecStatus::BadArgument},
        {"no destination", packed.data, packed.table, 0, CodecStatus::BadArgument},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out(c.size);
        EXPECT_EQ(huffmanDecode(c.data, c.table, out), c.expected);
    }
}

} // namespace
} // namespace tessel::codec

// Hostile packs for the Huffman decoder. The first two bytes give the size of
// the table part, the next two the size asked for; the rest is table, then
// data. Any bytes must decode or be refused within their bounds.
#include "codec/huffman_pack.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4) {
        return 0;
    }
    std::size_t tableSize = std::size_t(data[0]) | std::size_t(data[1]) << 8;
    const std::size_t asked = 1 + (std::size_t(data[2]) | std::size_t(data[3]) << 8);
    data += 4;
    size -= 4;
    if (tableSize > size) {
        tableSize = size;
    }
    // Separate buffers, so that the sanitizers see a read past either one.
    const std::vector<uint8_t> table(data, data + tableSize);
    const std::vector<uint8_t> coded(data + tableSize, data + size);
    std::vector<uint8_t> destination(asked);
    (void)tessel::codec::huffmanDecode(coded, table, destination);
    return 0;
}

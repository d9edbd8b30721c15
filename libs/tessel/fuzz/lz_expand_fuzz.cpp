// Hostile packs for the Lempel-Ziv expander. The first byte picks the window
// code and the filter, the next three the size asked for (capped so that a
// run stays fast); the rest is the coded data. Any bytes must expand or be
// refused, never read outside the data or write outside the destination.
#include "codec/lz_pack.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4) {
        return 0;
    }
    const uint32_t mode = (data[0] & 0x0F) | ((data[0] & 0x80) ? 0x10u : 0u);
    const std::size_t asked =
        1 + ((std::size_t(data[1]) | std::size_t(data[2]) << 8 | std::size_t(data[3] & 0x0F) << 16));
    std::vector<uint8_t> coded(data + 4, data + size);
    std::vector<uint8_t> destination(asked);
    (void)tessel::codec::lzExpand(coded, mode, destination);
    return 0;
}

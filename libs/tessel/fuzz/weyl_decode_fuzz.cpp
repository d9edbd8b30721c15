// Hostile Weyl streams. The first byte gives the number of values; the rest
// is the stream, copied into a buffer of exactly its size so that the
// sanitizers see any read beyond it.
#include "codec/weyl_code.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    std::vector<uint32_t> values(1 + data[0] * 4u);
    const std::vector<uint8_t> stream(data + 1, data + size);
    const std::size_t decoded = tessel::codec::weylDecode(stream, values);
    if (decoded > values.size()) {
        __builtin_trap();
    }
    // What decodes must code back to the same values.
    if (decoded > 0) {
        std::vector<uint8_t> again(tessel::codec::weylLongestCode(decoded));
        const uint64_t bytes =
            tessel::codec::weylEncode(std::span(values.data(), decoded), again.data(), again.size());
        std::vector<uint32_t> back(decoded);
        if (tessel::codec::weylDecode(std::span(again.data(), bytes), back) != decoded ||
            !std::equal(back.begin(), back.end(), values.begin())) {
            __builtin_trap();
        }
    }
    return 0;
}

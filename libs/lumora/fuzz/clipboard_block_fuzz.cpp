// The clipboard's picture as another program may offer it: a bitmap file
// whose packed block is rebuilt into a file by the 40-byte-header rule and
// decoded. Every size inside comes from the input.
#include <cstddef>
#include <cstdint>

#include "model/services.h"
#include "ops/clipboard_block.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> input(data, size);
    if (const auto block = lumora::clipboard::packedBlockOfBitmapFile(input))
        if (const auto file = lumora::clipboard::bitmapFileFromPackedBlock(*block))
            lumora::decodeBytes(*file);
    // The same bytes taken as a bare packed block.
    lumora::clipboard::bitmapFileFromPackedBlock(input);
    return 0;
}

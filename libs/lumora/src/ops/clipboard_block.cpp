/*
 * Turns a packed bitmap into a complete bitmap file, and finds the packed bitmap inside such a
 * file again. The first direction derives the colour table and pixel sizes from the header fields,
 * compares their sum with the bytes received, and only then allocates and copies. The second
 * copies nothing and returns a view.
 */
#include "clipboard_block.h"

#include <cstring>

#include "model/little_endian.h"
#include "model/packed_layout.h"
#include "model/picture.h"

namespace lumora::clipboard {

namespace {

using le::read32;
using le::write32;

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kInfoHeaderBytes = 40;

} // namespace

std::optional<std::vector<uint8_t>> bitmapFileFromPackedBlock(std::span<const uint8_t> block)
{
    // The size test comes first, so read32 is not reached with fewer than 40 bytes.
    if (block.size() < kInfoHeaderBytes || read32(block.data()) != kInfoHeaderBytes)
        return std::nullopt;
    const int32_t width = int32_t(read32(block.data() + 4));
    const int32_t height = int32_t(read32(block.data() + 8));
    const uint32_t bits = le::read16(block.data() + 14);
    const uint32_t compression = read32(block.data() + 16);
    const uint32_t colorsUsed = read32(block.data() + 32);
    if (colorsUsed > 256)
        return std::nullopt;

    const uint64_t tableBytes = packedColorTableBytes(bits, colorsUsed, compression);

    uint64_t pixelBytes;
    const bool runLength = compression == 1 || compression == 2;
    if (runLength) {
        pixelBytes = read32(block.data() + 20);
    } else {
        if (width <= 0 || height == 0 || height == INT32_MIN || bits == 0 || bits > 32)
            return std::nullopt;
        const uint64_t rows = uint64_t(height < 0 ? -int64_t(height) : int64_t(height));
        // At 24 bits and width 10 a row takes 32 bytes, so a height of -5 gives 5 rows and 160
        // bytes.
        pixelBytes = uint64_t(strideFor(int32_t(bits), width)) * rows;
    }
    if (pixelBytes > kMaxPixelBytes)
        return std::nullopt;
    const uint64_t bodyBytes = kInfoHeaderBytes + tableBytes + pixelBytes;
    // A block shorter than its own header says cannot be trusted further.
    if (bodyBytes > block.size())
        return std::nullopt;

    // The vector starts zeroed, which leaves the four bytes at offset 6 at 0. Block bytes past
    // bodyBytes are dropped.
    std::vector<uint8_t> file(kFileHeaderBytes + size_t(bodyBytes));
    file[0] = 'B';
    file[1] = 'M';
    write32(file.data() + 2, uint32_t(file.size()));
    write32(file.data() + 10, uint32_t(kFileHeaderBytes + kInfoHeaderBytes + tableBytes));
    std::memcpy(file.data() + kFileHeaderBytes, block.data(), size_t(bodyBytes));
    // The size-of-image field of an uncompressed block is set to what it holds.
    if (!runLength)
        write32(file.data() + kFileHeaderBytes + 20, uint32_t(pixelBytes));
    return file;
}

std::optional<std::span<const uint8_t>> packedBlockOfBitmapFile(std::span<const uint8_t> file)
{
    if (file.size() < kFileHeaderBytes || file[0] != 'B' || file[1] != 'M')
        return std::nullopt;
    // The span points into the caller's bytes and is valid only as long as they are. A file of
    // exactly 14 bytes gives an empty span, not nullopt.
    return file.subspan(kFileHeaderBytes);
}

} // namespace lumora::clipboard

// A packed bitmap (as the clipboard carries one: info header, colour table,
// pixels, no file header) written out as a bitmap file.
#include <cstring>
#include <vector>

#include "codecs/codec_table.h"
#include "model/little_endian.h"
#include "model/packed_layout.h"
#include "model/picture.h"
#include "model/services.h"

namespace lumora {

using le::read32;
using le::write32;

bool writePackedBitmapFile(void* packedBitmap, const char* path)
{
    auto* block = static_cast<uint8_t*>(packedBitmap);
    if (!block || read32(block) != 40)
        return false;
    const int32_t width = int32_t(read32(block + 4));
    const int32_t height = int32_t(read32(block + 8));
    const uint32_t bits = le::read16(block + 14);
    const uint32_t compression = read32(block + 16);
    const uint32_t colorsUsed = read32(block + 32);

    if (colorsUsed > 256)
        return false;
    // Bit-field masks follow a 40-byte header; they belong to the file too.
    const size_t tableBytes = size_t(packedColorTableBytes(bits, colorsUsed, compression));

    uint64_t pixelBytes;
    if (compression == 1 || compression == 2) {
        pixelBytes = read32(block + 20);
    } else {
        if (width <= 0 || height == 0 || height == INT32_MIN)
            return false;
        // A negative height means top-down rows; the size is the same.
        const uint64_t rows = uint64_t(height < 0 ? -int64_t(height) : height);
        pixelBytes = uint64_t(strideFor(int32_t(bits), width)) * rows;
        if (pixelBytes > kMaxPixelBytes)
            return false;
        write32(block + 20, uint32_t(pixelBytes));
    }
    if (pixelBytes > kMaxPixelBytes)
        return false;
    const size_t bodyBytes = 40 + tableBytes + size_t(pixelBytes);
    std::vector<uint8_t> file(14 + bodyBytes);
    file[0] = 'B';
    file[1] = 'M';
    write32(file.data() + 2, uint32_t(file.size()));
    write32(file.data() + 10, uint32_t(14 + 40 + tableBytes));
    std::memcpy(file.data() + 14, block, bodyBytes);
    return codecs::writeWholeFile(path, file);
}

} // namespace lumora

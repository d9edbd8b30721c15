// The size of the colour table that follows a packed bitmap's 40-byte info
// header, the same for a clipboard block and for a bitmap file's body.
#pragma once

#include <cstdint>

namespace lumora {

// colorsUsed entries when it is set, else the full table of a 1-, 4- or 8-bit
// picture; bit-field masks (compression 3) add their 12 bytes.
inline uint64_t packedColorTableBytes(uint32_t bits, uint32_t colorsUsed, uint32_t compression)
{
    uint64_t bytes = 0;
    if (colorsUsed != 0)
        bytes = uint64_t(colorsUsed) * 4;
    else if (bits == 1)
        bytes = 8;
    else if (bits == 4)
        bytes = 64;
    else if (bits == 8)
        bytes = 1024;
    if (compression == 3)
        bytes += 12;
    return bytes;
}

} // namespace lumora

// The picture block the clipboard exchanges: a packed bitmap (40-byte info
// header, colour table, pixel bits) and its bitmap file. The block may come
// from any program, so every size in it is checked against the bytes present.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace lumora::clipboard {

// The bitmap file of a packed bitmap: a 14-byte file header in front of the
// header, colour table and pixel bits. Only the 40-byte info header is taken.
// The colour table is the header's colours-used count x 4, or by depth (1 bit
// 8 bytes, 4 bits 64, 8 bits 1024, deeper none), plus the 12 bytes of masks
// that follow a 40-byte header with bit-field compression. The pixel bits are
// the header's size-of-image for run-length blocks, otherwise rows of
// ((bits x width + 31) / 32) x 4 bytes (a negative height means top-down
// rows). Nothing when the header is another size, the sizes do not add up or
// the block is shorter than they say.
std::optional<std::vector<uint8_t>> bitmapFileFromPackedBlock(std::span<const uint8_t> block);

// The packed bitmap inside a bitmap file ("BM" and the 14-byte file header
// dropped). Nothing when the bytes are not a bitmap file.
std::optional<std::span<const uint8_t>> packedBlockOfBitmapFile(std::span<const uint8_t> file);

} // namespace lumora::clipboard

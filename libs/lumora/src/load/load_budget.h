// What one load may cost, whatever route it takes (whole decode, reduced
// load, the viewer's decode ahead, a decode shared by two threads): the
// memory the codec and the pictures it makes would take, and the pixels it
// would have to decode. Every codec asks before it allocates, so a small
// file that declares a huge picture is refused in a moment instead of
// taking gigabytes and tens of seconds.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumora {

// Bytes one load may hold at once: a quarter of the physical memory, and no
// more than half of what an address-space or data limit of the process
// leaves (a load run under `ulimit -v` stays inside it), never above 4 GiB.
uint64_t loadBudgetBytes();
// Tests and fuzz targets set a budget of their own; 0 goes back to the
// machine's.
void setLoadBudgetBytes(uint64_t bytes);

// Pixels one load may decode: beyond this a decode takes longer than anyone
// waits for a picture (a gigapixel is several seconds of entropy decoding
// alone).
inline constexpr uint64_t kMaxDecodedPixels = uint64_t{1} << 30;

// Whether a decode of pixels pixels holding bytes bytes at its peak stays
// within the budget.
bool withinBudget(uint64_t pixels, uint64_t bytes);

// Whether rawBytes of decoded sample data can come out of compressedBytes
// of input whose coding expands at most maxRatio times: a 182-byte file does
// not hold half a gigabyte of LZW data.
inline bool plausibleExpansion(uint64_t rawBytes, uint64_t compressedBytes, uint64_t maxRatio)
{
    return compressedBytes >= rawBytes / maxRatio;
}

} // namespace lumora

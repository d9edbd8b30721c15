// The matrix-shaper row kernel: plain integer code, six table reads a
// pixel. It beat the float form it replaced (three four-wide float loads,
// clamps, an index made from the float's bits) because a pixel is now a
// handful of loads and additions the processor overlaps across pixels.
// Gathering the output bytes into words cost more shifts and ors than the
// stores it saved, and a build for the bit-field instructions of newer
// processors gained nothing, so there is one form for every processor.
#include "colour/colour_rows.h"

#include <cstring>
#include <type_traits>

namespace lumora::colour {

namespace {

// The tables are read into locals first: a byte store may alias anything,
// and read through the record their addresses would be fetched again for
// every byte.
void matchBody(const MatrixShaperTables& t, uint8_t* row, int32_t width, int bytesPerPixel)
{
    const uint64_t* __restrict blue = t.contribution[0];
    const uint64_t* __restrict green = t.contribution[1];
    const uint64_t* __restrict red = t.contribution[2];
    const uint8_t* __restrict outBlue = t.outputOf[0];
    const uint8_t* __restrict outGreen = t.outputOf[1];
    const uint8_t* __restrict outRed = t.outputOf[2];
    const auto sumAt = [&](const uint8_t* p) { return blue[p[0]] + green[p[1]] + red[p[2]]; };
    // A pixel's bytes with one load in place of three, the byte after it
    // read and ignored: loads, not arithmetic, are what the loop runs out
    // of first.
    const auto sumOfWord = [&](const uint8_t* p) {
        uint32_t word;
        std::memcpy(&word, p, 4);
        return blue[word & 0xFF] + green[(word >> 8) & 0xFF] + red[(word >> 16) & 0xFF];
    };
    const auto store = [&](uint64_t sum, uint8_t* p) {
        p[0] = outBlue[laneIndex(sum, 0)];
        p[1] = outGreen[laneIndex(sum, 1)];
        p[2] = outRed[laneIndex(sum, 2)];
    };
    // Eight pixels are read before any is written: a byte load just after
    // a store to the same word waits for that store, and one pixel at a
    // time made the whole row a single chain of such waits.
    const auto walk = [&](auto pixelBytes) {
        constexpr size_t n = decltype(pixelBytes)::value;
        int32_t x = 0;
        // For 24-bit rows the last pixel's word would reach past the row.
        const int32_t wordsEnd = n == 4 ? width : width - 1;
        for (; x + 8 <= wordsEnd; x += 8) {
            uint8_t* p = row + size_t(x) * n;
            uint64_t sums[8];
            for (size_t i = 0; i < 8; ++i)
                sums[i] = sumOfWord(p + i * n);
            for (size_t i = 0; i < 8; ++i)
                store(sums[i], p + i * n);
        }
        for (; x < width; ++x)
            store(sumAt(row + size_t(x) * n), row + size_t(x) * n);
    };
    if (bytesPerPixel == 4)
        walk(std::integral_constant<size_t, 4>{});
    else
        walk(std::integral_constant<size_t, 3>{});
}

} // namespace

void matchRow(const MatrixShaperTables& tables, uint8_t* row, int32_t width, int bytesPerPixel)
{
    matchBody(tables, row, width, bytesPerPixel);
}

} // namespace lumora::colour

// The matrix-shaper row kernel: plain integer code, six table reads a
// pixel. It beat the float form it replaced (three four-wide float loads,
// clamps, an index made from the float's bits) because a pixel is now a
// handful of loads and additions the processor overlaps across pixels.
// Gathering all of a pixel's codes, or two pixels', into words cost more
// shifts and ors than the stores it saved; blue and green together is the
// one gathering that pays.
#include "colour/colour_rows.h"

#include <cstring>
#include <type_traits>

namespace lumora::colour {

namespace {

// Every table is addressed from the one record at a fixed offset, so the
// loop needs a single base register and the eight sums of a group stay in
// registers rather than being spilled to the stack.
template <Lanes lanes, size_t n, bool oneOutput>
void matchBody(const MatrixShaperTables& t, uint8_t* row, int32_t width)
{
    const auto sumAt = [&](const uint8_t* p) {
        return t.contribution[0][p[0]] + t.contribution[1][p[1]] + t.contribution[2][p[2]];
    };
    // Blue and green from one word load (the bytes after them read and
    // ignored), red loaded on its own: one load fewer than three byte
    // loads, two shifts and a zero-extension fewer than taking red from
    // the word as well.
    const auto sumOfWord = [&](const uint8_t* p) {
        uint32_t word;
        std::memcpy(&word, p, 4);
        return t.contribution[0][word & 0xFF] + t.contribution[1][(word >> 8) & 0xFF] +
               t.contribution[2][p[2]];
    };
    const auto store = [&](uint64_t sum, uint8_t* p) {
        // Blue and green as one two-byte store: a shift and an or are
        // cheaper than the store they save, as stores and loads together
        // are what the loop runs out of first.
        const uint16_t blueGreen = uint16_t(t.output[0][laneIndex<lanes>(sum, 0)] |
                                            t.output[oneOutput ? 0 : 1][laneIndex<lanes>(sum, 1)] << 8);
        std::memcpy(p, &blueGreen, 2);
        p[2] = t.output[oneOutput ? 0 : 2][laneIndex<lanes>(sum, 2)];
    };
    // Eight pixels are read before any is written: a byte load just after
    // a store to the same word waits for that store, and one pixel at a
    // time made the whole row a single chain of such waits.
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
}

template <Lanes lanes>
void matchRowOf(const MatrixShaperTables& tables, uint8_t* row, int32_t width, int bytesPerPixel)
{
    if (bytesPerPixel == 4)
        tables.oneOutput ? matchBody<lanes, 4, true>(tables, row, width)
                         : matchBody<lanes, 4, false>(tables, row, width);
    else
        tables.oneOutput ? matchBody<lanes, 3, true>(tables, row, width)
                         : matchBody<lanes, 3, false>(tables, row, width);
}

} // namespace

void matchRow(const MatrixShaperTables& tables, uint8_t* row, int32_t width, int bytesPerPixel)
{
    if (tables.lanes == Lanes::Whole)
        matchRowOf<Lanes::Whole>(tables, row, width, bytesPerPixel);
    else
        matchRowOf<Lanes::Fine>(tables, row, width, bytesPerPixel);
}

} // namespace lumora::colour

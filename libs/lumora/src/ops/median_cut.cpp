// Median-cut quantisation into a palette of 16 or 256 colours.
//
// The census counts masked colours on a checkerboard of the picture; boxes of
// colours are split at the pixel-weighted median of their widest channel
// until there are as many boxes as palette entries; each box's weighted mean
// becomes a palette entry; every pixel then takes the nearest entry.
#include <algorithm>
#include <atomic>
#include <vector>

#include "decolor_rules.h"
#include "op_support.h"

namespace lumora::depth {

namespace {

// The nearest-colour scan runs upward on one search and downward on the next,
// through all calls of the process, starting upward. Each call claims the run
// of search numbers it needs in one atomic step, so calls on different
// threads never share or lose a turn.
std::atomic<uint64_t> searchNumber{0};

struct Masks {
    uint32_t red = 0xF8, green = 0xF8, blue = 0xF8;
    uint32_t apply(uint32_t color) const
    {
        return packColor(redOf(color) & red, greenOf(color) & green, blueOf(color) & blue);
    }
};

// 24-bit sources keep 5 bits per channel, 6 for the channel the code favours
// (0x10000 favours blue, 0x20000 green, 0x30000 red); others are not masked.
Masks masksFor(const Picture& source, uint32_t channel)
{
    if (source.bitsPerPixel() != 24)
        return Masks{0xFF, 0xFF, 0xFF};
    switch (channel) {
    case kChannelRed:
        return Masks{0xF8, 0xF8, 0xFC};
    case kChannelGreen:
        return Masks{0xF8, 0xFC, 0xF8};
    case kChannelBlue:
        return Masks{0xFC, 0xF8, 0xF8};
    default:
        return Masks{};
    }
}

struct CensusColor {
    uint8_t component[3]; // red, green, blue
    uint64_t count;
};

struct Box {
    size_t first;
    size_t colors;
    uint64_t pixels;
};

// Counts colours on the checkerboard (column x contributes rows x mod 2,
// x mod 2 + 2, ...) and lists them in the order of the colour table the
// census keys into: by bucket (G x 30013 + B x 27011 + R x 33023 mod 65536),
// and within a bucket by first appearance, columns left to right.
std::vector<CensusColor> takeCensus(const Picture& source, const Masks& masks)
{
    struct Tally {
        uint32_t color;
        uint64_t count;
        uint64_t firstSeen; // x * height + y of the first sample
    };
    std::vector<Tally> tallies;
    // Open addressing over the (at most 65536) distinct masked colours.
    std::vector<uint32_t> slots(size_t{1} << 18, 0); // index + 1, 0 empty
    const size_t slotMask = slots.size() - 1;
    const int32_t width = source.width(), height = source.height();
    std::vector<uint32_t> row(static_cast<size_t>(width));
    for (int32_t y = 0; y < height; ++y) {
        pixels::readRow(source, y, 0, width, row.data());
        for (int32_t x = y & 1; x < width; x += 2) {
            const uint32_t color = masks.apply(row[size_t(x)]);
            size_t slot = (color * 0x9E3779B1u) & slotMask;
            while (slots[slot] && tallies[slots[slot] - 1].color != color)
                slot = (slot + 1) & slotMask;
            const uint64_t seen = uint64_t(x) * uint64_t(height) + uint64_t(y);
            if (!slots[slot]) {
                tallies.push_back({color, 1, seen});
                slots[slot] = uint32_t(tallies.size());
            } else {
                Tally& tally = tallies[slots[slot] - 1];
                ++tally.count;
                tally.firstSeen = std::min(tally.firstSeen, seen);
            }
        }
    }
    auto bucketOf = [](uint32_t color) {
        return (greenOf(color) * 30013u + blueOf(color) * 27011u + redOf(color) * 33023u) % 65536u;
    };
    std::sort(tallies.begin(), tallies.end(), [&](const Tally& a, const Tally& b) {
        const uint32_t ba = bucketOf(a.color), bb = bucketOf(b.color);
        return ba != bb ? ba < bb : a.firstSeen < b.firstSeen;
    });
    std::vector<CensusColor> list;
    list.reserve(tallies.size());
    for (const Tally& t : tallies)
        list.push_back({{redOf(t.color), greenOf(t.color), blueOf(t.color)}, t.count});
    return list;
}

void splitBoxes(std::vector<CensusColor>& colors, std::vector<Box>& boxes, size_t target)
{
    uint64_t total = 0;
    for (const CensusColor& c : colors)
        total += c.count;
    boxes = {Box{0, colors.size(), total}};
    while (boxes.size() < target) {
        Box* widest = nullptr;
        for (Box& box : boxes)
            if (box.colors >= 2 && (!widest || box.pixels > widest->pixels))
                widest = &box;
        if (!widest)
            break;
        const auto begin = colors.begin() + ptrdiff_t(widest->first);
        const auto end = begin + ptrdiff_t(widest->colors);
        uint8_t low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
        for (auto it = begin; it != end; ++it)
            for (int k = 0; k < 3; ++k) {
                low[k] = std::min(low[k], it->component[k]);
                high[k] = std::max(high[k], it->component[k]);
            }
        const int range[3] = {high[0] - low[0], high[1] - low[1], high[2] - low[2]};
        int axis;
        if (range[0] >= range[1] && range[0] >= range[2])
            axis = 0;
        else if (range[1] < range[2])
            axis = 2;
        else
            axis = 1;
        std::stable_sort(begin, end, [axis](const CensusColor& a, const CensusColor& b) {
            return a.component[axis] < b.component[axis];
        });
        const uint64_t half = widest->pixels / 2;
        uint64_t running = begin->count;
        size_t taken = 1;
        while (running < half && taken < widest->colors - 1) {
            running += colors[widest->first + taken].count;
            ++taken;
        }
        const Box rest{widest->first + taken, widest->colors - taken, widest->pixels - running};
        widest->colors = taken;
        widest->pixels = running;
        boxes.push_back(rest); // may move the boxes: widest is not used after this
    }
}

// Entry i is the count-weighted mean of box i; entries past the boxes stay black.
std::vector<uint32_t> paletteOf(const std::vector<CensusColor>& colors, const std::vector<Box>& boxes,
                                size_t size)
{
    std::vector<uint32_t> palette(size, 0);
    for (size_t b = 0; b < boxes.size() && b < size; ++b) {
        uint64_t sum[3] = {}, count = 0;
        for (size_t i = boxes[b].first; i < boxes[b].first + boxes[b].colors; ++i) {
            for (int k = 0; k < 3; ++k)
                sum[k] += uint64_t(colors[i].component[k]) * colors[i].count;
            count += colors[i].count;
        }
        uint32_t mean[3] = {};
        for (int k = 0; k < 3; ++k)
            mean[k] = count ? uint32_t(std::min<uint64_t>(sum[k] / count, 255)) : 0;
        palette[b] = packColor(mean[0], mean[1], mean[2]);
    }
    return palette;
}

// The entry nearest to color, scanning from the first entry upward or from
// the last downward; a strictly smaller distance replaces the best, and a
// distance below 64 ends the scan at once.
uint32_t nearestEntry(const std::vector<uint32_t>& palette, uint32_t color, bool downward)
{
    const int32_t size = int32_t(palette.size());
    int32_t best = downward ? size - 1 : 0;
    int32_t bestDistance = INT32_MAX;
    for (int32_t n = 0; n < size; ++n) {
        const int32_t i = downward ? size - 1 - n : n;
        const int32_t dr = int32_t(redOf(color)) - redOf(palette[size_t(i)]);
        const int32_t dg = int32_t(greenOf(color)) - greenOf(palette[size_t(i)]);
        const int32_t db = int32_t(blueOf(color)) - blueOf(palette[size_t(i)]);
        const int32_t distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
        if (distance < 64)
            break;
    }
    return uint32_t(best);
}

} // namespace

void medianCut(const Picture& source, Picture& destination, uint32_t mode, ProgressReporter& progress)
{
    const size_t target = size_t(destination.paletteSize());
    const Masks masks = masksFor(source, mode & kChannelMask);
    std::vector<CensusColor> colors = takeCensus(source, masks);
    std::vector<Box> boxes;
    splitBoxes(colors, boxes, target);
    const std::vector<uint32_t> palette = paletteOf(colors, boxes, target);

    // Pixels are searched column by column; pixel (x, y) is search number
    // first + x * height + y, odd numbers scanning downward. The answer
    // depends only on the colour and the direction, so rows can be walked in
    // any order and each answer is remembered.
    const int32_t width = source.width(), height = source.height();
    const uint64_t searches = uint64_t(width) * uint64_t(height);
    const uint64_t first = searchNumber.fetch_add(searches, std::memory_order_relaxed);
    ops::ColorMemo memo[2] = {ops::ColorMemo(int64_t(searches)), ops::ColorMemo(int64_t(searches))};
    std::vector<uint32_t> row(static_cast<size_t>(width));
    for (int32_t y = 0; y < height; ++y) {
        pixels::readRow(source, y, 0, width, row.data());
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t color = masks.apply(row[size_t(x)]);
            const bool downward = ((first + uint64_t(x) * uint64_t(height) + uint64_t(y)) & 1u) != 0;
            const uint32_t index =
                memo[downward].get(color, [&](uint32_t c) { return nearestEntry(palette, c, downward); });
            destination.setIndexAt(x, y, index);
        }
        progress.advanceBy(width);
    }
    for (size_t i = 0; i < target; ++i)
        pixels::setPaletteColor(destination, int32_t(i), palette[i]);
}

} // namespace lumora::depth

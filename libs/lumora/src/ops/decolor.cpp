// lumDecolor: deeper copies, posterizing and black and white (median cut is
// in median_cut.cpp).
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "decolor_rules.h"
#include "op_support.h"
#include "operations.h"

namespace lumora {

namespace depth {

// Sources above 24 bits are refused by every conversion. The comparisons of s and d are strict, so
// 8 bits into 8 is neither a deeper copy nor a reduction. The conversions rely on this check:
// posterize writes palette indices and blackAndWhite writes palette entries 0 and 1 without
// looking at the depth again.
bool depthsSuit(uint32_t conversion, int32_t s, int32_t d)
{
    switch (conversion) {
    case kDeeperCopy:
        return s <= 24 && d >= 4 && s < d;
    case kPosterize:
    case kMedianCut:
        return s <= 24 && d >= 4 && d <= 8 && s > d;
    case kBlackAndWhite:
        return s <= 24 && d == 1;
    default:
        return false;
    }
}

// Deeper pictures take the colour; a deeper paletted picture (1 or 4 bits into
// 4 or 8) takes the source palette and the indices, which keeps every colour.
void deeperCopy(const Picture& source, Picture& destination, ProgressReporter& progress)
{
    const int32_t width = source.width();
    if (destination.isPaletted()) {
        // The source is shallower than the destination, so its palette runs out first; the
        // remaining entries are cleared instead of keeping whatever the caller's picture held.
        for (int32_t i = 0; i < destination.paletteSize(); ++i)
            destination.palette()[i] = i < source.paletteSize() ? source.palette()[i] : PaletteEntry{};
        for (int32_t y = 0; y < source.height(); ++y) {
            for (int32_t x = 0; x < width; ++x)
                destination.setIndexAt(x, y, source.indexAt(x, y));
            progress.advanceBy(width);
        }
        return;
    }
    std::vector<uint32_t> row(static_cast<size_t>(width));
    for (int32_t y = 0; y < source.height(); ++y) {
        pixels::readRow(source, y, 0, width, row.data());
        pixels::writeRow(destination, y, 0, width, row.data());
        progress.advanceBy(width);
    }
}

namespace {

struct PosterPlan {
    double levels[3] = {2.3, 2.3, 2.3}; // red, green, blue
    std::vector<uint32_t> prefill;      // palette entries placed before any pixel
};

// Chooses how many levels each channel gets and which colours hold the first palette indices. With
// 4 bits, 3.1 levels give the four values 0, 121, 242 and 255 and 2 levels give 0 and 255, so
// favouring one channel yields at most 4 x 2 x 2 = 16 colours, just what the palette holds. The
// even 2.3 gives 0, 196 and 255, thus up to 27 colours, and the surplus falls to the nearest
// entry.
PosterPlan posterPlan(uint32_t mode, int32_t destinationBits)
{
    PosterPlan plan;
    const uint32_t channel = mode & kChannelMask;
    auto set = [&](double red, double green, double blue) {
        plan.levels[0] = red, plan.levels[1] = green, plan.levels[2] = blue;
    };
    if (destinationBits == 4) {
        // Fifteen levels give a step of 17 and a rise of 18: the results are 0, 18, 36 up to 252,
        // and 255 for white, 16 greys in all. They fill a 16-colour palette exactly, which is why
        // nothing is placed in advance.
        if (mode & kGrey) {
            set(15, 15, 15);
            return plan;
        }
        plan.prefill = {0x000000, 0xFFFFFF};
        if (channel == kChannelRed)
            set(3.1, 2, 2);
        else if (channel == kChannelGreen)
            set(2, 3.1, 2);
        else if (channel == kChannelBlue)
            set(2, 2, 3.1);
        else
            set(2.3, 2.3, 2.3);
        return plan;
    }
    // kSpeckle is tested before kLevels766 and wins when both bits are set. In both branches red
    // is favoured when the channel code is neither blue nor green.
    if (mode & kSpeckle) {
        if (channel == kChannelBlue)
            set(8, 8, 4);
        else if (channel == kChannelGreen)
            set(8, 4, 8);
        else
            set(4, 8, 8);
    } else if (mode & kLevels766) {
        plan.prefill = {0x000000, 0x808080, 0xFFFFFF};
        if (channel == kChannelBlue)
            set(6, 6, 7);
        else if (channel == kChannelGreen)
            set(6, 7, 6);
        else
            set(7, 6, 6);
    } else {
        set(6.2, 6.2, 6.2);
        // Black, the fifteen greys 0x10 to 0xF0 and white take indices 0 to 16, whether or not the
        // picture uses them.
        plan.prefill.push_back(0x000000);
        for (uint32_t grey = 0x10; grey <= 0xF0; grey += 0x10)
            plan.prefill.push_back(grey * 0x010101u);
        plan.prefill.push_back(0xFFFFFF);
    }
    return plan;
}

// One channel value on a ladder of levels: trunc(v / q) steps of trunc(f),
// q = 255 / levels, f = 255 / (levels - 1); fractional level counts give a
// last step that only 255 reaches.
struct Ladder {
    double step = 1;
    uint32_t rise = 0;
    explicit Ladder(double levels) : step(255.0 / levels), rise(uint32_t(255.0 / (levels - 1))) {}
    uint32_t operator()(uint32_t value) const
    {
        // With 6.2 levels the step is about 41.13 and the rise 49: 100 gives 2 x 49 = 98, while
        // 250 gives 6 x 49 = 294, which the minimum cuts to 255. Without that cut the value would
        // spill into the neighbouring channel when packed.
        return std::min<uint32_t>(255, uint32_t(value / step) * rise);
    }
};

// The destination palette as it fills: first match wins, a new colour is
// appended; once the palette is full a new colour takes the nearest entry.
class GrowingPalette {
public:
    GrowingPalette(const std::vector<uint32_t>& prefill, int32_t capacity)
        : entries_(prefill), capacity_(size_t(capacity))
    {
    }

    // Entries are neither moved nor removed, so an index handed out earlier stays right. The map
    // also remembers colours that had to take the nearest entry, which spares the linear searches
    // when they come again.
    uint32_t indexOf(uint32_t color)
    {
        if (const auto known = found_.find(color); known != found_.end())
            return known->second;
        uint32_t index;
        const auto at = std::find(entries_.begin(), entries_.end(), color);
        if (at != entries_.end()) {
            index = uint32_t(at - entries_.begin());
        } else if (entries_.size() < capacity_) {
            index = uint32_t(entries_.size());
            entries_.push_back(color);
        } else {
            index = nearest(color);
        }
        found_.emplace(color, index);
        return index;
    }

    void writeTo(Picture& picture) const
    {
        for (int32_t i = 0; i < picture.paletteSize(); ++i)
            pixels::setPaletteColor(picture, i, size_t(i) < entries_.size() ? entries_[size_t(i)] : 0u);
    }

private:
    // Squared distance over red, green and blue. The strict comparison gives a tie to the lowest
    // index, so prefilled colours win over later ones. Widening to int64_t lets the differences go
    // negative.
    uint32_t nearest(uint32_t color) const
    {
        uint32_t best = 0;
        int64_t bestDistance = INT64_MAX;
        for (size_t i = 0; i < entries_.size(); ++i) {
            const int64_t dr = int64_t(redOf(color)) - redOf(entries_[i]);
            const int64_t dg = int64_t(greenOf(color)) - greenOf(entries_[i]);
            const int64_t db = int64_t(blueOf(color)) - blueOf(entries_[i]);
            const int64_t distance = dr * dr + dg * dg + db * db;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = uint32_t(i);
            }
        }
        return best;
    }

    std::vector<uint32_t> entries_;
    size_t capacity_;
    std::unordered_map<uint32_t, uint32_t> found_;
};

} // namespace

void posterize(const Picture& source, Picture& destination, uint32_t mode, ProgressReporter& progress)
{
    const PosterPlan plan = posterPlan(mode, destination.bitsPerPixel());
    const Ladder red(plan.levels[0]), green(plan.levels[1]), blue(plan.levels[2]);
    const bool grey = (mode & kGrey) != 0;
    // An 8-bit destination keeps all 256 greys: the prefilled colours are greys themselves, so
    // prefill and pixels together need no more than 256 entries.
    const bool quantiseGrey = destination.bitsPerPixel() != 8;
    GrowingPalette palette(plan.prefill, destination.paletteSize());
    // Column by column: the order in which colours first appear decides their
    // palette indices.
    for (int32_t x = 0; x < source.width(); ++x) {
        for (int32_t y = 0; y < source.height(); ++y) {
            const uint32_t color = pixels::readColor(source, x, y);
            uint32_t result;
            if (grey) {
                uint32_t g = ops::greyOf(color);
                // The red ladder serves for grey because the grey plan sets the three channels to
                // the same 15 levels.
                if (quantiseGrey)
                    g = red(g);
                result = std::min<uint32_t>(g, 255) * 0x010101u;
            } else {
                result = packColor(red(redOf(color)), green(greenOf(color)), blue(blueOf(color)));
            }
            destination.setIndexAt(x, y, palette.indexOf(result));
            progress.advance();
        }
    }
    // The palette is complete only after the last pixel, so it is written last; until then the
    // destination's indices refer to the entries held here.
    palette.writeTo(destination);
}

// The result stays within 0 to 255, as blackAndWhite needs to use it as a histogram index. A
// channel code other than the three known ones falls back to the grey of the whole colour.
uint32_t greyForThreshold(uint32_t color, uint32_t channelCode)
{
    switch (channelCode) {
    case kChannelRed:
        return redOf(color);
    case kChannelGreen:
        return greenOf(color);
    case kChannelBlue:
        return blueOf(color);
    default:
        return ops::greyOf(color);
    }
}

// Tries each t from 1 to 255 as the first white level and keeps the one with the highest score. An
// empty picture has no pixels at or above any t, so it returns -1.
int32_t automaticThreshold(const uint64_t histogram[256], uint64_t pixelCount)
{
    // The rule is written in signed 64-bit integers; its sums outgrow 64 bits
    // on large pictures, so they are kept in 128 bits, which gives the same
    // integers wherever 64 bits suffice.
    using Wide = __int128;
    int64_t h[256];
    for (int i = 0; i < 256; ++i)
        h[i] = int64_t(histogram[i]);
    const int64_t n = int64_t(pixelCount);
    int64_t weighted[257] = {}; // weighted[t] = sum over i < t of i * h[i]
    for (int i = 0; i < 256; ++i)
        weighted[i + 1] = weighted[i] + int64_t(i) * h[i];
    const int64_t mean = n ? weighted[256] / n : 0;

    int64_t a = 0, b = 0;
    unsigned __int128 best = 0;
    int32_t threshold = -1;
    for (int t = 1; t <= 255; ++t) {
        // a and b carry over from one t to the next, so the candidates must be visited in
        // ascending order and both must be updated before any continue. The range of t keeps the
        // divisors t and 256 - t above zero.
        a = (a + weighted[t]) / t;
        b = (b + (weighted[256] - weighted[t])) / (256 - t);
        Wide p = 0, q = 0;
        int64_t m = 0;
        for (int i = 0; i < 256; ++i) {
            const int64_t centre = i < t ? a : b;
            const Wide spread = Wide(centre - mean);
            const Wide deviation = Wide(h[i]) - centre;
            p += Wide(h[i]) * spread * spread;
            q += deviation * deviation * h[i];
            if (i >= t)
                m += h[i];
        }
        if (m == 0)
            continue; // score 0
        p /= m;
        q /= m;
        // q = 0 with pixels above t would divide by zero: such a candidate
        // cannot be scored and is passed over.
        if (q == 0)
            continue;
        unsigned __int128 score;
        const Wide limit = Wide(1) << 63;
        if (p < limit && q < limit) {
            // Both values are below 2^63, so their squares stay below 2^126 and fit. The division
            // truncates: p smaller than q scores 0 and cannot be chosen.
            score = (unsigned __int128)(p * p) / (unsigned __int128)(q * q);
        } else {
            // Beyond what 64-bit arithmetic could hold the score is only
            // estimated; it still orders candidates sensibly.
            const long double ratio = (long double)p / (long double)q;
            const long double square = ratio * ratio;
            // The cast is defined only for values that fit, and 1.0e38 lies below 2^127, so larger
            // squares are replaced by 2^127 - 1.
            score = square >= 1.0e38L ? ~(unsigned __int128)0 >> 1 : (unsigned __int128)square;
        }
        // A strict comparison, so among equal scores the lowest t is kept.
        if (score > best) {
            best = score;
            threshold = t;
        }
    }
    return threshold;
}

// The low byte of mode is the threshold, and 0 asks for the automatic one. That case reads the
// picture twice, but only the second pass reports progress, which keeps the total at one item per
// pixel.
void blackAndWhite(const Picture& source, Picture& destination, uint32_t mode, ProgressReporter& progress)
{
    const uint32_t channel = mode & kChannelMask;
    const bool speckle = (mode & kSpeckle) != 0;
    const int32_t width = source.width();
    std::vector<uint32_t> row(static_cast<size_t>(width));
    uint32_t threshold = mode & 0xFFu;
    if (threshold == 0) {
        uint64_t histogram[256] = {};
        for (int32_t y = 0; y < source.height(); ++y) {
            pixels::readRow(source, y, 0, width, row.data());
            for (uint32_t color : row)
                ++histogram[greyForThreshold(color, channel)];
        }
        // -1 (no candidate) compares above every grey level: all black.
        threshold = uint32_t(automaticThreshold(histogram, uint64_t(width) * uint64_t(source.height())));
    }
    for (int32_t y = 0; y < source.height(); ++y) {
        pixels::readRow(source, y, 0, width, row.data());
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t grey = greyForThreshold(row[size_t(x)], channel);
            uint32_t bit = grey >= threshold ? 1 : 0;
            // Flips the fifteen levels 1, 18, 35 up to 239. With a threshold of 128, grey 18 turns
            // white and grey 137 turns black. The flip also applies when the threshold is -1.
            if (speckle && grey % 17 == 1)
                bit ^= 1;
            destination.setIndexAt(x, y, bit);
        }
        progress.advanceBy(width);
    }
    // Bit 1 was given to the levels at or above the threshold, so entry 1 has to be the white one.
    destination.palette()[0] = PaletteEntry{0, 0, 0, 0};
    destination.palette()[1] = PaletteEntry{255, 255, 255, 0};
}

} // namespace depth

// Handles, depths and sizes are checked before anything is written, so a refused call leaves the
// destination as it was. Depths come before sizes: a pair wrong in both returns LUM_ERROR_DEPTH.
int32_t decolor(uint32_t mode, LumHandle* source, LumHandle* destination, const LumCallback* callback)
{
    const Picture* from = pictureOf(source);
    Picture* to = pictureOf(destination);
    if (!from || !to)
        return LUM_ERROR;
    const uint32_t conversion = mode & 0xFF00u;
    if (!depth::depthsSuit(conversion, from->bitsPerPixel(), to->bitsPerPixel()))
        return LUM_ERROR_DEPTH;
    if (from->width() != to->width() || from->height() != to->height())
        return LUM_ERROR;
    ProgressReporter progress(callback, LUM_PROGRESS_DECOLOR, int64_t(from->width()) * from->height(), true);
    progress.advance();
    switch (conversion) {
    case depth::kDeeperCopy:
        depth::deeperCopy(*from, *to, progress);
        break;
    case depth::kPosterize:
        depth::posterize(*from, *to, mode, progress);
        break;
    case depth::kMedianCut:
        depth::medianCut(*from, *to, mode, progress);
        break;
    // Only kBlackAndWhite can arrive here, since depthsSuit has refused every unknown conversion.
    // A conversion added there needs its own case here, or it would run as black and white.
    default:
        depth::blackAndWhite(*from, *to, mode, progress);
        break;
    }
    progress.finish();
    return ops::finishChange(destination, mode, UndoAction::Decolor);
}

} // namespace lumora

// Luminance changes that keep the chroma (the gamma and tone curves on
// luminance, the contrast stretch), computed a row at a time in arrays of
// doubles. Each step is the same expression, in the same order, as the
// per-colour rule of colour.h, so the bytes are identical; laid out this way
// the compiler vectorises the arithmetic.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "model/picture.h"
#include "model/progress.h"
#include "model/rectangle.h"
#include "pixel_io.h"

namespace lumora::ops {

class LuminanceRows {
public:
    explicit LuminanceRows(int32_t width)
        : colors_(size_t(width)),
          source_(size_t(width)),
          y_(size_t(width)),
          cb_(size_t(width)),
          cr_(size_t(width)),
          index_(size_t(width))
    {
    }

    // Replaces each pixel of the region by (Y', Cb, Cr) converted back, where
    // newY(y, count) turns a row of luminances into Y' in place; with channel
    // 1, 2 or 3 only red, green or blue is taken from the result.
    template <typename NewLuminance>
    void run(Picture& picture, const Rect& region, ProgressReporter& progress, int32_t channel,
             NewLuminance&& newY)
    {
        const int32_t width = region.width();
        const int32_t bytes = picture.bitsPerPixel() / 8;
        if ((bytes == 3 || bytes == 4) && (channel < 1 || channel > 3)) {
            // Blue, green, red bytes are read and written in place.
            for (int32_t row = region.top; row < region.bottom; ++row) {
                uint8_t* pixels = picture.row(row) + size_t(region.left) * size_t(bytes);
                bytes == 3 ? splitBytes3(pixels, width) : splitBytes4(pixels, width);
                newY(y_.data(), width);
                bytes == 3 ? joinBytes3(pixels, width) : joinBytes4(pixels, width);
                progress.advanceBy(width);
            }
            return;
        }
        for (int32_t row = region.top; row < region.bottom; ++row) {
            pixels::readRow(picture, row, region.left, width, colors_.data());
            split(width);
            newY(y_.data(), width);
            join(width);
            if (channel >= 1 && channel <= 3)
                keepOtherChannels(width, channel);
            pixels::writeRow(picture, row, region.left, width, colors_.data());
            progress.advanceBy(width);
        }
    }

    // newY for a 256-entry curve: Y' = curve[trunc(Y)].
    struct Curve {
        double levels[256];
        int32_t* index;
        void operator()(double* y, int32_t count) const;
    };
    Curve curve(const uint8_t table[256]);

    // newY for a stretch: Y' = (Y - low) x 255 / range.
    struct Stretch {
        double low, range;
        void operator()(double* y, int32_t count) const;
    };

private:
    void split(int32_t width);
    void join(int32_t width);
    void splitBytes3(const uint8_t* pixels, int32_t width);
    void splitBytes4(const uint8_t* pixels, int32_t width);
    void joinBytes3(uint8_t* pixels, int32_t width);
    void joinBytes4(uint8_t* pixels, int32_t width);
    void keepOtherChannels(int32_t width, int32_t channel);

    std::vector<uint32_t> colors_;
    std::vector<uint32_t> source_;
    std::vector<double> y_, cb_, cr_;
    std::vector<int32_t> index_;
};

} // namespace lumora::ops

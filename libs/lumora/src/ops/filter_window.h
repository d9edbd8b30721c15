// The filters' working copy: the rectangle widened by the window's half size
// h on every side, edge pixels replicated, as rows of interleaved 8-bit
// values. A 24- or 32-bit picture keeps its own byte order (3 or 4 values a
// pixel, copied as they are); a 16-bit picture is widened to blue, green,
// red; grey mode holds one level trunc(Y) a pixel.
//
// Only the 2h + 1 rows the windows of one output row need are kept, in a
// ring: widened row r + 2h is copied in just before output row r is worked
// out, and the picture row it comes from (top + r + h, or an edge row) is
// never one already written, so every window reads source values only.
#pragma once

#include <cstdint>
#include <vector>

#include "model/picture.h"
#include "model/rectangle.h"

namespace lumora::filters {

class FilterWindow {
public:
    // False when memory for the rows is short.
    bool prepare(const Picture& picture, const Rect& region, int32_t half, bool grey);

    // Copies widened row `row` (0 is the row h above the region's top) into
    // the ring.
    void load(int32_t row);

    // Widened row `row`, which must be in the ring: value e of pixel
    // column c (0 is h columns left of the region) is at c x channels() + e.
    const uint8_t* row(int32_t row) const
    {
        return rows_.data() + size_t(row % ringRows_) * size_t(rowValues_);
    }

    int32_t channels() const { return channels_; }
    // True when the values are the picture's own bytes (24 or 32 bits, colour).
    bool direct() const { return direct_; }

private:
    const Picture* picture_ = nullptr;
    Rect region_{};
    int32_t half_ = 0;
    bool grey_ = false;
    bool direct_ = false;
    int32_t channels_ = 3;
    int32_t ringRows_ = 1;
    int32_t rowValues_ = 0;         // (region width + 2h) x channels
    int32_t firstX_ = 0, endX_ = 0; // picture columns the widened row covers
    std::vector<uint8_t> rows_;
    std::vector<uint32_t> colors_; // one picture row's colours when not direct
};

} // namespace lumora::filters

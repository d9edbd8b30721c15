/*
 * Builds the widened source rows that filter windows read, one at a time. prepare fixes the
 * geometry and allocates a ring of 2 x half + 1 rows; load then fills slot row % ringRows_,
 * overwriting the row loaded ringRows_ earlier. Rows therefore have to be loaded in ascending
 * order, each before the first window that needs it.
 */
#include "filter_window.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "op_support.h"

namespace lumora::filters {

bool FilterWindow::prepare(const Picture& picture, const Rect& region, int32_t half, bool grey)
{
    // Only the address is kept, so the picture must outlive every later load.
    picture_ = &picture;
    region_ = region;
    half_ = half;
    grey_ = grey;
    const int32_t bytes = picture.bitsPerPixel() / 8;
    direct_ = !grey && (bytes == 3 || bytes == 4);
    channels_ = grey ? 1 : direct_ ? bytes : 3;
    ringRows_ = 2 * half + 1;
    rowValues_ = (region.width() + 2 * half) * channels_;
    // Clipped to the picture; load replicates what is cut off. With left 1 and half 2, firstX_ is
    // 0 and one column is made up on the left.
    firstX_ = std::max(0, region.left - half);
    endX_ = std::min(picture.width(), region.right + half);
    try {
        rows_.resize(size_t(rowValues_) * size_t(ringRows_));
        if (!direct_)
            colors_.resize(size_t(endX_ - firstX_));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void FilterWindow::load(int32_t row)
{
    const Picture& picture = *picture_;
    // With top 0 and half 2, widened rows 0, 1 and 2 all read picture row 0.
    const int32_t y = std::clamp(region_.top - half_ + row, 0, picture.height() - 1);
    uint8_t* out = rows_.data() + size_t(row % ringRows_) * size_t(rowValues_);
    // Widened columns left of firstX_ and from endX_ on repeat the edge pixel.
    const int32_t leftPad = firstX_ - (region_.left - half_);
    const int32_t inside = endX_ - firstX_;
    const int32_t rightPad = rowValues_ / channels_ - leftPad - inside;
    const int32_t c = channels_;
    if (direct_) {
        std::memcpy(out + size_t(leftPad) * c, picture.row(y) + size_t(firstX_) * c, size_t(inside) * c);
    } else {
        pixels::readRow(picture, y, firstX_, inside, colors_.data());
        uint8_t* p = out + size_t(leftPad) * c;
        for (int32_t x = 0; x < inside; ++x, p += c) {
            const uint32_t color = colors_[size_t(x)];
            if (grey_) {
                p[0] = uint8_t(ops::greyOf(color));
            } else {
                p[0] = blueOf(color);
                p[1] = greenOf(color);
                p[2] = redOf(color);
            }
        }
    }
    // The padding copies pixels already placed in out, so it must follow the fill above, and
    // inside must be at least 1.
    const uint8_t* first = out + size_t(leftPad) * c;
    for (int32_t x = 0; x < leftPad; ++x)
        std::memcpy(out + size_t(x) * c, first, size_t(c));
    const uint8_t* last = out + size_t(leftPad + inside - 1) * c;
    for (int32_t x = 0; x < rightPad; ++x)
        std::memcpy(out + size_t(leftPad + inside + x) * c, last, size_t(c));
}

} // namespace lumora::filters

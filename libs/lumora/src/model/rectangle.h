// The rectangle rule of every operation that works on a region: swapped sides
// are exchanged (and the exchange is written back into the caller's record),
// then a rectangle that leaves the picture or is empty is refused.
#pragma once

#include <cstdint>
#include <utility>

namespace lumora {

struct Rect {
    int32_t left, top, right, bottom;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
};

// Normalises the four values in place; false when the rectangle is refused.
inline bool normaliseRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom, int32_t width,
                          int32_t height)
{
    if (bottom < top)
        std::swap(top, bottom);
    if (right < left)
        std::swap(left, right);
    if (left < 0 || top < 0 || right < 0 || bottom < 0)
        return false;
    if (left > width || right > width || top > height || bottom > height)
        return false;
    return left != right && top != bottom;
}

} // namespace lumora

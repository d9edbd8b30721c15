// Window arithmetic in screen pixels and the work area it is done against.
#pragma once

#include <optional>

namespace pelora::viewer {

// A platform rectangle: right and bottom exclusive.
struct WindowRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

// The window arithmetic uses only the work area's right and bottom edges,
// as width and height.
struct WorkArea {
    int right = 0;
    int bottom = 0;
};

// The primary screen's available geometry, or the override when one is set
// (tests give fixed screens of each size class).
WorkArea primaryWorkArea();
void setWorkAreaOverride(std::optional<WorkArea> area);

// The centred window rectangle for a size class: class 2
// when the work area is wider than 1280, 1 when wider than 1024, else 0;
// width = right x percent[class] / 100, height = min(width x {67,56,56} /
// 100, bottom). widthPercent holds the three percentages by class.
WindowRect centredRect(WorkArea area, const int (&widthPercent)[3]);

} // namespace pelora::viewer

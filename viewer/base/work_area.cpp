/*
 * Supplies the screen limits for placing windows and works out centred rectangles from them. An
 * override, once set, answers each later query in place of the screen until it is set to nullopt.
 */
#include "work_area.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace pelora::viewer {

namespace {
std::optional<WorkArea>& workAreaOverride()
{
    static std::optional<WorkArea> area;
    return area;
}
} // namespace

WorkArea primaryWorkArea()
{
    if (workAreaOverride())
        return *workAreaOverride();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return {1024, 768};
    const QRect geometry = screen->availableGeometry();
    // Offset plus size gives the exclusive edge; QRect::right() would be one pixel less.
    return {geometry.x() + geometry.width(), geometry.y() + geometry.height()};
}

void setWorkAreaOverride(std::optional<WorkArea> area)
{
    workAreaOverride() = area;
}

WindowRect centredRect(WorkArea area, const int (&widthPercent)[3])
{
    static constexpr int heightPercent[3] = {67, 56, 56};
    const int r = area.right;
    const int b = area.bottom;
    const int sizeClass = r > 1280 ? 2 : (r > 1024 ? 1 : 0);
    const int width = r * widthPercent[sizeClass] / 100;
    // For 1366 x 728 at 90 per cent: width 1229, height 688, left 68, top 20.
    const int height = std::min(width * heightPercent[sizeClass] / 100, b);
    WindowRect rect;
    rect.left = (r - width) / 2;
    rect.top = (b - height) / 2;
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
    return rect;
}

} // namespace pelora::viewer

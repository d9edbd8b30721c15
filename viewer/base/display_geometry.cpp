#include "display_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pelora::viewer {

int normalisedRotation(int rotation)
{
    switch (rotation) {
    case 90:
    case -270:
        return 90;
    case 270:
    case -90:
        return -90;
    case 180:
    case -180:
        return 180;
    default:
        return 0;
    }
}

bool swapsSides(int rotation)
{
    return rotation == 90 || rotation == -90 || rotation == 270 || rotation == -270;
}

bool orientationSwapsSides(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

int rotateStep(int rotation, int command)
{
    int next = rotation;
    switch (command) {
    case 4041:
        next = 0;
        break;
    case 4042:
        next = rotation - 90;
        break;
    case 4043:
        next = rotation + 180;
        break;
    case 4044:
        next = rotation + 90;
        break;
    default:
        return rotation;
    }
    if (std::abs(next) >= 360)
        next += next > 0 ? -360 : 360;
    return next;
}

namespace {
// Past 200 the steps double (with 300 and 1200 between) up to 1600.
constexpr int ZoomSteps[] = {1600, 1200, 800, 600, 400, 300, 200, 150, 100, 80, 50, 40, 30, 20, 10, 5};
} // namespace

int zoomStep(int zoomPercent, float displayed, int direction)
{
    const int current = zoomPercent == ZoomFit ? static_cast<int>(displayed * 100.0f) : zoomPercent;
    if (direction == ZoomIn) {
        int best = -1;
        for (int step : ZoomSteps)
            if (step > current && (best < 0 || step < best))
                best = step;
        return best < 0 ? zoomPercent : best;
    }
    if (direction == ZoomOut) {
        int best = -1;
        for (int step : ZoomSteps)
            if (step < current && step > best)
                best = step;
        return best < 0 ? zoomPercent : best;
    }
    return ZoomFit;
}

float displayedZoom(bool hasImage, float zoom, float loadScale)
{
    if (!hasImage)
        return 0.0f;
    const int differs = static_cast<int>(zoom * 1000.0f - loadScale * 1000.0f);
    return differs != 0 ? zoom * loadScale : zoom;
}

std::optional<float> reductionFactor(int zoomPercent, int64_t w, int64_t h, int workRight, int workBottom,
                                     int clientWidth, int clientHeight)
{
    const int64_t pixels = w * h;
    if (pixels <= int64_t{workRight} * workBottom || w <= 0 || h <= 0)
        return std::nullopt;
    const bool huge = pixels >= 5000000;
    switch (zoomPercent) {
    case 80:
        return huge ? 0.3f : 0.6f;
    case 100:
    case 150:
        return 0.6f;
    case 200:
        return 0.7f;
    case ZoomFit:
        return std::max(static_cast<float>(clientWidth) / static_cast<float>(w),
                        static_cast<float>(clientHeight) / static_cast<float>(h));
    default:
        break;
    }
    // Beyond 200 the user looks at single pixels: only the picture at its
    // own size shows them; the display copy stays the visible part.
    if (zoomPercent > 200 && zoomPercent <= MaxZoomPercent)
        return 1.0f;
    return huge ? 0.3f : 0.4f;
}

float fitZoom(int zoomPercent, bool hasImage, float loadScale, int width, int height, int availableWidth,
              int availableHeight)
{
    if (zoomPercent >= 5 && zoomPercent <= MaxZoomPercent)
        return hasImage ? (static_cast<float>(zoomPercent) / 100.0f) / loadScale : 0.0f;
    auto factor = [](int side, int available) {
        if (side == 0)
            return 0.0f;
        return side > available ? static_cast<float>(available) / static_cast<float>(side) : 1.0f;
    };
    return std::min(factor(width, availableWidth), factor(height, availableHeight));
}

int magnification(float zoom)
{
    if (!(zoom > MaxCopyScale))
        return 1;
    // The whole part: a whole zoom is copied at scale 1 and every picture
    // pixel becomes a k x k block; any other zoom copies at below 2.
    return static_cast<int>(std::floor(zoom));
}

AxisSpan axisSpan(bool scrolled, int scroll, int client, int displayLength, float zoom, int extent)
{
    AxisSpan a;
    if (!scrolled) {
        a.sourceStart = 0;
        a.sourceEnd = extent;
        a.copyEnd = extent;
        a.spanLength = displayLength + 2;
        a.imageLength = displayLength + 4;
        a.destOffset = 2;
        a.drawAt = (client - displayLength - 4) / 2;
        return a;
    }
    a.sourceStart = static_cast<int>(static_cast<float>(scroll) / zoom);
    a.sourceEnd = static_cast<int>(static_cast<float>(scroll + client) / zoom);
    a.spanLength = client;
    if (a.sourceEnd > extent) {
        a.sourceEnd = extent;
        a.spanLength = static_cast<int>(static_cast<float>(extent - a.sourceStart) * zoom);
    }
    // The copy lays source pixel n at display (n - start) x zoom and only
    // reaches (end - 1 - start) x zoom + 1: taking the visible range alone
    // leaves up to zoom + 1 black columns at the far edge of a span scrolled
    // away from the start. Two source pixels more always cover the span; the
    // display image clips what lies beyond it.
    a.copyEnd = std::min(extent, a.sourceEnd + 2);
    a.imageLength = a.spanLength + 2;
    a.destOffset = scroll == 0 ? 2 : 0;
    a.drawAt = scroll == 0 ? 2 : 0;
    return a;
}

DisplayBuild buildDisplaySpan(int cx, int cy, int displayWidth, int displayHeight, float zoom, int rotation,
                              int scrollX, int scrollY, bool scrollH, bool scrollV, int w, int h, int depth)
{
    const int angle = normalisedRotation(rotation);
    const bool swapped = angle == 90 || angle == -90;
    // The horizontal display axis runs along the picture's rows unless a
    // quarter turn puts its columns there.
    const AxisSpan across = axisSpan(scrollH, scrollX, cx, displayWidth, zoom, swapped ? h : w);
    const AxisSpan down = axisSpan(scrollV, scrollY, cy, displayHeight, zoom, swapped ? w : h);

    int left = swapped ? down.sourceStart : across.sourceStart;
    int right = swapped ? down.copyEnd : across.copyEnd;
    int top = swapped ? across.sourceStart : down.sourceStart;
    int bottom = swapped ? across.copyEnd : down.copyEnd;
    // Back into the unturned picture: a turn runs one or both source axes
    // against the display's.
    if (angle == 90 || angle == 180) {
        const int t = h - bottom, b = h - top;
        top = t;
        bottom = b;
    }
    if (angle == -90 || angle == 180) {
        const int l = w - right, r = w - left;
        left = l;
        right = r;
    }

    DisplayBuild d;
    d.transform.left = left;
    d.transform.top = top;
    d.transform.right = right;
    d.transform.bottom = bottom;
    d.transform.depth = depth;
    d.transform.angle = angle;
    d.transform.scaleX = zoom;
    d.transform.scaleY = zoom;
    d.transform.destX = across.destOffset;
    d.transform.destY = down.destOffset;
    d.transform.outWidth = across.spanLength;
    d.transform.outHeight = down.spanLength;
    d.imageWidth = across.imageLength;
    d.imageHeight = down.imageLength;
    d.x = across.drawAt;
    d.y = down.drawAt;
    return d;
}

LayoutColumns layoutColumns(int layout, int w)
{
    switch (layout) {
    case 1:
        return {std::max(w, 0), 0};
    case 2:
        return {0, std::max(w, 0)};
    default:
        return {355, w > 355 ? w - 355 : 0};
    }
}

void columnPositions(int frameWidth, int (&positions)[4])
{
    positions[0] = frameWidth * 15 / 100;
    positions[1] = frameWidth * 40 / 100;
    positions[2] = frameWidth * 60 / 100;
    positions[3] = frameWidth * 85 / 100;
}

int snapLayout(int current, int frameWidth, bool widthMatchesFrame, int panelWidth, int lastPanelWidth,
               const int (&positions)[4])
{
    if (frameWidth <= 715 || !widthMatchesFrame || panelWidth == lastPanelWidth)
        return current;
    if (panelWidth < positions[0])
        return 2;
    if (panelWidth > positions[3])
        return 1;
    if (panelWidth > positions[1] && panelWidth < positions[2])
        return 0;
    return current;
}

int slideShowSaturation(int mode, int32_t random)
{
    switch (mode) {
    case 103:
        return -60;
    case 104:
        return -100;
    case 105:
        return (random & 0xA) * -10;
    default:
        return 0;
    }
}

} // namespace pelora::viewer

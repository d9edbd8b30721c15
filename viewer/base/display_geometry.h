// The arithmetic of the picture display: which reduction a load keeps, how
// the zoom steps, where the visible span of a zoomed picture lies, how the
// split layout is chosen. Kept apart from the widgets so that every rule is
// checked without a window.
#pragma once

#include "lumora.h"

#include <cstdint>
#include <optional>

namespace pelora::viewer {

inline constexpr int ZoomFit = 10000;
inline constexpr int ZoomIn = 10002;
inline constexpr int ZoomOut = 10001;
inline constexpr int MaxZoomPercent = 1600;
// The largest scale the picture library's copy takes.
inline constexpr float MaxCopyScale = 3.0f;

// Zooms beyond the copy's largest scale are built as a copy at zoom / k and
// drawn k times enlarged, pixel for pixel: k is the zoom's whole part (1 up
// to 3), so that a whole zoom shows each pixel as a k x k block.
int magnification(float zoom);

// Rotation in the display's own terms: 90, -90, 180 or 0.
int normalisedRotation(int rotation);
bool swapsSides(int rotation);
// Exif orientations 5 to 8 exchange the stored picture's width and height.
bool orientationSwapsSides(int orientation);

// The next rotation after a rotation command (4041 to 4044), kept within
// -270..270 by bringing a full turn back toward 0.
int rotateStep(int rotation, int command);

// The zoom per cent a step in (ZoomIn) or out (ZoomOut) leads to from the
// current per cent; at fit the displayed zoom stands for the current value.
int zoomStep(int zoomPercent, float displayedZoom, int direction);

// The zoom the status bar shows: the display zoom combined with the load
// reduction unless the two agree to a thousandth.
float displayedZoom(bool hasImage, float zoom, float loadScale);

// The reduction a picture of w x h pixels is held at for a zoom, or none when
// it fits the work area's pixel count (right x bottom) and is kept whole.
// w x h is the raster as the file stores it, before any turn: the same photo
// gets the same factor whether it is shown upright or on its side.
std::optional<float> reductionFactor(int zoomPercent, int64_t w, int64_t h, int workRight, int workBottom,
                                     int clientWidth, int clientHeight);

// The zoom that shows a picture of width x height (already swapped for a
// quarter turn) in the available area: a fixed zoom is per cent / 100 over
// the load scale; fit never enlarges.
float fitZoom(int zoomPercent, bool hasImage, float loadScale, int width, int height, int availableWidth,
              int availableHeight);

// One axis of the visible span.
struct AxisSpan {
    int sourceStart = 0; // source range on the picture's axis, end exclusive
    int sourceEnd = 0;
    // End of the range the copy reads: a scrolled span takes two source
    // pixels more (within the picture) so that the picture reaches the
    // client's far edge.
    int copyEnd = 0;
    int spanLength = 0;  // pixels the copy writes along the axis
    int imageLength = 0; // length of the display image
    int destOffset = 0;  // where the picture starts in the display image
    int drawAt = 0;      // where the display image is drawn in the client
};

// scrolled: the axis has a scroll bar; scroll, client: position and client
// length; displayLength: the whole display along the axis; extent: the
// picture's length along the axis it selects.
AxisSpan axisSpan(bool scrolled, int scroll, int client, int displayLength, float zoom, int extent);

// The copy that builds the display image of the visible part.
struct DisplayBuild {
    LumTransform transform{};
    int imageWidth = 0, imageHeight = 0;
    int x = 0, y = 0; // where the display image is drawn
};

// The whole visible-span rule: client cx x cy, display W x H, scroll
// position, which axes scroll, the picture's loaded size and depth.
DisplayBuild buildDisplaySpan(int cx, int cy, int displayWidth, int displayHeight, float zoom, int rotation,
                              int scrollX, int scrollY, bool scrollH, bool scrollV, int loadedWidth,
                              int loadedHeight, int depth);

// Column widths of the split layout (0 both, 1 side panel, 2 image view).
struct LayoutColumns {
    int side = 0, image = 0;
};
LayoutColumns layoutColumns(int layout, int clientWidth);

// The layout a drag of the splitter bar leads to; the current one when the
// drag does not count or the panel ends in a neutral zone. positions are the
// 15, 40, 60 and 85 per cent points of the frame width.
int snapLayout(int current, int frameWidth, bool widthMatchesFrame, int panelWidth, int lastPanelWidth,
               const int (&positions)[4]);
void columnPositions(int frameWidth, int (&positions)[4]);

// Saturation of the display copy by slide-show mode; random is the utility
// library's draw for mode 105.
int slideShowSaturation(int mode, int32_t random);

} // namespace pelora::viewer

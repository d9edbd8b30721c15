/*
 * Turns a loaded picture into what a view draws: Fit works out the zoom and the size on screen,
 * and BuildDisplayImage makes a separate copy to show. Both use the imaging library's lumCopy, Fit
 * with a measure flag and no destination, BuildDisplayImage with a freshly created image. Colour
 * matching, gamma and saturation then work on that copy alone, so the source keeps its pixels.
 * Badges and fonts are prepared once in the constructor and reused at each paint.
 */
#include "split_view.h"

#include "display_colours.h"
#include "display_geometry.h"
#include "lumora_picture.h"
#include "resource_library.h"
#include "tessel_binder.h"

#include <QDeadlineTimer>
#include <QPainter>
#include <QWidget>

namespace pelora::viewer {

namespace {
constexpr int StateBadgeBitmap = 223;
constexpr int StateBadgeWidth = 70;
constexpr int SlideShowBadgeBitmap = 230;
constexpr int SlideShowBadgeWidth = 4;

uint64_t windowValue(QWidget* window)
{
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(window));
}
} // namespace

// The tessel and lumora references are kept and must outlive this object, while resources is used
// only during construction.
CSplitView::CSplitView(const CTessel& tessel, const CLumora& lumora, const CResourceLibrary& resources,
                       const QFont& menuFont)
    : tessel_(tessel), lumora_(lumora), labelFont_(menuFont), messageFont_(menuFont)
{
    labelFont_.setPixelSize(11);
    messageFont_.setPixelSize(14);
    stateBadges_ = resources.bitmapStrip(StateBadgeBitmap, StateBadgeWidth);
    slideShowBadges_ = resources.bitmapStrip(SlideShowBadgeBitmap, SlideShowBadgeWidth);
    // The library may lack this entry, hence the test. The seed is a monotonic clock in
    // milliseconds cut to its low 32 bits, and each new object seeds again.
    if (tessel_.tes().tesSetSeed != nullptr)
        tessel_.tes().tesSetSeed(static_cast<uint32_t>(QDeadlineTimer::current().deadline()));
}

CSplitView::~CSplitView() = default;

void CSplitView::Fit(const PictureRecord& picture, DisplayState& state, int zoomPercent, int availableWidth,
                     int availableHeight) const
{
    if (availableWidth < 1 || availableHeight < 1)
        return;
    int width = picture.LoadedWidth, height = picture.LoadedHeight;
    // The zoom must fit the picture as it will appear: when the rotation swaps the sides, 300 x
    // 200 is fitted as 200 x 300. The transform below keeps the unswapped sides, because it
    // carries the angle itself.
    if (swapsSides(state.Rotation))
        std::swap(width, height);
    const float zoom = fitZoom(zoomPercent, picture.Image != nullptr, picture.LoadScale, width, height,
                               availableWidth, availableHeight);
    LumTransform measure{};
    measure.right = picture.LoadedWidth;
    measure.bottom = picture.LoadedHeight;
    measure.depth = picture.Depth;
    measure.angle = state.Rotation;
    measure.scaleX = zoom;
    measure.scaleY = zoom;
    // The null test comes first, so lumCopy never gets a missing source. Without an image, or when
    // measuring fails, the display size becomes 0 x 0, yet Zoom is still stored.
    if (picture.Image != nullptr &&
        lumora_.lum().lumCopy(0, LUM_COPY_MEASURE, &measure, picture.Image, nullptr, nullptr) >= 0) {
        state.DisplayWidth = measure.outWidth;
        state.DisplayHeight = measure.outHeight;
    } else {
        state.DisplayWidth = 0;
        state.DisplayHeight = 0;
    }
    state.Zoom = zoom;
}

LumHandle* CSplitView::BuildDisplayImage(QWidget* window, int gamma, int saturation, int width, int height,
                                         LumTransform transform, LumHandle* source,
                                         const DisplayColours* colours) const
{
    if (transform.outWidth <= 0 && transform.outHeight <= 0)
        return nullptr;
    const auto& lum = lumora_.lum();
    // The local owner frees the image on the early return below; only the release at the end hands
    // it to the caller, who must then free it.
    LumoraPicture copy = ownPicture(lum, lum.lumCreateImage(0, width, height, transform.depth, 0));
    LumHandle* image = copy.get();
    if (image == nullptr || lum.lumCopy(windowValue(window), 0, &transform, source, image, nullptr) < 0)
        return nullptr;
    // The screen's colours first: gamma and saturation are the user's
    // adjustments of what the picture looks like on it.
    if (colours != nullptr)
        colours->apply(image);
    // Gamma and saturation change only this copy, so they keep no history;
    // a failure leaves the copied picture as it is.
    if (gamma != 10) {
        // Gamma comes in tenths, so 22 becomes 2.2, and 10 would be 1.0 and skips the call.
        LumGammaParams params{};
        params.gamma = static_cast<double>(static_cast<float>(gamma) / 10.0f);
        params.channel = 0;
        params.right = width;
        params.bottom = height;
        lum.lumAdjustGamma(windowValue(window), LUM_MODE_NO_UNDO | LUM_GAMMA_DISPLAY, &params, image,
                           nullptr);
    }
    if (saturation != 0) {
        LumQualityParams params{};
        params.saturation = saturation;
        params.right = width;
        params.bottom = height;
        lum.lumAdjustQuality(windowValue(window), LUM_MODE_NO_UNDO, &params, image, nullptr);
    }
    return copy.release();
}

void CSplitView::drawStateBadge(QPainter& painter, int x, int y) const
{
    if (!stateBadges_.isEmpty())
        painter.drawPixmap(x, y, stateBadges_.first());
}

void CSplitView::drawSlideShowBadge(QPainter& painter, int mode, int x) const
{
    // Modes 100 to 104 pick badges 0 to 4 and other modes pick badge 5; a strip too short for the
    // index draws nothing.
    const int index = mode >= 100 && mode <= 104 ? mode - 100 : 5;
    if (index < slideShowBadges_.size())
        painter.drawPixmap(x - 10, 8, slideShowBadges_[index]);
}

void CSplitView::clearOverlay()
{
    if (overlay_ != nullptr)
        overlay_->clearOverlay();
}

// Both fonts have the same type, so swapping them would compile unnoticed: the 11 pixel label font
// goes first.
void CSplitView::paintOverlay(QPainter& painter) const
{
    if (overlay_ != nullptr)
        overlay_->paintOverlay(painter, labelFont_, messageFont_);
}

void CSplitView::setEndMarker(int marker)
{
    if (overlay_ != nullptr)
        overlay_->setEndMarker(marker);
}

} // namespace pelora::viewer

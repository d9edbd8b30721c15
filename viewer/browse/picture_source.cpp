#include "picture_source.h"

#include "display_geometry.h"
#include "lumora_picture.h"
#include "wait_cursor.h"

namespace pelora::viewer {

CPictureSource::CPictureSource(const LumoraEntries& lum) : lum_(lum) {}

LoadOutcome CPictureSource::take(const QString& path, const PreloadGeometry& geometry, uint64_t window)
{
    // A picture prepared for this zoom and window is what the reduced load
    // would make of the file, so it is taken as it stands.
    std::optional<PreparedPicture> ready = takeDecodedAhead ? takeDecodedAhead(path, geometry) : std::nullopt;
    if (!ready && start_ != nullptr) {
        ready = start_->takePrepared(path, geometry);
        if (ready)
            start_.reset();
    }
    if (ready)
        return {*ready, true};
    // The picture the program was started on has been decoding since then
    // (waiting for it lets the window paint first, with the usual cursor).
    if (start_ != nullptr) {
        const std::unique_ptr<CStartDecode> start = std::move(start_);
        if (const StartPicture started = start->take(path, geometry.upright); started.image != nullptr) {
            WaitCursor busy;
            int32_t w = 0, h = 0, depth = 0;
            lum_.lumGetImageData(started.image, &w, &h, &depth);
            return {reduceWhole(lum_, window, started.image, w, h, depth, geometry, started.orientation), true};
        }
    }
    // The main window is left enabled: the load runs inside one turn of the
    // event loop, so input made meanwhile waits in the queue either way, and
    // disabling and enabling the window would repaint every widget in it.
    WaitCursor busy;
    return decode(path, geometry);
}

LoadOutcome CPictureSource::decode(const QString& path, const PreloadGeometry& geometry) const
{
    return loadForGeometry(lum_, path, geometry);
}

PreparedPicture reduceWhole(const LumoraEntries& lum, uint64_t window, LumHandle* whole, int w, int h,
                            int depth, const PreloadGeometry& geometry, int orientation)
{
    LumoraPicture owned = ownPicture(lum, whole);
    const bool turned = orientationSwapsSides(orientation);
    const std::optional<float> factor =
        reductionFactor(geometry.zoomPercent, turned ? h : w, turned ? w : h, geometry.workRight,
                        geometry.workBottom, geometry.clientWidth, geometry.clientHeight);
    if (!factor)
        return {.image = owned.release(),
                .fileWidth = w,
                .fileHeight = h,
                .depth = depth,
                .orientation = orientation,
                .loadScale = 1.0f,
                .loadedWidth = w,
                .loadedHeight = h};
    const float s = *factor;
    const ScaledCopy copy = scaledCopy(lum, window, owned.get(), w, h, depth, s);
    return {.image = copy.image,
            .fileWidth = w,
            .fileHeight = h,
            .depth = depth,
            .orientation = orientation,
            .loadScale = s,
            .loadedWidth = copy.width,
            .loadedHeight = copy.height,
            .reductionPercent = copy.image != nullptr ? static_cast<int>(s * 100.0f) : 0};
}

} // namespace pelora::viewer

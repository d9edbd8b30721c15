// lumCopy and lumRotate: argument checks, measuring, the new bitmap of a
// rotation, progress and undo around the geometric procedure.
#include <cmath>

#include "geometry/geometry.h"
#include "model/handle.h"
#include "model/history.h"
#include "operations.h"

namespace lumora {

namespace {

constexpr uint32_t kMeasureOnly = 4;

} // namespace

int32_t copy(uint32_t mode, LumTransform* transform, LumHandle* source, LumHandle* destination,
             const LumCallback* callback)
{
    const Picture* from = pictureOf(source);
    if (!from || !transform || !acceptableScale(transform->scaleX) || !acceptableScale(transform->scaleY))
        return LUM_ERROR;
    if (mode & kMeasureOnly) {
        const auto geometry = measureGeometry(*transform);
        transform->destX = 0;
        transform->destY = 0;
        if (!geometry) {
            transform->outWidth = 0;
            transform->outHeight = 0;
            return LUM_ERROR;
        }
        transform->outWidth = geometry->outWidth;
        transform->outHeight = geometry->outHeight;
        return LUM_OK;
    }
    Picture* to = pictureOf(destination);
    if (!to || to->bitsPerPixel() != from->bitsPerPixel())
        return LUM_ERROR;
    ProgressReporter progress(callback, LUM_PROGRESS_COPY,
                              int64_t(transform->outWidth) * int64_t(transform->outHeight));
    const int32_t result = geometricCopy(*from, *to, mode, *transform, progress);
    progress.finish();
    if (result == LUM_OK && wantsHistory(destination, mode))
        return recordState(*destination, UndoAction::Copy);
    return result;
}

int32_t rotate(uint32_t mode, const int32_t* angle, LumHandle* handle, const LumCallback* callback)
{
    Picture* picture = pictureOf(handle);
    if (!picture || !angle)
        return LUM_ERROR;
    if (*angle == 0)
        return LUM_OK;
    LumTransform transform{};
    transform.right = picture->width();
    transform.bottom = picture->height();
    transform.depth = picture->bitsPerPixel();
    transform.angle = *angle;
    transform.scaleX = 1.0f;
    transform.scaleY = 1.0f;
    const auto geometry = measureGeometry(transform);
    if (!geometry)
        return LUM_ERROR;
    auto turned = Picture::create(geometry->outWidth, geometry->outHeight, picture->bitsPerPixel());
    if (!turned)
        return LUM_ERROR;
    ProgressReporter progress(callback, LUM_PROGRESS_ROTATE,
                              int64_t(picture->width()) * int64_t(picture->height()));
    // The measure-only bit has no meaning here: the low byte is the raster
    // operation against the new, black bitmap.
    const int32_t result = geometricCopy(*picture, *turned, mode, transform, progress);
    progress.finish();
    if (result != LUM_OK)
        return LUM_ERROR;
    // The new bitmap was made without alpha and no operation writes the
    // fourth byte, so the turned picture carries no alpha.
    picture->swap(*turned);
    if (wantsHistory(handle, mode))
        return recordState(*handle, UndoAction::Rotate);
    return LUM_OK;
}

} // namespace lumora

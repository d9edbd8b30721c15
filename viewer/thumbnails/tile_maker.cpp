#include "tile_maker.h"

#include <QFile>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace pelora::viewer {

namespace {

constexpr uint32_t PlainCopy = 0xCC0020;

float reductionForEdge(int32_t width, int32_t height, int32_t, uint64_t user)
{
    const int edge = static_cast<int>(user);
    const int longer = std::max(width, height);
    if (longer <= edge || longer <= 0)
        return 0.0f; // small pictures come whole
    return static_cast<float>(edge) / static_cast<float>(longer);
}

} // namespace

QImage CTileMaker::exifThumbnail(const QString& absolutePath) const
{
    if (kes_ == nullptr || kes_->kesBegin == nullptr || kestraLock_ == nullptr)
        return {};
    QByteArray path = QFile::encodeName(absolutePath);
    std::vector<char> bytes;
    {
        std::lock_guard<std::mutex> lock(*kestraLock_);
        if (kes_->kesBegin(KES_JOB_PARSE | KES_PARSE_THUMBNAIL, path.data()) < 0)
            return {};
        KesThumbnail thumbnail{};
        if (kes_->kesBegin(KES_JOB_THUMBNAIL, &thumbnail) < 0 || thumbnail.Size == 0 ||
            thumbnail.Size > 4u * 1024 * 1024)
            return {};
        bytes.resize(thumbnail.Size);
        thumbnail.Buffer = bytes.data();
        if (kes_->kesBegin(KES_JOB_THUMBNAIL, &thumbnail) < 0)
            return {};
    }
    return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
}

QImage CTileMaker::reducedDecode(const QString& absolutePath, int edge, int* width, int* height) const
{
    if (lum_.lumLoadReducedImage == nullptr)
        return {};
    LumLoadInfo info{};
    LumHandle* handle = lum_.lumLoadReducedImage(0, QFile::encodeName(absolutePath).constData(), reductionForEdge,
                                                 static_cast<uint64_t>(edge), &info);
    if (handle == nullptr)
        return {};
    int32_t w = 0, h = 0, depth = 0;
    lum_.lumGetImageData(handle, &w, &h, &depth);
    QImage image;
    if (w > 0 && h > 0) {
        image = QImage(w, h, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        lum_.lumDrawImage(reinterpret_cast<uint64_t>(&painter), 0, 0, w, h, 0, 0, PlainCopy, handle);
    }
    lum_.lumDestroyImage(handle);
    if (width != nullptr)
        *width = info.width;
    if (height != nullptr)
        *height = info.height;
    if (!image.isNull() && (image.width() > edge || image.height() > edge))
        image = image.scaled(edge, edge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

TileResult CTileMaker::make(const QString& absolutePath, ThumbnailSize size, bool needImage) const
{
    TileResult result;
    const std::optional<SourceStamp> stamp = stampOf(absolutePath);
    if (!stamp) {
        result.broken = true;
        return result;
    }
    const bool cacheable = !insideThumbnailCache(absolutePath);
    if (cacheable) {
        if (!needImage && thumbnailIsCurrent(size, *stamp)) {
            result.fromCache = true;
            return result;
        }
        result.image = readThumbnail(size, *stamp);
        if (!result.image.isNull()) {
            result.fromCache = true;
            return result;
        }
        if (hasFailureMark(*stamp)) {
            result.broken = true;
            return result;
        }
    }
    const int edge = edgeOf(size);
    int width = 0, height = 0;
    // The embedded thumbnail serves when it is at least as large as the tile;
    // camera files carry 160 x 120, enough for the normal size.
    QImage image = exifThumbnail(absolutePath);
    if (image.isNull() || std::max(image.width(), image.height()) < edge) {
        image = reducedDecode(absolutePath, edge, &width, &height);
    } else if (image.width() > edge || image.height() > edge) {
        image = image.scaled(edge, edge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    if (image.isNull()) {
        if (cacheable)
            writeFailureMark(*stamp);
        result.broken = true;
        return result;
    }
    if (cacheable)
        writeThumbnail(size, *stamp, image, width, height);
    if (needImage || !cacheable)
        result.image = image;
    return result;
}

} // namespace pelora::viewer

/*
 * Produces a tile by trying the cheapest source first: a current cached thumbnail, then the one
 * embedded in the file, then a reduced decode. make() drives the rest: exifFacts supplies the
 * embedded image and the orientation, reducedDecode steps in when that image is absent or too
 * small, and oriented turns the result before it is cached. A failed decode is remembered by a
 * mark in the cache, which later calls find before they try the file again.
 */
#include "tile_maker.h"

#include "lumora_picture.h"
#include "standard_colours.h"

#include <QFile>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <vector>

namespace pelora::viewer {

namespace {

// user carries the wanted edge: with 200, a 4000 x 3000 picture gives 200 / 4000 = 0.05, while a
// 150 x 100 one gives 0.
float reductionForEdge(int32_t width, int32_t height, int32_t, uint64_t user)
{
    const int edge = static_cast<int>(user);
    const int longer = std::max(width, height);
    if (longer <= edge || longer <= 0)
        return 0.0f; // small pictures come whole
    return static_cast<float>(edge) / static_cast<float>(longer);
}

} // namespace

namespace {

constexpr uint16_t OrientationTag = 0x0112;

// Orientation is an entry of the first directory, whose entries come first
// and in ascending tag order: the walk stops at the first tag past it.
int readOrientation(const KestraEntries& kes)
{
    KesLimits limits{0, 0, 16};
    if (kes.kesBegin(KES_JOB_BEGIN, &limits) < 0)
        return 1;
    // The entry's value is read from the 16 bytes of room right behind the struct; alignas lets
    // the byte buffer be viewed as that struct.
    alignas(KesRawEntry) unsigned char record[sizeof(KesRawEntry) + 16] = {};
    auto* raw = reinterpret_cast<KesRawEntry*>(record);
    uint16_t previous = 0;
    for (int entries = 0; entries < 64; ++entries) {
        const int32_t result = kes.kesBegin(KES_JOB_NEXT | KES_NEXT_RAW, raw);
        if (result < 0)
            return 1;
        // 0x4D4D is TIFF's big-endian mark "MM" and reads the same in either byte order. Value
        // bytes 00 06 then give 6, as 06 00 do in a little-endian file.
        const bool big = raw->ByteOrder == 0x4D4D;
        const auto swap16 = [big](uint16_t v) { return big ? uint16_t((v >> 8) | (v << 8)) : v; };
        const uint16_t tag = swap16(raw->Tag);
        if (tag < previous || tag > OrientationTag)
            return 1;
        if (tag == OrientationTag) {
            if (swap16(raw->Type) != 3) // SHORT
                return 1;
            const unsigned char* value = record + sizeof(KesRawEntry);
            const int orientation = big ? (value[0] << 8) | value[1] : value[0] | (value[1] << 8);
            return orientation >= 1 && orientation <= 8 ? orientation : 1;
        }
        previous = tag;
        // Tested after the tag, so the record is still looked at when the walk reports its end.
        if (result == KES_END)
            return 1;
    }
    return 1;
}

} // namespace

CTileMaker::ExifFacts CTileMaker::exifFacts(const QString& absolutePath) const
{
    ExifFacts facts;
    if (kes_ == nullptr || kes_->kesBegin == nullptr || kestraLock_ == nullptr)
        return facts;
    QByteArray path = QFile::encodeName(absolutePath);
    std::vector<char> bytes;
    {
        // One lock spans the parse and the reads that depend on it, as another thread's parse in
        // between would replace the data. The image is decoded after the lock is released.
        std::lock_guard<std::mutex> lock(*kestraLock_);
        if (kes_->kesBegin(KES_JOB_PARSE | KES_PARSE_THUMBNAIL, path.data()) < 0)
            return facts;
        facts.orientation = readOrientation(*kes_);
        // The zeroed request learns the size; the second call fills a buffer of that size. With no
        // thumbnail, or one over 4 MiB, the orientation already read is still returned.
        KesThumbnail thumbnail{};
        if (kes_->kesBegin(KES_JOB_THUMBNAIL, &thumbnail) < 0 || thumbnail.Size == 0 ||
            thumbnail.Size > 4u * 1024 * 1024)
            return facts;
        bytes.resize(thumbnail.Size);
        thumbnail.Buffer = bytes.data();
        if (kes_->kesBegin(KES_JOB_THUMBNAIL, &thumbnail) < 0)
            return facts;
    }
    facts.thumbnail =
        QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
    return facts;
}

QImage CTileMaker::oriented(const QImage& image, int orientation)
{
    const auto turned = [&](qreal degrees) { return image.transformed(QTransform().rotate(degrees)); };
    switch (orientation) {
    case 2:
        return image.mirrored(true, false);
    case 3:
        return turned(180);
    case 4:
        return image.mirrored(false, true);
    case 5:
        // The turn takes the top left corner to the top right and the mirror brings it back, so
        // rows become columns. In case 7 the vertical mirror takes it to the bottom right instead.
        return turned(90).mirrored(true, false);
    case 6:
        return turned(90);
    case 7:
        return turned(90).mirrored(false, true);
    case 8:
        return turned(270);
    default:
        return image;
    }
}

QImage CTileMaker::reducedDecode(const QString& absolutePath, int edge, int* width, int* height) const
{
    if (lum_.lumLoadReducedImage == nullptr)
        return {};
    LumLoadInfo info{};
    const LumoraPicture owned =
        ownPicture(lum_, lum_.lumLoadReducedImage(0, QFile::encodeName(absolutePath).constData(),
                                                  reductionForEdge, static_cast<uint64_t>(edge), &info));
    LumHandle* handle = owned.get();
    if (handle == nullptr)
        return {};
    // Thumbnails are kept in a cache other programs read too, which holds
    // them in sRGB: a picture tagged with another profile is converted.
    toStandardColours(lum_, absolutePath, handle);
    int32_t w = 0, h = 0, depth = 0;
    lum_.lumGetImageData(handle, &w, &h, &depth);
    QImage image;
    if (w > 0 && h > 0) {
        image = QImage(w, h, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        lum_.lumDrawImage(reinterpret_cast<uint64_t>(&painter), 0, 0, w, h, 0, 0, LUM_ROP_COPY, handle);
        // Painting has to end before scanLine hands out the pixels for direct writing.
        painter.end();
        // The plain copy moves a 32-bit picture's words as they are, its
        // alpha into the byte an opaque image keeps at 0xff; left there, the
        // tile is blended away as transparent when it is scaled or painted
        // (the cached PNG, written without alpha, was right).
        for (int y = 0; y < h; ++y) {
            auto* words = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < w; ++x)
                words[x] |= 0xff000000u;
        }
    }
    if (width != nullptr)
        *width = info.width;
    if (height != nullptr)
        *height = info.height;
    // Holds the limit if the load gave more than edge: 400 x 300 with edge 200 becomes 200 x 150.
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
    // A file of the cache itself gets neither a thumbnail nor a failure mark, so its image is
    // returned whatever needImage says.
    const bool cacheable = !insideThumbnailCache(absolutePath);
    if (cacheable) {
        if (!needImage && thumbnailIsCurrent(size, *stamp)) {
            result.fromCache = true;
            return result;
        }
        // Tiles are written to the cache already turned, so this one is returned without another
        // call of oriented.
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
    // Both stay 0 when the embedded thumbnail serves, as only the reduced decode reports the
    // picture's size.
    int width = 0, height = 0;
    // The embedded thumbnail serves when it is at least as large as the tile;
    // camera files carry 160 x 120, enough for the normal size.
    const ExifFacts facts = exifFacts(absolutePath);
    QImage image = facts.thumbnail;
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
    image = oriented(image, facts.orientation);
    // Orientations 5 to 8 swap the sides: 4000 x 3000 is recorded as 3000 x 4000.
    if (facts.orientation >= 5)
        std::swap(width, height);
    if (cacheable)
        writeThumbnail(size, *stamp, image, width, height);
    if (needImage || !cacheable)
        result.image = image;
    return result;
}

} // namespace pelora::viewer

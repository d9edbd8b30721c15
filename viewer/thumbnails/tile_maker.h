// The making of one tile of the thumbnail grid: from the shared cache when it
// holds a current thumbnail, else from the picture's embedded Exif thumbnail
// (read by the metadata library), else from a reduced decode of the picture
// (the picture library's reduced load, which never holds a camera picture at
// full size). What is made is written back to the cache.
//
// Threads: make() runs on the grid's worker threads. The picture library's
// loads may run on several threads at once; the metadata library keeps one
// process-wide parse, so its calls go one at a time under the lock given.
#pragma once

#include "kestra_binder.h"
#include "lumora_binder.h"
#include "thumbnail_cache.h"

#include <QImage>
#include <QString>

#include <mutex>

namespace pelora::viewer {

struct TileResult {
    QImage image; // null for a broken tile, or one only checked in the cache
    bool broken = false;
    bool fromCache = false;
};

class CTileMaker {
public:
    // kes and kestraLock may be null: then no embedded thumbnail is read.
    CTileMaker(const LumoraEntries& lum, const KestraEntries* kes, std::mutex* kestraLock)
        : lum_(lum), kes_(kes), kestraLock_(kestraLock)
    {
    }

    // Without needImage a tile the cache holds already is only checked, not
    // decoded (the background fill asks so for tiles far from the view).
    TileResult make(const QString& absolutePath, ThumbnailSize size, bool needImage = true) const;

    // The embedded Exif thumbnail of the file, decoded (null when it has
    // none), and the picture's Exif orientation (1 when it has none).
    struct ExifFacts {
        QImage thumbnail;
        int orientation = 1;
    };
    ExifFacts exifFacts(const QString& absolutePath) const;
    QImage exifThumbnail(const QString& absolutePath) const { return exifFacts(absolutePath).thumbnail; }
    // The picture reduced so that its longer side is at most edge.
    QImage reducedDecode(const QString& absolutePath, int edge, int* width, int* height) const;

    // The tile turned and mirrored as Exif orientation 1 to 8 says the
    // picture is to be seen (camera pictures store both the picture and its
    // thumbnail as the sensor saw them).
    static QImage oriented(const QImage& image, int orientation);

private:
    const LumoraEntries& lum_;
    const KestraEntries* kes_;
    std::mutex* kestraLock_;
};

} // namespace pelora::viewer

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
    QImage image;       // null for a broken tile, or one only checked in the cache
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

    // The embedded Exif thumbnail of the file, decoded; null when it has none.
    QImage exifThumbnail(const QString& absolutePath) const;
    // The picture reduced so that its longer side is at most edge.
    QImage reducedDecode(const QString& absolutePath, int edge, int* width, int* height) const;

private:
    const LumoraEntries& lum_;
    const KestraEntries* kes_;
    std::mutex* kestraLock_;
};

} // namespace pelora::viewer

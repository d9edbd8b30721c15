// CPictureSource: the viewer's one way to a picture, reduced the way the
// picture window holds it. take() looks in order where the picture may be
// ready already, and decodes the file only when it is nowhere:
//   1. the decode-ahead cache (a neighbour prepared for this geometry);
//   2. the start decode, reduced for this geometry while the program started;
//   3. the start decode's whole picture, reduced now;
//   4. the file, decoded and reduced in one pass by the reduced load.
// Each gives what the next would make of the same file, so the window cannot
// tell them apart. The decode-ahead worker and the start decode make their
// pictures with step 4 alone (decode), and the history toolbox's tiles come
// through take() too, so every picture is made by the same rule.
#pragma once

#include "preloader.h"

#include <QString>

#include <functional>
#include <optional>

namespace pelora::viewer {

class CPictureSource {
public:
    explicit CPictureSource(const LumoraEntries& lum);

    // Where a picture may be ready, each unset when there is none: the
    // decode-ahead cache, and the start decode's two answers (from the
    // application). Each answers once for its path; the caller owns what it
    // hands out.
    std::function<std::optional<PreparedPicture>(const QString& path, const PreloadGeometry& geometry)>
        takeDecodedAhead;
    std::function<std::optional<PreparedPicture>(const QString& path, const PreloadGeometry& geometry)>
        takePreparedStart;
    std::function<LumHandle*(const QString& path, bool upright)> takeWholeStart;

    // path as the picture window holds it for geometry; window is the window
    // a reduction reports to. decoded tells whether the file could be read at
    // all; the caller owns the image.
    LoadOutcome take(const QString& path, const PreloadGeometry& geometry, uint64_t window);

    // The last step alone: the file decoded and reduced for geometry in one
    // pass. It uses nothing but the library, so any thread may call it.
    LoadOutcome decode(const QString& path, const PreloadGeometry& geometry) const;

private:
    const LumoraEntries& lum_;
};

// A whole decoded picture reduced by the picture window's rule for geometry
// (or kept whole when it fits); takes over whole.
PreparedPicture reduceWhole(const LumoraEntries& lum, uint64_t window, LumHandle* whole, int w, int h,
                            int depth, const PreloadGeometry& geometry);

} // namespace pelora::viewer

// CPictureSource: the picture window's one way to a picture, reduced the way
// the window holds it. take() looks in order where the picture may be ready
// already, and decodes the file only when it is nowhere:
//   1. the decode-ahead cache (a neighbour prepared for this geometry);
//   2. the start decode, reduced for this geometry while the program started;
//   3. the start decode's whole picture, reduced now;
//   4. the file, decoded and reduced in one pass by the reduced load.
// Each gives what the next would make of the same file, so the window cannot
// tell them apart.
#pragma once

#include "decode_ahead.h"
#include "preloader.h"

#include <QString>

#include <functional>
#include <optional>

namespace pelora::viewer {

class CPictureSource {
public:
    CPictureSource(const LumoraEntries& lum, CDecodeAhead& ahead);

    // The start decode's two answers, from the application (unset: there is
    // no start decode). Each answers once for its path; the caller owns what
    // it hands out.
    std::function<std::optional<PreparedPicture>(const QString& path, const PreloadGeometry& geometry)>
        takePreparedStart;
    std::function<StartPicture(const QString& path, bool upright)> takeWholeStart;

    // path as the picture window holds it for geometry; window is the window
    // a reduction reports to. decoded tells whether the file could be read at
    // all; the caller owns the image.
    LoadOutcome take(const QString& path, const PreloadGeometry& geometry, uint64_t window);

private:
    const LumoraEntries& lum_;
    CDecodeAhead& ahead_;
};

// A whole decoded picture of w x h reduced by the picture window's rule for
// geometry (or kept whole when it fits); takes over whole. orientation is the
// Exif turn already applied to it: the factor is chosen on the stored size,
// as the reduced load chooses it.
PreparedPicture reduceWhole(const LumoraEntries& lum, uint64_t window, LumHandle* whole, int w, int h,
                            int depth, const PreloadGeometry& geometry, int orientation = 1);

} // namespace pelora::viewer

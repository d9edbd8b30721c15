// CPictureSource: the viewer's one way to a picture, reduced the way the
// picture window holds it. take() looks in order where the picture may be
// ready already, and decodes the file only when it is nowhere:
//   1. the decode-ahead cache (a neighbour prepared for this geometry);
//   2. the start decode, reduced for this geometry while the program started;
//   3. the start decode's whole picture, reduced now (the start decode ends
//      at the first take that reaches it, whatever the path);
//   4. the file, decoded and reduced in one pass by the reduced load.
// Each gives what the next would make of the same file, so the window cannot
// tell them apart. The decode-ahead worker and the start decode make their
// pictures with step 4 alone (decode), and the history toolbox's tiles come
// through take() too, so every picture is made by the same rule.
#pragma once

#include "preloader.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pelora::viewer {

class CPictureSource {
public:
    explicit CPictureSource(const LumoraEntries& lum);

    // The decode-ahead cache, unset when there is none; it answers once for
    // its path, and the caller owns what it hands out.
    std::function<std::optional<PreparedPicture>(const QString& path, const PreloadGeometry& geometry)>
        takeDecodedAhead;
    // The decode of the picture the program was started on, handed down from
    // the application through the main frame (null: none).
    void startWith(std::unique_ptr<CStartDecode> start) { start_ = std::move(start); }
    // A start decode waits for its first take; that take may wait for it.
    bool startPending() const { return start_ != nullptr; }

    // path as the picture window holds it for geometry; window is the window
    // a reduction reports to. decoded tells whether the file could be read at
    // all; the caller owns the image.
    LoadOutcome take(const QString& path, const PreloadGeometry& geometry, uint64_t window);

    // The last step alone: the file decoded and reduced for geometry in one
    // pass. It uses nothing but the library, so any thread may call it.
    LoadOutcome decode(const QString& path, const PreloadGeometry& geometry) const;

private:
    const LumoraEntries& lum_;
    std::unique_ptr<CStartDecode> start_;
};

// A whole decoded picture of w x h reduced by the picture window's rule for
// geometry (or kept whole when it fits); takes over whole. orientation is the
// Exif turn already applied to it: the factor is chosen on the stored size,
// as the reduced load chooses it.
PreparedPicture reduceWhole(const LumoraEntries& lum, uint64_t window, LumHandle* whole, int w, int h,
                            int depth, const PreloadGeometry& geometry, int orientation = 1);

} // namespace pelora::viewer

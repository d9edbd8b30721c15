// CDecodeAhead: what the picture window asks of the preloader. After a
// picture is shown it works out where the user is heading (the direction of
// the last step, or the next random step of a random show drawn in advance)
// and asks for those pictures; before a load it hands over the one prepared.
#pragma once

#include "image_manager.h"
#include "preloader.h"

#include <memory>

namespace pelora::viewer {

class CEtcetera;

class CDecodeAhead {
public:
    // source makes the pictures on the worker; it must outlive this.
    CDecodeAhead(const CLumora& lumora, const CEtcetera& tessel, const CPictureSource& source,
                 CPreloader::Threading threading = CPreloader::Threading::Worker);

    // The prepared picture of path for geometry, if there is one.
    std::optional<PreparedPicture> take(const QString& path, const PreloadGeometry& geometry);

    // node of list has just been shown at geometry; slideShowMode is the main
    // frame's (0 when none runs). Plans the pictures and asks for them.
    void shown(const CImageManager& list, const ImageNode* node, const PreloadGeometry& geometry,
               int slideShowMode);
    // The plan of shown() alone, made now (the random show's draws are read
    // as they stand now), asked for only by start(): the picture window lets
    // its paint go first, since on two cores the neighbours' decode would
    // otherwise share them with that paint. A later plan replaces one not
    // yet started.
    void plan(const CImageManager& list, const ImageNode* node, const PreloadGeometry& geometry,
              int slideShowMode);
    // Asks the preloader for the pictures of the pending plan; nothing when
    // none is pending.
    void start();
    bool planPending() const { return pending_; }

    // The paths asked for by the last shown(), best first.
    const std::vector<QString>& lastWanted() const { return wanted_; }
    CPreloader& preloader() { return *preloader_; }

private:
    std::vector<const ImageNode*> randomTargets(const CImageManager& list, const ImageNode* node) const;

    const CEtcetera& tessel_;
    std::unique_ptr<CPreloader> preloader_;
    int lastIndex_ = -1;
    int direction_ = 1;
    std::vector<QString> wanted_;
    PreloadGeometry plannedGeometry_;
    bool pending_ = false;
};

} // namespace pelora::viewer

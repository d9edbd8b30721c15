// CLumora: the picture library's entry points, resolved by name.
#pragma once

#include "shared_library.h"

#include "lumora.h"

#include <string>

namespace pelora::viewer {

// The 22 picture operations the viewer calls, then the codec filter export
// that the folder scan and the About dialog read the installed decoders from,
// and the reduced load the picture window and the decode-ahead cache load
// large pictures with; then the colour matching and animation exports the
// image view uses.
// One slot a name, in slot order, laid out by hand.
// clang-format off
#define PELORA_LUMORA_SLOTS(X)                                                                   \
    X(lumAdjustContrast) X(lumAdjustGamma) X(lumAdjustGamma2) X(lumAdjustQuality) X(lumCopy)     \
    X(lumDecolor) X(lumFilter) X(lumRotate) X(lumAttachImage) X(lumCreateImage)                  \
    X(lumDestroyImage) X(lumDrawImage) X(lumGetColor) X(lumLoadImage) X(lumSaveImage)            \
    X(lumCountColor) X(lumGetHistogram) X(lumGetImageData) X(lumReverseAction)                   \
    X(lumGetClipboardImage) X(lumSetClipboardImage) X(lumGetFileVersion) X(lumGetCodecFilter)    \
    X(lumLoadReducedImage) X(lumGetColorProfile) X(lumMatchColors) X(lumOpenAnimation)            \
    X(lumNextAnimationFrame) X(lumCloseAnimation)
// clang-format on

// The copy of a whole w x h picture scaled by `scale` both ways, unrotated,
// to the origin; the output size is the caller's (or the measuring copy's).
inline LumTransform wholePictureTransform(int32_t w, int32_t h, int32_t depth, float scale)
{
    LumTransform transform{};
    transform.right = w;
    transform.bottom = h;
    transform.depth = depth;
    transform.scaleX = scale;
    transform.scaleY = scale;
    return transform;
}

struct LumoraEntries {
    PELORA_LUMORA_SLOTS(PELORA_ENTRY_FIELD)
};

class CLumora {
public:
    static constexpr const char* FileName = "liblumora.so";
    static constexpr int SlotCount = 29;

    explicit CLumora(const std::string& folder);
    ~CLumora() = default;

    bool isLoaded() const { return module_.isOpen(); }
    const LumoraEntries& lum() const { return entries_; }
    const std::string& modulePath() const { return module_.path(); }
    // The decoders' import filter text ("JPEG|*.jpg;*.jpeg|..."), or empty
    // when the library does not give one.
    std::string importFilter() const;

private:
    // The picture binder keeps its module handle ahead of its entries.
    SharedLibrary module_;
    LumoraEntries entries_;
};

} // namespace pelora::viewer

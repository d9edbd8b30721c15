/*
 * Caches the colour profile of the shown file together with the screen's and uses the pair to
 * convert display copies. follow() must run before apply(), which does nothing while no picture
 * profile is held.
 */
#include "display_colours.h"

#include "lumora_binder.h"
#include "screen_profile.h"

namespace pelora::viewer {

void DisplayColours::follow(const QString& path)
{
    if (read_ && path == path_)
        return;
    // Set before the early returns, so a file without a profile is not read again at every
    // rebuild, only after forget() or a change of path.
    read_ = true;
    path_ = path;
    picture_.clear();
    const auto& lum = lumora_.lum();
    if (lum.lumGetColorProfile == nullptr || path.isEmpty())
        return;
    const QByteArray file = path.toUtf8();
    // Without a buffer the call gives the length; the second call must return the same length or
    // the picture counts as untagged.
    const int32_t length = lum.lumGetColorProfile(file.constData(), nullptr, 0);
    if (length <= 0)
        return;
    picture_.resize(length);
    if (lum.lumGetColorProfile(file.constData(), picture_.data(), static_cast<uint32_t>(length)) != length)
        picture_.clear();
    screen_ = screenColourProfile();
}

void DisplayColours::apply(LumHandle* image) const
{
    const auto& lum = lumora_.lum();
    if (picture_.isEmpty() || image == nullptr || lum.lumMatchColors == nullptr)
        return;
    // A failure (a profile the library cannot use) leaves the stored values.
    lum.lumMatchColors(image, picture_.constData(), static_cast<uint32_t>(picture_.size()),
                       screen_.isEmpty() ? nullptr : screen_.constData(),
                       static_cast<uint32_t>(screen_.size()));
}

} // namespace pelora::viewer

// A picture's colours moved from the profile its file carries into sRGB,
// the space every program assumes for pixels that come without a profile:
// the clipboard copy, the report's reduced copy and the shared thumbnail
// cache hand pictures to other programs that way.
#pragma once

#include <QString>

#include "lumora.h"
#include "lumora_binder.h"

namespace pelora::viewer {

// Converts the image in place; an untagged file, or a profile the library
// cannot use, leaves the stored values.
void toStandardColours(const LumoraEntries& lum, const QString& path, LumHandle* image);

} // namespace pelora::viewer

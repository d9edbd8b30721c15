// The colour profile of the screen: the ICC profile a colour manager of the
// X11 session publishes in the root window's _ICC_PROFILE property.
#pragma once

#include <QByteArray>

namespace pelora::viewer {

// The profile's bytes; empty when the session is not on X11 or nothing is
// published (the screen is then taken to be sRGB).
QByteArray screenColourProfile();

} // namespace pelora::viewer

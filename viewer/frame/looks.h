// The application looks 210 to 218: Qt's Fusion style with one palette each;
// and 219, the desktop's own style and palette, light or dark as the user
// set the desktop.
#pragma once

#include "settings_record.h"

#include <QPalette>

namespace pelora::viewer {

// The palette of a look; any value outside 210 to 218 is taken as the
// last-used family's default (215 to 218's blue), so a damaged setting still
// gives a known palette.
QPalette paletteForLook(int look);
// Sets Fusion and the look's palette on the whole application; the system
// look sets the desktop's style and palette.
void applyLook(int look);

} // namespace pelora::viewer

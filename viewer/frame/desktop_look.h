// The desktop's own look: the style and palette the platform gives the
// program, and whether the user asked the desktop for light or dark. Qt of
// this generation takes the palette from a platform theme plug-in when one is
// installed, and otherwise knows nothing of a dark desktop; the choice is
// then read where the desktops keep it.
#pragma once

#include <QList>
#include <QPalette>
#include <QPixmap>
#include <QString>

namespace pelora::viewer {

enum class ColourScheme { Unknown, Light, Dark };

// The style name and palette the program started with, taken the first time
// this is called (before any look is applied).
struct DesktopLook {
    QString styleName;
    QPalette palette;
};
const DesktopLook& desktopLook();

// The user's choice, in this order: the freedesktop appearance setting
// (through the desktop portal, when it runs), GTK_THEME, the GTK 3 and 4
// settings files, KDE's colours.
ColourScheme desktopColourScheme();

// The readings, one per source, for the tests.
ColourScheme schemeFromPortalValue(int value);        // 1 dark, 2 light
ColourScheme schemeFromGtkTheme(const QString& name); // "Adwaita:dark", "Yaru-dark"
ColourScheme schemeFromGtkSettings(const QString& iniFile);
ColourScheme schemeFromKdeGlobals(const QString& iniFile);
ColourScheme schemeOfPalette(const QPalette& palette);

// The palette of the system look: the desktop's own, or a dark one made here
// when the desktop asks for dark and the platform's palette is light.
QPalette systemPalette(const DesktopLook& desktop, ColourScheme scheme);

// The viewer's icons are drawn in dark greys for light bars; on a dark
// palette those greys are turned light (coloured parts stay as they are).
QList<QPixmap> iconsForPalette(const QList<QPixmap>& icons, const QPalette& palette);

} // namespace pelora::viewer

/*
 * Finds out whether the user wants a light or dark desktop and supplies colours and icons to
 * match. desktopColourScheme() asks one source after another until one gives a definite answer,
 * with Unknown meaning "ask the next". systemPalette() weighs that answer against the palette
 * saved by desktopLook(), and iconsForPalette() goes by the palette it is handed, not by the
 * user's choice. The saved look is the only state kept; the sources are read again on each call.
 */
#include "desktop_look.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QImage>
#include <QSettings>
#include <QStyle>

namespace pelora::viewer {

namespace {

// A portal that does not answer quickly is not waited for: the look would
// hold up the first window.
constexpr int PortalTimeoutMs = 250;

// A relative XDG_CONFIG_HOME is passed over, as it would point to a different place for each
// working folder.
QString configHome()
{
    const QString set = qEnvironmentVariable("XDG_CONFIG_HOME");
    return !set.isEmpty() && QDir::isAbsolutePath(set) ? set : QDir::homePath() + QStringLiteral("/.config");
}

// Every failure, from a missing bus to a value that is no number, ends as Unknown, so the caller
// moves on to the next source.
ColourScheme portalScheme()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
    // Asking a service that is not running would start it.
    if (!bus.isConnected() || bus.interface() == nullptr || !bus.interface()->isServiceRegistered(service))
        return ColourScheme::Unknown;
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    // Blocks the calling thread; a timeout comes back as an error message and fails the type test
    // below.
    const QDBusMessage reply = bus.call(call, QDBus::Block, PortalTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return ColourScheme::Unknown;
    // The value comes wrapped in one or two variants.
    QVariant value = reply.arguments().first();
    // Stops as soon as the value is no longer a variant, so a reply wrapped once works as well as
    // one wrapped twice.
    for (int unwrap = 0; unwrap < 2 && value.canConvert<QDBusVariant>(); ++unwrap)
        value = value.value<QDBusVariant>().variant();
    bool ok = false;
    const int scheme = value.toInt(&ok);
    return ok ? schemeFromPortalValue(scheme) : ColourScheme::Unknown;
}

QPalette darkPalette()
{
    const QColor window(48, 48, 51), base(32, 32, 34), text(228, 228, 228), button(58, 58, 62);
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(53, 132, 228));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(140, 140, 140));
    p.setColor(QPalette::Link, QColor(120, 170, 255));
    // Light is also the text colour of the side panel's file facts, which
    // sit on Dark.
    p.setColor(QPalette::Light, QColor(176, 176, 180));
    // The factors are percentages of brightness: from Window's 51, Midlight comes to about 71, Mid
    // to 42 and Dark to 34.
    p.setColor(QPalette::Midlight, window.lighter(140));
    p.setColor(QPalette::Mid, window.darker(120));
    p.setColor(QPalette::Dark, window.darker(150));
    p.setColor(QPalette::Shadow, Qt::black);
    const QColor disabled(120, 120, 120);
    // Has to follow the calls above: setColor without a group sets all groups and would overwrite
    // the disabled colours.
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

} // namespace

const DesktopLook& desktopLook()
{
    // Filled once, on the first call, which therefore needs the application object to exist and no
    // look to have been applied yet. Later calls return the same copy, so the desktop's look can
    // be restored at any time.
    static const DesktopLook look{QApplication::style() != nullptr ? QApplication::style()->name()
                                                                   : QString(),
                                  QApplication::palette()};
    return look;
}

ColourScheme schemeFromPortalValue(int value)
{
    return value == 1 ? ColourScheme::Dark : value == 2 ? ColourScheme::Light : ColourScheme::Unknown;
}

// Any name without a dark ending counts as Light, so "Adwaita" is a definite answer and ends the
// search in desktopColourScheme(). Only an empty name is Unknown.
ColourScheme schemeFromGtkTheme(const QString& name)
{
    if (name.isEmpty())
        return ColourScheme::Unknown;
    const QString lower = name.toLower();
    return lower.endsWith(QStringLiteral(":dark")) || lower.endsWith(QStringLiteral("-dark"))
               ? ColourScheme::Dark
               : ColourScheme::Light;
}

ColourScheme schemeFromGtkSettings(const QString& iniFile)
{
    if (!QFileInfo::exists(iniFile))
        return ColourScheme::Unknown;
    QSettings ini(iniFile, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Settings"));
    const QString prefer =
        ini.value(QStringLiteral("gtk-application-prefer-dark-theme")).toString().toLower();
    // An explicit wish for dark wins over the theme's name, whatever that is.
    if (prefer == u"1" || prefer == u"true")
        return ColourScheme::Dark;
    const ColourScheme byTheme = schemeFromGtkTheme(ini.value(QStringLiteral("gtk-theme-name")).toString());
    if (byTheme != ColourScheme::Unknown)
        return byTheme;
    // Reached only without a theme name. A "0" next to a theme ending in "-dark" has already been
    // answered as Dark.
    return prefer == u"0" || prefer == u"false" ? ColourScheme::Light : ColourScheme::Unknown;
}

ColourScheme schemeFromKdeGlobals(const QString& iniFile)
{
    if (!QFileInfo::exists(iniFile))
        return ColourScheme::Unknown;
    QSettings ini(iniFile, QSettings::IniFormat);
    // "r,g,b" is read as a list of three numbers.
    const QStringList rgb = ini.value(QStringLiteral("Colors:Window/BackgroundNormal")).toStringList();
    if (rgb.size() < 3)
        return ColourScheme::Unknown;
    // Lightness is the mean of the largest and smallest channel: "49,54,59" gives 54 and is dark,
    // "239,240,241" gives 240 and is light.
    const QColor window(rgb[0].trimmed().toInt(), rgb[1].trimmed().toInt(), rgb[2].trimmed().toInt());
    return window.lightness() < 128 ? ColourScheme::Dark : ColourScheme::Light;
}

ColourScheme schemeOfPalette(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < 128 ? ColourScheme::Dark : ColourScheme::Light;
}

ColourScheme desktopColourScheme()
{
    const ColourScheme portal = portalScheme();
    if (portal != ColourScheme::Unknown)
        return portal;
    const ColourScheme gtkTheme = schemeFromGtkTheme(qEnvironmentVariable("GTK_THEME"));
    if (gtkTheme != ColourScheme::Unknown)
        return gtkTheme;
    for (const char* file : {"/gtk-4.0/settings.ini", "/gtk-3.0/settings.ini"}) {
        const ColourScheme gtk = schemeFromGtkSettings(configHome() + QLatin1String(file));
        if (gtk != ColourScheme::Unknown)
            return gtk;
    }
    // The last source, so its Unknown is passed on to the caller.
    return schemeFromKdeGlobals(configHome() + QStringLiteral("/kdeglobals"));
}

QPalette systemPalette(const DesktopLook& desktop, ColourScheme scheme)
{
    // The built-in palette steps in only for this one mismatch. Light and Unknown keep the
    // desktop's palette, even a dark one.
    if (scheme == ColourScheme::Dark && schemeOfPalette(desktop.palette) != ColourScheme::Dark)
        return darkPalette();
    return desktop.palette;
}

QList<QPixmap> iconsForPalette(const QList<QPixmap>& icons, const QPalette& palette)
{
    if (schemeOfPalette(palette) != ColourScheme::Dark)
        return icons;
    QList<QPixmap> turned;
    turned.reserve(icons.size());
    for (const QPixmap& icon : icons) {
        // This format does not multiply colours by alpha, so half-transparent edge pixels show
        // their real lightness to the tests below.
        QImage image = icon.toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = QColor::fromRgba(row[x]);
                // Greys and the icons' slate blue-grey; not the blues.
                if (c.alpha() == 0 || c.hslSaturation() > 100 || c.lightness() > 150)
                    continue;
                // Turns the lightness round and keeps hue, saturation and alpha: 0 becomes 255,
                // 100 becomes 180 and 150 becomes 143. A pure grey has hue -1, which fromHsl
                // accepts.
                QColor light =
                    QColor::fromHsl(c.hslHue(), c.hslSaturation(), 255 - c.lightness() * 3 / 4, c.alpha());
                row[x] = light.rgba();
            }
        }
        QPixmap pixmap = QPixmap::fromImage(image);
        // Keeps the logical size of icons drawn for high-density screens.
        pixmap.setDevicePixelRatio(icon.devicePixelRatio());
        turned.append(pixmap);
    }
    return turned;
}

} // namespace pelora::viewer

/*
 * Turns a look number into a style and a palette and sets both on the whole application. The
 * built-in looks share the Fusion style and differ in five colours, from which makePalette()
 * derives the other roles. The system look instead goes back to the style and palette saved by
 * desktopLook(), adjusted to the desktop's light or dark choice. applyLook() fetches that saved
 * look before changing anything, and this order must stay.
 */
#include "looks.h"

#include "desktop_look.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace pelora::viewer {

namespace {

// The looks below fill this by position, so the order of the fields matters: swapping two would
// still compile and mix up the colours.
struct LookColours {
    QColor window, base, text, button, highlight;
};

QPalette makePalette(const LookColours& c, bool dark)
{
    QPalette p;
    p.setColor(QPalette::Window, c.window);
    p.setColor(QPalette::WindowText, c.text);
    p.setColor(QPalette::Base, c.base);
    p.setColor(QPalette::AlternateBase, c.window);
    p.setColor(QPalette::Text, c.text);
    p.setColor(QPalette::Button, c.button);
    p.setColor(QPalette::ButtonText, c.text);
    p.setColor(QPalette::Highlight, c.highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, c.base);
    p.setColor(QPalette::ToolTipText, c.text);
    // Darker factors are percentages: a light window of 240 gives 150 for Dark and about 184 for
    // Mid. Dark looks take smaller steps here, as their window is near black already.
    p.setColor(QPalette::Dark, c.window.darker(dark ? 140 : 160));
    p.setColor(QPalette::Mid, c.window.darker(dark ? 120 : 130));
    const QColor disabled = dark ? QColor(110, 110, 110) : QColor(150, 150, 150);
    // Set after the calls without a group, which cover the disabled group too and would replace
    // this grey.
    p.setColor(QPalette::Disabled, QPalette::Text, disabled);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    return p;
}

} // namespace

QPalette paletteForLook(int look)
{
    switch (look) {
    case 210: // plain
        return makePalette(
            {QColor(240, 240, 240), Qt::white, Qt::black, QColor(240, 240, 240), QColor(51, 153, 255)},
            false);
    case 211: // light
        return makePalette({QColor(246, 246, 244), Qt::white, QColor(30, 30, 30), QColor(236, 236, 232),
                            QColor(49, 106, 197)},
                           false);
    case 212: // classic
        return makePalette(
            {QColor(236, 233, 216), Qt::white, Qt::black, QColor(236, 233, 216), QColor(49, 106, 197)},
            false);
    case 213: // blue-grey
        return makePalette({QColor(214, 223, 236), Qt::white, QColor(20, 30, 50), QColor(200, 213, 232),
                            QColor(60, 110, 190)},
                           false);
    case 214: // graphite
        return makePalette({QColor(228, 226, 220), Qt::white, QColor(25, 25, 25), QColor(216, 214, 206),
                            QColor(90, 110, 140)},
                           false);
    case 216: // black
        return makePalette({QColor(45, 45, 48), QColor(30, 30, 32), QColor(225, 225, 225), QColor(58, 58, 62),
                            QColor(0, 122, 204)},
                           true);
    case 217: // silver
        return makePalette({QColor(233, 236, 240), Qt::white, QColor(30, 30, 30), QColor(222, 226, 232),
                            QColor(110, 130, 160)},
                           false);
    case 218: // aqua
        return makePalette({QColor(226, 240, 246), Qt::white, QColor(15, 40, 55), QColor(208, 232, 242),
                            QColor(0, 140, 186)},
                           false);
    case 215: // blue
    // A number that is not listed gets the blue look, so the caller always receives a complete
    // palette.
    default:
        return makePalette({QColor(218, 230, 244), Qt::white, QColor(20, 30, 50), QColor(204, 220, 240),
                            QColor(43, 87, 154)},
                           false);
    }
}

void applyLook(int look)
{
    // Taken before the first look changes them.
    const DesktopLook& desktop = desktopLook();
    if (look == SystemLook) {
        // The factory returns null for a style it does not know; the current style then stays, and
        // only the palette changes. The application takes ownership of the new style.
        if (QStyle* style = QStyleFactory::create(desktop.styleName.isEmpty() ? QStringLiteral("Fusion")
                                                                              : desktop.styleName))
            QApplication::setStyle(style);
        // The desktop's choice is read anew each time, so applying the system look again picks up
        // a change made meanwhile.
        QApplication::setPalette(systemPalette(desktop, desktopColourScheme()));
        return;
    }
    // Fusion draws from the palette on every platform, which lets these colours show alike
    // everywhere.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(paletteForLook(look));
}

} // namespace pelora::viewer

// Dialog templates of the resource library turned into the windows that use
// them: the template's controls move into the window, which takes the
// template's size and title.
#pragma once

#include <QColor>
#include <QString>

class QWidget;

namespace pelora::viewer {

class CResourceLibrary;

// Moves every control of template id into host and gives host the template's
// size (fixed) and window title. False when the template is missing.
bool instantiateTemplate(const CResourceLibrary& resources, int id, QWidget* host);

// The control numbered id ("c<id>") of a window built from a template.
template <class T>
T* control(QWidget* host, int id);

// A platform colour value 0x00BBGGRR as a colour.
inline QColor fromColorRef(unsigned value)
{
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

} // namespace pelora::viewer

#include <QWidget>

template <class T>
T* pelora::viewer::control(QWidget* host, int id)
{
    return host->findChild<T*>(QStringLiteral("c%1").arg(id));
}

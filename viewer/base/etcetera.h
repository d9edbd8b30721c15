// CEtcetera: the utility binder plus the viewer's message boxes.
//
// Every message of the viewer is a modal box whose text is
// "Error Code : %d\n%s", the code being the number of the string shown.
#pragma once

#include "tessel_binder.h"

#include <QString>

#include <exception>
#include <functional>

class QWidget;

namespace pelora::viewer {

class CResourceLibrary;

// Box styles, the values of the platform's message-box icons.
enum BoxStyle : int {
    BoxStop = 16,        // critical
    BoxExclamation = 48, // warning
    BoxInformation = 64, // information
};

// Shows one box. The default presenter is a QMessageBox; tests and the
// screenshot mode put a recorder in its place.
using BoxPresenter = std::function<void(QWidget* owner, const QString& text, int style)>;

class CEtcetera : public CTessel {
public:
    CEtcetera(const std::string& folder, const CResourceLibrary& resources);

    void ErrorBox(QWidget* owner, int code, const QString& text, int style) const;
    void ErrorBoxById(QWidget* owner, int id, int style) const;
    void StartupErrorBox(QWidget* owner, int id) const;
    void ExceptionErrorBox(QWidget* owner, int code, const std::exception& exception) const;

    // The text of a box, as every box formats it.
    static QString formatBox(int code, const QString& text);

    static void setPresenter(BoxPresenter presenter);
    static void resetPresenter();

private:
    const CResourceLibrary& resources_;
};

} // namespace pelora::viewer

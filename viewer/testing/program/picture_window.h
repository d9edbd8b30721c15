// The picture window of a started viewer as the display tests and the display
// benchmark both drive it. Needs no test framework, so the benchmark can use it.
#pragma once

#include "child_frame.h"
#include "main_frame.h"
#include "pelora_app.h"

#include <QCoreApplication>
#include <QString>

#include <memory>

namespace pelora::viewer::testing {

// Opens a picture window of the given size and layout, shown and laid out.
inline std::unique_ptr<CChildFrame> openPictureWindow(CPeloraApp& app, int width, int height, int layout)
{
    auto frame =
        std::make_unique<CChildFrame>(app.services(), app.mainFrame(), app.mainFrame()->menuFont(), layout);
    frame->resize(width, height);
    frame->show();
    frame->ApplyLayout();
    QCoreApplication::processEvents();
    return frame;
}

// The folder list's entry for a picture by file name, or null.
inline ImageNode* findPicture(CPeloraApp& app, const QString& name)
{
    for (ImageNode* n = app.mainFrame()->images().Head; n != nullptr; n = n->Next)
        if (n->Name == "/" + name)
            return n;
    return nullptr;
}

} // namespace pelora::viewer::testing

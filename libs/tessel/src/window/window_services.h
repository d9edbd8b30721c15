// The windowing services of the library, on Qt: the folder chooser, the work
// area, client rectangles and the button capture. They need a running
// QApplication (the host's); without one they report failure.
#ifndef TESSEL_WINDOW_WINDOW_SERVICES_H
#define TESSEL_WINDOW_WINDOW_SERVICES_H

#include "window/folder_placement.h"

#include <functional>
#include <optional>
#include <string>

class QFileDialog;
class QWidget;

namespace tessel::window {

// Shows the modal folder chooser for request. onShown, when given, runs once
// the dialog is up (tests drive the dialog through it). The chosen folder,
// or nullopt when cancelled or without an application.
std::optional<std::string> chooseFolder(const FolderRequest& request,
                                        const std::function<void(QFileDialog&)>& onShown = {});

bool workArea(TesRect& rect);
TesRect clientRect(QWidget* window);
// 0 when a pending left-button release or Enter key release of window was
// taken, 1 otherwise; consumes at most one pending mouse and one key event.
int32_t captureButton(QWidget* window);

} // namespace tessel::window

#endif

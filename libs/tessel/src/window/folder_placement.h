// Where the folder dialog goes, decided from the caller's record before any
// window exists: the new dialog style ignores the position; a negative left
// or top keeps the toolkit's placement; a positive width with a height of at
// least 1 moves and sizes the dialog; otherwise it only moves.
#ifndef TESSEL_WINDOW_FOLDER_PLACEMENT_H
#define TESSEL_WINDOW_FOLDER_PLACEMENT_H

#include "tessel.h"

#include <string>

namespace tessel::window {

struct FolderRequest {
    std::string title;
    std::string initialFolder;
    bool move = false;
    bool resize = false;
    int32_t left = 0, top = 0, width = 0, height = 0;
};

FolderRequest folderRequestFrom(const TesFolderDialog& dialog);

} // namespace tessel::window

#endif

#include "window/folder_placement.h"

namespace tessel::window {

FolderRequest folderRequestFrom(const TesFolderDialog& dialog)
{
    FolderRequest request;
    request.title = dialog.title ? dialog.title : "";
    request.initialFolder = dialog.initialFolder ? dialog.initialFolder : "";
    int32_t left = dialog.left;
    int32_t top = dialog.top;
    // Reuses the negative-position path below, so size is ignored as well.
    if (dialog.flags & TES_FOLDER_DIALOG_NEW_STYLE)
        left = top = -1;
    if (left < 0 || top < 0)
        return request;
    request.move = true;
    request.left = left;
    request.top = top;
    if (dialog.width > 0 && dialog.height >= 1) {
        request.resize = true;
        request.width = dialog.width;
        request.height = dialog.height;
    }
    return request;
}

} // namespace tessel::window

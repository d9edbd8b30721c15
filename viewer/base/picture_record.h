// The picture the child frame shows, read by both views and the metadata
// manager.
#pragma once

#include "lumora.h"

#include <QString>

#include <cstdint>

namespace pelora::viewer {

enum PictureState : int32_t {
    PictureLoaded = 0,
    PictureNotLoadable = 1, // the views show state badge 0
};

struct PictureRecord {
    QString Path; // folder followed by the node's Name
    int32_t State = PictureLoaded;
    int32_t Depth = 0; // bits per pixel
    int32_t Index = 0; // the node's Index
    int32_t FileHeight = 0, FileWidth = 0;
    // The Exif orientation the picture was turned by (1 for none): FileWidth
    // and FileHeight are the upright size, the reduction is chosen on the
    // size as stored.
    int32_t Orientation = 1;
    LumHandle* Image = nullptr; // as held in memory, possibly reduced
    float LoadScale = 0.0f;     // reduction applied at load time, 1.0 for none
    int32_t LoadedHeight = 0, LoadedWidth = 0;
    // The file ends early or breaks part way: what it holds is shown, with
    // the state badge over it.
    bool Damaged = false;
    // Not loadable because the file is no longer there (moved or deleted
    // since the folder was read): shown as gone, not as a damaged file.
    bool Gone = false;
};

} // namespace pelora::viewer

// One accepted file of the open folder.
#pragma once

#include <QString>

#include <cstdint>

namespace pelora::viewer {

// Node flags, kept by the picture window and the file commands.
enum ImageNodeFlag : int32_t {
    NodeLoaded = 0,  // last shown and loaded
    NodeShown = 1,   // shown now (or, once left, could not be loaded)
    NodeDeleted = 2, // ORed in by a delete
    NodeMoved = 3,   // ORed in by a move
};

struct ImageNode {
    int32_t Index = 0;         // 0 for the first file found, in search order
    QString Name;              // "/name.jpg": the path from its last '/'
    int32_t SavedRotation = 0; // rotation as last shown
    int32_t Flags = 0;
    ImageNode* Prev = nullptr;
    ImageNode* Next = nullptr;
};

} // namespace pelora::viewer

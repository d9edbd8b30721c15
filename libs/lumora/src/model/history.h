// The undo history's services as the rest of the library calls them
// (implemented in ops/undo_history.cpp). The history owns LumHandle::undo,
// which stays null for handles made without LUM_FLAG_HISTORY.
#pragma once

#include <cstdint>

#include "lumora.h"

namespace lumora {

// Undo action codes, one per kind of change.
enum class UndoAction : int32_t {
    Contrast = 1,
    Gamma = 2,
    ToneCurve = 3,
    Quality = 4,
    Attach = 5,
    Copy = 6,
    Decolor = 7,
    Filter = 8,
    ClipboardPaste = 9,
    Load = 10,
    Rotate = 11,
};

// Gives a new handle its history record (handle.undo). False when memory is short.
bool createHistory(LumHandle& handle);

// Records the handle's current picture as a new state. LUM_OK or LUM_ERROR_HISTORY.
int32_t recordState(LumHandle& handle, UndoAction action);

// Frees every stored state and the record; handle.undo becomes null.
void releaseHistory(LumHandle& handle) noexcept;

} // namespace lumora

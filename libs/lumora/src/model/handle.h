// Handles as the library makes, checks and frees them. A LumHandle's image
// member points to a lumora::Picture; its undo member belongs to the undo
// history (history.h) and is null for handles made without LUM_FLAG_HISTORY.
#pragma once

#include <cstdint>
#include <memory>

#include "lumora.h"
#include "model/picture.h"

namespace lumora {

// The picture of a valid handle, or nullptr for a null handle or one without
// a picture. Every export checks its handles through this first.
inline Picture* pictureOf(LumHandle* handle)
{
    return handle ? static_cast<Picture*>(handle->image) : nullptr;
}
inline const Picture* pictureOf(const LumHandle* handle)
{
    return handle ? static_cast<const Picture*>(handle->image) : nullptr;
}

// A new handle owning picture, with an undo history when flags carries
// LUM_FLAG_HISTORY. nullptr (picture freed) when memory is short.
LumHandle* makeHandle(uint32_t flags, std::unique_ptr<Picture> picture);

// Frees the history, the picture and the handle. Null is allowed.
void destroyHandle(LumHandle* handle);

// Should an operation that succeeded on this handle record a state?
inline bool wantsHistory(const LumHandle* handle, uint32_t mode)
{
    return handle && handle->undo && !(mode & LUM_MODE_NO_UNDO);
}

} // namespace lumora

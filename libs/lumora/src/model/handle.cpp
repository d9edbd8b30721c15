/*
 * Builds a handle around a picture, with an optional undo history, and tears all three down.
 */
#include "handle.h"

#include <new>

#include "model/history.h"

namespace lumora {

LumHandle* makeHandle(uint32_t flags, std::unique_ptr<Picture> picture)
{
    if (!picture)
        return nullptr;
    auto* handle = new (std::nothrow) LumHandle{};
    if (!handle)
        return nullptr;
    if ((flags & LUM_FLAG_HISTORY) && !createHistory(*handle)) {
        delete handle;
        return nullptr;
    }
    // Ownership passes only here, so the early returns above still free the picture.
    handle->image = picture.release();
    return handle;
}

void destroyHandle(LumHandle* handle)
{
    if (!handle)
        return;
    if (handle->undo)
        releaseHistory(*handle);
    // The cast makes delete run Picture's destructor, which unmaps or frees the pixels.
    delete static_cast<Picture*>(handle->image);
    delete handle;
}

} // namespace lumora

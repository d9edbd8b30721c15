// LumoraPicture: a picture library handle that is given back to the library
// however its owner's scope ends. Move-only; a null handle is allowed and
// frees nothing. The binder's entries must outlive every picture made from
// them (the application frees the picture library last but one).
#pragma once

#include "lumora_binder.h"

#include <memory>
#include <utility>

namespace pelora::viewer {

struct LumoraPictureDeleter {
    const LumoraEntries* lum = nullptr;
    void operator()(LumHandle* handle) const
    {
        if (lum != nullptr && lum->lumDestroyImage != nullptr)
            lum->lumDestroyImage(handle);
    }
};

using LumoraPicture = std::unique_ptr<LumHandle, LumoraPictureDeleter>;

// Takes over handle (which may be null).
inline LumoraPicture ownPicture(const LumoraEntries& lum, LumHandle* handle)
{
    return LumoraPicture(handle, LumoraPictureDeleter{&lum});
}

// Gives back the picture a record holds by plain pointer (records the tests
// and the views share keep one) and empties the pointer.
inline void destroyPicture(const LumoraEntries& lum, LumHandle*& handle)
{
    ownPicture(lum, std::exchange(handle, nullptr));
}

} // namespace pelora::viewer

// giflib over bytes in memory: the read callback and an owning file handle,
// shared by the still decoder and the animation's frame source.
#pragma once

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "codecs/codec_table.h"

namespace lumora::codecs {

// The bytes giflib reads from, and how far it has read.
struct GifMemoryInput {
    Bytes bytes;
    size_t position = 0;
};

// giflib's input callback: copies at most `length` of the bytes left.
inline int readGifMemory(GifFileType* gif, GifByteType* out, int length)
{
    auto* in = static_cast<GifMemoryInput*>(gif->UserData);
    const size_t n = std::min(length < 0 ? size_t{0} : size_t(length), in->bytes.size() - in->position);
    std::memcpy(out, in->bytes.data() + in->position, n);
    in->position += n;
    return int(n);
}

struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifFile = std::unique_ptr<GifFileType, GifCloser>;

// Opens `input` for reading (null when it is no GIF giflib can start on);
// `input` must outlive the handle.
inline GifFile openGifMemory(GifMemoryInput& input)
{
    int error = 0;
    return GifFile(DGifOpen(&input, readGifMemory, &error));
}

// Reads records up to the next image descriptor, handing each graphics
// control extension to `control` when it is not null. False at the end of
// the file or on a read error.
inline bool readToNextGifImage(GifFileType* gif, GraphicsControlBlock* control)
{
    for (;;) {
        GifRecordType record;
        if (DGifGetRecordType(gif, &record) != GIF_OK || record == TERMINATE_RECORD_TYPE)
            return false;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) != GIF_OK)
                return false;
            if (control != nullptr && code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
                DGifExtensionToGCB(block[0], block + 1, control);
            while (block)
                if (DGifGetExtensionNext(gif, &block) != GIF_OK)
                    return false;
            continue;
        }
        if (record == IMAGE_DESC_RECORD_TYPE)
            return DGifGetImageDesc(gif) == GIF_OK;
    }
}

} // namespace lumora::codecs

// JPEG XL, read only.
#pragma once

#include "codecs/codec_table.h"

namespace lumora::codecs {

// The bare codestream (FF 0A) or the container's signature box.
bool sniffJxl(Bytes bytes);
std::unique_ptr<Picture> decodeJxl(Bytes bytes);

} // namespace lumora::codecs

// The camera raw walker alone: any bytes, as a TIFF structure, must give a
// preview inside them or none, and decoding that preview must fail cleanly.
#include <cstdlib>

#include "codecs/raw_preview.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const lumora::codecs::Bytes bytes{data, size};
    const bool raw = lumora::codecs::sniffRaw(bytes);
    const lumora::codecs::Bytes preview = lumora::codecs::rawPreview(bytes);
    if (!preview.empty() && (!raw || preview.data() < data || preview.data() + preview.size() > data + size))
        std::abort();
    lumora::codecs::decodeRaw(bytes);
    return 0;
}

// Any bytes as the head of a thumbnail file.
#include "png_texts.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray head(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    (void)pelora::viewer::pngTexts(head);
    return 0;
}

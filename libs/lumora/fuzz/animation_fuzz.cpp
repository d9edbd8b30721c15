// Bytes played as an animation: every frame of two passes composed, and the
// profile reader on the same bytes.
#include "animation/frame_source.h"
#include "codecs/embedded_profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const lumora::codecs::Bytes bytes(data, size);
    lumora::codecs::embeddedColourProfile(bytes);
    auto source = lumora::animation::openFrames(bytes);
    if (!source)
        return 0;
    auto canvas = lumora::Picture::create(source->width(), source->height(), source->depth());
    if (!canvas)
        return 0;
    for (int pass = 0; pass < 2; ++pass) {
        int32_t delay = 0;
        for (int frame = 0; frame < 256 && source->next(*canvas, delay); ++frame) {
        }
        if (!source->rewind())
            break;
    }
    return 0;
}

// The animation the exports hand out: the file's bytes, its frame source,
// the one canvas frames are composed on and the count of passes played.
#pragma once

#include <cstdint>

#include "lumora.h"

namespace lumora::animation {

LumAnimation* openAnimation(const char* path, LumAnimationInfo* info);
LumHandle* nextAnimationFrame(LumAnimation* animation, int32_t* delay);
void closeAnimation(LumAnimation* animation);

} // namespace lumora::animation

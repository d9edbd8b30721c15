// The colour-management exports: reading a file's profile and converting a
// picture (in practice a display copy) from it to the screen's.
#pragma once

#include <cstdint>

#include "lumora.h"

namespace lumora::colour {

int32_t getColorProfile(const char* path, void* buffer, uint32_t size);
int32_t matchColors(LumHandle* handle, const void* sourceProfile, uint32_t sourceSize,
                    const void* targetProfile, uint32_t targetSize);

} // namespace lumora::colour

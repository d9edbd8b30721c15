// Hostile images for the version readers: any bytes must give a version or
// nothing, never a read outside the input.
#include "file_version.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const uint8_t> bytes(data, size);
    (void)pelora::platform::versionFromPackageNote(bytes);
    (void)pelora::platform::versionFromPeResource(bytes);
    (void)pelora::platform::versionFromSharedObjectName(
        std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}

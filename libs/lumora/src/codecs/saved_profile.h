// A profile Little CMS made, as the bytes a picture would carry.
#pragma once

#include <lcms2.h>

#include <cstdint>
#include <vector>

namespace lumora::codecs {

// The profile's bytes, the profile closed; empty when it could not be made
// (null) or saved.
inline std::vector<uint8_t> savedProfile(cmsHPROFILE profile)
{
    std::vector<uint8_t> out;
    cmsUInt32Number size = 0;
    if (profile && cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
        out.resize(size);
        if (!cmsSaveProfileToMem(profile, out.data(), &size))
            out.clear();
    }
    if (profile)
        cmsCloseProfile(profile);
    return out;
}

} // namespace lumora::codecs

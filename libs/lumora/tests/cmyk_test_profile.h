// A CMYK profile for tests: the inks drawn as sRGB with a black that darkens
// less than the plain ink product does, so that the profile's colours and
// the products differ.
#pragma once

#include <cstdint>
#include <vector>

namespace lumora::test {

std::vector<uint8_t> cmykTestProfile();

// Little CMS's exact conversion (no precalculated grid) of CMYK samples in
// the given Little CMS format into blue, green, red and a spare byte.
std::vector<uint8_t> inksThroughProfile(const std::vector<uint8_t>& inks, uint32_t inkFormat,
                                        const std::vector<uint8_t>& profile);

} // namespace lumora::test

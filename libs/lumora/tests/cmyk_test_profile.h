// A CMYK profile for tests: the inks drawn as sRGB with a black that darkens
// less than the plain ink product does, so that the profile's colours and
// the products differ.
#pragma once

#include <cstdint>
#include <vector>

namespace lumora::test {

std::vector<uint8_t> cmykTestProfile();

} // namespace lumora::test

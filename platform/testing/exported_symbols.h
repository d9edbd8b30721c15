// What a built shared library exports, as the dynamic linker sees it: the
// names `nm -D --defined-only` lists, so a test can compare them with the
// interface the library promises.
#pragma once

#include <set>
#include <string>

namespace pelora::testing {

// The defined dynamic symbols of the library at path, without the version
// suffix a version script adds ("tesQueue@@TESSEL_3" reads "tesQueue") and
// without the version node itself (an absolute symbol, not an export). Empty
// when nm cannot be started.
std::set<std::string> definedDynamicSymbols(const std::string& library);

} // namespace pelora::testing

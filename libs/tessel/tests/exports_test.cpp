// The library exports exactly the names of its version script, and callers
// that bind by name find every one of them.
#include "tessel.h"

#include "exported_symbols.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>

namespace {

// Collects the indented "tes...;" lines of the version script. Other lines, such as braces or
// section labels, do not match, and a map that cannot be opened gives an empty set.
std::set<std::string> namesInMap()
{
    std::ifstream map(TESSEL_MAP_FILE);
    std::set<std::string> names;
    std::string line;
    const std::regex entry(R"(^\s+(tes\w+);\s*$)");
    std::smatch match;
    while (std::getline(map, line))
        if (std::regex_match(line, match, entry))
            names.insert(match[1]);
    return names;
}

using pelora::testing::definedDynamicSymbols;

const std::string kLibrary = std::string(PELORA_BIN_DIR) + "/libtessel.so";

TEST(TesselExports, ExactlyTheMapNames)
{
    const auto expected = namesInMap();
    // Stops the test when the map was not read or a name was added or lost, so adding an export
    // means changing this number too.
    ASSERT_EQ(expected.size(), 87u);
    EXPECT_EQ(definedDynamicSymbols(kLibrary), expected);
}

TEST(TesselExports, EveryNameResolvesByName)
{
    void* module = dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    // dlsym finds the names as a caller without the header would.
    for (const auto& name : namesInMap())
        EXPECT_NE(dlsym(module, name.c_str()), nullptr) << name;
    dlclose(module);
}

} // namespace

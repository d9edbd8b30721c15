// The library exports exactly the names of its version script, and callers
// that bind by name find every one of them.
#include "tessel.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <string>

namespace {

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

std::set<std::string> definedDynamicSymbols(const std::string& library)
{
    std::set<std::string> names;
    const std::string command = "nm -D --defined-only '" + library + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        const auto space = text.find_last_of(' ');
        std::string name = text.substr(space + 1);
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
            name.pop_back();
        // Versioned names read "tesQueue@@TESSEL_3".
        if (const auto at = name.find('@'); at != std::string::npos)
            name.erase(at);
        // The version node itself appears as an absolute symbol.
        if (!name.empty() && name != "TESSEL_3")
            names.insert(name);
    }
    pclose(pipe);
    return names;
}

const std::string kLibrary = std::string(PELORA_BIN_DIR) + "/libtessel.so";

TEST(TesselExports, ExactlyTheMapNames)
{
    const auto expected = namesInMap();
    ASSERT_EQ(expected.size(), 87u);
    EXPECT_EQ(definedDynamicSymbols(kLibrary), expected);
}

TEST(TesselExports, EveryNameResolvesByName)
{
    void* module = dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    for (const auto& name : namesInMap())
        EXPECT_NE(dlsym(module, name.c_str()), nullptr) << name;
    dlclose(module);
}

}  // namespace

// The shared object as the viewer sees it: loaded by name, every export
// found by name, nothing else exported, and its version note readable.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

#include "lumora.h"

namespace {

const std::string kLibrary = std::string(PELORA_BIN_DIR) + "/liblumora.so";

const std::set<std::string> kExports = {
    "lumAdjustContrast", "lumAdjustGamma",       "lumAdjustGamma2",      "lumAdjustQuality",
    "lumFilter",         "lumCopy",              "lumDecolor",           "lumRotate",
    "lumGetHistogram",   "lumCountColor",        "lumReverseAction",     "lumGetClipboardImage",
    "lumSetClipboardImage", "lumCreateImage",    "lumLoadImage",         "lumAttachImage",
    "lumSaveImage",      "lumDestroyImage",      "lumDrawImage",         "lumGetImageData",
    "lumGetColor",       "lumGetFileVersion",    "lumGetCodecFilter",
};

TEST(LumoraLibrary, ExportsExactlyTheInterface)
{
    FILE* pipe = popen(("nm -D --defined-only " + kLibrary).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> found;
    char line[512];
    while (fgets(line, sizeof line, pipe)) {
        std::string text(line);
        text.erase(text.find_last_not_of("\r\n") + 1);
        const size_t space = text.rfind(' ');
        const std::string type = text.substr(text.find(' ') + 1, 1);
        const std::string name = text.substr(space + 1);
        // The version node itself is listed as an absolute symbol.
        if (type == "A")
            continue;
        found.insert(name.substr(0, name.find('@')));
    }
    pclose(pipe);
    EXPECT_EQ(found, kExports);
}

TEST(LumoraLibrary, BindsByNameAndCarriesItsVersion)
{
    void* library = dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const std::string& name : kExports)
        EXPECT_NE(dlsym(library, name.c_str()), nullptr) << name;
    using Version = int32_t (*)(const char*, uint32_t*, uint32_t*, uint32_t*, uint32_t*);
    auto version = reinterpret_cast<Version>(dlsym(library, "lumGetFileVersion"));
    uint32_t major = 9, minor = 9, build = 9, revision = 9;
    EXPECT_EQ(version(kLibrary.c_str(), &major, &minor, &build, &revision), 0);
    EXPECT_EQ(major, 3u);
    EXPECT_EQ(minor, 0u);
    EXPECT_EQ(version(kLibrary.c_str(), nullptr, nullptr, nullptr, nullptr), 0);
    major = 7;
    EXPECT_EQ(version("/nonexistent/file.so", &major, nullptr, nullptr, nullptr), LUM_ERROR);
    EXPECT_EQ(version(nullptr, &major, nullptr, nullptr, nullptr), LUM_ERROR);
    EXPECT_EQ(major, 7u);
    dlclose(library);
}

} // namespace

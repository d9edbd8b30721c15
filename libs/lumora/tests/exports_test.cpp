// The shared object as the viewer sees it: loaded by name, every export
// found by name, nothing else exported, and its version note readable.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <set>
#include <string>

#include "exported_symbols.h"
#include "lumora.h"

namespace {

// Examines the built shared object from outside, without linking to its functions. One test
// compares the dynamic symbols the file defines with kExports; the other loads the library, looks
// up those same names and calls the version function through a pointer. A change to the exported
// interface therefore has to be made in kExports as well.
const std::string kLibrary = std::string(PELORA_BIN_DIR) + "/liblumora.so";

const std::set<std::string> kExports = {
    "lumAdjustContrast",
    "lumAdjustGamma",
    "lumAdjustGamma2",
    "lumAdjustQuality",
    "lumFilter",
    "lumCopy",
    "lumDecolor",
    "lumRotate",
    "lumGetHistogram",
    "lumCountColor",
    "lumReverseAction",
    "lumGetClipboardImage",
    "lumSetClipboardImage",
    "lumCreateImage",
    "lumLoadImage",
    "lumAttachImage",
    "lumSaveImage",
    "lumDestroyImage",
    "lumDrawImage",
    "lumGetImageData",
    "lumGetColor",
    "lumGetFileVersion",
    "lumGetCodecFilter",
    "lumLoadReducedImage",
    "lumGetColorProfile",
    "lumMatchColors",
    "lumOpenAnimation",
    "lumNextAnimationFrame",
    "lumCloseAnimation",
};

TEST(LumoraLibrary, ExportsExactlyTheInterface)
{
    EXPECT_EQ(pelora::testing::definedDynamicSymbols(kLibrary), kExports);
}

TEST(LumoraLibrary, BindsByNameAndCarriesItsVersion)
{
    // RTLD_NOW resolves function references at load time, so a missing one fails here and not at a
    // later call.
    void* library = dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const std::string& name : kExports)
        EXPECT_NE(dlsym(library, name.c_str()), nullptr) << name;
    using Version = int32_t (*)(const char*, uint32_t*, uint32_t*, uint32_t*, uint32_t*);
    auto version = reinterpret_cast<Version>(dlsym(library, "lumGetFileVersion"));
    // The nines differ from the expected 3 and 0, so those values can only come from the call.
    uint32_t major = 9, minor = 9, build = 9, revision = 9;
    EXPECT_EQ(version(kLibrary.c_str(), &major, &minor, &build, &revision), 0);
    EXPECT_EQ(major, 3u);
    EXPECT_EQ(minor, 0u);
    EXPECT_EQ(version(kLibrary.c_str(), nullptr, nullptr, nullptr, nullptr), 0);
    // The 7 must survive both failing calls: on error the outputs are left untouched.
    major = 7;
    EXPECT_EQ(version("/nonexistent/file.so", &major, nullptr, nullptr, nullptr), LUM_ERROR);
    EXPECT_EQ(version(nullptr, &major, nullptr, nullptr, nullptr), LUM_ERROR);
    EXPECT_EQ(major, 7u);
    // The version pointer leads into the library, so unloading comes last.
    dlclose(library);
}

} // namespace

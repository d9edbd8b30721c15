// The deliverable as the viewer sees it: loaded by file name, bound by name.
#include <gtest/gtest.h>

#include <cstdio>
#include <dlfcn.h>
#include <set>
#include <string>

#include "corvel.h"
#include "library_binding.h"

namespace corvel::testing {
namespace {

std::set<std::string> definedDynamicSymbols(const std::string& library)
{
    std::set<std::string> names;
    const std::string command = "nm -D --defined-only '" + library + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string name(line);
        name = name.substr(name.find_last_of(' ') + 1);
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
            name.pop_back();
        if (const auto at = name.find('@'); at != std::string::npos)
            name.erase(at); // "corStart@@CORVEL_3"
        if (!name.empty() && name != "CORVEL_3") // the version node, not an export
            names.insert(name);
    }
    pclose(pipe);
    return names;
}

TEST(CorvelLibrary, ExportsExactlyTheSevenFunctions)
{
    const std::set<std::string> expected = {"corInitialize", "corDifferentiate",       "corStart",
                                            "corStop",       "corGetResult",           "corGetSamplingPosition",
                                            "corGetFileVersion"};
    EXPECT_EQ(definedDynamicSymbols(libraryPath()), expected);
}

TEST(CorvelLibrary, CarriesMajorVersionThree)
{
    const CorvelLibrary& library = CorvelLibrary::get();
    int32_t major = -9, minor = -9, build = -9, revision = -9;
    // The bare name is found beside the library that asks, as the viewer's check does.
    ASSERT_EQ(library.getFileVersion("libcorvel.so", &major, &minor, &build, &revision), 0);
    EXPECT_EQ(major, 3);
    EXPECT_EQ(minor, 0);
    EXPECT_EQ(build, 0);
    EXPECT_EQ(revision, 0);
    EXPECT_EQ(library.getFileVersion(libraryPath().c_str(), &major, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(library.getFileVersion("no-such-library.so", &major, &minor, &build, &revision), -1);
    EXPECT_EQ(library.getFileVersion(nullptr, nullptr, nullptr, nullptr, nullptr), -1);
}

double square(double x, void*)
{
    return x * x;
}

TEST(CorvelLibrary, NullRecordsGiveTheFailureResults)
{
    const CorvelLibrary& library = CorvelLibrary::get();
    EXPECT_EQ(library.initialize(nullptr), -1);
    EXPECT_EQ(library.differentiate(nullptr), 0.0);
    library.getResult(nullptr);
    library.getSamplingPosition(0, nullptr);
    EXPECT_EQ(library.stop(0), -1);
    const CorDerivativeRequest request{3.0, 2, 0.5, square, nullptr};
    EXPECT_EQ(library.differentiate(&request), 5.5);
    const CorInitialization init{11, 0x100};
    EXPECT_EQ(library.initialize(&init), 0);
}

} // namespace
} // namespace corvel::testing

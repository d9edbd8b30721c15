// The deliverable as the viewer sees it: loaded by file name, bound by name.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <set>
#include <string>

#include "corvel.h"
#include "exported_symbols.h"
#include "library_binding.h"

namespace corvel::testing {
namespace {

using pelora::testing::definedDynamicSymbols;

TEST(CorvelLibrary, ExportsExactlyTheSevenFunctions)
{
    // Comparing whole sets fails on an extra export as well as on a missing one, so a helper that
    // becomes visible by accident breaks this test.
    const std::set<std::string> expected = {"corInitialize",    "corDifferentiate", "corStart",
                                            "corStop",          "corGetResult",     "corGetSamplingPosition",
                                            "corGetFileVersion"};
    EXPECT_EQ(definedDynamicSymbols(libraryPath()), expected);
}

TEST(CorvelLibrary, CarriesMajorVersionThree)
{
    const CorvelLibrary& library = CorvelLibrary::get();
    // The -9 start values prove that the call writes each part; with 0 as the start, the three
    // zero parts would pass even if left untouched.
    int32_t major = -9, minor = -9, build = -9, revision = -9;
    // The bare name is found beside the library that asks, as the viewer's check does.
    ASSERT_EQ(library.getFileVersion("libcorvel.so", &major, &minor, &build, &revision), 0);
    EXPECT_EQ(major, 3);
    EXPECT_EQ(minor, 0);
    EXPECT_EQ(build, 0);
    EXPECT_EQ(revision, 0);
    // Parts the caller does not want may be null.
    EXPECT_EQ(library.getFileVersion(libraryPath().c_str(), &major, nullptr, nullptr, nullptr), 0);
    // A file that cannot be found and a null name both give -1.
    EXPECT_EQ(library.getFileVersion("no-such-library.so", &major, &minor, &build, &revision), -1);
    EXPECT_EQ(library.getFileVersion(nullptr, nullptr, nullptr, nullptr, nullptr), -1);
}

double square(double x, void*)
{
    // The library calls this back through the request's function pointer, so its signature must
    // match the one in corvel.h.
    return x * x;
}

TEST(CorvelLibrary, NullRecordsGiveTheFailureResults)
{
    const CorvelLibrary& library = CorvelLibrary::get();
    EXPECT_EQ(library.initialize(nullptr), -1);
    EXPECT_EQ(library.differentiate(nullptr), 0.0);
    // These two calls have no result to compare; they pass by returning without a crash.
    library.getResult(nullptr);
    library.getSamplingPosition(0, nullptr);
    EXPECT_EQ(library.stop(0), -1);
    // A valid request after the null ones shows the library still works: the 2-point stencil gives
    // (3^2 - 2.5^2) / 0.5 = 5.5.
    const CorDerivativeRequest request{3.0, 2, 0.5, square, nullptr};
    EXPECT_EQ(library.differentiate(&request), 5.5);
    // A filled record returns 0, the counterpart of the -1 for null above.
    const CorInitialization init{11, 0x100};
    EXPECT_EQ(library.initialize(&init), 0);
}

} // namespace
} // namespace corvel::testing

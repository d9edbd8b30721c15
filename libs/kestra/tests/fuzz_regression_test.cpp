// Inputs from the fuzz corpus that once went wrong, each with the exact
// result its parse must give.
#include "kestra_fixture.h"

namespace kestra::testing {
namespace {

TEST_F(KestraTest, FuzzCorpusRegressions) {
    struct Case {
        const char* file;
        int32_t expected;
    } cases[] = {
        {"seed_camera_le.jpg", 21},
        {"seed_uncompressed_be.tif", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(parse(std::string(KESTRA_CORPUS_DIR) + "/" + c.file, KES_PARSE_THUMBNAIL | KES_PARSE_PLAIN),
                  c.expected);
    }
}

} // namespace
} // namespace kestra::testing

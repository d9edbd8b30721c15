// The fuzz corpus: seeds and inputs the fuzzer found for each way a parse
// ends, each with the exact result its parse must give.
#include "kestra_fixture.h"

namespace kestra::testing {
namespace {

TEST_F(KestraTest, FuzzCorpusRegressions)
{
    struct Case {
        const char* file;
        int32_t expected;
    } cases[] = {
        {"seed_camera_le.jpg", 21},       {"seed_uncompressed_be.tif", 12},
        {"found_empty_directory", 0},     {"found_truncated_thumbnail", KES_THUMBNAIL_TRUNCATED},
        {"found_not_exif", KES_NOT_EXIF}, {"found_too_many_directories", KES_NO_MEMORY},
        {"found_small_tiff", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(parse(std::string(KESTRA_CORPUS_DIR) + "/" + c.file, KES_PARSE_THUMBNAIL | KES_PARSE_PLAIN),
                  c.expected);
    }
}

} // namespace
} // namespace kestra::testing

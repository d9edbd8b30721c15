// Hive files are outside input: any bytes must either be refused or parse to
// a document that writes back to text parsing to the same document.
#include "registry/reg_document.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = tessel::registry::parseRegDocument(text);
    if (!parsed.document)
        return 0;
    const std::string written = tessel::registry::writeRegDocument(*parsed.document);
    const auto again = tessel::registry::parseRegDocument(written);
    if (!again.document || !(*again.document == *parsed.document))
        std::abort();
    return 0;
}

// Parses arbitrary bytes as a picture file, with a text library's lookups
// standing in so that every formatter runs, and the thumbnail kept.
#include "file_source.h"
#include "tiff_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {
const char* anyString(uint32_t id)
{
    static char text[16];
    std::snprintf(text, sizeof text, "w%04x, ", static_cast<unsigned>(id));
    return id % 7 == 3 ? nullptr : text;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kestra::FileSource file;
    file.openBytes({data, size});
    kestra::TextSource text{anyString, nullptr};
    for (bool plain : {false, true}) {
        kestra::EntrySet set;
        kestra::parseTiff(file, {true, plain}, text, set);
    }
    kestra::EntrySet raw;
    kestra::parseTiff(file, {true, false}, kestra::TextSource{}, raw);
    return 0;
}

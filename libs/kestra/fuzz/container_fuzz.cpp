// Looks for the Exif block in arbitrary bytes as the parse does (HEIF and
// JPEG XL boxes, WebP chunks, PNG chunks and text profiles, JPEG segments),
// reads every byte of what it found, then parses the whole input.
#include "container.h"
#include "file_source.h"
#include "tiff_reader.h"

#include <array>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kestra::FileSource file;
    file.openBytes({data, size});
    kestra::TiffLocation location;
    if (kestra::locateTiff(file, location) == 0) {
        std::array<uint8_t, 4096> chunk;
        volatile uint8_t sink = 0;
        for (uint64_t at = 0; at < location.bytes.size(); at += chunk.size()) {
            size_t n = location.bytes.read(at, chunk);
            if (n == 0)
                __builtin_trap(); // a located block is readable to its end
            sink = sink + chunk[n - 1];
        }
    }
    kestra::EntrySet set;
    kestra::parseTiff(file, {true, false}, kestra::TextSource{}, set);
    return 0;
}

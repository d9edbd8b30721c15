// WebP files: a RIFF file of chunks (four-character code, little-endian
// size, data padded to an even length); Exif is the "EXIF" chunk.
#include "container_parts.h"

#include "kestra.h"

#include <array>

namespace kestra {

int32_t locateInWebp(const FileSource& file, TiffLocation& out)
{
    uint64_t at = 12; // "RIFF", the RIFF size, "WEBP"
    for (uint32_t i = 0; i < kMaxChunks; ++i) {
        std::array<uint8_t, 8> h{};
        if (!file.readExact(at, h))
            break;
        const uint64_t size = uint64_t(h[7]) << 24 | uint64_t(h[6]) << 16 | uint64_t(h[5]) << 8 | h[4];
        const uint64_t body = at + 8;
        if (std::memcmp(h.data(), "EXIF", 4) == 0) {
            if (size > file.size() - body)
                return KES_FAILED;
            file.prefetch(body, size);
            out.bytes = TiffBytes::ofFile(file, body, size);
            skipExifIdentifier(out.bytes);
            out.exifBlock = true;
            return 0;
        }
        at = body + size + (size & 1);
    }
    return KES_NOT_EXIF;
}

} // namespace kestra

// JPEG files: the APP1 "Exif" segment among the first four segments; any
// other file is tried as a bare TIFF file (raw camera files among them).
#include "container_parts.h"

#include <array>
#include <cstring>

namespace kestra {

int32_t locateInJpegOrTiff(const FileSource& file, TiffLocation& out)
{
    // The first two bytes (the start-of-image marker) are not looked at.
    uint64_t position = 2;
    for (int segment = 0; segment < 4; ++segment) {
        std::array<uint8_t, 4> marker{};
        if (!file.readExact(position, std::span(marker).first(2)))
            break;
        if (marker[0] == 0xFF && marker[1] == 0xE1) {
            std::array<uint8_t, 8> header{};
            if (file.readExact(position + 2, header) && std::memcmp(header.data() + 2, "Exif\0\0", 6) == 0) {
                // The whole segment in one read: the directories, their
                // values and the thumbnail lie inside it.
                file.prefetch(position, uint64_t(header[0] << 8 | header[1]) + 2);
                out.bytes = TiffBytes::ofFile(file, position + 10, file.size());
                out.exifBlock = true;
                return 0;
            }
            break;
        }
        if (!file.readExact(position + 2, std::span(marker).subspan(2)))
            break;
        position += uint64_t(marker[2] << 8 | marker[3]) + 2;
    }
    out.bytes = TiffBytes::ofFile(file, 0, file.size());
    out.exifBlock = false;
    return 0;
}

} // namespace kestra

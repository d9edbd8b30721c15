#include "container.h"

#include "container_parts.h"

#include <array>
#include <cstring>

namespace kestra {

namespace {
// The first read of every file: its signature, and for most files the
// segment or box headers that lead to the Exif block.
constexpr uint64_t kProbe = 4096;
} // namespace

int32_t locateTiff(const FileSource& file, TiffLocation& out)
{
    file.prefetch(0, kProbe);
    std::array<uint8_t, 12> head{};
    const size_t n = file.read(0, head);
    if (n >= 8 && std::memcmp(head.data(), "\x89PNG\r\n\x1a\n", 8) == 0)
        return locateInPng(file, out);
    if (n >= 12 && std::memcmp(head.data(), "RIFF", 4) == 0 && std::memcmp(head.data() + 8, "WEBP", 4) == 0)
        return locateInWebp(file, out);
    // ISO base media files (HEIF, AVIF) open with their file-type box; a
    // JPEG XL container with its signature box.
    const bool fileType = n >= 8 && std::memcmp(head.data() + 4, "ftyp", 4) == 0;
    const bool jpegXl = n >= 12 && std::memcmp(head.data(), "\0\0\0\x0cJXL \r\n\x87\n", 12) == 0;
    if (fileType || jpegXl)
        return locateInIsoMedia(file, out);
    return locateInJpegOrTiff(file, out);
}

} // namespace kestra

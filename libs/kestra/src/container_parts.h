// The locators of each container kind and what they share. Each is called
// only for a file whose first bytes carry its signature.
#pragma once

#include "container.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace kestra {

// The most bytes of an Exif block that are gathered into memory (an item in
// several extents, a decompressed text profile). Camera Exif blocks stay under
// 64 KiB; a larger claim comes from a damaged file.
inline constexpr uint64_t kMaxGathered = 16u * 1024 * 1024;
// The most chunks or boxes walked at one level: enough for any real file,
// and a bound on the work a file made of empty chunks can ask for.
inline constexpr uint32_t kMaxChunks = 1u << 16;

inline uint32_t fourCc(const char (&s)[5])
{
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
           uint8_t(s[3]);
}

// Some writers put the JPEG segment's "Exif\0\0" before the TIFF header of a
// container's Exif block too.
inline void skipExifIdentifier(TiffBytes& bytes)
{
    uint8_t id[6];
    if (bytes.readExact(0, id) && std::memcmp(id, "Exif\0\0", 6) == 0)
        bytes.skip(6);
}

int32_t locateInJpegOrTiff(const FileSource& file, TiffLocation& out);
int32_t locateInIsoMedia(const FileSource& file, TiffLocation& out);
int32_t locateInWebp(const FileSource& file, TiffLocation& out);
int32_t locateInPng(const FileSource& file, TiffLocation& out);

} // namespace kestra

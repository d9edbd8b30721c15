// Finds the TIFF structure that holds a file's Exif entries, by the file's
// content (never by its name): a JPEG's APP1 "Exif" segment, the Exif item of
// a HEIF/HEIC/AVIF file, the Exif box of a JPEG XL container, a WebP file's
// EXIF chunk, a PNG file's eXIf chunk or its older hex text profile, or the
// whole of a TIFF file (raw camera files included).
#pragma once

#include "file_source.h"
#include "tiff_bytes.h"

#include <cstdint>

namespace kestra {

struct TiffLocation {
    TiffBytes bytes;
    // Found inside an Exif block of a container (JPEG APP1 included): a short
    // or unknown TIFF header there is a damaged Exif block (-1, -102), not a
    // file without Exif (-103).
    bool exifBlock = false;
};

// Result 0 with `out` set, or a negative KesResult: KES_NOT_EXIF for a
// container without an Exif block or whose structure is unreadable,
// KES_FAILED for an Exif block that lies outside the file or cannot be
// decoded, KES_NO_MEMORY for one larger than a parse may hold in memory.
int32_t locateTiff(const FileSource& file, TiffLocation& out);

} // namespace kestra

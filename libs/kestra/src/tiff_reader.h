// The TIFF/Exif structure reader: finds the TIFF header (inside a JPEG's
// APP1 "Exif" segment, or at the start of a bare TIFF file), walks IFD0, the
// Exif, GPS and Interoperability directories it points to and IFD1, and
// turns every directory entry into an Entry.
#pragma once

#include "entry_set.h"
#include "file_source.h"
#include "text_source.h"

#include <cstdint>

namespace kestra {

struct ParseOptions {
    bool thumbnail = false; // keep IFD1's preview picture
    bool plain = false;     // numbers without units
};

// Reads the file's entries into `out` (replacing what it held). Result: the
// number of entries, or a negative KesResult; on failure `out` is
// unspecified and must not be published.
int32_t parseTiff(const FileSource& file, const ParseOptions& options, const TextSource& text, EntrySet& out);

} // namespace kestra

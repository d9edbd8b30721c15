// A TIFF read by libtiff straight from bytes in memory, with libtiff's
// messages kept quiet (a damaged file is an answer, not console noise) and
// a cap on any single allocation it makes.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <memory>

#include "codecs/codec_table.h"

namespace lumora::codecs {

// Where libtiff reads: the bytes must outlive the TIFF opened on them.
struct TiffMemoryFile {
    Bytes bytes;
    toff_t position = 0;
    // How many errors libtiff has met reading the file: its general reader
    // goes on past a strip or tile that does not decode and says so only
    // here.
    int errors = 0;
};

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffFile = std::unique_ptr<TIFF, TiffCloser>;

// Null when libtiff cannot read the header or first directory.
TiffFile openTiffInMemory(TiffMemoryFile& file, tmsize_t largestAllocation);

// The same error and warning handlers for a TIFF libtiff writes.
TIFFOpenOptions* quietTiffOptions(tmsize_t largestAllocation);

} // namespace lumora::codecs

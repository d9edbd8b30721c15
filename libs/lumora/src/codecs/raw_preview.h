// Camera raw files (DNG, NEF, CR2, ARW, PEF, SRW, ORF, RW2) are TIFF
// structures around sensor data no picture library here can develop; what
// they all carry is one or more JPEG previews the camera made. The viewer
// shows the largest of them.
#pragma once

#include "codecs/codec_table.h"

namespace lumora::codecs {

// A TIFF header with a mark no plain TIFF carries (DNGVersion, a colour
// filter array or linear raw image, the CR2 signature), or the ORF/RW2 magic.
bool sniffRaw(Bytes bytes);
// The largest embedded JPEG preview whose header reads and whose bytes lie
// whole in the file, decoded as a JPEG file is.
std::unique_ptr<Picture> decodeRaw(Bytes bytes);
// The bytes of that preview (inside bytes), or an empty span when the file
// is no raw file or holds no usable preview.
Bytes rawPreview(Bytes bytes);
// For a raw file its preview; any other file as it is. Loads that treat JPEG
// data specially (the reduced load) go through this first.
Bytes jpegPreviewOrWhole(Bytes bytes);

} // namespace lumora::codecs

// The orientation a camera records (Exif tag 274, values 1 to 8): how the
// stored rows must be turned or mirrored to stand upright. Read from the
// file's own bytes, so every load that asks for upright pictures (the
// viewer's own, its decode ahead, the picture it starts on) gets it the
// same way, and applied to the picture as loaded, which for the viewer is
// the reduced copy: no full-size turned copy is ever made.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "picture.h"

namespace lumora {

// The orientation of a JPEG (Exif in APP1) or TIFF file's first directory;
// 1 (as stored) when there is none or it is out of range. Reads at most the
// markers before the first scan and the one directory, every offset checked
// against the bytes present.
int32_t exifOrientation(std::span<const uint8_t> bytes);

// Orientations 5 to 8 exchange width and height.
inline bool swapsAxes(int32_t orientation) { return orientation >= 5 && orientation <= 8; }

// The picture turned and mirrored upright: the same picture for 1 (or any
// value outside 2..8), a new one otherwise; null when memory is short.
std::unique_ptr<Picture> applyOrientation(std::unique_ptr<Picture> picture, int32_t orientation);

} // namespace lumora

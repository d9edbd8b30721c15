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

#include "model/picture.h"

namespace lumora {

// The orientation of a JPEG (Exif in APP1), PNG (eXIf), WebP (EXIF) or TIFF
// file's first directory; 1 (as stored) when there is none, it is out of
// range, or the file is a HEIF, which libheif turns as it decodes. Reads at
// most the markers before the first scan (a PNG's or WebP's chunk headers)
// and the one directory, every offset checked against the bytes present.
int32_t exifOrientation(std::span<const uint8_t> bytes);

// Orientations 5 to 8 exchange width and height.
inline bool swapsAxes(int32_t orientation)
{
    return orientation >= 5 && orientation <= 8;
}

// Rows y0..y1-1 of a 24-bit stored picture of width x height (row y at
// rows + (y - y0) * stride) written to where they stand in upright, which
// has the upright size. For a quarter turn the rows become columns: each
// stored column is written as one run along an upright row, so callers
// hand over blocks of rows rather than one row at a time.
void placeStoredRows(const uint8_t* rows, size_t stride, int32_t y0, int32_t y1, int32_t width,
                     int32_t height, int32_t orientation, Picture& upright);

// The row stride for a block of 24-bit stored rows that placeStoredRows
// reads down its columns: an odd number of cache lines, so that the pixels
// of a column fall in different cache sets. With the picture's own stride a
// column of a camera photo's rows lands in two to four of them, and each
// pixel read goes to the next level of the cache.
size_t columnFriendlyStride(int32_t width);

// The picture turned and mirrored upright: the same picture for 1 (or any
// value outside 2..8), a new one otherwise; null when memory is short.
std::unique_ptr<Picture> applyOrientation(std::unique_ptr<Picture> picture, int32_t orientation);

} // namespace lumora

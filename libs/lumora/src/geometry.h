// The geometric procedure behind lumCopy and lumRotate: the corner mapping
// that measures the result, and the walk over the output grid that samples
// the source (nearest or bilinear), combines with the destination and writes.
#pragma once

#include <cstdint>
#include <optional>

#include "lumora.h"
#include "picture.h"
#include "progress.h"

namespace lumora {

// The output grid of a transform: columns x0..x1 and rows y0..y1, both
// inclusive, and the measured size.
struct Geometry {
    double cosine = 1, sine = 0;
    int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    int32_t outWidth = 0, outHeight = 0;
};

// nullopt when the geometry is degenerate (less than one pixel either way)
// or too large to address with 32-bit coordinates.
std::optional<Geometry> measureGeometry(const LumTransform& transform);

// Runs the procedure from source into destination (same depth). mode carries
// the raster operation (low byte 1 AND, 2 OR, 3 XOR), nearest (0x100), mirror
// (0x200), invert (0x400) and sepia (0x800). Returns 0, or 1 for a degenerate
// geometry (nothing written). Source and destination may be the same picture.
int32_t geometricCopy(const Picture& source, Picture& destination, uint32_t mode,
                      const LumTransform& transform, ProgressReporter& progress);

} // namespace lumora

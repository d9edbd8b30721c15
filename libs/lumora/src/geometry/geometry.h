// The geometric procedure behind lumCopy and lumRotate: the corner mapping
// that measures the result, and the walk over the output grid that samples
// the source (nearest or bilinear), combines with the destination and writes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "lumora.h"
#include "model/picture.h"
#include "model/progress.h"

namespace lumora {

// The output grid of a transform: columns x0..x1 and rows y0..y1, both
// inclusive, and the measured size.
struct Geometry {
    double cosine = 1, sine = 0;
    int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    int32_t outWidth = 0, outHeight = 0;
};

// The scales a copy accepts: a NaN scale would make every coordinate
// meaningless; it is refused together with 0 and values above 3.
inline bool acceptableScale(float scale)
{
    return !(scale != scale) && scale != 0.0f && scale <= 3.0f;
}

// nullopt when the geometry is degenerate (less than one pixel either way)
// or too large to address with 32-bit coordinates.
std::optional<Geometry> measureGeometry(const LumTransform& transform);

// Runs the procedure from source into destination (same depth). mode carries
// the raster operation (low byte 1 AND, 2 OR, 3 XOR), nearest (0x100), mirror
// (0x200), invert (0x400) and sepia (0x800). Returns 0, or 1 for a degenerate
// geometry (nothing written). Source and destination may be the same picture.
int32_t geometricCopy(const Picture& source, Picture& destination, uint32_t mode,
                      const LumTransform& transform, ProgressReporter& progress);

// The bilinear copy of a whole 24-bit picture made while the picture's rows
// are still arriving: the same grid, the same row kernels and therefore the
// same bytes as geometricCopy, for the case a reduced load meets (plain mode,
// angle 0, the whole picture as rectangle, every sample inside it). Grid rows
// read their source rows in rising order, so a decoder can hand rows over
// through a small ring while the copy runs behind it.
class StreamedCopy {
public:
    // Null when geometricCopy would walk this transform another way; the
    // caller then copies from the whole picture. With an Exif orientation
    // (2 to 8) destination is the copy turned upright (its width and height
    // exchanged for 5 to 8): each reduced row is written where it stands in
    // it, the same bytes as copying and then turning.
    static std::unique_ptr<StreamedCopy> plan(int32_t sourceWidth, int32_t sourceHeight,
                                              const LumTransform& transform, Picture& destination,
                                              int32_t orientation = 1);
    ~StreamedCopy();

    int32_t gridRows() const;
    // Whether the copy's rows are placed upright: such rows are best handed
    // over in long runs, each run being written as one stretch of columns.
    bool turned() const;
    // The first and the last source row that grid row r reads.
    int32_t firstSourceRow(int32_t r) const;
    int32_t lastSourceRow(int32_t r) const;
    // The columns of each grid row, and the first source column column c
    // reads (it reads that one and the next): with the rows, every source
    // pixel the copy looks at, for a decoder whose pixels come in an order
    // of their own and are gathered first.
    int32_t gridColumns() const;
    int32_t firstSourceColumn(int32_t c) const;
    // Grid rows r0..r1-1 from a ring of ringRows rows of stride bytes (source
    // row y in slot y mod ringRows), which must hold every row they read.
    void blendRows(const uint8_t* ring, int32_t stride, int32_t ringRows, int32_t r0, int32_t r1) const;

private:
    struct State;
    explicit StreamedCopy(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace lumora

// Tolerant recognition, switched on by COR_FLAG_TOLERANT. Real hands draw
// strokes that the strict chain rejects for their size, their wobble or an
// unevenly placed turn; this reading looks at the stroke's geometry relative
// to its own size instead:
// - the stroke is resampled to equally spaced points, which evens out the
//   sampling and most of the jitter;
// - a closed stroke that turns once around, evenly and without corners, is a
//   circle, its sense taken from the total turning angle;
// - otherwise the stroke must progress along its main axis (start to end,
//   horizontal or vertical); the turns are the reversals of the other
//   coordinate by more than a share of the stroke's length (hysteresis), and
//   0, 1 or 2 of them make a line, a one-bend or a two-bend stroke when the
//   pieces are of comparable height, the turns narrow and the stroke close to
//   the polyline through its ends and turns.
// It reports the same shape codes, error codes and fitted coefficients as the
// strict chain, so hosts need not know which one ran.
#pragma once

#include "classification.h"
#include "corvel.h"
#include "stroke_preparation.h"

namespace corvel {

void analyseTolerantly(const Point* samples, int n, const StrokeOptions& options, Classifier& classifier,
                       StrokeWorkspace& workspace, CorResult& result);

} // namespace corvel

// What corStop runs on a cleanly stopped stroke: preparation, change points,
// then per number of change points a chain of tests and one classification.
#pragma once

#include "classification.h"
#include "corvel.h"
#include "stroke_preparation.h"

namespace corvel {

// Fills type, changeCount, swapped, the coefficients (internal order) and
// error of `result` from the n accepted samples. n must be at most 256.
void analyseStroke(const Point* samples, int n, const StrokeOptions& options, Classifier& classifier,
                   StrokeWorkspace& workspace, CorResult& result);

} // namespace corvel

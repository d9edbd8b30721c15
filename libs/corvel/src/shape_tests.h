// The three tests a stroke must pass before its shape counts: where the
// change points lie, whether start and end match the shape, and how far the
// samples stray from the fitted shape. Each returns 0 or its error code.
#pragma once

#include <cstdint>

#include "point.h"

namespace corvel {

enum ShapeKind : int {
    kShapeLine = 1,
    kShapeOneBend = 2,
    kShapeTwoBends = 3,
    kShapeCircle = 128,
};

// parts = 2 (one bend) or 3 (two bends): every turn must lie well inside its
// span (25-75 % or 15-85 % of the width) and be narrow (at most 60 px across
// the two samples on either side). 0 or -504.
int32_t changePointPositionTest(const Point* points, const int32_t* changePoints, int n, int parts);

// One or two bends: the rises and falls between ends and turns must be of
// similar height; circle: the end must come back near the start. 0 or -505.
int32_t endTest(const Point* points, const int32_t* changePoints, int n, ShapeKind shape);

// Samples every (n div 6, 12, 18, 24) points against the fit, with the
// coefficients in host order (constant term first; circle cx, cy, r).
// 0 or -580.
int32_t residualTest(const Point* points, const int32_t* changePoints, int n, ShapeKind shape,
                     const double hostCoefficients[4]);

} // namespace corvel

// The four classifications: a fit of the working copy, then the shape code
// from the fitted slope (lines), the slope signs at the middles of the pieces
// between change points (curves) or the order of the quarter arcs (circles).
// Each returns a shape code or -1 and leaves the fitted coefficients, highest
// power first (circle: centre x, centre y, radius), in `coefficients`.
#pragma once

#include <cstdint>

#include "point.h"

namespace corvel {

class CDifferentiation;
class CLeastSquaresMethod;
class CProgressFile;

struct StrokeOptions {
    int32_t lineMode = 0;              // 0 to 3
    bool straightDetection = false;    // codes 0, 256, 512, 768 for nearly flat lines
    bool circleStartDirection = false; // circle codes gain 0x1000 or 0x2000
    bool tolerant = false;             // the tolerant recognition of tolerant_analysis.h
};

struct Classifier {
    CLeastSquaresMethod& fit;
    const CDifferentiation& differentiation;
    CProgressFile* trace; // null when not tracing
};

// Line modes 1 to 3 keep or class a slanted code by the steepness |slope|.
int32_t applyLineMode(int32_t code, double slope, int32_t swapped, int32_t lineMode);

int32_t classifyLine(Classifier& classifier, const Point* points, int n, uint32_t flags, int32_t swapped,
                     const StrokeOptions& options, double coefficients[4]);

// degree 2 (one change point) or 3 (two).
int32_t classifyCurve(Classifier& classifier, const Point* points, const int32_t* changePoints, int n,
                      int degree, uint32_t flags, double coefficients[4]);

int32_t classifyCircle(Classifier& classifier, const Point* points, const int32_t* changePoints, int n,
                       const StrokeOptions& options, double coefficients[4]);

} // namespace corvel

// Numerical first derivative with six central-difference stencils. The
// selected stencil persists: corDifferentiate changes it for the curve
// classifications of later strokes too, until corInitialize selects 3 again.
#pragma once

#include <cstdint>

namespace corvel {

using RealFunction = double (*)(double x, void* user);

class CDifferentiation {
public:
    CDifferentiation();

    // Selects the stencil of 2, 3, 5, 7, 9 or 11 points; false (and no change)
    // for any other count.
    bool select(int32_t points);
    int32_t points() const { return points_; }

    // (factor / h) * sum of weight_i * f(s + i*h), s = x - (points div 2) * h.
    // The abscissa advances by repeated addition of h.
    double derivative(RealFunction function, void* user, double x, double h) const;

private:
    double factor_[6];
    double weights_[11][6];
    int32_t points_ = 3;
    int32_t column_ = 1;
};

} // namespace corvel

/*
 * Estimates a slope by sampling a callback at evenly spaced points and summing the samples with
 * fixed weights. The constructor copies the stencil table into the object, select picks the
 * column, and derivative reads it, so a choice stays in force until the next successful select.
 */
#include "differentiation.h"

namespace corvel {

namespace {

struct Stencil {
    int32_t points;
    double factor;
    // Shorter stencils are zero-filled, so the constructor can copy 11 entries for each.
    double weights[11];
};

// Central differences of increasing order; the 2-point form is the backward
// difference (f(x) - f(x - h)) / h.
constexpr Stencil kStencils[6] = {
    {2, 1.0, {-1, 1}},
    {3, 1.0 / 2.0, {-1, 0, 1}},
    {5, 1.0 / 12.0, {1, -8, 0, 8, -1}},
    {7, 1.0 / 60.0, {-1, 9, -45, 0, 45, -9, 1}},
    {9, 1.0 / 840.0, {3, -32, 168, -672, 0, 672, -168, 32, -3}},
    {11, 1.0 / 2520.0, {-2, 25, -150, 600, -2100, 0, 2100, -600, 150, -25, 2}},
};

} // namespace

CDifferentiation::CDifferentiation()
{
    for (int column = 0; column < 6; ++column) {
        factor_[column] = kStencils[column].factor;
        for (int row = 0; row < 11; ++row)
            weights_[row][column] = kStencils[column].weights[row];
    }
}

bool CDifferentiation::select(int32_t points)
{
    for (int column = 0; column < 6; ++column) {
        if (kStencils[column].points == points) {
            points_ = points;
            column_ = column;
            return true;
        }
    }
    return false;
}

double CDifferentiation::derivative(RealFunction function, void* user, double x, double h) const
{
    // Integer division places the first sample: 5 points start at x - 2h, while 2 points start at
    // x - h and end at x.
    double abscissa = x - static_cast<double>(points_ / 2) * h;
    double sum = 0.0;
    for (int i = 0; i < points_; ++i) {
        sum += weights_[i][column_] * function(abscissa, user);
        abscissa += h;
    }
    return (factor_[column_] / h) * sum;
}

} // namespace corvel

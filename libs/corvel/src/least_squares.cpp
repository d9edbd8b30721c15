/*
 * Reduces the points to sums, lays these out as an augmented matrix and lets the inherited solve
 * work on it. The answer is then copied from the right-hand column into solution_. Both fits clear
 * the object first, so a failed fit leaves zeros and not the coefficients of an earlier one.
 */
#include "least_squares.h"

#include <cmath>

namespace corvel {

namespace {
constexpr int kStride = 5;
constexpr int kRows = 4;
} // namespace

void CLeastSquaresMethod::clear()
{
    for (double& element : matrix_)
        element = 0.0;
    for (double& element : solution_)
        element = 0.0;
    stride_ = kStride;
    rows_ = kRows;
}

int32_t CLeastSquaresMethod::fitPolynomial(const Point* points, int n, int degree)
{
    clear();
    if (degree < 1 || degree > 3)
        return kFailed;
    // S(m) = sum x^m for m = 0..2b, T(m) = sum x^m y for m = 0..b.
    double powerSums[7] = {};
    double momentSums[4] = {};
    // With n of 0 or less the sums stay 0, the determinant is 0 and the fit fails.
    for (int k = 0; k < n; ++k) {
        const double x = points[k].x;
        const double y = points[k].y;
        // Starting at 1 makes S(0) the number of points.
        double power = 1.0;
        for (int m = 0; m <= 2 * degree; ++m) {
            powerSums[m] += power;
            if (m <= degree)
                momentSums[m] += power * y;
            power *= x;
        }
    }
    const int size = degree + 1;
    // Powers fall along rows and columns, which puts the highest coefficient first. For degree 1
    // and the points (0,1) and (1,3) the rows are {1, 1 | 3} and {1, 2 | 4}, giving slope 2 and
    // intercept 1.
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column)
            matrix_[row * kStride + column] = powerSums[2 * degree - column - row];
        matrix_[row * kStride + size] = momentSums[degree - row];
    }
    if (solve(matrix_, kStride, size) == 0.0)
        return kFailed;
    for (int i = 0; i < size; ++i)
        solution_[i] = matrix_[i * kStride + size];
    return kFitted;
}

int32_t CLeastSquaresMethod::fitCircle(const Point* points, int n)
{
    clear();
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0, sxxx = 0, syyy = 0, sxyy = 0, sxxy = 0;
    for (int k = 0; k < n; ++k) {
        const double x = points[k].x;
        const double y = points[k].y;
        sx += x;
        sy += y;
        sxx += x * x;
        syy += y * y;
        sxy += x * y;
        sxxx += x * x * x;
        syyy += y * y * y;
        sxyy += x * y * y;
        sxxy += x * x * y;
    }
    // Setting the derivatives of the squared sum of x² + y² + Dx + Ey + F by D, E and F to zero
    // gives these three rows. The cubic and square sums move to the right, hence their minus
    // signs.
    const double rows[3][4] = {
        {sxx, sxy, sx, -(sxxx + sxyy)},
        {sxy, syy, sy, -(sxxy + syyy)},
        {sx, sy, static_cast<double>(n), -(sxx + syy)},
    };
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            matrix_[row * kStride + column] = rows[row][column];
    if (solve(matrix_, kStride, 3) == 0.0)
        return kFailed;
    const double d = matrix_[0 * kStride + 3];
    const double e = matrix_[1 * kStride + 3];
    const double f = matrix_[2 * kStride + 3];
    // Completing the square gives the centre (-D/2, -E/2) and the squared radius as centre x² +
    // centre y² - F. D = -6, E = -8, F = 0 give centre (3, 4) and radius 5.
    const double centreX = d / -2.0;
    const double centreY = e / -2.0;
    solution_[0] = centreX;
    solution_[1] = centreY;
    solution_[2] = std::sqrt(centreX * centreX + centreY * centreY - f);
    return kFitted;
}

double CLeastSquaresMethod::evaluate(const double* c, int degree, double x)
{
    switch (degree) {
    case 1:
        return c[0] * x + c[1];
    case 2:
        return c[0] * x * x + c[1] * x + c[2];
    case 3:
        return c[0] * x * x * x + c[1] * x * x + c[2] * x + c[3];
    default:
        return 0.0;
    }
}

} // namespace corvel

// Least-squares fits of the working copy: polynomials of degree 1 to 3 through
// the normal equations, and the algebraic circle x² + y² + Dx + Ey + F = 0.
#pragma once

#include <cstdint>

#include "equations.h"
#include "point.h"

namespace corvel {

class CLeastSquaresMethod : public CSimultaneousEquations {
public:
    static constexpr int32_t kFitted = 0;
    static constexpr int32_t kFailed = -1;

    // Fits y = c0 x^b + ... + cb to points[0..n-1]. Returns kFitted, or
    // kFailed for a degree outside 1 to 3 or a singular system. The
    // coefficients are then readable highest power first.
    int32_t fitPolynomial(const Point* points, int n, int degree);

    // Fits a circle; solution(0..2) = centre x, centre y, radius.
    int32_t fitCircle(const Point* points, int n);

    // Solution entry i for i < 4, else 0.
    double solution(int i) const { return (i >= 0 && i < 4) ? solution_[i] : 0.0; }

    // a x + b, a x² + b x + c or a x³ + b x² + c x + d with the coefficients
    // highest first; 0 for any other degree.
    static double evaluate(const double* coefficients, int degree, double x);

private:
    void clear();

    double matrix_[4 * 5] = {};
    double solution_[4] = {};
};

} // namespace corvel

// Linear systems for the least-squares fits: Gauss-Jordan elimination in place
// on a row-major array whose last used column is the right-hand side.
#pragma once

namespace corvel {

class CSimultaneousEquations {
public:
    // Solves rows x rows equations held in matrix (row stride `stride`
    // elements, rows + 1 used columns). Returns the determinant of the
    // coefficient part; when it is exactly 0 the array is left untouched.
    // Otherwise the last used column receives the solution.
    double solve(double* matrix, int stride, int rows);

    // The determinant by cofactor expansion: sums of integer powers stay exact
    // in double, so a singular normal system (all x equal) gives exactly 0
    // where elimination could leave a rounding residue.
    static double determinant(const double* matrix, int stride, int rows);

protected:
    // Element access within the current dimensions; outside them a read gives
    // 0 and a write does nothing.
    double at(const double* matrix, int row, int column) const;
    void put(double* matrix, int row, int column, double value) const;

    int stride_ = 0;
    int rows_ = 0;
};

} // namespace corvel

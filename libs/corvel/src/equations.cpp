/*
 * Solves small linear systems in place, testing the determinant before it changes anything. solve
 * records the stride and row count first, because at and put check their indices against them. A
 * zero determinant ends the work early; otherwise the elimination turns the coefficient part into
 * the identity and the last used column into the solution.
 */
#include "equations.h"

namespace corvel {

namespace {

constexpr int kMaxRows = 4;

// Expands along the first remaining row: the recursion drops that row by advancing the rows
// pointer and drops one column by building a shorter list. The sign follows the position in that
// list, not the original column number.
double minorDeterminant(const double* matrix, int stride, const int* rows, const int* columns, int size)
{
    if (size == 1)
        return matrix[rows[0] * stride + columns[0]];
    double sum = 0.0;
    double sign = 1.0;
    int subColumns[kMaxRows];
    for (int skip = 0; skip < size; ++skip) {
        int count = 0;
        for (int c = 0; c < size; ++c)
            if (c != skip)
                subColumns[count++] = columns[c];
        const double element = matrix[rows[0] * stride + columns[skip]];
        if (element != 0.0)
            sum += sign * element * minorDeterminant(matrix, stride, rows + 1, subColumns, size - 1);
        sign = -sign;
    }
    return sum;
}

} // namespace

double CSimultaneousEquations::determinant(const double* matrix, int stride, int rows)
{
    // The stride must leave room for the right-hand side. Unsupported sizes give 0, which solve
    // treats like a singular system.
    if (rows < 1 || rows > kMaxRows || stride < rows + 1)
        return 0.0;
    int rowIndex[kMaxRows];
    int columnIndex[kMaxRows];
    for (int i = 0; i < rows; ++i)
        rowIndex[i] = columnIndex[i] = i;
    return minorDeterminant(matrix, stride, rowIndex, columnIndex, rows);
}

double CSimultaneousEquations::at(const double* matrix, int row, int column) const
{
    if (row < 0 || row >= rows_ || column < 0 || column > rows_ || column >= stride_)
        return 0.0;
    return matrix[row * stride_ + column];
}

void CSimultaneousEquations::put(double* matrix, int row, int column, double value) const
{
    if (row < 0 || row >= rows_ || column < 0 || column > rows_ || column >= stride_)
        return;
    matrix[row * stride_ + column] = value;
}

double CSimultaneousEquations::solve(double* matrix, int stride, int rows)
{
    stride_ = stride;
    rows_ = rows;
    const double det = determinant(matrix, stride, rows);
    if (det == 0.0)
        return det;
    // Pivot on the diagonal in order, without row exchange: the normal
    // systems of the fits are symmetric positive definite when regular.
    for (int i = 0; i < rows; ++i) {
        const double pivot = at(matrix, i, i);
        // The pivot was copied beforehand because the first pass overwrites its cell with 1.
        for (int c = i; c <= rows; ++c)
            put(matrix, i, c, at(matrix, i, c) / pivot);
        // Rows above the pivot are cleared too, so no back substitution is needed. For {2, 1 | 5}
        // and {1, 3 | 10}, the first pass gives {1, 0.5 | 2.5} and {0, 2.5 | 7.5}, the second {1,
        // 0 | 1} and {0, 1 | 3}.
        for (int j = 0; j < rows; ++j) {
            if (j == i)
                continue;
            // The row's multiplier is read once, before its column is reduced.
            const double multiplier = at(matrix, j, i);
            for (int c = i; c <= rows; ++c)
                put(matrix, j, c, at(matrix, j, c) - multiplier * at(matrix, i, c));
        }
    }
    return det;
}

} // namespace corvel

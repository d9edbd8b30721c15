// The equation solver and the least-squares fits.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "least_squares.h"

namespace corvel {
namespace {

TEST(Solver, SolvesInPlaceAndReturnsTheDeterminant)
{
    // 2x + y - z = 8, -3x - y + 2z = -11, -2x + y + 2z = -3: x = 2, y = 3, z = -1.
    // The first pivot column has non-zero entries in every row, so a
    // multiplier read after its column was reduced would give a wrong answer.
    double system[3 * 5] = {2, 1, -1, 8, 0, -3, -1, 2, -11, 0, -2, 1, 2, -3, 0};
    // Each row is five wide: three coefficients, the right-hand side in column 3 and one spare
    // column. The answers replace the right-hand sides, so they are read at 3, 8 and 13.
    CSimultaneousEquations solver;
    EXPECT_DOUBLE_EQ(solver.solve(system, 5, 3), -1.0);
    EXPECT_NEAR(system[3], 2.0, 1e-12);
    EXPECT_NEAR(system[8], 3.0, 1e-12);
    EXPECT_NEAR(system[13], -1.0, 1e-12);
}

TEST(Solver, SingularSystemIsLeftUntouched)
{
    // The second row is twice the first, so the determinant is 1 * 4 - 2 * 2 = 0. The copy taken
    // before the call shows whether elimination wrote anything back.
    double system[2 * 3] = {1, 2, 3, 2, 4, 6};
    const std::vector<double> before(system, system + 6);
    CSimultaneousEquations solver;
    EXPECT_EQ(solver.solve(system, 3, 2), 0.0);
    EXPECT_EQ(std::vector<double>(system, system + 6), before);
}

std::vector<Point> along(double a, double b, double c, double d)
{
    // Gives 21 points with x from -10 to 10. Whole-number coefficients keep each y whole, so the
    // cast drops nothing and the fits can be held to 1e-9.
    std::vector<Point> points;
    for (int x = -10; x <= 10; ++x)
        points.push_back(Point{x, static_cast<int32_t>(a * x * x * x + b * x * x + c * x + d)});
    return points;
}

TEST(LeastSquares, RecoversPolynomialsHighestPowerFirst)
{
    CLeastSquaresMethod fit;
    const auto cubic = along(1, -2, 3, 4);
    ASSERT_EQ(fit.fitPolynomial(cubic.data(), static_cast<int>(cubic.size()), 3), 0);
    EXPECT_NEAR(fit.solution(0), 1, 1e-9);
    EXPECT_NEAR(fit.solution(1), -2, 1e-9);
    EXPECT_NEAR(fit.solution(2), 3, 1e-9);
    EXPECT_NEAR(fit.solution(3), 4, 1e-9);
    // An index past the fitted degree reads as zero.
    EXPECT_EQ(fit.solution(4), 0.0);

    const auto quadratic = along(0, 3, -1, 7);
    ASSERT_EQ(fit.fitPolynomial(quadratic.data(), static_cast<int>(quadratic.size()), 2), 0);
    EXPECT_NEAR(fit.solution(0), 3, 1e-9);
    EXPECT_NEAR(fit.solution(2), 7, 1e-9);
    // The same object held the cubic's constant 4 at this index, so a zero shows that a
    // lower-degree fit leaves no remnant of the one before.
    EXPECT_EQ(fit.solution(3), 0.0);
}

TEST(LeastSquares, RefusesBadDegreesAndSingularSystems)
{
    CLeastSquaresMethod fit;
    const auto points = along(0, 0, 1, 0);
    // Degrees 4 and 0 are refused although the 21 points themselves are good.
    EXPECT_EQ(fit.fitPolynomial(points.data(), static_cast<int>(points.size()), 4), -1);
    EXPECT_EQ(fit.fitPolynomial(points.data(), static_cast<int>(points.size()), 0), -1);
    // Every x equal: the normal matrix is exactly singular.
    const std::vector<Point> vertical = {{5, 1}, {5, 9}, {5, 20}, {5, 31}};
    EXPECT_EQ(fit.fitPolynomial(vertical.data(), 4, 1), -1);
    // One point cannot fix both slope and intercept.
    EXPECT_EQ(fit.fitPolynomial(vertical.data(), 1, 1), -1);
}

TEST(LeastSquares, FitsCircles)
{
    // Takes 24 points, one each 15 degrees. Rounding moves a coordinate by up to half a pixel,
    // hence the wide tolerance of 0.5.
    std::vector<Point> points;
    for (int degrees = 0; degrees < 360; degrees += 15) {
        const double angle = degrees * 3.14159265358979 / 180.0;
        points.push_back(Point{static_cast<int32_t>(std::lround(120 + 80 * std::cos(angle))),
                               static_cast<int32_t>(std::lround(-40 + 80 * std::sin(angle)))});
    }
    CLeastSquaresMethod fit;
    ASSERT_EQ(fit.fitCircle(points.data(), static_cast<int>(points.size())), 0);
    EXPECT_NEAR(fit.solution(0), 120, 0.5);
    EXPECT_NEAR(fit.solution(1), -40, 0.5);
    EXPECT_NEAR(fit.solution(2), 80, 0.5);
    // No finite circle passes through three points on one line, so the fit must fail.
    const std::vector<Point> collinear = {{0, 0}, {1, 1}, {2, 2}};
    EXPECT_EQ(fit.fitCircle(collinear.data(), 3), -1);
}

} // namespace
} // namespace corvel

// The stencils of the differentiator and corDifferentiate's selection rule.
#include <gtest/gtest.h>

#include <cmath>

#include "differentiation.h"
#include "test_support.h"

namespace corvel::testing {
namespace {

double square(double x, void*)
{
    // The user pointer goes unused, so requests built on this function can pass nullptr.
    return x * x;
}

double power(double x, void* user)
{
    // The degree is read through user as an int, so callers must pass the address of a live int,
    // as the case loop does with &c.degree.
    return std::pow(x, *static_cast<const int*>(user));
}

TEST(Differentiation, StencilsOnPolynomials)
{
    // Central stencils of p points are exact for polynomials of degree below
    // p; the 2-point stencil is the backward difference.
    struct Case {
        // Apart from the first row, degree is points - 1, the highest the stencil still gets
        // exactly, and expected is degree * x^(degree - 1): for 5 points at 1.5 that is 4 * 1.5^3
        // = 13.5. The 2-point row expects the backward difference, (9 - 6.25) / 0.5 = 5.5, not the
        // true slope 6.
        int points;
        int degree;
        double x, h, expected;
    } cases[] = {
        {2, 2, 3.0, 0.5, 5.5},
        {3, 2, 3.0, 0.5, 6.0},
        {5, 4, 1.5, 0.25, 4 * 3.375},
        {7, 6, 1.2, 0.1, 6 * std::pow(1.2, 5)},
        {9, 8, 0.9, 0.1, 8 * std::pow(0.9, 7)},
        {11, 10, 1.1, 0.05, 10 * std::pow(1.1, 9)},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.points);
        CDifferentiation differentiation;
        ASSERT_TRUE(differentiation.select(c.points));
        // The tolerance scales with the expected value, leaving room for rounding only.
        EXPECT_NEAR(differentiation.derivative(power, &c.degree, c.x, c.h), c.expected,
                    1e-7 * std::fabs(c.expected));
    }
}

TEST(Differentiation, RequestsSelectTheStencilForLaterStrokes)
{
    Corvel corvel;
    CorDerivativeRequest request{3.0, 2, 0.5, square, nullptr};
    // Exact comparison works because 3.0, 0.5 and their squares have exact binary forms.
    EXPECT_EQ(corvel.app.differentiate(&request), 5.5);
    request.points = 3;
    EXPECT_EQ(corvel.app.differentiate(&request), 6.0);

    request.points = 11;
    EXPECT_NEAR(corvel.app.differentiate(&request), 6.0, 1e-9);
    EXPECT_EQ(corvel.app.selectedStencil(), 11);
    // An unsupported count yields 0.0 and must leave the earlier choice of 11 in place.
    for (int32_t unsupported : {4, 0, 1, 13, -3}) {
        request.points = unsupported;
        EXPECT_EQ(corvel.app.differentiate(&request), 0.0);
        EXPECT_EQ(corvel.app.selectedStencil(), 11);
    }
    // 5 is a supported count, so a selection still at 11 shows that a request without a function
    // changes nothing.
    request.points = 5;
    request.function = nullptr;
    EXPECT_EQ(corvel.app.differentiate(&request), 0.0);
    EXPECT_EQ(corvel.app.differentiate(nullptr), 0.0);
    EXPECT_EQ(corvel.app.selectedStencil(), 11);

    // The 11 here is the sampling interval, not a point count; initializing puts the stencil back
    // to 3.
    const CorInitialization init{11, 0};
    corvel.app.initialize(&init);
    EXPECT_EQ(corvel.app.selectedStencil(), 3);
}

} // namespace
} // namespace corvel::testing

/*
 * Decides whether a stroke is close enough to a shape, through separate checks of where its bends
 * lie, how its heights or ends match, and how far it strays from the fitted curve. The checks
 * share no state; each returns 0 or its own negative code. cp holds indices into p. residualTest
 * expects polynomial coefficients lowest power first, or a circle's centre x, centre y and radius.
 */
#include "shape_tests.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvel {

namespace {

constexpr int32_t kPassed = 0;
constexpr int32_t kErrorTurn = -504;
constexpr int32_t kErrorEnds = -505;
constexpr int32_t kErrorResidual = -580;

int64_t gap(int32_t a, int32_t b)
{
    // Widening before the subtraction keeps the difference of two extreme int32 values from
    // overflowing.
    return std::llabs(static_cast<int64_t>(a) - static_cast<int64_t>(b));
}

} // namespace

int32_t changePointPositionTest(const Point* p, const int32_t* cp, int n, int parts)
{
    // Holds the start, the bends and the end, so parts can be at most 3. Two parts with a bend at
    // 10 and n = 30 give 0, 10, 29.
    int boundaries[4] = {0, 0, 0, 0};
    for (int j = 0; j < parts - 1; ++j)
        boundaries[j + 1] = cp[j];
    boundaries[parts] = n - 1;
    const double low = parts == 2 ? 0.25 : 0.15;
    const double high = parts == 2 ? 0.75 : 0.85;
    // Each bend is judged between its neighbours: with three parts, the first between the start
    // and the second bend, the second between the first bend and the end.
    for (int j = 0; j + 2 <= parts; ++j) {
        const int64_t total = gap(p[boundaries[j + 2]].x, p[boundaries[j]].x);
        const int64_t part = gap(p[boundaries[j + 1]].x, p[boundaries[j]].x);
        // Both limits are truncated and exclusive. For two parts and a total of 101 they are 25
        // and 75, so 26 to 74 pass; a total of 0 always fails.
        const double lowest = std::trunc(static_cast<double>(total) * low);
        const double highest = std::trunc(static_cast<double>(total) * high);
        if (!(lowest < static_cast<double>(part) && static_cast<double>(part) < highest))
            return kErrorTurn;
        const int c = boundaries[j + 1];
        // The samples two places either side of the bend, clamped to the track, may lie at most 60
        // pixels apart in x.
        if (gap(p[std::min(c + 2, n - 1)].x, p[std::max(c - 2, 0)].x) > 60)
            return kErrorTurn;
    }
    return kPassed;
}

int32_t endTest(const Point* p, const int32_t* cp, int n, ShapeKind shape)
{
    switch (shape) {
    case kShapeOneBend: {
        const int64_t rise = gap(p[0].y, p[cp[0]].y);
        const int64_t fall = gap(p[cp[0]].y, p[n - 1].y);
        // Both sides of the bend must be nearly equal in height: 100 against 129 passes, 100
        // against 130 fails.
        return std::llabs(rise - fall) < 30 ? kPassed : kErrorEnds;
    }
    case kShapeTwoBends: {
        const int64_t first = gap(p[0].y, p[cp[0]].y);
        const int64_t middle = gap(p[cp[0]].y, p[cp[1]].y);
        const int64_t last = gap(p[cp[1]].y, p[n - 1].y);
        return (std::llabs(first - middle) < 30 && std::llabs(middle - last) < 40) ? kPassed : kErrorEnds;
    }
    case kShapeCircle:
        return (gap(p[0].x, p[n - 1].x) < 50 && gap(p[0].y, p[n - 1].y) < 50) ? kPassed : kErrorEnds;
    // Any other shape, the line included, gets the failure code.
    default:
        return kErrorEnds;
    }
}

int32_t residualTest(const Point* p, const int32_t* cp, int n, ShapeKind shape, const double c[4])
{
    int step = 0;
    double scale = 0.0;
    double percent = 0.0;
    switch (shape) {
    case kShapeLine:
        // Dividing n sets how many samples are checked: 60 points give a step of 10 and six
        // checks.
        step = n / 6, scale = 100.0, percent = 12.0;
        break;
    case kShapeOneBend:
        // The allowance grows with the height of the bend: 200 pixels allow 32.
        step = n / 12, scale = static_cast<double>(gap(p[cp[0]].y, p[0].y)), percent = 16.0;
        break;
    case kShapeTwoBends:
        step = n / 18, scale = static_cast<double>(gap(p[cp[0]].y, p[cp[1]].y)), percent = 28.0;
        break;
    case kShapeCircle:
        step = n / 24, scale = c[2], percent = 46.0;
        break;
    }
    // A line may stray 12 px, a curve a share of its height, a circle 46 % of
    // its radius.
    const double threshold = truncateToInt(scale / 100.0 * percent);
    // The minimum sample counts make step at least 1; the guard keeps the loop
    // finite for any caller.
    step = std::max(step, 1);
    for (int k = 0; k < n; k += step) {
        const double x = p[k].x;
        const double y = p[k].y;
        double residual;
        if (shape == kShapeCircle) {
            // A sample left or right of the circle would put acos outside its domain, so it is
            // compared with the circle's nearest side point instead.
            const double t = std::clamp((x - c[0]) / c[2], -1.0, 1.0);
            const double angle = std::acos(t);
            // Each x has two heights on the circle, and the nearer one counts. With centre (100,
            // 100), radius 50 and x = 130, the cosine is 0.6 and the heights are 140 and 60.
            residual = std::min(std::fabs(y - (c[1] + c[2] * std::sin(angle))),
                                std::fabs(y - (c[1] + c[2] * std::sin(angle + std::numbers::pi))));
        } else {
            const double fitted = std::trunc(c[0] + c[1] * x + c[2] * x * x + c[3] * x * x * x);
            residual = std::fabs(y - fitted);
        }
        // A fit gone to NaN matches nothing.
        if (!(residual <= threshold))
            return kErrorResidual;
    }
    return kPassed;
}

} // namespace corvel

#include "tolerant_analysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "least_squares.h"

namespace corvel {

namespace {

constexpr int kResampled = 64;
constexpr double kPi = std::numbers::pi;

struct Vector {
    double x = 0.0;
    double y = 0.0;
};

double length(Vector a, Vector b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

struct Resampled {
    std::array<Vector, kResampled> points{};
    std::array<double, kCapacity> sampleArc{}; // arc length at each sample
    double length = 0.0;
};

// Points at equal arc-length steps along the polyline of the samples.
Resampled resample(const Point* samples, int n)
{
    Resampled r;
    r.sampleArc[0] = 0.0;
    for (int i = 1; i < n; ++i)
        r.sampleArc[i] = r.sampleArc[i - 1] + length({double(samples[i - 1].x), double(samples[i - 1].y)},
                                                     {double(samples[i].x), double(samples[i].y)});
    r.length = r.sampleArc[n - 1];
    int segment = 1;
    for (int k = 0; k < kResampled; ++k) {
        const double at = r.length * k / (kResampled - 1);
        while (segment < n - 1 && r.sampleArc[segment] < at)
            ++segment;
        const double start = r.sampleArc[segment - 1];
        const double span = r.sampleArc[segment] - start;
        const double t = span > 0.0 ? std::clamp((at - start) / span, 0.0, 1.0) : 0.0;
        const Point& a = samples[segment - 1];
        const Point& b = samples[segment];
        // In doubles: the difference of two extreme 32-bit coordinates does not fit an int.
        r.points[k] = Vector{a.x + (double(b.x) - a.x) * t, a.y + (double(b.y) - a.y) * t};
    }
    return r;
}

// The sample whose arc length is nearest to resampled point k.
int32_t sampleAt(const Resampled& r, int n, int k)
{
    const double at = r.length * k / (kResampled - 1);
    int best = 0;
    for (int i = 1; i < n; ++i)
        if (std::fabs(r.sampleArc[i] - at) < std::fabs(r.sampleArc[best] - at))
            best = i;
    return best;
}

// Signed turning at each inner resampled point; positive is clockwise on the
// screen (y grows downward).
std::array<double, kResampled> turning(const Resampled& r)
{
    std::array<double, kResampled> turns{};
    for (int i = 1; i + 1 < kResampled; ++i) {
        const Vector a{r.points[i].x - r.points[i - 1].x, r.points[i].y - r.points[i - 1].y};
        const Vector b{r.points[i + 1].x - r.points[i].x, r.points[i + 1].y - r.points[i].y};
        turns[i] = std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
    }
    return turns;
}

// Largest distance of the resampled points from the polyline through the
// given resampled indices.
double polylineDeviation(const Resampled& r, const int* corners, int count)
{
    double worst = 0.0;
    for (int piece = 0; piece + 1 < count; ++piece) {
        const Vector a = r.points[corners[piece]];
        const Vector b = r.points[corners[piece + 1]];
        const double span = length(a, b);
        for (int i = corners[piece]; i <= corners[piece + 1]; ++i) {
            const Vector p = r.points[i];
            const double distance =
                span > 0.0 ? std::fabs((b.x - a.x) * (a.y - p.y) - (a.x - p.x) * (b.y - a.y)) / span
                           : length(a, p);
            worst = std::max(worst, distance);
        }
    }
    return worst;
}

// Largest distance, across the main axis, of the resampled points from the
// polynomial of the given degree fitted to them.
template <typename Along, typename Across>
double curveDeviation(const Resampled& r, Classifier& classifier, Along along, Across across, int degree)
{
    std::array<Point, kResampled> points;
    for (int i = 0; i < kResampled; ++i)
        points[i] = Point{truncateToInt(std::round(along(r.points[i]))),
                          truncateToInt(std::round(across(r.points[i])))};
    if (classifier.fit.fitPolynomial(points.data(), kResampled, degree) != CLeastSquaresMethod::kFitted)
        return 1e300;
    double coefficients[4];
    for (int i = 0; i < 4; ++i)
        coefficients[i] = classifier.fit.solution(i);
    double worst = 0.0;
    for (int i = 0; i < kResampled; ++i)
        worst = std::max(worst,
                         std::fabs(across(r.points[i]) -
                                   CLeastSquaresMethod::evaluate(coefficients, degree, along(r.points[i]))));
    return worst;
}

int firstDirection(bool horizontal, double sense)
{
    return horizontal ? (sense > 0 ? 0 : 1) : (sense > 0 ? 2 : 3);
}

struct Outcome {
    int32_t error = COR_OK;
    int32_t type = COR_TYPE_NONE;
};

Outcome circleOutcome(const Resampled& r, const Point* samples, int n, const StrokeOptions& options,
                      Classifier& classifier, double totalTurn, double coefficients[4], int32_t* changePoints)
{
    if (classifier.fit.fitCircle(samples, n) != CLeastSquaresMethod::kFitted)
        return {COR_ERROR_NO_SHAPE};
    for (int i = 0; i < 3; ++i)
        coefficients[i] = classifier.fit.solution(i);
    coefficients[3] = 0.0;
    const Vector centre{coefficients[0], coefficients[1]};
    const double radius = coefficients[2];
    double squares = 0.0;
    for (const Vector& p : r.points) {
        const double off = length(centre, p) - radius;
        squares += off * off;
    }
    if (!(std::sqrt(squares / kResampled) <= 0.16 * radius))
        return {COR_ERROR_RESIDUAL};

    // The leftmost, rightmost, topmost and bottommost points stand for the
    // strict chain's change points, in drawing order; one at the very start
    // is met again at the end, as the strict chain finds it on the run-on.
    std::array<int, 4> extremes = {0, 0, 0, 0};
    for (int i = 1; i < kResampled; ++i) {
        const Vector& p = r.points[i];
        if (p.x < r.points[extremes[0]].x)
            extremes[0] = i;
        if (p.y < r.points[extremes[1]].y)
            extremes[1] = i;
        if (p.x > r.points[extremes[2]].x)
            extremes[2] = i;
        if (p.y > r.points[extremes[3]].y)
            extremes[3] = i;
    }
    auto drawingOrder = [](int index) { return index < 4 ? index + kResampled : index; };
    std::sort(extremes.begin(), extremes.end(),
              [&](int a, int b) { return drawingOrder(a) < drawingOrder(b); });
    int32_t code = totalTurn > 0 ? 128 : 1152;
    if (options.circleStartDirection)
        code += r.points[extremes[1]].y > r.points[extremes[0]].y ? 0x1000 : 0x2000;
    for (int i = 0; i < 4; ++i)
        changePoints[i] = sampleAt(r, n, extremes[i]);
    return {COR_OK, code};
}

} // namespace

void analyseTolerantly(const Point* samples, int n, const StrokeOptions& options, Classifier& classifier,
                       StrokeWorkspace& workspace, CorResult& result)
{
    result.type = COR_TYPE_NONE;
    result.changeCount = 0;
    result.swapped = 0;
    for (double& coefficient : result.coef)
        coefficient = 0.0;
    auto finish = [&](Outcome outcome) {
        result.error = outcome.error;
        result.type = outcome.error == COR_OK ? outcome.type : COR_TYPE_NONE;
    };
    if (n < 5) {
        finish({COR_ERROR_TOO_FEW});
        return;
    }
    const Resampled r = resample(samples, n);
    double left = r.points[0].x, right = left, top = r.points[0].y, bottom = top;
    for (const Vector& p : r.points) {
        left = std::min(left, p.x), right = std::max(right, p.x);
        top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    }
    const double width = right - left;
    const double height = bottom - top;
    const double size = std::hypot(width, height);
    if (r.length < 30.0 || size < 20.0) {
        finish({COR_ERROR_TOO_FEW});
        return;
    }

    const auto turns = turning(r);
    double totalTurn = 0.0;
    double sharpest = 0.0;
    for (int i = 1; i + 1 < kResampled; ++i)
        totalTurn += turns[i];
    // The sharpest bend over a tenth of the stroke, leaving out the ends,
    // where a pen or mouse often hooks as it lands or lifts.
    for (int i = 4; i + 6 < kResampled - 4; ++i) {
        double window = 0.0;
        for (int j = i; j < i + 6; ++j)
            window += turns[j];
        sharpest = std::max(sharpest, std::fabs(window));
    }
    const Vector start = r.points[0];
    const Vector end = r.points[kResampled - 1];
    const double gap = length(start, end);

    // A stroke that comes back to its start after turning about once around.
    if (gap < 0.35 * size && std::fabs(totalTurn) > 1.5 * kPi) {
        result.changeCount = 4;
        const bool round = std::fabs(totalTurn) < 2.9 * kPi &&
                           std::min(width, height) >= 0.5 * std::max(width, height) && sharpest <= 1.5;
        if (!round) {
            finish({COR_ERROR_RESIDUAL});
            return;
        }
        finish(circleOutcome(r, samples, n, options, classifier, totalTurn, result.coef,
                             workspace.changePoints.data()));
        return;
    }

    // Progress along the main axis, from start to end.
    const bool horizontal = std::fabs(end.x - start.x) >= std::fabs(end.y - start.y);
    const double sense = (horizontal ? end.x - start.x : end.y - start.y) >= 0 ? 1.0 : -1.0;
    auto along = [&](const Vector& p) { return sense * (horizontal ? p.x : p.y); };
    auto across = [&](const Vector& p) { return horizontal ? p.y : p.x; };
    const double extent = along(end) - along(start);
    double forward = 0.0, backward = 0.0;
    for (int i = 1; i < kResampled; ++i) {
        const double step = along(r.points[i]) - along(r.points[i - 1]);
        (step > 0 ? forward : backward) += std::fabs(step);
    }
    result.swapped = horizontal ? 0 : 1;
    for (int i = 0; i < n; ++i)
        workspace.copy[i] = horizontal ? samples[i] : Point{samples[i].y, samples[i].x};
    if (extent < 20.0 || backward > 0.12 * forward) {
        finish({COR_ERROR_NO_SHAPE});
        return;
    }

    // Turns: reversals of the cross coordinate by more than the hysteresis.
    const double hysteresis = std::max(0.09 * extent, 6.0);
    int corners[kMaxChangePoints + 2] = {0};
    int turnCount = 0;
    int direction = 0;
    int extremeIndex = 0;
    double extreme = across(start);
    for (int i = 1; i < kResampled; ++i) {
        const double v = across(r.points[i]);
        if (direction == 0) {
            if (std::fabs(v - across(start)) >= hysteresis)
                direction = v > across(start) ? 1 : -1, extreme = v, extremeIndex = i;
            continue;
        }
        if ((v - extreme) * direction > 0) {
            extreme = v, extremeIndex = i;
        } else if ((extreme - v) * direction >= hysteresis) {
            if (turnCount < kMaxChangePoints)
                corners[1 + turnCount] = extremeIndex;
            ++turnCount;
            direction = -direction, extreme = v, extremeIndex = i;
        }
    }
    const int kept = std::min(turnCount, kMaxChangePoints);
    result.changeCount = kept;
    for (int i = 0; i < kept; ++i)
        workspace.changePoints[i] = sampleAt(r, n, corners[1 + i]);
    if (turnCount > 2) {
        result.error = COR_OK;
        result.type = COR_TYPE_UNSUPPORTED;
        return;
    }
    corners[1 + turnCount] = kResampled - 1;

    // Fitted coefficients for the overlay, as the strict chain reports them.
    if (classifier.fit.fitPolynomial(workspace.copy.data(), n, turnCount + 1) == CLeastSquaresMethod::kFitted)
        for (int i = 0; i <= turnCount + 1; ++i)
            result.coef[i] = classifier.fit.solution(i);
    const std::array<double, 8> overlay = {
        result.coef[0], result.coef[1], result.coef[2], result.coef[3], 0, 0, 0, 0};

    const double chord = length(start, end);
    if (turnCount == 0) {
        if (polylineDeviation(r, corners, 2) > 0.1 * chord + 3.0) {
            finish({COR_ERROR_RESIDUAL});
            return;
        }
        const double dAlong = horizontal ? end.x - start.x : end.y - start.y;
        const double dAcross = horizontal ? end.y - start.y : end.x - start.x;
        const double slope = dAlong != 0.0 ? dAcross / dAlong : 0.0;
        // A hand holds a line within about 10 degrees of the axis it means.
        if (options.straightDetection && std::fabs(slope) < 0.176) {
            constexpr int32_t kStraight[4] = {0, 256, 512, 768};
            finish({COR_OK, kStraight[firstDirection(horizontal, sense)]});
            return;
        }
        const bool rightward = end.x > start.x, leftward = end.x < start.x;
        const bool downward = end.y > start.y, upward = end.y < start.y;
        // The slope in screen terms: dy/dx for a horizontal stroke, dx/dy for a vertical one.
        int32_t code = COR_TYPE_NONE;
        if (slope < 0)
            code = (rightward || upward) ? 1 : ((leftward || downward) ? 257 : COR_TYPE_NONE);
        else if (slope > 0)
            code = (rightward || downward) ? 513 : ((leftward || upward) ? 769 : COR_TYPE_NONE);
        if (code != COR_TYPE_NONE)
            code = applyLineMode(code, slope, result.swapped, options.lineMode);
        finish(code == COR_TYPE_NONE ? Outcome{COR_ERROR_NO_SHAPE} : Outcome{COR_OK, code});
        return;
    }

    // One or two bends: comparable heights, turns inside and narrow, and the
    // stroke close to the polyline through its ends and turns.
    double heights[3] = {0, 0, 0};
    int signs[3] = {0, 0, 0};
    double tallest = 0.0, lowest = 1e300;
    for (int j = 0; j <= turnCount; ++j) {
        const double rise = across(r.points[corners[j + 1]]) - across(r.points[corners[j]]);
        heights[j] = std::fabs(rise);
        // The sign of the slope in the fitted variable's own direction.
        signs[j] = (rise * sense) > 0 ? 1 : -1;
        tallest = std::max(tallest, heights[j]);
        lowest = std::min(lowest, heights[j]);
    }
    if (lowest < (turnCount == 1 ? 0.12 : 0.3) * tallest) {
        finish({COR_ERROR_ENDS});
        return;
    }
    for (int j = 1; j <= turnCount; ++j) {
        const double at = (along(r.points[corners[j]]) - along(start)) / extent;
        if (at < 0.08 || at > 0.92) {
            finish({COR_ERROR_TURN});
            return;
        }
        // A turn that stays at its height for long is a corner of a bracket.
        const double level = across(r.points[corners[j]]);
        int first = corners[j], last = corners[j];
        while (first > 0 && std::fabs(across(r.points[first - 1]) - level) <= 0.1 * tallest)
            --first;
        while (last + 1 < kResampled && std::fabs(across(r.points[last + 1]) - level) <= 0.1 * tallest)
            ++last;
        if (along(r.points[last]) - along(r.points[first]) > 0.4 * extent) {
            finish({COR_ERROR_TURN});
            return;
        }
    }
    // Close to the polyline through ends and turns (a hand's V or N), or to
    // a parabola or cubic (a smooth arch or wave). A low, wide bend that is
    // neither, like a brace, is no shape.
    const double polyline = polylineDeviation(r, corners, turnCount + 2);
    const double smooth = curveDeviation(r, classifier, along, across, turnCount + 1);
    const bool tall = tallest >= 0.6 * extent;
    if (!(smooth <= 0.15 * tallest + 2.0 || polyline <= (tall ? 0.27 : 0.15) * tallest + 3.0)) {
        finish({COR_ERROR_RESIDUAL});
        return;
    }
    const int variant = firstDirection(horizontal, sense);
    constexpr int32_t kFallingFirst[2][4] = {{2, 258, 1026, 1282}, {3, 259, 1027, 1283}};
    constexpr int32_t kRisingFirst[2][4] = {{514, 770, 1538, 1794}, {515, 771, 1539, 1795}};
    std::copy(overlay.begin(), overlay.end(), result.coef);
    finish({COR_OK,
            signs[0] < 0 ? kFallingFirst[turnCount - 1][variant] : kRisingFirst[turnCount - 1][variant]});
}

} // namespace corvel

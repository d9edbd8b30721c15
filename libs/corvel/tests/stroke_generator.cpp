/*
 * Builds synthetic strokes in two stages: shape functions return closures that map u in [0, 1] to
 * a point, and trace walks such a closure and emits rounded integer points. The closures capture
 * their parameters by value, so a curve stays valid after the call that built it and can be
 * wrapped by transposed. jittered and still work on point lists instead, so jitter is added after
 * tracing and does not disturb the spacing by arc length. No state survives a call.
 */
#include "stroke_generator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace corvel::testing {

Curve line(double x0, double y0, double x1, double y1)
{
    return [=](double u) { return std::pair{x0 + (x1 - x0) * u, y0 + (y1 - y0) * u}; };
}

Curve polyline(std::vector<std::pair<double, double>> corners)
{
    return [corners](double u) {
        const double pieces = static_cast<double>(corners.size() - 1);
        // Needs two corners or more, since the unsigned sizes would wrap below that. The clamp
        // serves u = 1: with three corners u * pieces is 2, piece is held at 1 and v becomes 1,
        // which is the last corner.
        const size_t piece = std::min(static_cast<size_t>(u * pieces), corners.size() - 2);
        const double v = u * pieces - static_cast<double>(piece);
        const auto [x0, y0] = corners[piece];
        const auto [x1, y1] = corners[piece + 1];
        return std::pair{x0 + (x1 - x0) * v, y0 + (y1 - y0) * v};
    };
}

Curve parabola(double x0, double x1, double baseY, double rise, double vertexAt, double tilt)
{
    return [=](double u) {
        // -1 .. 1 with the vertex at 0, each side scaled to its own width.
        const double s = u < vertexAt ? (u - vertexAt) / vertexAt : (u - vertexAt) / (1.0 - vertexAt);
        // s is -1 and 1 at the ends, giving baseY there before the tilt, and 0 at the vertex,
        // giving baseY - rise.
        return std::pair{x0 + (x1 - x0) * u, baseY - rise * (1.0 - s * s) + tilt * u};
    };
}

Curve sine(double x0, double x1, double baseY, double amplitude, double halfTurns)
{
    return [=](double u) {
        return std::pair{x0 + (x1 - x0) * u, baseY + amplitude * std::cos(u * halfTurns * std::numbers::pi)};
    };
}

Curve cubic(double x0, double x1, double baseY, double amplitude)
{
    return [=](double u) {
        const double t = 4.0 * u - 2.0;
        // At u = 0, t = -2 gives baseY + amplitude; at u = 0.25, t = -1 gives baseY - amplitude,
        // the first turn.
        return std::pair{x0 + (x1 - x0) * u, baseY - amplitude * (t * t * t - 3.0 * t) / 2.0};
    };
}

Curve circle(double cx, double cy, double radius, double startAngle, bool clockwise, double overrun)
{
    const double sweep = (2.0 * std::numbers::pi + overrun) * (clockwise ? 1.0 : -1.0);
    // With y growing downward, an increasing angle runs clockwise on the screen.
    return [=](double u) {
        const double angle = startAngle + sweep * u;
        return std::pair{cx + radius * std::cos(angle), cy + radius * std::sin(angle)};
    };
}

Curve transposed(Curve curve)
{
    return [curve](double u) {
        const auto [x, y] = curve(u);
        return std::pair{y, x};
    };
}

std::vector<Point> trace(const Curve& curve, double speed)
{
    constexpr int kSteps = 20000;
    std::vector<Point> positions;
    auto [x, y] = curve(0.0);
    positions.push_back(Point{static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y))});
    double travelled = 0.0;
    double nextMark = speed;
    for (int step = 1; step <= kSteps; ++step) {
        const auto [nx, ny] = curve(static_cast<double>(step) / kSteps);
        travelled += std::hypot(nx - x, ny - y);
        x = nx;
        y = ny;
        // The last step always emits the end point, so the final gap may be shorter than speed: a
        // 300 px line at speed 7 has its last mark at 294 and then ends at 300.
        if (travelled >= nextMark || step == kSteps) {
            positions.push_back(
                Point{static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y))});
            // Advancing from the mark, not from travelled, keeps the small overshoot of each step
            // from adding up.
            nextMark += speed;
        }
    }
    return positions;
}

std::vector<Point> jittered(std::vector<Point> positions, int amplitude, unsigned seed)
{
    // A fresh generator per call makes the result depend on the arguments alone, so a failing seed
    // can be replayed with the same standard library.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> offset(-amplitude, amplitude);
    for (Point& position : positions) {
        position.x += offset(random);
        position.y += offset(random);
    }
    return positions;
}

std::vector<Point> still(Point at, int count)
{
    return std::vector<Point>(static_cast<size_t>(count), at);
}

} // namespace corvel::testing

// Strokes built from shapes: a curve traced at a steady speed, one cursor
// position per timer tick, rounded to whole pixels. Tests and the benchmark
// describe strokes by shape (a line, a parabola, a sine, a circle) instead of
// hand-typed coordinates.
#pragma once

#include <functional>
#include <vector>

#include "point.h"

namespace corvel::testing {

// A curve in client pixels over u in [0, 1], in drawing order.
using Curve = std::function<std::pair<double, double>(double u)>;

Curve line(double x0, double y0, double x1, double y1);
// Straight pieces through the corners, equally long in u.
Curve polyline(std::vector<std::pair<double, double>> corners);
// From x0 to x1 (either way), the vertex `rise` pixels above the start on the
// screen (negative: below) at fraction vertexAt of the way; the end lies
// `tilt` pixels below the start.
Curve parabola(double x0, double x1, double baseY, double rise, double vertexAt = 0.5, double tilt = 0.0);
// y = baseY + amplitude * cos(phase) with the phase running 0 to halfTurns * pi,
// x from x0 to x1: a positive amplitude starts low on the screen and rises.
Curve sine(double x0, double x1, double baseY, double amplitude, double halfTurns);
// x from x0 to x1, y = baseY - amplitude * (t^3 - 3t) / 2 for t from -2 to 2:
// two turns at a quarter and three quarters of the width, all three rises and
// falls `2 * amplitude` high; a positive amplitude starts low and rises.
Curve cubic(double x0, double x1, double baseY, double amplitude);
// Starting at startAngle (0 = right, pi/2 = bottom on the screen), one whole
// turn plus `overrun` radians, clockwise or counter-clockwise on the screen.
Curve circle(double cx, double cy, double radius, double startAngle, bool clockwise, double overrun = 0.0);
// Exchanges x and y: turns a horizontal shape into a vertical one.
Curve transposed(Curve curve);

// The cursor position at every tick when the curve is traced at `speed`
// pixels per tick (by arc length).
std::vector<Point> trace(const Curve& curve, double speed);

// Adds a deterministic jitter of up to `amplitude` pixels in each axis.
std::vector<Point> jittered(std::vector<Point> positions, int amplitude, unsigned seed);

// `count` ticks with the cursor at one place.
std::vector<Point> still(Point at, int count);

} // namespace corvel::testing

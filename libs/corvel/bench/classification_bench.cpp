// Classifying one stroke of 100 samples, per shape: everything corStop does
// after the timer has stopped (flags, working copy, change points, tests,
// fit and classification), strict and tolerant.
#include <benchmark/benchmark.h>

#include <cmath>

#include "analysis.h"
#include "differentiation.h"
#include "least_squares.h"
#include "stroke_generator.h"
#include "tolerant_analysis.h"

namespace {

using namespace corvel;
using namespace corvel::testing;

// Traces the curve at the speed that gives exactly 100 positions.
std::vector<Point> hundredSamples(const Curve& curve)
{
    // The length is summed over 10000 short chords and divided by 99, because 100 positions have
    // 99 gaps: a 600-pixel line gets steps of about 6.06 pixels.
    double length = 0.0;
    auto [x, y] = curve(0.0);
    for (int i = 1; i <= 10000; ++i) {
        const auto [nx, ny] = curve(i / 10000.0);
        length += std::hypot(nx - x, ny - y);
        x = nx, y = ny;
    }
    std::vector<Point> positions = trace(curve, length / 99.0);
    // Rounding in the step can leave the trace a position short or long; cutting or repeating the
    // last position makes the count of 100 passed below hold.
    positions.resize(100, positions.back());
    return positions;
}

void classify(benchmark::State& state, const Curve& curve, int32_t expectedType, bool tolerant = false)
{
    const std::vector<Point> samples = hundredSamples(curve);
    CDifferentiation differentiation;
    differentiation.select(3);
    CLeastSquaresMethod fit;
    Classifier classifier{fit, differentiation, nullptr};
    StrokeOptions options;
    // The flat line gets code 0 only with this flag. The slanted line has a slope of -1, outside
    // the flat band, and still gets code 1.
    options.straightDetection = true;
    StrokeWorkspace workspace;
    CorResult result{};
    for (auto _ : state) {
        if (tolerant)
            analyseTolerantly(samples.data(), 100, options, classifier, workspace, result);
        else
            analyseStroke(samples.data(), 100, options, classifier, workspace, result);
        benchmark::DoNotOptimize(result);
    }
    // Each pass classifies the same samples, so checking the last result is enough, and outside
    // the loop the check costs no measured time.
    if (result.type != expectedType)
        state.SkipWithError("the stroke did not classify as its shape");
}

} // namespace

BENCHMARK_CAPTURE(classify, straight_line, line(100, 200, 700, 200), 0);
BENCHMARK_CAPTURE(classify, slanted_line, line(100, 500, 500, 100), 1);
BENCHMARK_CAPTURE(classify, one_bend, parabola(100, 500, 400, 250), 2);
BENCHMARK_CAPTURE(classify, two_bends, cubic(100, 700, 300, 100), 3);
// 128 is the plain clockwise code, since circleStartDirection stays off in classify.
BENCHMARK_CAPTURE(classify, circle, circle(300, 300, 150, 0.785, true), 128);
BENCHMARK_CAPTURE(classify, tolerant_straight_line, line(100, 200, 700, 200), 0, true);
BENCHMARK_CAPTURE(classify, tolerant_slanted_line, line(100, 500, 500, 100), 1, true);
BENCHMARK_CAPTURE(classify, tolerant_one_bend, parabola(100, 500, 400, 250), 2, true);
BENCHMARK_CAPTURE(classify, tolerant_two_bends, cubic(100, 700, 300, 100), 3, true);
BENCHMARK_CAPTURE(classify, tolerant_circle, circle(300, 300, 150, 0.785, true), 128, true);

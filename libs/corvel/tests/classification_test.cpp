// Whole strokes through sampler, change points, tests and classification: one
// row per shape code and per error code.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "stroke_generator.h"
#include "test_support.h"

namespace corvel::testing {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr int32_t kStraight = COR_FLAG_STRAIGHT;
constexpr int32_t kCircleStart = COR_FLAG_CIRCLE_START;

// A line from (100, 400) at `degrees` above the horizontal, 300 px long.
Curve slant(double degrees)
{
    const double radians = degrees * kPi / 180.0;
    return line(100, 400, 100 + 300 * std::cos(radians), 400 - 300 * std::sin(radians));
}

struct ShapeCase {
    const char* name;
    Curve curve;
    int32_t flags;
    int32_t error;
    int32_t type;
    int32_t changeCount;
    double speed = 10.0;
};

class ShapeTable : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeTable, ClassifiesAsDrawn)
{
    const ShapeCase& shape = GetParam();
    Corvel corvel(shape.flags);
    const auto positions = trace(shape.curve, shape.speed);
    const ReplayOutcome outcome = corvel.run(positions);
    EXPECT_EQ(outcome.started, COR_TIMER_ID);
    EXPECT_EQ(outcome.stopped, shape.error);
    EXPECT_EQ(outcome.result.error, shape.error);
    EXPECT_EQ(outcome.result.type, shape.type);
    EXPECT_EQ(outcome.result.changeCount, shape.changeCount);
}

const ShapeCase kShapes[] = {
    // Straight lines with straight detection.
    {"straight_right", line(100, 200, 400, 200), kStraight, 0, 0, 0},
    {"straight_left", line(400, 200, 100, 200), kStraight, 0, 256, 0},
    {"straight_down", line(200, 100, 200, 400), kStraight, 0, 512, 0},
    {"straight_up", line(200, 400, 200, 100), kStraight, 0, 768, 0},
    {"nearly_straight_right", line(100, 200, 400, 215), kStraight, 0, 0, 0},
    // Slanted lines.
    {"slant_upper_right", line(100, 400, 400, 100), 0, 0, 1, 0},
    {"slant_lower_left", line(400, 100, 100, 400), 0, 0, 257, 0},
    {"slant_lower_right", line(100, 100, 400, 400), 0, 0, 513, 0},
    {"slant_upper_left", line(400, 400, 100, 100), 0, 0, 769, 0},
    {"steep_lower_right", line(200, 100, 260, 400), 0, 0, 513, 0},
    // Without straight detection a flat line is slanted by the sign of its
    // fitted slope; a fit that comes out exactly flat (centred on x = 0, so
    // no rounding creeps in) is no shape.
    {"flat_without_detection", line(-30, 200, 30, 200), 0, COR_ERROR_NO_SHAPE, -1, 0},
    {"flat_rising_without_detection", line(100, 200, 400, 190), 0, 0, 1, 0},
    // One bend.
    {"arch_left_to_right", parabola(100, 400, 300, 100), 0, 0, 2, 1},
    {"dip_right_to_left", parabola(400, 100, 200, -100), 0, 0, 258, 1},
    {"dip_left_to_right", parabola(100, 400, 200, -100), 0, 0, 514, 1},
    {"arch_right_to_left", parabola(400, 100, 300, 100), 0, 0, 770, 1},
    {"bulge_left_top_to_bottom", transposed(parabola(100, 400, 300, 100)), 0, 0, 1026, 1},
    {"bulge_right_bottom_to_top", transposed(parabola(400, 100, 200, -100)), 0, 0, 1282, 1},
    {"bulge_right_top_to_bottom", transposed(parabola(100, 400, 200, -100)), 0, 0, 1538, 1},
    {"bulge_left_bottom_to_top", transposed(parabola(400, 100, 300, 100)), 0, 0, 1794, 1},
    // Two bends.
    {"up_down_up_left_to_right", cubic(100, 400, 250, 60), 0, 0, 3, 2},
    {"down_up_down_right_to_left", cubic(400, 100, 250, -60), 0, 0, 259, 2},
    {"down_up_down_left_to_right", cubic(100, 400, 250, -60), 0, 0, 515, 2},
    {"up_down_up_right_to_left", cubic(400, 100, 250, 60), 0, 0, 771, 2},
    {"left_right_left_top_to_bottom", transposed(cubic(100, 400, 250, 60)), 0, 0, 1027, 2},
    {"right_left_right_bottom_to_top", transposed(cubic(400, 100, 250, -60)), 0, 0, 1283, 2},
    {"right_left_right_top_to_bottom", transposed(cubic(100, 400, 250, -60)), 0, 0, 1539, 2},
    {"left_right_left_bottom_to_top", transposed(cubic(400, 100, 250, 60)), 0, 0, 1795, 2},
    // Circles, with and without the start-direction flag.
    {"circle_clockwise_from_right", circle(250, 250, 100, 0, true), 0, 0, 128, 4},
    {"circle_counter_clockwise_from_right", circle(250, 250, 100, 0, false), 0, 0, 1152, 4},
    {"circle_clockwise_from_left", circle(250, 250, 100, kPi, true), 0, 0, 128, 4},
    {"circle_clockwise_from_right_start_flag", circle(250, 250, 100, 0, true), kCircleStart, 0, 8320, 4},
    {"circle_clockwise_from_left_start_flag", circle(250, 250, 100, kPi, true), kCircleStart, 0, 4224, 4},
    {"circle_counter_clockwise_from_right_start_flag", circle(250, 250, 100, 0, false), kCircleStart, 0, 5248,
     4},
    {"circle_counter_clockwise_from_left_start_flag", circle(250, 250, 100, kPi, false), kCircleStart, 0,
     9344, 4},
    // Line mode 1: only 30 to 60 degree slants, straight detection forced on.
    {"mode1_45_degrees", slant(45), 1, 0, 1, 0},
    {"mode1_20_degrees", slant(20), 1, COR_ERROR_NO_SHAPE, -1, 0},
    {"mode1_straight", line(100, 200, 400, 200), 1, 0, 0, 0},
    // Line mode 2: classes below 40 and above 50 degrees, no straight detection.
    {"mode2_20_degrees", slant(20), 2, 0, 0x1000 + 1, 0},
    {"mode2_60_degrees", slant(60), 2, 0, 0x2000 + 1, 0},
    {"mode2_45_degrees", slant(45), 2, COR_ERROR_NO_SHAPE, -1, 0},
    {"mode2_flat", line(100, 200, 400, 195), 2 | kStraight, COR_ERROR_NO_SHAPE, -1, 0},
    // Line mode 3: three classes with gaps at 30 and 60 degrees.
    {"mode3_20_degrees", slant(20), 3, 0, 0x1000 + 1, 0},
    {"mode3_45_degrees", slant(45), 3, 0, 0x2000 + 1, 0},
    {"mode3_70_degrees", slant(70), 3, 0, 0x3000 + 1, 0},
    {"mode3_30_degrees", slant(30), 3, COR_ERROR_NO_SHAPE, -1, 0},
    // Errors of the tests.
    {"turn_at_20_percent", polyline({{100, 300}, {160, 100}, {400, 300}}), 0, COR_ERROR_TURN, -1, 1},
    {"arch_ends_30_apart", parabola(100, 400, 300, 100, 0.5, 40), 0, COR_ERROR_ENDS, -1, 1},
    {"circle_not_closed", circle(250, 250, 100, -kPi / 2, true, 0.9), 0, COR_ERROR_ENDS, -1, 4},
    {"kinked_line", polyline({{100, 100}, {250, 160}, {400, 400}}), 0, COR_ERROR_RESIDUAL, -1, 0},
    // A sine over one and a half periods is no cubic.
    {"sine_two_bends", sine(100, 400, 250, 60, 3), 0, COR_ERROR_RESIDUAL, -1, 2},
    // Four sign changes on a stroke running steadily right: no circle.
    {"zigzag_four_turns", sine(100, 500, 250, 40, 5), 0, 0, 255, 4},
    {"zigzag_three_turns", sine(100, 450, 250, 40, 4), 0, 0, 255, 3},
};

INSTANTIATE_TEST_SUITE_P(Strokes, ShapeTable, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvel::testing

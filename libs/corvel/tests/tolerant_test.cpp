// Tolerant recognition: the same vocabulary from shaky, unevenly sized
// strokes, and nothing from strokes outside it.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "stroke_generator.h"
#include "test_support.h"

namespace corvel::testing {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr int32_t kTolerant = COR_FLAG_TOLERANT | COR_FLAG_STRAIGHT;

// One stroke to recognise: the name becomes the test's suffix, type is the expected code, and
// flags go to the engine, with a default so that ordinary rows can leave them out.
struct Expected {
    const char* name;
    Curve curve;
    int32_t type;
    int32_t flags = kTolerant;
};

// In these codes the low byte follows the shape: 0 straight, 1 slanted, 2 one turn, 3 two turns,
// 128 circle. The bits above it tell the directions apart, so 1538 is 6 * 256 + 2. The circle rows
// with COR_FLAG_CIRCLE_START expect 4096 more than the same turning direction without it: 128
// becomes 4224 and 1152 becomes 5248. Since y grows downward, a line from y = 400 to y = 100 runs
// up the screen.
const Expected kVocabulary[] = {
    {"straight_right", line(100, 200, 400, 200), 0},
    {"straight_left", line(400, 200, 100, 200), 256},
    {"straight_down", line(200, 100, 200, 400), 512},
    {"straight_up", line(200, 400, 200, 100), 768},
    {"slant_upper_right", line(100, 400, 400, 100), 1},
    {"slant_lower_left", line(400, 100, 100, 400), 257},
    {"slant_lower_right", line(100, 100, 400, 400), 513},
    {"slant_upper_left", line(400, 400, 100, 100), 769},
    {"arch_left_to_right", parabola(100, 400, 300, 100), 2},
    {"dip_right_to_left", parabola(400, 100, 200, -100), 258},
    {"dip_left_to_right", parabola(100, 400, 200, -100), 514},
    {"arch_right_to_left", parabola(400, 100, 300, 100), 770},
    {"bulge_left_top_to_bottom", transposed(parabola(100, 400, 300, 100)), 1026},
    {"bulge_right_bottom_to_top", transposed(parabola(400, 100, 200, -100)), 1282},
    {"bulge_right_top_to_bottom", transposed(parabola(100, 400, 200, -100)), 1538},
    {"bulge_left_bottom_to_top", transposed(parabola(400, 100, 300, 100)), 1794},
    {"v_left_to_right", polyline({{100, 100}, {250, 300}, {400, 100}}), 514},
    {"caret_left_to_right", polyline({{100, 300}, {250, 100}, {400, 300}}), 2},
    {"check_mark", polyline({{100, 200}, {160, 260}, {400, 60}}), 514},
    {"up_down_up_left_to_right", cubic(100, 400, 250, 60), 3},
    {"down_up_down_right_to_left", cubic(400, 100, 250, -60), 259},
    {"down_up_down_left_to_right", cubic(100, 400, 250, -60), 515},
    {"up_down_up_right_to_left", cubic(400, 100, 250, 60), 771},
    {"left_right_left_top_to_bottom", transposed(cubic(100, 400, 250, 60)), 1027},
    {"right_left_right_bottom_to_top", transposed(cubic(400, 100, 250, -60)), 1283},
    {"right_left_right_top_to_bottom", transposed(cubic(100, 400, 250, -60)), 1539},
    {"left_right_left_bottom_to_top", transposed(cubic(400, 100, 250, 60)), 1795},
    {"circle_clockwise", circle(250, 250, 100, 0, true), 128},
    {"circle_counter_clockwise", circle(250, 250, 100, -kPi / 2, false), 1152},
    {"circle_clockwise_start_flag", circle(250, 250, 100, kPi, true), 4224,
     kTolerant | COR_FLAG_CIRCLE_START},
    {"circle_counter_clockwise_start_flag", circle(250, 250, 100, -kPi / 2, false), 5248,
     kTolerant | COR_FLAG_CIRCLE_START},
    {"mode1_45_degrees", line(100, 400, 400, 100), 1, COR_FLAG_TOLERANT | 1},
    {"mode3_20_degrees", line(100, 400, 382, 297), 0x1000 + 1, COR_FLAG_TOLERANT | 3},
};

class TolerantVocabulary : public ::testing::TestWithParam<Expected> {};

// Ten strokes per shape, each traced at its own size and speed and shaken by
// up to 3 px per axis: at least nine give the shape, none another.
TEST_P(TolerantVocabulary, RecognisesJitteredStrokes)
{
    const Expected& shape = GetParam();
    int right = 0, wrong = 0;
    for (unsigned seed = 1; seed <= 10; ++seed) {
        // A new engine for each seed, so no stroke can be affected by the one before it.
        Corvel corvel(shape.flags);
        // Seeds 1 to 4 give speeds 8, 9, 10 and 7, then the cycle repeats; this changes the number
        // and spacing of the positions.
        const double speed = 7.0 + seed % 4;
        const ReplayOutcome outcome = corvel.run(jittered(trace(shape.curve, speed), 3, seed));
        // A stroke can end without an error and still name no shape, so both special types are
        // excluded too. Such refusals count as neither right nor wrong, which is how one stroke in
        // ten may be missed while a single wrong name fails the test.
        const bool recognised = outcome.result.error == COR_OK && outcome.result.type != COR_TYPE_NONE &&
                                outcome.result.type != COR_TYPE_UNSUPPORTED;
        right += recognised && outcome.result.type == shape.type;
        wrong += recognised && outcome.result.type != shape.type;
        // ADD_FAILURE does not leave the loop, so each misread seed is reported with the code it
        // gave.
        if (recognised && outcome.result.type != shape.type)
            ADD_FAILURE() << "seed " << seed << " gave " << outcome.result.type;
    }
    EXPECT_GE(right, 9);
    EXPECT_EQ(wrong, 0);
}

// GoogleTest builds the test names from these suffixes, so a new row needs a unique name made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Shapes, TolerantVocabulary, ::testing::ValuesIn(kVocabulary),
                         [](const auto& info) { return std::string(info.param.name); });

// Whatever the strict chain names, the tolerant one names alike: loops
// flattened into ellipses (which the tolerant reading alone calls not
// round), slants, bends and circles, clean and shaken.
TEST(Tolerant, AcceptsEverythingTheStrictChainAcceptsWithItsCode)
{
    std::vector<std::pair<std::string, Curve>> strokes;
    // flat scales the height about the centre line y = 250: at 0.3 the loop is 240 px wide and 72
    // px high.
    for (const double flat : {1.0, 0.7, 0.5, 0.4, 0.3}) {
        const Curve round = circle(250, 250, 120, 0, true);
        strokes.emplace_back("ellipse " + std::to_string(flat), [round, flat](double u) {
            const auto [x, y] = round(u);
            return std::pair{x, 250 + (y - 250) * flat};
        });
    }
    // Just the name and curve are taken from the table; its types and flags play no part, because
    // the strict engine's answer is the reference here.
    for (const Expected& shape : kVocabulary)
        strokes.emplace_back(shape.name, shape.curve);
    int strictNamed = 0;
    for (const auto& [name, curve] : strokes) {
        for (unsigned seed = 0; seed <= 3; ++seed) {
            SCOPED_TRACE(name + " seed " + std::to_string(seed));
            // Seed 0 is the clean stroke at speed 9; seeds 1 to 3 are shaken and traced at speeds
            // 9, 10 and 11.
            const std::vector<Point> positions =
                seed == 0 ? trace(curve, 9) : jittered(trace(curve, 8.0 + seed), 3, seed);
            Corvel strict(COR_FLAG_STRAIGHT);
            const CorResult named = strict.run(positions).result;
            // The comparison runs one way: strokes the strict engine does not name are skipped,
            // whatever the tolerant one would make of them.
            if (named.error != COR_OK || named.type == COR_TYPE_NONE || named.type == COR_TYPE_UNSUPPORTED)
                continue;
            ++strictNamed;
            Corvel tolerant(kTolerant);
            const CorResult widened = tolerant.run(positions).result;
            EXPECT_EQ(widened.error, COR_OK);
            EXPECT_EQ(widened.type, named.type);
        }
    }
    // Guards against an empty pass: if the strict engine named almost none of the 152 strokes (38
    // curves, four variants each), the comparisons above would prove little.
    EXPECT_GT(strictNamed, 20);

    // The flattened loop the strict chain reads as a circle.
    Corvel strict(COR_FLAG_STRAIGHT), tolerant(kTolerant);
    const auto flattened = [](double u) {
        const auto [x, y] = circle(250, 250, 120, 0, true)(u);
        // At 0.45 the loop is 240 px wide and 108 px high, and both engines must still answer with
        // the plain circle code.
        return std::pair{x, 250 + (y - 250) * 0.45};
    };
    EXPECT_EQ(strict.run(trace(flattened, 9)).result.type, 128);
    EXPECT_EQ(tolerant.run(trace(flattened, 9)).result.type, 128);
}

TEST(Tolerant, StrokesOutsideTheVocabularyRunNothing)
{
    const Curve others[] = {
        polyline({{100, 100}, {300, 100}, {300, 300}, {100, 300}, {100, 100}}), // rectangle
        polyline({{200, 100}, {300, 300}, {100, 300}, {200, 100}}),             // triangle
        polyline({{300, 100}, {150, 100}, {150, 400}, {300, 400}}),             // bracket
        polyline({{100, 100}, {300, 300}, {300, 100}, {100, 300}}),             // crossing zigzag
        sine(100, 500, 250, 40, 5),                                             // four turns
    };
    for (const Curve& curve : others) {
        Corvel corvel(kTolerant);
        const ReplayOutcome outcome = corvel.run(trace(curve, 10));
        // Any error passes as well as the two special types; what matters is that no usable
        // command code comes out.
        const bool command = outcome.result.error == COR_OK && outcome.result.type != COR_TYPE_NONE &&
                             outcome.result.type != COR_TYPE_UNSUPPORTED;
        EXPECT_FALSE(command) << outcome.result.type;
    }
}

TEST(Tolerant, ReportsCoefficientsAndChangePointsForTheOverlay)
{
    Corvel corvel(kTolerant);
    const ReplayOutcome arch = corvel.run(trace(parabola(100, 400, 300, 100), 10));
    // Fatal on purpose: the coefficients checked next have this meaning for a one-turn curve, and
    // would mislead for another type.
    ASSERT_EQ(arch.result.type, 2);
    EXPECT_EQ(arch.result.changeCount, 1);
    // The traced arch is y = 300 - 100 (1 - s²) with s = (x - 250) / 150, so the ideal value is
    // 100 / 150², about 0.0044.
    EXPECT_GT(arch.result.coef[2], 0.0); // y = c0 + c1 x + c2 x², opening downward on the screen
    // Counts the marks through the per-sample interface, which must agree with the changeCount in
    // the result.
    int marked = 0;
    for (int i = 0; i < arch.result.sampleCount; ++i) {
        CorSamplingPosition position{};
        corvel.app.getSamplingPosition(i, &position);
        marked += position.isChangePoint;
    }
    EXPECT_EQ(marked, 1);

    const ReplayOutcome round = corvel.run(trace(circle(250, 250, 100, 0, true), 10));
    ASSERT_EQ(round.result.type, 128);
    // For a circle the first three coefficients are the centre x, the centre y and the radius,
    // here allowed 3 px of deviation.
    EXPECT_NEAR(round.result.coef[0], 250, 3);
    EXPECT_NEAR(round.result.coef[1], 250, 3);
    EXPECT_NEAR(round.result.coef[2], 100, 3);
}

TEST(Tolerant, KeepsTheSamplerAndItsErrors)
{
    Corvel corvel(kTolerant);
    EXPECT_EQ(corvel.run(still(Point{5, 5}, 300)).stopped, COR_ERROR_TIMEOUT);
    // A 20 px line at speed 10 yields three positions, x = 100, 110 and 120, which is too short a
    // stroke to analyse.
    EXPECT_EQ(corvel.run(trace(line(100, 100, 120, 100), 10)).stopped, COR_ERROR_TOO_FEW);
}

} // namespace
} // namespace corvel::testing

// Direction flags, the working copy and the change points.
#include <gtest/gtest.h>

#include <vector>

#include "progress_file.h"
#include "stroke_generator.h"
#include "stroke_preparation.h"

namespace corvel::testing {
namespace {

int changePointsOf(const std::vector<Point>& points, StrokeWorkspace& workspace)
{
    const uint32_t flags = directionFlags(points.data(), static_cast<int>(points.size()));
    buildWorkingCopy(points.data(), static_cast<int>(points.size()), flags, workspace);
    return findChangePoints(workspace, static_cast<int>(points.size()), nullptr);
}

TEST(DirectionFlags, IgnoreTheFirstSampleAndNeedEveryStep)
{
    struct Case {
        std::vector<Point> points;
        uint32_t flags;
    } cases[] = {
        {{{0, 0}, {5, 5}}, kRightward | kLeftward | kDownward | kUpward},
        {{{50, 50}, {0, 0}, {10, 10}, {20, 20}}, kRightward | kDownward}, // sample 0 takes no part
        {{{0, 0}, {10, 0}, {20, 0}}, kRightward},
        {{{0, 0}, {10, 0}, {10, -5}, {9, -12}}, kUpward},
        {{{0, 0}}, 0u},
        {{}, 0u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(directionFlags(c.points.data(), static_cast<int>(c.points.size())), c.flags);
}

TEST(WorkingCopy, ExchangesOnlyPurelyVerticalStrokes)
{
    StrokeWorkspace workspace;
    const std::vector<Point> points = {{1, 2}, {3, 4}};
    EXPECT_EQ(buildWorkingCopy(points.data(), 2, kDownward, workspace), 1);
    EXPECT_EQ(workspace.copy[1], (Point{4, 3}));
    EXPECT_EQ(buildWorkingCopy(points.data(), 2, kDownward | kRightward, workspace), 0);
    EXPECT_EQ(workspace.copy[1], (Point{3, 4}));
}

TEST(ChangePoints, StraightStrokesHaveNone)
{
    StrokeWorkspace workspace;
    EXPECT_EQ(changePointsOf(trace(line(100, 100, 400, 300), 10), workspace), 0);
    EXPECT_EQ(changePointsOf(trace(line(400, 300, 100, 320), 10), workspace), 0);
}

TEST(ChangePoints, LeavingAFlatStretchIsASignChange)
{
    // Slopes between -0.1 and 0.1 count as 0; rising out of the flat part
    // after a falling start is a turn, and so is rising out of a flat start.
    StrokeWorkspace workspace;
    EXPECT_EQ(
        changePointsOf(trace(polyline({{100, 100}, {200, 200}, {300, 205}, {400, 100}}), 10), workspace), 1);
    EXPECT_EQ(changePointsOf(trace(polyline({{100, 200}, {250, 202}, {400, 100}}), 10), workspace), 1);
}

TEST(ChangePoints, LowWobblesAreIgnored)
{
    // Turns of 8 px height on an open stroke are no change points; on a
    // closed stroke the limit is 4 px.
    StrokeWorkspace workspace;
    EXPECT_EQ(changePointsOf(trace(sine(100, 400, 200, 4, 6), 10), workspace), 0);
    EXPECT_EQ(changePointsOf(trace(sine(100, 400, 200, 12, 6), 10), workspace), 5);
}

TEST(ChangePoints, ClosedStrokesRunOnPastTheStart)
{
    CProgressFile rows; // never opened: only the row count is looked at
    StrokeWorkspace workspace;
    const auto circle = trace(testing::circle(250, 250, 100, 0, true), 10);
    const int n = static_cast<int>(circle.size());
    const uint32_t flags = directionFlags(circle.data(), n);
    buildWorkingCopy(circle.data(), n, flags, workspace);
    EXPECT_EQ(findChangePoints(workspace, n, &rows), 4);
    EXPECT_EQ(workspace.copy[n - 1], workspace.copy[1]);
    EXPECT_EQ(workspace.copy[n], workspace.copy[2]);
    EXPECT_EQ(workspace.copy[n + 1], workspace.copy[3]);
}

TEST(ChangePoints, LongStrokesAreNeverClosed)
{
    // 253 samples would need 255 entries for the run-on; the stroke stays open.
    std::vector<Point> points;
    for (int i = 0; i < 253; ++i)
        points.push_back(Point{100 + (i % 2) * 7, 100});
    StrokeWorkspace workspace;
    workspace.copy.fill(Point{-9, -9});
    changePointsOf(points, workspace);
    EXPECT_EQ(workspace.copy[252], points[252]);
    EXPECT_EQ(workspace.copy[253], (Point{-9, -9}));

    points.resize(252);
    changePointsOf(points, workspace);
    EXPECT_EQ(workspace.copy[251], points[1]);
}

TEST(ChangePoints, AtMostEightAreStored)
{
    StrokeWorkspace workspace;
    EXPECT_EQ(changePointsOf(trace(sine(100, 700, 200, 40, 14), 10), workspace), 8);
}

} // namespace
} // namespace corvel::testing

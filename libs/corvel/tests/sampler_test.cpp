// The sampler and the stroke lifecycle, driven tick by tick.
#include <gtest/gtest.h>

#include <vector>

#include "stroke_generator.h"
#include "test_support.h"

namespace corvel::testing {
namespace {

// The count is filled in whatever the index, so tests also use index 0 to ask how many samples
// exist before there is one.
CorSamplingPosition positionOf(const CCorvelApp& app, int32_t index)
{
    CorSamplingPosition position{};
    app.getSamplingPosition(index, &position);
    return position;
}

// Cursor positions moving by (dx, dy) per tick from (100, 100).
std::vector<Point> steps(int count, int dx, int dy)
{
    // The first position is the start point itself, so position i lies i steps away from it.
    std::vector<Point> positions;
    for (int i = 0; i < count; ++i)
        positions.push_back(Point{100 + i * dx, 100 + i * dy});
    return positions;
}

// Starting takes no sample itself: the count stays 0 until the first tick, while the record
// already shows the sampling state and stroke number 1.
TEST(Sampler, FirstTickComesOnePeriodAfterStart)
{
    Corvel corvel;
    corvel.host.setCursor(Point{40, 50});
    ASSERT_EQ(corvel.app.start(kScriptedWindow, nullptr), COR_TIMER_ID);
    EXPECT_EQ(corvel.host.timerPeriod(), 11);
    EXPECT_EQ(positionOf(corvel.app, 0).count, 0);
    CorResult result{};
    corvel.app.getResult(&result);
    EXPECT_EQ(result.error, COR_SAMPLING);
    EXPECT_EQ(result.number, 1);

    corvel.host.tick();
    const CorSamplingPosition first = positionOf(corvel.app, 0);
    EXPECT_EQ(first.count, 1);
    EXPECT_EQ(first.x, 40);
    EXPECT_EQ(first.y, 50);
}

// Acceptance compares with the last accepted sample, so a cursor drifting
// 5 px per tick in both axes is taken every second tick (10 px apart).
TEST(Sampler, AcceptsSixPixelsInEitherAxisFromTheLastAcceptedSample)
{
    // At 3 px per tick the cursor is 6 px away after two ticks, so 20 ticks yield 10 samples. At 5
    // px, 21 ticks yield the even ones, 0 to 20, which makes 11. In the 6,5 row the x axis alone
    // is enough.
    struct Case {
        int dx, dy, ticks, accepted;
    } cases[] = {{5, 5, 21, 11}, {6, 0, 20, 20}, {0, -6, 20, 20}, {6, 5, 20, 20}, {3, 0, 20, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dx << "," << c.dy);
        Corvel corvel;
        const ReplayOutcome outcome = corvel.run(steps(c.ticks, c.dx, c.dy));
        EXPECT_EQ(outcome.result.sampleCount, c.accepted);
        // The second accepted sample comes from tick 2, at 100 + 2 * 5 = 110. Comparing with the
        // previous tick instead would never accept a 5 px step.
        if (c.dx == 5) {
            EXPECT_EQ(positionOf(corvel.app, 1).x, 110);
        }
    }
}

TEST(Sampler, HoldingStillTimesOutAfter3000Milliseconds)
{
    Corvel corvel;
    ReplayOutcome outcome;
    outcome.started = corvel.app.start(kScriptedWindow, nullptr);
    // The first tick accepts this position. Later ticks see no movement, so the count stays at 1
    // while the time keeps running.
    corvel.host.setCursor(Point{200, 200});
    int ticks = 0;
    while (corvel.host.tick())
        ++ticks;
    // One tick fewer would make 272 * 11 = 2992 ms, still within the limit.
    EXPECT_EQ(ticks, 273); // 273 * 11 = 3003 > 3000
    // The timer has already ended by itself, but the stroke stays open until this call, which
    // reports the time-out and makes the library idle again.
    EXPECT_EQ(corvel.app.stop(kScriptedWindow), COR_ERROR_TIMEOUT);
    CorResult result{};
    corvel.app.getResult(&result);
    EXPECT_EQ(result.sampleCount, 1);
    EXPECT_EQ(result.type, COR_TYPE_NONE);
    EXPECT_FALSE(corvel.app.busy());
}

// The timer stops only above 3000 ms, so a release after exactly 3000 ms of
// ticks is analysed.
TEST(Sampler, ReleaseAfterExactly3000MillisecondsIsAnalysed)
{
    Corvel exact(COR_FLAG_STRAIGHT, 10);
    auto positions = still(Point{100, 200}, 240);
    for (const Point& p : trace(line(100, 200, 700, 200), 10))
        positions.push_back(p);
    // The 240 still positions and the traced line are cut to exactly 300 ticks, which is 3000 ms
    // at a period of 10 ms.
    positions.resize(300);
    EXPECT_EQ(exact.run(positions).stopped, COR_OK);

    Corvel over(COR_FLAG_STRAIGHT, 10);
    // One more tick brings the stroke to 3010 ms, over the limit.
    positions.push_back(positions.back());
    EXPECT_EQ(over.run(positions).stopped, COR_ERROR_TIMEOUT);
}

TEST(Sampler, FullBufferStopsTheTimer)
{
    // Steps of 7 px are all accepted, so the buffer fills at 256 samples. The 270 ticks last only
    // 2970 ms at the default 11 ms, so the time-out cannot come first.
    Corvel corvel;
    const ReplayOutcome outcome = corvel.run(steps(270, 7, 0));
    EXPECT_EQ(outcome.stopped, COR_ERROR_BUFFER_FULL);
    EXPECT_EQ(outcome.result.sampleCount, 256);
    // A release before the tick that notices the full buffer is analysed.
    Corvel early(COR_FLAG_STRAIGHT);
    // Exactly 256 ticks fill the buffer without a further tick to notice it.
    EXPECT_EQ(early.run(steps(256, 7, 0)).stopped, COR_OK);
}

// Steps of 10 px are all accepted, so the number of ticks equals the number of samples.
TEST(Sampler, SixSamplesAreTooFewForALineSevenAreEnough)
{
    Corvel six(COR_FLAG_STRAIGHT);
    EXPECT_EQ(six.run(steps(6, 10, 0)).stopped, COR_ERROR_TOO_FEW);
    Corvel seven(COR_FLAG_STRAIGHT);
    const ReplayOutcome outcome = seven.run(steps(7, 10, 0));
    EXPECT_EQ(outcome.stopped, COR_OK);
    EXPECT_EQ(outcome.result.type, 0);
}

// A tick whose cursor read fails adds no sample, not even a zero position, so the stop finds an
// empty stroke.
TEST(Sampler, UnreadableCursorRecordsNothing)
{
    Corvel corvel;
    corvel.app.start(kScriptedWindow, nullptr);
    corvel.host.loseCursor();
    corvel.host.tick();
    EXPECT_EQ(positionOf(corvel.app, 0).count, 0);
    EXPECT_EQ(corvel.app.stop(kScriptedWindow), COR_ERROR_TOO_FEW);
}

TEST(Lifecycle, SecondStartIsRefusedWithoutDisturbingTheStroke)
{
    Corvel corvel;
    corvel.host.setCursor(Point{10, 10});
    corvel.app.start(kScriptedWindow, nullptr);
    corvel.host.tick();
    // A start during a stroke gives -1, unlike the 0 for a timer that could not be created. It is
    // refused before the stroke number rises, so the record still says 1.
    EXPECT_EQ(corvel.app.start(kScriptedWindow, nullptr), -1);
    // Moving 20 px makes a second sample acceptable, which shows that the first stroke is still
    // recording.
    corvel.host.setCursor(Point{30, 10});
    corvel.host.tick();
    CorResult result{};
    corvel.app.getResult(&result);
    EXPECT_EQ(result.number, 1);
    EXPECT_EQ(result.error, COR_SAMPLING);
    EXPECT_EQ(positionOf(corvel.app, 1).count, 2);
    EXPECT_TRUE(corvel.host.timerRunning());
}

// A stop with nothing running returns an error to its caller only. The finished stroke keeps its
// number, its type and its own COR_OK.
TEST(Lifecycle, StopWithoutStrokeLeavesTheRecord)
{
    Corvel corvel(COR_FLAG_STRAIGHT);
    const ReplayOutcome first = corvel.run(trace(line(100, 200, 400, 200), 10));
    EXPECT_EQ(corvel.app.stop(kScriptedWindow), COR_ERROR);
    CorResult after{};
    corvel.app.getResult(&after);
    EXPECT_EQ(after.number, first.result.number);
    EXPECT_EQ(after.error, COR_OK);
    EXPECT_EQ(after.type, 0);
    corvel.app.getResult(nullptr);
}

// The failed timer stop still ends the stroke, so the library is not left busy.
TEST(Lifecycle, StopOnAnotherWindowFailsTheTimerStop)
{
    Corvel corvel;
    corvel.app.start(kScriptedWindow, nullptr);
    corvel.host.tick();
    EXPECT_EQ(corvel.app.stop(kScriptedWindow + 1), COR_ERROR_TIMER);
    EXPECT_FALSE(corvel.app.busy());
}

TEST(Lifecycle, NoTimerLeavesTheLibraryIdle)
{
    Corvel corvel;
    corvel.host.refuseTimers(true);
    EXPECT_EQ(corvel.app.start(kScriptedWindow, nullptr), 0);
    EXPECT_FALSE(corvel.app.busy());
    // The refused timer left no stroke open, so there is nothing to stop.
    EXPECT_EQ(corvel.app.stop(kScriptedWindow), COR_ERROR);
    corvel.host.refuseTimers(false);
    EXPECT_EQ(corvel.app.start(kScriptedWindow, nullptr), COR_TIMER_ID);
    CorResult result{};
    corvel.app.getResult(&result);
    EXPECT_EQ(result.number, 2); // the refused timer still counted a stroke
}

TEST(Lifecycle, SamplingPositionsAndChangePointMarks)
{
    Corvel corvel;
    const ReplayOutcome outcome = corvel.run(trace(parabola(100, 400, 300, 100), 10));
    ASSERT_EQ(outcome.result.changeCount, 1);
    // The mark counts as 0 or 1, so the sum is the number of marked samples and must agree with
    // the change count of 1.
    int marked = 0;
    for (int i = 0; i < outcome.result.sampleCount; ++i)
        marked += positionOf(corvel.app, i).isChangePoint;
    EXPECT_EQ(marked, 1);
    // Index 256 is the first one past the 256-sample buffer. Outside it the coordinates are -1,
    // but the count and stroke number are still valid.
    for (int32_t index : {-1, 256, 100000}) {
        const CorSamplingPosition outside = positionOf(corvel.app, index);
        EXPECT_EQ(outside.x, -1);
        EXPECT_EQ(outside.y, -1);
        EXPECT_EQ(outside.count, outcome.result.sampleCount);
        EXPECT_EQ(outside.number, 1);
    }
    // A downward stroke with a wobbling x is exchanged for fitting; its
    // points stay in client coordinates.
    Corvel vertical;
    // The fixed seed keeps the wobble repeatable. The jitter also moves the first point, so the
    // checks below compare with the jittered list and not with (200, 100).
    const auto down = jittered(trace(line(200, 100, 200, 400), 10), 2, 7);
    const ReplayOutcome exchanged = vertical.run(down);
    EXPECT_EQ(exchanged.result.swapped, 1);
    EXPECT_EQ(positionOf(vertical.app, 0).x, down[0].x);
    EXPECT_EQ(positionOf(vertical.app, 0).y, down[0].y);
}

TEST(Lifecycle, LiveRedrawRequestsTheAreaPerAcceptedSample)
{
    Corvel corvel(COR_FLAG_LIVE_REDRAW);
    // The fields run bottom, left, right, top, erase, as the checks below show.
    const CorTrackArea area{200, 10, 300, 20, 1};
    corvel.app.start(kScriptedWindow, &area);
    // The second position is 1 px from the accepted one and is skipped; the third is 9 px away.
    // Three ticks therefore cause two repaint requests.
    for (const Point& p : {Point{0, 0}, Point{1, 0}, Point{9, 0}}) {
        corvel.host.setCursor(p);
        corvel.host.tick();
    }
    ASSERT_EQ(corvel.host.repaints().size(), 2u);
    const RepaintRequest& request = corvel.host.repaints()[0];
    EXPECT_FALSE(request.wholeWindow);
    EXPECT_EQ(request.left, 10);
    EXPECT_EQ(request.top, 20);
    EXPECT_EQ(request.right, 300);
    EXPECT_EQ(request.bottom, 200);
    EXPECT_TRUE(request.erase);
    corvel.app.stop(kScriptedWindow);

    // No area: the whole window, not erased. Without the flag: no requests.
    corvel.host.clearRepaints();
    corvel.run(steps(3, 10, 0));
    ASSERT_EQ(corvel.host.repaints().size(), 3u);
    EXPECT_TRUE(corvel.host.repaints()[0].wholeWindow);
    EXPECT_FALSE(corvel.host.repaints()[0].erase);
    Corvel quiet;
    quiet.app.start(kScriptedWindow, &area);
    quiet.host.tick();
    EXPECT_TRUE(quiet.host.repaints().empty());
}

TEST(Initialize, RejectsLineModesAboveThreeAndDefaultsBadPeriods)
{
    // Starting from a period, mode and flag that differ from the defaults makes a partly applied
    // refusal visible.
    Corvel corvel(2 | COR_FLAG_CIRCLE_START, 20);
    const CorInitialization mode4{30, 4 | COR_FLAG_STRAIGHT};
    EXPECT_EQ(corvel.app.initialize(&mode4), COR_ERROR);
    EXPECT_EQ(corvel.app.initialize(nullptr), COR_ERROR);
    EXPECT_EQ(corvel.app.period(), 20);
    EXPECT_EQ(corvel.app.options().lineMode, 2);
    EXPECT_TRUE(corvel.app.options().circleStartDirection);

    // Values outside 1 to 64 are no error: the call succeeds and the period becomes 11. The limits
    // themselves, 1 and 64, are accepted further down.
    for (int32_t period : {0, 65, -3}) {
        const CorInitialization init{period, 0};
        EXPECT_EQ(corvel.app.initialize(&init), COR_OK);
        EXPECT_EQ(corvel.app.period(), 11);
    }
    const CorInitialization fastest{1, 1};
    EXPECT_EQ(corvel.app.initialize(&fastest), COR_OK);
    EXPECT_EQ(corvel.app.period(), 1);
    EXPECT_TRUE(corvel.app.options().straightDetection); // mode 1 forces it on
    const CorInitialization mode3{64, 3 | COR_FLAG_STRAIGHT};
    corvel.app.initialize(&mode3);
    EXPECT_FALSE(corvel.app.options().straightDetection); // modes 2 and 3 force it off
    EXPECT_EQ(corvel.app.period(), 64);
}

TEST(Result, CoefficientsInHostOrderAndRejectedLinesCleared)
{
    // y = 0.5 x + 100 from x = 100 to 400.
    Corvel corvel;
    // The qualified name is needed because the variable being declared already hides the generator
    // function within its own initializer.
    const ReplayOutcome line = corvel.run(trace(testing::line(100, 150, 400, 300), 10));
    ASSERT_EQ(line.result.type, 513);
    // The constant comes first here, the reverse of the fit's own highest-power-first order. The
    // slope is 150 / 300 = 0.5 and the intercept 150 - 0.5 * 100 = 100.
    EXPECT_NEAR(line.result.coef[0], 100.0, 1.0);
    EXPECT_NEAR(line.result.coef[1], 0.5, 0.01);
    for (int i = 2; i < 8; ++i)
        EXPECT_EQ(line.result.coef[i], 0.0);

    const ReplayOutcome kinked = corvel.run(trace(polyline({{100, 100}, {250, 160}, {400, 400}}), 10));
    ASSERT_EQ(kinked.result.error, COR_ERROR_RESIDUAL);
    for (double c : kinked.result.coef)
        EXPECT_EQ(c, 0.0);

    // A rejected curve keeps its fit for the overlay.
    const ReplayOutcome sine = corvel.run(trace(testing::sine(100, 400, 250, 60, 3), 10));
    ASSERT_EQ(sine.result.error, COR_ERROR_RESIDUAL);
    // Index 3 holds the cubic term, since two bends are fitted with a cubic.
    EXPECT_NE(sine.result.coef[3], 0.0);
    // The rejected second stroke was counted too, so this third run is number 3.
    EXPECT_EQ(sine.result.number, 3);
}

} // namespace
} // namespace corvel::testing

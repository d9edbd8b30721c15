// The settings sheet's arithmetic: window limits, slider positions, looks,
// spin steps, and the gesture flags its settings give.
#include "settings_dialog.h"

#include "property.h"

#include <gtest/gtest.h>

namespace pelora::viewer {
namespace {

TEST(SettingsArithmetic, WindowLimitsFollowTheWorkArea)
{
    struct Case {
        WorkArea area;
        WindowLimits expected;
    };
    for (const Case& c :
         {Case{{1280, 800}, {1024, 1280, 680, 800}}, Case{{1920, 1080}, {1024, 1920, 720, 1080}},
          Case{{1000, 700}, {850, 1000, 595, 700}}}) {
        SCOPED_TRACE(c.area.right);
        const WindowLimits l = windowLimits(c.area);
        EXPECT_EQ(l.minWidth, c.expected.minWidth);
        EXPECT_EQ(l.maxWidth, c.expected.maxWidth);
        EXPECT_EQ(l.minHeight, c.expected.minHeight);
        EXPECT_EQ(l.maxHeight, c.expected.maxHeight);
    }
}

TEST(SettingsArithmetic, SliderPositionsLooksAndSpinSteps)
{
    // Position = 1 + index of the first period not below the value.
    for (auto [period, position] : {std::pair{10, 5}, {11, 5}, {3, 1}, {1, 1}, {44, 9}, {45, 9}, {12, 6}})
        EXPECT_EQ(samplingSliderPosition(period), position) << period;
    EXPECT_EQ(lookEntryCount(5), 5);
    EXPECT_EQ(lookEntryCount(6), 9);
    EXPECT_EQ(lookEntry(216, 5), 3); // an older system has no such look
    EXPECT_EQ(lookEntry(213, 5), 3);
    EXPECT_EQ(lookEntry(214, 5), 4);
    EXPECT_EQ(lookEntry(216, 6), 6);
    // The system look follows the looks of the list.
    EXPECT_EQ(lookEntry(SystemLook, 6), 9);
    EXPECT_EQ(lookEntry(SystemLook, 5), 5);
    for (auto [held, step] : {std::pair{0, 1}, {1999, 1}, {2000, 10}, {3000, 20}, {4000, 50}, {9000, 50}})
        EXPECT_EQ(spinStep(held), step) << held;
}

TEST(GestureFlags, TolerantBitJoinsTheDrawingFlags)
{
    GestureGroup g;
    g.RQ_DrawTracks = 1;
    EXPECT_EQ(CProperty::gestureFlags(g), 0x8000100);
    g.RQ_DrawTracks = 0;
    EXPECT_EQ(CProperty::gestureFlags(g), 0x100);
    g.RQ_Tolerant = 1;
    EXPECT_EQ(CProperty::gestureFlags(g), 0x10100);
}

} // namespace
} // namespace pelora::viewer

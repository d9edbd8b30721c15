// The gesture table without a window: the step counts of slanted strokes and
// the whole mapping from a recognised stroke to its command.
#include "command_ids.h"
#include "gesture_table.h"

#include <gtest/gtest.h>

namespace pelora::viewer {
namespace {

TEST(GestureTable, StepCountFollowsTheSlope)
{
    CorResult r{};
    const struct {
        double slope;
        int swapped;
        int steps;
    } cases[] = {{-1.74, 0, 10}, {-1.73, 0, 5}, {-0.59, 0, 5}, {-0.58, 0, 1}, {0.3, 0, 1}, {0.3, 1, 10}};
    for (const auto& c : cases) {
        r.coef[1] = c.slope;
        r.swapped = c.swapped;
        EXPECT_EQ(gestureStepCount(r), c.steps) << c.slope << " " << c.swapped;
    }
}

// The whole mapping from a recognised stroke to its command, without a
// window: every row of the table, the conditions that turn a row off, and
// shapes, keys and views no row takes.
TEST(GestureTable, MapsShapeKeysAndViewToCommand)
{
    using namespace command;
    constexpr int Side = GestureSidePanel, Image = GestureImageView;
    const struct {
        int32_t shape;
        int keys;
        int view;
        double slope;
        int swapped;
        int expected;
    } cases[] = {
        {0, KeysShift, Image, 0, 0, CloseToolboxHistory},
        {0, KeysCtrl, Side, 0, 0, CloseToolboxJump},
        {0, KeysShiftCtrl, Image, 0, 0, 0},
        {0, KeysNone, Image, 0, 0, 0},
        {256, KeysShift, Image, 0, 0, ToolboxHistory},
        {256, KeysCtrl, Image, 0, 0, ToolboxJump},
        {512, KeysShiftCtrl, Side, 0, 0, ShowMenuBar},
        {512, KeysCtrl, Image, 0, 0, ToolboxSlideShow},
        {512, KeysShift, Image, 0, 0, 0},
        {768, KeysShiftCtrl, Image, 0, 0, HideMenuBar},
        {768, KeysCtrl, Image, 0, 0, CloseToolboxSlideShow},
        {1, KeysNone, Image, 0.3, 0, Back1},
        {1, KeysNone, Side, -1.0, 0, Back5},
        {1, KeysNone, Image, -2.0, 0, Back10},
        {257, KeysNone, Image, 0.3, 1, Forward10},
        {257, KeysNone, Image, 0.3, 0, Forward1},
        {257, KeysShift, Image, 0.3, 0, 0},
        // A held mouse button changes the key-state word: nothing runs.
        {257, KeysNone | 2, Image, 0.3, 0, 0},
        {513, KeysNone, Image, 1.0, 0, HistoryForward},
        {769, KeysNone, Side, 1.0, 0, HistoryBack},
        {513, KeysNone, Image, 0.58, 0, 0},
        {769, KeysNone, Image, 1.73, 0, 0},
        {1027, KeysNone, Image, 0, 0, Last},
        {1795, KeysNone, Side, 0, 0, First},
        {2, KeysNone, Image, 0, 0, ZoomIn},
        {514, KeysNone, Image, 0, 0, ZoomOut},
        {3, KeysNone, Image, 0, 0, ZoomFit},
        {2, KeysNone, Side, 0, 0, 0},
        {3, KeysNone, Side, 0, 0, 0},
        {1026, KeysNone, Side, 0, 0, RotateLeft},
        {1538, KeysNone, Image, 0, 0, RotateRight},
        {128, KeysNone, Image, 0, 0, RotateHalf},
        {1152, KeysNone, Side, 0, 0, RotateHalf},
        {4224, KeysNone, Image, 0, 0, RotateHalf},
        {5248, KeysNone, Image, 0, 0, RotateHalf},
        {8320, KeysNone, Image, 0, 0, RotateHalf},
        {9344, KeysNone, Image, 0, 0, RotateHalf},
        {128, KeysCtrl, Image, 0, 0, 0},
        // Recognised shapes no row takes.
        {258, KeysNone, Image, 0, 0, 0},
        {1794, KeysNone, Image, 0, 0, 0},
        {259, KeysNone, Image, 0, 0, 0},
        {0x1001, KeysNone, Image, 0.3, 0, 0},
        {COR_TYPE_UNSUPPORTED, KeysNone, Image, 0, 0, 0},
    };
    for (const auto& c : cases) {
        CorResult r{};
        r.type = c.shape;
        r.coef[1] = c.slope;
        r.swapped = c.swapped;
        EXPECT_EQ(gestureCommand(r, c.keys, c.view), c.expected)
            << "shape " << c.shape << " keys " << c.keys << " view " << c.view << " slope " << c.slope;
    }
    // What the overlay shows for each kind of command.
    const struct {
        int command;
        int outcome;
        bool navigates;
        bool needsPictureWindow;
    } kinds[] = {
        {Back10, GestureRanCommand, true, false},       {Last, GestureRanCommand, true, false},
        {HistoryBack, GestureRanHistory, false, false}, {ZoomIn, GestureRanCommand, false, true},
        {RotateHalf, GestureRanCommand, false, true},   {ToolboxJump, GestureRanPanel, false, false},
        {HideMenuBar, GestureRanPanel, false, false},   {CloseToolboxHistory, GestureRanPanel, false, false},
    };
    for (const auto& k : kinds) {
        EXPECT_EQ(gestureOutcome(k.command), k.outcome) << k.command;
        EXPECT_EQ(gestureNavigates(k.command), k.navigates) << k.command;
        EXPECT_EQ(gestureNeedsPictureWindow(k.command), k.needsPictureWindow) << k.command;
    }
}

} // namespace
} // namespace pelora::viewer

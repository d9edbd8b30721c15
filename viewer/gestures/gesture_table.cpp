/*
 * Maps a recognised stroke, the keys held and the kind of view to a command id, and sorts command
 * ids by their effect. gestureCommand finds the row, applies its slope condition and widens single
 * steps through the list by the stroke's steepness. The other functions let the caller decide
 * whether a command may run and what the overlay shows afterwards. Nothing here keeps state.
 */
#include "gesture_table.h"

#include "command_ids.h"

#include <algorithm>

namespace pelora::viewer {

namespace {

using namespace command;

// The first matching row wins. Shape and keys are compared as whole values, so an extra key or
// held button means no match, and each circle variant needs its own row.
constexpr GestureRow Rows[] = {
    // Straight lines with keys: the toolboxes and the menu bar.
    {COR_SHAPE_LINE_RIGHT, KeysShift, GestureAnyView, CloseToolboxHistory},
    {COR_SHAPE_LINE_RIGHT, KeysCtrl, GestureAnyView, CloseToolboxJump},
    {COR_SHAPE_LINE_LEFT, KeysShift, GestureAnyView, ToolboxHistory},
    {COR_SHAPE_LINE_LEFT, KeysCtrl, GestureAnyView, ToolboxJump},
    {COR_SHAPE_LINE_DOWN, KeysShiftCtrl, GestureAnyView, ShowMenuBar},
    {COR_SHAPE_LINE_DOWN, KeysCtrl, GestureAnyView, ToolboxSlideShow},
    {COR_SHAPE_LINE_UP, KeysShiftCtrl, GestureAnyView, HideMenuBar},
    {COR_SHAPE_LINE_UP, KeysCtrl, GestureAnyView, CloseToolboxSlideShow},
    // Slanted lines: through the list and the history.
    {COR_SHAPE_SLANT_UP_RIGHT, KeysNone, GestureAnyView, Back1},
    {COR_SHAPE_SLANT_DOWN_LEFT, KeysNone, GestureAnyView, Forward1},
    {COR_SHAPE_SLANT_DOWN_RIGHT, KeysNone, GestureAnyView, HistoryForward, true},
    {COR_SHAPE_SLANT_UP_LEFT, KeysNone, GestureAnyView, HistoryBack, true},
    {COR_SHAPE_ZIGZAG_DOWNWARD, KeysNone, GestureAnyView, Last},
    {COR_SHAPE_ZIGZAG_UPWARD, KeysNone, GestureAnyView, First},
    // Bends: zoom (the image view only) and rotation.
    {COR_SHAPE_ARCH, KeysNone, GestureImageView, ZoomIn},
    {COR_SHAPE_DIP, KeysNone, GestureImageView, ZoomOut},
    {COR_SHAPE_WAVE, KeysNone, GestureImageView, ZoomFit},
    {COR_SHAPE_BULGE_LEFT_DOWNWARD, KeysNone, GestureAnyView, RotateLeft},
    {COR_SHAPE_BULGE_RIGHT_DOWNWARD, KeysNone, GestureAnyView, RotateRight},
    // Circles, whichever way and wherever they start.
    {COR_SHAPE_CIRCLE_CLOCKWISE, KeysNone, GestureAnyView, RotateHalf},
    {COR_SHAPE_CIRCLE_OTHER, KeysNone, GestureAnyView, RotateHalf},
    {COR_SHAPE_CIRCLE_CLOCKWISE | COR_SHAPE_CIRCLE_DOWN_FIRST, KeysNone, GestureAnyView, RotateHalf},
    {COR_SHAPE_CIRCLE_OTHER | COR_SHAPE_CIRCLE_DOWN_FIRST, KeysNone, GestureAnyView, RotateHalf},
    {COR_SHAPE_CIRCLE_CLOCKWISE | COR_SHAPE_CIRCLE_UP_FIRST, KeysNone, GestureAnyView, RotateHalf},
    {COR_SHAPE_CIRCLE_OTHER | COR_SHAPE_CIRCLE_UP_FIRST, KeysNone, GestureAnyView, RotateHalf},
};

bool diagonal(const CorResult& result)
{
    // 1.73 is about the inverse of 0.58, so the test gives nearly the same answer whether the line
    // was fitted over x or over y. A slope of 1.0 passes, 0.3 doesn't.
    return 0.58 < result.coef[1] && result.coef[1] < 1.73;
}

int stepped(int command, int steps)
{
    // Only these two commands have longer variants; all others pass unchanged.
    if (command == Back1)
        return steps == 10 ? Back10 : steps == 5 ? Back5 : Back1;
    if (command == Forward1)
        return steps == 10 ? Forward10 : steps == 5 ? Forward5 : Forward1;
    return command;
}

} // namespace

std::span<const GestureRow> gestureTable()
{
    return Rows;
}

int gestureStepCount(const CorResult& result)
{
    // The steepest range is tested first: -2 gives 10, -1 gives 5, -0.3 gives 1. A swapped fit has
    // x over y, so a small coefficient there means a steep line: -0.3 then gives 10.
    if (result.coef[1] < -1.73)
        return 10;
    if (result.coef[1] < -0.58)
        return 5;
    return result.swapped == 1 ? 10 : 1;
}

int gestureCommand(const CorResult& result, int keyFlags, int viewKind)
{
    const auto row = std::ranges::find_if(Rows, [&](const GestureRow& r) {
        return r.shape == result.type && r.keys == keyFlags &&
               (r.view == GestureAnyView || r.view == viewKind);
    });
    // A row that fails its slope condition ends the search with 0; later rows aren't tried.
    if (row == std::end(Rows) || (row->diagonalOnly && !diagonal(result)))
        return 0;
    return stepped(row->command, gestureStepCount(result));
}

// History steps don't count here, which is why gestureOutcome tests them separately.
bool gestureNavigates(int command)
{
    switch (command) {
    case First:
    case Last:
    case Back1:
    case Back5:
    case Back10:
    case Forward1:
    case Forward5:
    case Forward10:
        return true;
    default:
        return false;
    }
}

bool gestureNeedsPictureWindow(int command)
{
    switch (command) {
    case ZoomIn:
    case ZoomOut:
    case ZoomFit:
    case RotateLeft:
    case RotateRight:
    case RotateHalf:
        return true;
    default:
        return false;
    }
}

int gestureOutcome(int command)
{
    if (command == HistoryBack || command == HistoryForward)
        return GestureRanHistory;
    if (gestureNavigates(command) || gestureNeedsPictureWindow(command))
        return GestureRanCommand;
    // Whatever is left, such as ShowMenuBar, counts as a panel command.
    return command != 0 ? GestureRanPanel : GestureNothing;
}

} // namespace pelora::viewer

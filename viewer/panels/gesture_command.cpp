/*
 * Runs the command of a recognised mouse stroke and tells the caller what kind of command it was.
 * GestureCommand first decides by the held keys: with Shift, Ctrl or both, a stroke opens or
 * closes toolboxes or switches the menu bar, and any other key state except none does nothing.
 * Strokes without keys then go to navigation and history, which an open history toolbox blocks,
 * and last to zoom and rotation, which need a picture window. The helpers accept a missing main
 * frame or are called only after a check for it.
 */
#include "gesture_command.h"

#include "app/settings_record.h"
#include "app/wait_cursor.h"
#include "frame/child_frame.h"
#include "frame/command_ids.h"
#include "frame/main_frame.h"
#include "views/display_geometry.h"
#include "gesture_overlay.h"
#include "toolbox_owner.h"

#include <QMenuBar>

namespace pelora::viewer {

namespace {

// A missing frame counts as no toolbox open, which lets closeToolbox use the frame without a
// second check.
bool toolboxOpen(CMainFrame* main, int which)
{
    return main != nullptr && main->toolboxes().isOpen(which);
}

void focusMainFrame(CMainFrame& main)
{
    main.activateWindow();
    main.setFocus();
}

// The frame's own close keeps its account of the toolboxes right; the window
// is destroyed once the stroke's release is over.
int closeToolbox(CMainFrame* main, int which)
{
    if (!toolboxOpen(main, which))
        return GestureNothing;
    main->toolboxes().OpenToolbox(which, CToolboxes::Hide);
    focusMainFrame(*main);
    return GestureRanPanel;
}

// Opening does what the main frame's command does (create, place, focus),
// but a stroke asks only that the frame be ready: the menu's rules (no other
// toolbox shown, no slide show) are not the stroke's.
int openToolbox(CMainFrame& main, int which)
{
    WaitCursor wait;
    main.toolboxes().OpenToolbox(which, CToolboxes::Open);
    return GestureRanPanel;
}

// Guards opening only: once the frame has been asked to close, a stroke must not create another
// toolbox. Closing one needs no such check.
bool mainFrameReady(const CMainFrame* main)
{
    return main != nullptr && !main->closeRequested();
}

// A null node means there is nothing to show, so neither the display nor the history changes. The
// stroke still counts as a command that ran.
int navigateAndShow(CMainFrame* main, int mode, int count)
{
    if (main == nullptr)
        return GestureNothing;
    ImageNode* node = main->images().Navigate(mode, count);
    if (node != nullptr) {
        main->ShowNode(node, false);
        main->history().Record(node->Index);
    }
    return GestureRanCommand;
}

int setMenuBar(CMainFrame* main, SettingsRecord& settings, bool show)
{
    if (main != nullptr)
        main->menuBar()->setVisible(show);
    // The setting is stored even without a main frame, so the choice is kept although no menu bar
    // changes.
    settings.Menubar = show ? 5 : 0;
    return GestureRanPanel;
}

// The limits are close to the tangents of 30 and 60 degrees (0.577 and 1.732). Both are exclusive
// and negative slopes fail: 1.0 passes, 0.58 and 1.73 do not.
bool diagonal(const CorResult& result)
{
    return 0.58 < result.coef[1] && result.coef[1] < 1.73;
}

} // namespace

// The steepest range is tested first, since a slope of -2.0 would also pass the second test. The
// limits themselves fall to the smaller step: -1.73 gives 5.
int gestureStepCount(const CorResult& result)
{
    if (result.coef[1] < -1.73)
        return 10;
    if (result.coef[1] < -0.58)
        return 5;
    // The swapped flag counts only when neither slope test matched: a slope of 0.3 steps 1
    // picture, or 10 with the flag set.
    return result.swapped == 1 ? 10 : 1;
}

int GestureCommand(CMainFrame* main, CChildFrame* frame, int viewKind, const CorResult& result, int keyFlags,
                   SettingsRecord& settings)
{
    const int shape = result.type;
    // The key word is compared as a whole, so Shift with any further bit, such as 4 | 2, is not
    // taken for Shift.
    if (keyFlags == KeysShift || keyFlags == KeysCtrl || keyFlags == KeysShiftCtrl) {
        switch (shape) {
        case 0:
            if (keyFlags == KeysShift)
                return closeToolbox(main, CToolboxes::B);
            if (keyFlags == KeysCtrl)
                return closeToolbox(main, CToolboxes::A);
            break;
        case 256:
            // Opening needs more than one history entry here and more than four pictures for the
            // toolbox below; the readiness test comes first because it also rules out a null
            // frame.
            if (keyFlags == KeysShift && mainFrameReady(main) && main->history().Pushes > 1)
                return openToolbox(*main, CToolboxes::B);
            if (keyFlags == KeysCtrl && mainFrameReady(main) && main->images().Count > 4)
                return openToolbox(*main, CToolboxes::A);
            break;
        case 512:
            if (keyFlags == KeysShiftCtrl)
                return setMenuBar(main, settings, true);
            if (keyFlags == KeysCtrl && mainFrameReady(main))
                return openToolbox(*main, CToolboxes::C);
            break;
        case 768:
            if (keyFlags == KeysShiftCtrl)
                return setMenuBar(main, settings, false);
            if (keyFlags == KeysCtrl)
                return closeToolbox(main, CToolboxes::C);
            break;
        default:
            break;
        }
        // A stroke with keys ends here even if its shape matched nothing, so it never falls
        // through to navigation.
        return GestureNothing;
    }
    if (keyFlags != KeysNone)
        return GestureNothing;

    // Read once for all navigation and history strokes; zoom and rotation further down ignore it.
    const bool historyToolboxOpen = toolboxOpen(main, CToolboxes::B);
    switch (shape) {
    case 1:
        return historyToolboxOpen ? GestureNothing
                                  : navigateAndShow(main, NavigateBackward, gestureStepCount(result));
    case 257:
        return historyToolboxOpen ? GestureNothing
                                  : navigateAndShow(main, NavigateForward, gestureStepCount(result));
    case 513:
    case 769:
        // The frame is checked here because runCommand is called on it directly, whereas
        // navigateAndShow does its own check.
        if (historyToolboxOpen || !diagonal(result) || main == nullptr)
            return GestureNothing;
        main->runCommand(shape == 513 ? command::HistoryForward : command::HistoryBack);
        return GestureRanHistory;
    case 1027:
        return historyToolboxOpen ? GestureNothing : navigateAndShow(main, NavigateLast, 0);
    case 1795:
        return historyToolboxOpen ? GestureNothing : navigateAndShow(main, NavigateFirst, 0);
    default:
        break;
    }

    // Zoom and rotation change the picture window's own display.
    if (frame == nullptr)
        return GestureNothing;
    switch (shape) {
    case 2:
    case 514:
    case 3:
        // Only zoom depends on the view; the rotation strokes below work in either one.
        if (viewKind != GestureImageView)
            return GestureNothing;
        // Shape 3 sets the fitting zoom directly, while 2 and 514 first ask the frame for the next
        // step in or out.
        frame->SetZoom(shape == 3 ? ZoomFit : frame->ZoomStep(shape == 2 ? command::ZoomIn : command::ZoomOut));
        return GestureRanCommand;
    case 1026:
        frame->runCommand(command::RotateLeft);
        return GestureRanCommand;
    case 1538:
        frame->runCommand(command::RotateRight);
        return GestureRanCommand;
    case 128:
    case 1152:
    case 4224:
    case 5248:
    case 8320:
    case 9344:
        frame->runCommand(command::RotateHalf);
        return GestureRanCommand;
    default:
        return GestureNothing;
    }
}

} // namespace pelora::viewer

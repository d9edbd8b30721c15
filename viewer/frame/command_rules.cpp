/*
 * Decides, from a snapshot of the frame, whether a command can run and whether it shows a tick.
 * Two shared conditions, idle and navigable, are worked out first, then a switch applies one rule
 * to each group of commands. The result starts as known, disabled and unchecked, and a case
 * changes only what differs. Nothing is kept between calls, so equal states give equal answers.
 */
#include "command_rules.h"

#include "command_ids.h"

namespace pelora::viewer {

bool randomSlideShowEnabled(const FrameState& s)
{
    return s.child && s.pane != 1 && s.slideShowMode == 0 && s.count > 3 && !s.toolboxVisible;
}

CommandStatus commandStatus(int id, const FrameState& s)
{
    using namespace command;
    const bool idle = s.slideShowMode == 0;
    // Includes the test for a picture window, so rules built on it need not repeat that; rules on
    // idle alone also hold without one.
    const bool navigable = s.child && idle && !s.toolboxVisible;
    CommandStatus status{true, false, false};
    switch (id) {
    case CopyToFolder:
    case Delete:
    case DeleteToTrash:
    case MoveToFolder:
        status.enabled = s.child && s.splitterReady && s.pictureState == 0 && idle;
        break;
    case OpenFolder:
        status.enabled = idle;
        break;
    case HelpContents:
    case HelpGestures:
    case HelpGettingStarted:
    case SizeStandard:
    case SizeLarge:
    case SizeFull:
    case SizeUser:
    case Exit:
        status.enabled = true;
        break;
    case SlideShowForward:
        // At least four pictures must follow: of ten, index 5 gives 10 - 5 - 4 = 1 and passes,
        // index 6 gives 0 and fails.
        status.enabled = navigable && s.count > 3 && s.count - s.currentIndex - 4 > 0;
        break;
    case SlideShowBackward:
        status.enabled = navigable && s.count > 3 && s.currentIndex - 3 > 0;
        break;
    case SlideShowRandom:
    case SlideShowRandomPale:
    case SlideShowRandomGrey:
    case SlideShowRandomColour:
        status.enabled = randomSlideShowEnabled(s);
        break;
    case ToolboxSlideShow:
        status.enabled = navigable;
        break;
    case SlideShowStop:
        status.enabled = s.child && !idle;
        break;
    case Last:
    case Forward1:
    case Forward5:
    case Forward10:
        // An empty list compares 0 < -1, so these stay disabled without a test for it.
        status.enabled = navigable && s.currentIndex < s.count - 1;
        break;
    case First:
    case Back1:
    case Back5:
    case Back10:
        status.enabled = navigable && s.currentIndex > 0;
        break;
    case ToolboxJump:
        status.enabled = s.count > 4 && idle && !s.toolboxVisible;
        break;
    case ToolboxHistory:
        status.enabled = s.historyPushes > 1 && idle && !s.toolboxVisible;
        break;
    case HistoryBack:
        status.enabled = s.historyCanBack && idle && !s.toolboxVisible;
        break;
    case HistoryForward:
        status.enabled = s.historyCanForward && idle && !s.toolboxVisible;
        break;
    case MenuBar:
        status.enabled = idle;
        status.checked = s.menuBarVisible;
        break;
    case ToolbarToggle:
        status.enabled = idle;
        status.checked = s.toolbarVisible;
        break;
    case About:
    case Settings:
        status.enabled = idle;
        break;
    case FullScreen:
        status.enabled = true;
        status.checked = s.fullScreen;
        break;
    case FullScreenSidePanel:
        status.enabled = s.child && s.fullScreen && s.pane == 0;
        // The tick follows the setting even while the command is disabled.
        status.checked = s.fullScreenSidePanel;
        break;
    case LineUp:
        status.enabled = s.instanceWindows > 1;
        break;
    default:
        // enabled and checked are still false here.
        status.known = false;
        break;
    }
    return status;
}

} // namespace pelora::viewer

// When each command of the main frame and the application is enabled or
// checked, as a pure function of the frame's state, so that the update pass
// and the tests read the same rules.
#pragma once

namespace pelora::viewer {

struct FrameState {
    bool child = false;         // a picture window exists
    bool splitterReady = false; // ... and its panes exist
    int pictureState = 1;       // 0 when its picture is loaded
    int slideShowMode = 0;      // 0 idle
    int count = 0;              // pictures in the list
    int currentIndex = 0;
    bool toolboxVisible = false;
    int pane = 0; // the layout as applied
    int historyPushes = 0;
    bool historyCanBack = false;
    bool historyCanForward = false;
    int instanceWindows = 1; // running copies, this one included
    bool menuBarVisible = false;
    bool toolbarVisible = false;
    bool fullScreen = false;
    bool fullScreenSidePanel = true; // the side panel stays in full screen
};

struct CommandStatus {
    bool known = false; // the frame or the application handles this command
    bool enabled = false;
    bool checked = false;
};

CommandStatus commandStatus(int command, const FrameState& state);

// The random slide shows need room for the picture and at least four pictures.
bool randomSlideShowEnabled(const FrameState& state);

} // namespace pelora::viewer

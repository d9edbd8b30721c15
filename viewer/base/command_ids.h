// The viewer's command numbers. The texts, keys and images of each come from
// the resource library; the numbers are the contract with it.
#pragma once

namespace pelora::viewer::command {

enum : int {
    CopyToFolder = 4000,
    Delete = 4001,
    DeleteToTrash = 4002,
    OpenFolder = 4003,
    MoveToFolder = 4004,
    ExportMetadata = 4005,
    ExportMetadataHtmlPicture = 4006,
    ExportMetadataHtml = 4007,
    HelpContents = 4008,
    HelpGestures = 4009,
    HelpGettingStarted = 4010,
    SlideShowForward = 4011,
    SlideShowBackward = 4012,
    SlideShowRandom = 4013,
    SlideShowRandomPale = 4014,
    SlideShowRandomGrey = 4015,
    SlideShowRandomColour = 4016,
    ToolboxSlideShow = 4017,
    SlideShowStop = 4018,
    Zoom5 = 4019,
    ZoomFit = 4029,
    Last = 4030,
    Forward1 = 4031,
    Forward5 = 4032,
    Forward10 = 4033,
    First = 4034,
    Back1 = 4035,
    Back5 = 4036,
    Back10 = 4037,
    ClearOverlay = 4038,
    ToolboxJump = 4039,
    ToolboxHistory = 4040,
    RotateUpright = 4041,
    RotateLeft = 4042,
    RotateHalf = 4043,
    RotateRight = 4044,
    HistoryBack = 4045,
    HistoryForward = 4046,
    PaneRotation = 4047,
    PaneZoom = 4048,
    PanePosition = 4049,
    Settings = 4050,
    MenuBar = 4051,
    LayoutBoth = 4052,
    LayoutSidePanel = 4053,
    LayoutImageView = 4054,
    SizeStandard = 4055,
    SizeLarge = 4056,
    SizeFull = 4057,
    SizeUser = 4058,
    LineUp = 4059,
    // The folder as a grid of thumbnails, on and off.
    ThumbnailGrid = 4070,
    // A picture chosen in a file dialog; its folder opens at it.
    OpenPicture = 4071,
    // The recent folders of the File menu, newest first.
    RecentFolder1 = 4080,
    RecentFolder8 = 4087,
    // Full screen (F11) and the side panel there (F9). Esc leaves full
    // screen as a plain key, once the slide show's stop no longer takes it.
    FullScreen = 4077,
    FullScreenSidePanel = 4072,
    // The zooms past 200: 300, 400, 800 and 1600 per cent.
    Zoom300 = 4073,
    Zoom1600 = 4076,
    ZoomOut = 10001,
    ZoomIn = 10002,
    CopyPicture = 57634,
    About = 57664,
    Exit = 57665,
    ToolbarToggle = 59392,
};

} // namespace pelora::viewer::command

namespace pelora::viewer::help {
// Context help topics: contents, gestures, getting started.
enum : int { Contents = 0x20000, Gestures = 0x20001, GettingStarted = 0x20002 };
} // namespace pelora::viewer::help

namespace pelora::viewer::command {
// Commands only a stroke runs: no menu, key or button offers them, so they
// stay out of the resource library's range.
enum : int {
    CloseToolboxJump = 20001,
    CloseToolboxHistory = 20002,
    CloseToolboxSlideShow = 20003,
    ShowMenuBar = 20004,
    HideMenuBar = 20005,
};
} // namespace pelora::viewer::command

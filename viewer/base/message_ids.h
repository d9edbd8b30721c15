// The resource library's string numbers the viewer uses by name: message-box
// texts and the fixed texts of reports, dialogs and the side panel. The
// numbers are the contract with the resource library.
#pragma once

namespace pelora::viewer::message {
// Message boxes.
enum : int {
    LookAtNextStart = 3617,
    NoMenuBar = 3700,
    NoStatusBar = 3701,
    NoToolbar = 3702,
    NoPictureWindow = 3703,
    ClipboardFailed = 3704,
    FirstPictureNotShown = 3707,
    // Stroke errors, shown beside the stroke.
    StrokeNoResult = 3708,
    StrokeLost = 3709,
    StrokeTooLong = 3710,
    StrokeTooSlow = 3711,
    StrokeTooFewPoints = 3712,
    StrokeNotFitted = 3713,
    StrokeShapeUnknown = 3714,
    StrokeNotMeasured = 3715,
    StrokeNotRecognised = 3716,
    StrokeHasNoCommand = 3717,
    EmptyFolder = 3718,
    NamedPictureMissing = 3719,
    ResourcesMismatch = 3720,
    ReportNotWritten = 3721,
    FolderOrFileMissing = 3722,
    FileNotPermitted = 3725,
    DestinationIsFile = 3726,
    PathNotValid = 3727,
    AlreadyInFolder = 3728,
    FileOperationStopped = 3729,
    FileOperationFailed = 3730,
    LibraryMissing = 3731,
    TooManyWindows = 3732,
    HelpPageNotOpened = 3733,
};
} // namespace pelora::viewer::message

namespace pelora::viewer::strings {
// Fixed texts.
enum : int {
    ReportCategory = 3600,
    ReportDateTime = 3601,
    ReportUtcStamp = 3602,
    ReportShortDateTime = 3603,
    ReportFirstColumn = 3604, // 3604 to 3607: group, tag, name, value
    ReportFolder = 3608,
    ReportSubfolder = 3609,
    ReportHeading = 3610,
    CopyToFolderTitle = 3614,
    OpenFolderTitle = 3615,
    MoveToFolderTitle = 3616,
    FileName = 3620,
    FileFolder = 3621,
    FileSizeBytes = 3622, // 3622 to 3626: bytes, KB, MB, GB, TB
    FileCreated = 3627,
    FileChanged = 3628,
    FileOpened = 3629,
    FileAttributes = 3630,
    PictureDimensions = 3631,
    PictureDepth = 3632,
    DimensionsAndDepth = 3633,
    ToolbarTitle = 3637,
};
} // namespace pelora::viewer::strings

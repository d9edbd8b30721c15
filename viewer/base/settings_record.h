// The viewer's settings record: every user setting, read directly by every
// part of the viewer and edited group by group by the settings dialog.
#pragma once

#include <cstdint>

namespace pelora::viewer {

// The look that follows the desktop (its style and palette, light or dark):
// what a new user starts with, beside the nine looks 210 to 218.
constexpr int32_t SystemLook = 219;

// Each group opens with Applied, which the settings dialog sets when the
// group is to be taken over; the flags are never stored.
struct FolderGroup {
    int32_t Applied = 0;
    int32_t ShowFolderDialog = 0;
};

struct ViewGroup {
    int32_t Applied = 0;
    int32_t ViewTimerElapse = 0; // slide-show period, ms
    int32_t Gamma = 0;           // display gamma x 10
    // Colours converted from a picture's embedded profile to the screen's
    // (registry value "ColourManagement", on by default): kept apart from
    // the eighteen values above.
    int32_t ColourManagement = 1;
    // Pictures turned upright as their Exif orientation says (registry
    // value "ExifOrientation", on by default): kept apart from the eighteen
    // values.
    int32_t ExifOrientation = 1;
    // A step keeps the place in the picture the view shows (registry value
    // "KeepZoom", off by default): kept apart from the eighteen values.
    int32_t KeepZoom = 0;
};

struct WindowGroup {
    int32_t Applied = 0;
    int32_t UserHeight = 0;
    int32_t Pane = 0; // 0 both panes, 1 side panel only, 2 image view only
    int32_t UserWidth = 0;
    int32_t ApplicationLook = 0; // 210 to 218, or SystemLook
};

struct GestureGroup {
    int32_t Applied = 0;
    int32_t RQ_DrawTracks = 0;
    int32_t RQ_WipeTracks = 0;
    int32_t RQ_PointSize = 0;
    int32_t RQ_TimerElapse = 0; // sampling period, ms
    // Tolerant stroke recognition (registry value "RQ_Tolerant", off by
    // default): kept apart from the eighteen values above.
    int32_t RQ_Tolerant = 0;
};

struct MetadataGroup {
    int32_t Applied = 0;
    int32_t ExifMetaData = 0;
    int32_t ExifFormat = 0;
    char Author[32] = {};
};

struct SettingsRecord {
    int32_t StartUp = 0; // 1 on the first run
    int32_t Menubar = 0; // 5 shown, 0 hidden
    int32_t Toolbar = 0; // 5 shown, 0 hidden
    char Folder[260] = {};
    FolderGroup folder;
    ViewGroup view;
    WindowGroup window;
    GestureGroup gesture;
    MetadataGroup metadata;
};

// What the settings dialog hands back: five groups as edited.
struct SettingsGroups {
    FolderGroup folder;
    ViewGroup view;
    WindowGroup window;
    GestureGroup gesture;
    MetadataGroup metadata;
};

} // namespace pelora::viewer

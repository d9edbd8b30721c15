// The gesture table: which command a recognised stroke runs, from its shape
// code, the keys held at the release and the view it was drawn on. The table
// is data; the frame runs the command through its own command path and the
// overlay reads the outcome from the kind of command that ran.
#pragma once

#include "corvel.h"

#include <cstdint>
#include <span>

namespace pelora::viewer {

// Key-state words the table compares as a whole.
enum GestureKeys : int { KeysNone = 0, KeysShift = 4, KeysCtrl = 8, KeysShiftCtrl = 12 };

// View kinds as the table tells them apart (0 in a row: either view).
enum GestureView : int { GestureAnyView = 0, GestureSidePanel = 1, GestureImageView = 2 };

// Command outcomes of a stroke.
enum GestureOutcome : int {
    GestureNothing = 0,
    GestureRanCommand = 1000, // navigation, zoom or rotation
    GestureRanPanel = 1002,
    GestureRanHistory = 1003,
    GestureNotRecognised = -1000,
};

struct GestureRow {
    int32_t shape;
    int keys;
    int view;
    int command;
    // Only a stroke slanted between 30 and 60 degrees runs it.
    bool diagonalOnly = false;
};

// Every row of the table; a stroke no row matches runs nothing.
std::span<const GestureRow> gestureTable();

// How many pictures a slanted stroke steps: steeper strokes go further.
int gestureStepCount(const CorResult& result);

// The command of a recognised stroke, 0 for none. A step through the list
// comes as the one-, five- or ten-picture command the stroke's slope asks for.
int gestureCommand(const CorResult& result, int keyFlags, int viewKind);

// What the overlay shows for a command that ran.
int gestureOutcome(int command);
// Navigation strokes put the end-of-list marker beside the track.
bool gestureNavigates(int command);
// Zoom and rotation act on the picture window the stroke was drawn in, so a
// right-button release (which gives up the stroke's window) does not run them.
bool gestureNeedsPictureWindow(int command);

} // namespace pelora::viewer

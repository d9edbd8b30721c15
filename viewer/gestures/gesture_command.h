// The gesture command: turns a recognised stroke (its shape code, the keys
// held at the release and the view it was drawn on) into a viewer command,
// and tells the overlay what kind of command ran.
#pragma once

#include "corvel.h"

namespace pelora::viewer {

class CChildFrame;
class CMainFrame;
struct SettingsRecord;

// Key-state words the table compares as a whole.
enum GestureKeys : int { KeysNone = 0, KeysShift = 4, KeysCtrl = 8, KeysShiftCtrl = 12 };

// How many pictures a slanted stroke steps: steeper strokes go further.
int gestureStepCount(const CorResult& result);

// Runs the command of a recognised stroke. main is the frame the view sits
// in (null: nothing that needs it runs); frame is null for a right-button
// release, and then no zoom or rotation runs. Returns 0 (nothing ran), 1000
// (navigation, zoom or rotation), 1002 (panel) or 1003 (history).
int GestureCommand(CMainFrame* main, CChildFrame* frame, int viewKind, const CorResult& result, int keyFlags,
                   SettingsRecord& settings);

} // namespace pelora::viewer

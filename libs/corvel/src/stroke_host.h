// What the sampler needs of the window system: a periodic timer on the
// window's thread, the cursor in the window's client coordinates, and a
// repaint request. The library uses the Qt host; tests and corvel-replay
// drive the same logic with scripted cursor positions and ticks.
#pragma once

#include <cstdint>

#include "point.h"

namespace corvel {

struct RepaintRequest {
    bool wholeWindow = true;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;  // exclusive
    int32_t bottom = 0; // exclusive
    bool erase = true;
};

class StrokeHost {
public:
    using TickFunction = void (*)(void* context);

    virtual ~StrokeHost() = default;

    // Starts (or restarts) timer `id` on the window, ticking every period
    // milliseconds; the first tick comes one period after the start. Returns
    // id, or 0 when no timer could be made.
    virtual uint32_t startTimer(uint64_t window, uint32_t id, int32_t period, TickFunction tick,
                                void* context) = 0;

    // Stops a running timer; false when the window has no such timer running
    // (it was never started there, or the tick function already stopped it).
    virtual bool stopTimer(uint64_t window, uint32_t id) = 0;

    // The cursor in the window's client coordinates; false when unknown.
    virtual bool cursorPosition(uint64_t window, Point& client) = 0;

    virtual void repaint(uint64_t window, const RepaintRequest& request) = 0;
};

} // namespace corvel

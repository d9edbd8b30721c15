/*
 * Simulates one timer and a cursor in memory: startTimer stores the callback, tick runs it by
 * hand, and repaint requests are only recorded.
 */
#include "scripted_host.h"

namespace corvel {

uint32_t ScriptedHost::startTimer(uint64_t window, uint32_t id, int32_t period, TickFunction tick,
                                  void* context)
{
    if (refuseTimers_ || window == 0)
        return 0;
    // There is a single slot, so a second start replaces the first timer, whatever its window or
    // id.
    running_ = true;
    window_ = window;
    id_ = id;
    period_ = period;
    tick_ = tick;
    context_ = context;
    return id;
}

bool ScriptedHost::stopTimer(uint64_t window, uint32_t id)
{
    if (!running_ || window != window_ || id != id_)
        return false;
    running_ = false;
    return true;
}

bool ScriptedHost::cursorPosition(uint64_t, Point& client)
{
    if (!cursorKnown_)
        return false;
    client = cursor_;
    return true;
}

void ScriptedHost::repaint(uint64_t, const RepaintRequest& request)
{
    repaints_.push_back(request);
}

bool ScriptedHost::tick()
{
    if (!running_)
        return false;
    // The callback may stop the timer itself; this tick still counts and returns true, and the
    // next returns false.
    tick_(context_);
    return true;
}

} // namespace corvel

/*
 * Turns timer ticks into a thinned cursor track. After reset, each tick reads the cursor straight
 * into the slot behind the last accepted sample, and raising pointCount_ is what keeps it. A
 * rejected reading stays outside the counted part and is overwritten by the next.
 */
#include "mouse_tracks.h"

#include <cstdlib>

namespace corvel {

void CMouseTracks::reset(uint64_t window, bool liveRedraw, const RepaintRequest& area)
{
    window_ = window;
    liveRedraw_ = liveRedraw;
    area_ = area;
    pointCount_ = 0;
    tickCount_ = 0;
    buffer_[0] = Point{};
}

void CMouseTracks::tick(StrokeHost& host, uint32_t timerId)
{
    if (pointCount_ >= kCapacity) {
        host.stopTimer(window_, timerId);
    } else {
        Point& slot = buffer_[pointCount_];
        if (host.cursorPosition(window_, slot)) {
            bool accepted = pointCount_ == 0;
            if (!accepted) {
                // Compared with the last accepted sample, not the last tick: a
                // slow drift is taken once it adds up to 6 pixels.
                const Point& last = buffer_[pointCount_ - 1];
                const int64_t dx = std::llabs(static_cast<int64_t>(slot.x) - last.x);
                const int64_t dy = std::llabs(static_cast<int64_t>(slot.y) - last.y);
                accepted = dx >= kMinimumStep || dy >= kMinimumStep;
            }
            if (accepted) {
                ++pointCount_;
                if (liveRedraw_)
                    host.repaint(window_, area_);
            }
        }
    }
    // Ticks without an accepted sample count too, so the limit measures time. At a period of 11,
    // tick 272 (2992 ms) goes on and tick 273 (3003 ms) stops.
    ++tickCount_;
    if (static_cast<int64_t>(tickCount_) * period_ > kTimeLimit)
        host.stopTimer(window_, timerId);
}

} // namespace corvel

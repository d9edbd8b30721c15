// The sampler: on every timer tick it reads the cursor and accepts the sample
// when it is the first or lies 6 or more pixels from the last accepted one in
// either axis. It stops its own timer when the buffer is full or after 3000 ms
// of ticks; corStop then sees its stop request fail and reports why.
#pragma once

#include <array>
#include <cstdint>

#include "point.h"
#include "stroke_host.h"

namespace corvel {

class CMouseTracks {
public:
    static constexpr int32_t kDefaultPeriod = 11;
    static constexpr int32_t kTimeLimit = 3000; // milliseconds of ticks
    static constexpr int32_t kMinimumStep = 6;  // pixels in x or y

    void setPeriod(int32_t period) { period_ = period; }
    int32_t period() const { return period_; }

    // Clears the counters and the first buffer entry and sets up live redraw.
    void reset(uint64_t window, bool liveRedraw, const RepaintRequest& area);

    // One timer tick.
    void tick(StrokeHost& host, uint32_t timerId);

    int32_t pointCount() const { return pointCount_; }
    int32_t tickCount() const { return tickCount_; }
    bool timedOut() const { return static_cast<int64_t>(tickCount_) * period_ >= kTimeLimit; }
    bool full() const { return pointCount_ >= kCapacity; }
    const std::array<Point, kCapacity>& buffer() const { return buffer_; }
    uint64_t window() const { return window_; }

private:
    int32_t period_ = kDefaultPeriod;
    uint64_t window_ = 0;
    bool liveRedraw_ = false;
    RepaintRequest area_;
    int32_t tickCount_ = 0;
    int32_t pointCount_ = 0;
    std::array<Point, kCapacity> buffer_{};
};

} // namespace corvel

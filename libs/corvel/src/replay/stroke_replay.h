// Runs recorded cursor movements through the real sampler and classifier.
#pragma once

#include <cstdint>
#include <span>

#include "corvel_app.h"
#include "scripted_host.h"

namespace corvel {

// A recorded cursor position: milliseconds since the press, client pixels.
struct TrackPoint {
    int64_t time = 0;
    int32_t x = 0;
    int32_t y = 0;
};

struct ReplayOutcome {
    int32_t started = 0; // corStart's result
    int32_t stopped = 0; // corStop's result
    CorResult result{};  // as corGetResult gives it
};

inline constexpr uint64_t kScriptedWindow = 1;

// Presses, then at tick k puts the cursor at positions[k - 1], and releases
// after the last position (or as soon as the timer has stopped itself).
ReplayOutcome replayPositions(CCorvelApp& app, ScriptedHost& host, std::span<const Point> positions);

// Presses at time 0; at tick k (time k * period) the cursor is at the last
// point recorded at or before that time (the first point before it is
// reached); the release comes at the last point's time. Points must be in
// time order.
ReplayOutcome replayTrack(CCorvelApp& app, ScriptedHost& host, std::span<const TrackPoint> track);

} // namespace corvel

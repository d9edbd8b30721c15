/*
 * Drives a stroke from start to result by moving the scripted cursor and firing ticks by hand. The
 * app must be built on the same host that is passed in, or its timer would never tick. If the
 * start fails no tick runs, but finish still collects the stop code and result.
 */
#include "stroke_replay.h"

namespace corvel {

namespace {

ReplayOutcome finish(CCorvelApp& app, ReplayOutcome outcome)
{
    outcome.stopped = app.stop(kScriptedWindow);
    app.getResult(&outcome.result);
    return outcome;
}

} // namespace

ReplayOutcome replayPositions(CCorvelApp& app, ScriptedHost& host, std::span<const Point> positions)
{
    ReplayOutcome outcome;
    outcome.started = app.start(kScriptedWindow, nullptr);
    for (const Point& position : positions) {
        if (!host.timerRunning())
            break;
        host.setCursor(position);
        host.tick();
    }
    return finish(app, outcome);
}

ReplayOutcome replayTrack(CCorvelApp& app, ScriptedHost& host, std::span<const TrackPoint> track)
{
    ReplayOutcome outcome;
    outcome.started = app.start(kScriptedWindow, nullptr);
    if (!track.empty()) {
        const int64_t period = app.period();
        const int64_t release = track.back().time;
        size_t next = 0;
        // The timer stops itself after 3000 ms, so this loop is short whatever
        // the recorded times say.
        for (int64_t tick = 1; tick * period <= release && host.timerRunning(); ++tick) {
            const int64_t now = tick * period;
            // Points falling between two ticks are skipped. With a period of 11 and points at 0, 5
            // and 20 ms, tick 1 uses the point at 5, and tick 2 at 22 ms is past the release.
            while (next < track.size() && track[next].time <= now)
                ++next;
            const TrackPoint& at = track[next == 0 ? 0 : next - 1];
            host.setCursor(Point{at.x, at.y});
            host.tick();
        }
    }
    return finish(app, outcome);
}

} // namespace corvel

// A host without a window system: the cursor is wherever the script put it
// and the timer ticks only when told to. Used by the tests, the benchmark and
// corvel-replay, so they drive exactly the sampler the library runs.
#pragma once

#include <vector>

#include "stroke_host.h"

namespace corvel {

class ScriptedHost final : public StrokeHost {
public:
    uint32_t startTimer(uint64_t window, uint32_t id, int32_t period, TickFunction tick,
                        void* context) override;
    bool stopTimer(uint64_t window, uint32_t id) override;
    bool cursorPosition(uint64_t window, Point& client) override;
    void repaint(uint64_t window, const RepaintRequest& request) override;

    // Runs one tick of the running timer; false (and nothing happens) when no
    // timer runs.
    bool tick();
    bool timerRunning() const { return running_; }
    int32_t timerPeriod() const { return period_; }

    void setCursor(Point client) { cursor_ = client, cursorKnown_ = true; }
    void loseCursor() { cursorKnown_ = false; }
    void refuseTimers(bool refuse) { refuseTimers_ = refuse; }

    const std::vector<RepaintRequest>& repaints() const { return repaints_; }
    void clearRepaints() { repaints_.clear(); }

private:
    bool running_ = false;
    uint64_t window_ = 0;
    uint32_t id_ = 0;
    int32_t period_ = 0;
    TickFunction tick_ = nullptr;
    void* context_ = nullptr;
    Point cursor_;
    bool cursorKnown_ = true;
    bool refuseTimers_ = false;
    std::vector<RepaintRequest> repaints_;
};

} // namespace corvel

// A library engine on the scripted host, as every logic test uses it.
#pragma once

#include <memory>
#include <span>

#include "corvel_app.h"
#include "scripted_host.h"
#include "stroke_replay.h"

namespace corvel::testing {

struct Corvel {
    ScriptedHost host;
    CCorvelApp app{host};

    explicit Corvel(int32_t flags = 0, int32_t period = 11)
    {
        const CorInitialization init{period, flags};
        app.initialize(&init);
    }

    ReplayOutcome run(std::span<const Point> positions) { return replayPositions(app, host, positions); }
};

} // namespace corvel::testing

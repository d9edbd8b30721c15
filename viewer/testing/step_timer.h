// A slide-show timer that ticks only when the test says so.
#pragma once

#include "slide_show.h"

namespace pelora::viewer::testing {

class StepTimer : public SlideShowTimer {
public:
    void start(int id, int periodMs) override
    {
        id_ = id;
        period = periodMs;
        active = true;
    }
    void stop() override { active = false; }
    bool running() const override { return active; }
    int id() const override { return id_; }
    bool active = false;
    int period = 0;

private:
    int id_ = 0;
};

} // namespace pelora::viewer::testing

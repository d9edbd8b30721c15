// What paces an animation: one call of tick after each frame's delay. The
// image view runs on a Qt timer; tests drive the frames by hand.
#pragma once

#include <QTimer>

#include <functional>

namespace pelora::viewer {

class AnimationClock {
public:
    virtual ~AnimationClock() = default;
    // tick is called once, delayMs from now; a new start replaces a pending one.
    virtual void start(int delayMs) = 0;
    virtual void stop() = 0;
    std::function<void()> tick;
};

class QtAnimationClock final : public AnimationClock {
public:
    QtAnimationClock()
    {
        timer_.setSingleShot(true);
        // Frame delays are short and meant as given: a coarse timer would
        // stretch a 20 ms frame by up to 5 %.
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (tick)
                tick();
        });
    }
    void start(int delayMs) override { timer_.start(delayMs); }
    void stop() override { timer_.stop(); }

private:
    QTimer timer_;
};

} // namespace pelora::viewer

// The slide show's step mask and its timer.
#pragma once

#include <cstdint>
#include <functional>

class QTimer;
class QObject;

namespace pelora::viewer {

enum SlideShowMode : int {
    SlideModeIdle = 0,
    SlideModeBackward = 100,
    SlideModeForward = 101,
    SlideModeRandom = 102, // 102 to 105: the four random shows
    SlideModePale = 103,
    SlideModeGrey = 104,
    SlideModeColour = 105,
};

struct SlideShowStart {
    int mode = SlideModeIdle;
    uint32_t mask = 1;
    int timerId = 0; // the navigation mode each tick runs: 1, -1 or 300
};

// The step mask of a random show: about a tenth of the list, as a run of
// low bits, so that a random walk moves a few pictures at a time.
uint32_t randomSlideMask(int32_t count);

// What command 4011 to 4016 starts; mode 0 for any other command.
SlideShowStart slideShowFor(int command, int32_t count);

// The window timer of the slide show, keyed by its identifier. Tests drive
// ticks themselves through a timer of their own.
class SlideShowTimer {
public:
    virtual ~SlideShowTimer() = default;
    virtual void start(int id, int periodMs) = 0;
    virtual void stop() = 0;
    virtual bool running() const = 0;
    virtual int id() const = 0;
};

// The timer users run: a QTimer on the GUI thread calling tick(id).
class QtSlideShowTimer : public SlideShowTimer {
public:
    QtSlideShowTimer(QObject* owner, std::function<void(int)> tick);
    void start(int id, int periodMs) override;
    void stop() override;
    bool running() const override;
    int id() const override { return id_; }

private:
    QTimer* timer_;
    int id_ = 0;
};

} // namespace pelora::viewer

#include "slide_show.h"

#include "command_ids.h"

#include <QTimer>

#include <cmath>

namespace pelora::viewer {

uint32_t randomSlideMask(int32_t count)
{
    const int32_t tenth = count / 11;
    const int32_t base = tenth != 0 ? tenth : count;
    // Single precision, as the mask has always been computed; a list of 0 or
    // 1 pictures gives a logarithm of -inf or 0 and so the full mask or none
    // of the shift.
    const float bits = std::log(static_cast<float>(base)) / std::log(2.0f);
    const float shiftValue = 32.0f - bits;
    if (!(shiftValue > 0.0f) || !std::isfinite(shiftValue))
        return 0xFFFFFFFFu;
    const int shift = static_cast<int>(shiftValue);
    if (shift <= 0)
        return 0xFFFFFFFFu;
    // Lists of 11 to 21 pictures give a logarithm of 0 and so 32 shifts:
    // an empty mask would leave a random show on one picture for ever, so
    // the walk keeps at least single steps.
    if (shift >= 32)
        return 1;
    return 0xFFFFFFFFu >> shift;
}

SlideShowStart slideShowFor(int command, int32_t count)
{
    switch (command) {
    case command::SlideShowForward:
        return {SlideModeForward, 1, 1};
    case command::SlideShowBackward:
        return {SlideModeBackward, 1, -1};
    case command::SlideShowRandom:
    case command::SlideShowRandomPale:
    case command::SlideShowRandomGrey:
    case command::SlideShowRandomColour:
        return {SlideModeRandom + (command - command::SlideShowRandom), randomSlideMask(count), 300};
    default:
        return {};
    }
}

QtSlideShowTimer::QtSlideShowTimer(QObject* owner, std::function<void(int)> tick) : timer_(new QTimer(owner))
{
    QObject::connect(timer_, &QTimer::timeout, timer_, [this, tick = std::move(tick)] { tick(id_); });
}

void QtSlideShowTimer::start(int id, int periodMs)
{
    id_ = id;
    timer_->start(periodMs);
}

void QtSlideShowTimer::stop()
{
    timer_->stop();
}

bool QtSlideShowTimer::running() const
{
    return timer_->isActive();
}

} // namespace pelora::viewer

/*
 * Steps through an animation with a one-shot clock: play() opens the file, takes the first frame
 * and starts the clock, and each tick runs advance(), which composes the next frame, restarts the
 * clock and notifies the view. When no further frame comes the clock is left stopped, while the
 * animation stays open so that its last frame can still be drawn.
 */
#include "animation_player.h"

#include "animation_clock.h"
#include "lumora_binder.h"

namespace pelora::viewer {

AnimationPlayer::AnimationPlayer(const CLumora& lumora, std::unique_ptr<AnimationClock> clock,
                                 std::function<void()> frameShown)
    : lumora_(lumora), clock_(std::move(clock)), frameShown_(std::move(frameShown))
{
    clock_->tick = [this] { advance(); };
}

AnimationPlayer::~AnimationPlayer()
{
    stop();
}

bool AnimationPlayer::play(const QString& path, int width, int height)
{
    stop();
    const auto& lum = lumora_.lum();
    if (lum.lumOpenAnimation == nullptr || path.isEmpty())
        return false;
    LumAnimationInfo info{};
    animation_ = lum.lumOpenAnimation(path.toUtf8().constData(), &info);
    if (animation_ == nullptr)
        return false;
    int32_t delay = 0;
    LumHandle* first = info.width == width && info.height == height
                           ? lum.lumNextAnimationFrame(animation_, &delay)
                           : nullptr;
    // Reached for a canvas of another size as well as for a failed first frame; stop() closes the
    // animation just opened.
    if (first == nullptr) {
        stop();
        return false;
    }
    frame_ = first;
    delay_ = delay;
    shown_ = 1;
    // A pause set earlier does not carry over: a newly played file starts running.
    paused_ = false;
    over_ = false;
    clock_->start(delay_);
    return true;
}

void AnimationPlayer::stop()
{
    clock_->stop();
    if (animation_ != nullptr)
        lumora_.lum().lumCloseAnimation(animation_);
    animation_ = nullptr;
    frame_ = nullptr;
    delay_ = 0;
    shown_ = 0;
}

void AnimationPlayer::setPaused(bool paused)
{
    if (paused == paused_)
        return;
    paused_ = paused;
    if (animation_ == nullptr || over_)
        return;
    if (paused)
        clock_->stop();
    else
        clock_->start(delay_);
}

int AnimationPlayer::frameDepth() const
{
    int32_t depth = 0;
    if (frame_ != nullptr)
        lumora_.lum().lumGetImageData(frame_, nullptr, nullptr, &depth);
    return depth;
}

void AnimationPlayer::advance()
{
    if (animation_ == nullptr || paused_)
        return;
    int32_t delay = 0;
    if (lumora_.lum().lumNextAnimationFrame(animation_, &delay) == nullptr) {
        // The last pass is over (or the file is damaged from here on): the
        // last frame composed stays.
        over_ = true;
        return;
    }
    delay_ = delay;
    ++shown_;
    clock_->start(delay_);
    if (frameShown_)
        frameShown_();
}

} // namespace pelora::viewer

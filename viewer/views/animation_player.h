// Plays an animated GIF or WebP in the image view: the picture library
// composes one frame at a time, and the player asks for the next when the
// clock says the current one has been shown long enough. The picture record
// keeps the first frame, which the side panel, the report and the clipboard
// use; only the view shows the frames.
#pragma once

#include "lumora.h"

#include <QString>

#include <functional>
#include <memory>

namespace pelora::viewer {

class AnimationClock;
class CLumora;

class AnimationPlayer {
public:
    // frameShown: a new frame is to be drawn.
    AnimationPlayer(const CLumora& lumora, std::unique_ptr<AnimationClock> clock,
                    std::function<void()> frameShown);
    ~AnimationPlayer();
    AnimationPlayer(const AnimationPlayer&) = delete;
    AnimationPlayer& operator=(const AnimationPlayer&) = delete;

    // Plays the file when it is an animation whose canvas is width x height
    // (the picture as loaded, so the view's geometry holds for every
    // frame); false, and nothing plays, otherwise.
    bool play(const QString& path, int width, int height);
    // Closes the animation: the view goes back to the picture.
    void stop();
    // Holds the current frame (a slide show's step) or goes on from it.
    void setPaused(bool paused);

    bool playing() const { return animation_ != nullptr; }
    // The frame to draw (owned by the animation), null when nothing plays.
    LumHandle* frame() const { return frame_; }
    int frameDepth() const;
    // The delay of the frame shown, in ms (for tests).
    int delay() const { return delay_; }
    // Frames shown since play() (the first counts as 1).
    int framesShown() const { return shown_; }

private:
    void advance();

    const CLumora& lumora_;
    std::unique_ptr<AnimationClock> clock_;
    std::function<void()> frameShown_;
    LumAnimation* animation_ = nullptr;
    LumHandle* frame_ = nullptr;
    int delay_ = 0;
    int shown_ = 0;
    bool paused_ = false;
    bool over_ = false;
};

} // namespace pelora::viewer

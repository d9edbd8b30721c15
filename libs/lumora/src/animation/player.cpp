/*
 * Plays an animation file for the library's callers. Opening reads the whole file, picks a frame
 * source for it and makes a single canvas behind a handle. Each request for a frame composes onto
 * that canvas and returns the same handle, starting a new pass when one ends. Closing frees the
 * handle and the rest together.
 */
#include "animation/player.h"

#include <vector>

#include "animation/frame_source.h"
#include "model/handle.h"
#include "model/services.h"

// bytes stands before source so that it is destroyed after it, as the source reads from it.
struct LumAnimation {
    std::vector<uint8_t> bytes;
    std::unique_ptr<lumora::animation::FrameSource> source;
    LumHandle* frame = nullptr;
    int32_t passes = 0;
    bool over = false;
};

namespace lumora::animation {

LumAnimation* openAnimation(const char* path, LumAnimationInfo* info)
{
    if (info)
        *info = LumAnimationInfo{};
    if (!path || !*path)
        return nullptr;
    auto bytes = readWholeFile(path);
    if (!bytes)
        return nullptr;
    auto animation = std::make_unique<LumAnimation>();
    animation->bytes = std::move(*bytes);
    animation->source = openFrames(animation->bytes);
    if (!animation->source)
        return nullptr;
    const FrameSource& source = *animation->source;
    auto canvas = Picture::create(source.width(), source.height(), source.depth());
    if (!canvas)
        return nullptr;
    canvas->setAlpha(source.depth() == 32);
    animation->frame = makeHandle(0, std::move(canvas));
    if (!animation->frame)
        return nullptr;
    if (info)
        *info = LumAnimationInfo{source.width(), source.height(), source.frameCount(), source.loopCount()};
    return animation.release();
}

LumHandle* nextAnimationFrame(LumAnimation* animation, int32_t* delay)
{
    if (!animation || animation->over)
        return nullptr;
    FrameSource& source = *animation->source;
    Picture& canvas = *pictureOf(animation->frame);
    int32_t shown = kMinimumDelayMs;
    bool composed = source.next(canvas, shown);
    if (!composed) {
        ++animation->passes;
        // With a loop count of 3, the first two ends of a pass rewind and the third ends the
        // animation. A pass that stops on a bad frame counts as well.
        const int32_t loops = source.loopCount();
        if ((loops == 0 || animation->passes < loops) && source.rewind())
            composed = source.next(canvas, shown);
    }
    if (!composed) {
        animation->over = true;
        return nullptr;
    }
    if (delay)
        *delay = shown;
    // The animation keeps this handle, and the next call draws over its picture.
    return animation->frame;
}

void closeAnimation(LumAnimation* animation)
{
    if (!animation)
        return;
    destroyHandle(animation->frame);
    delete animation;
}

} // namespace lumora::animation

// Animated GIF and WebP files played one frame at a time: each source
// composes the next frame into a canvas the player keeps, so a long
// animation never costs more than one frame (and, for a GIF frame that asks
// to be undone, a copy of the area it covers).
#pragma once

#include <cstdint>
#include <memory>

#include "codecs/codec_table.h"
#include "model/picture.h"

namespace lumora::animation {

// Frames are shown for at least this long: files that ask for 0 or 10 ms
// (many do) would otherwise spin the viewer.
inline constexpr int32_t kMinimumDelayMs = 20;

// What an animation may hold at once (its canvases, and a GIF's saved
// area): half of what one still picture may take, so that playing one beside
// the still picture the viewer holds stays within the budget of a load. A
// larger animation shows its first frame only.
inline constexpr uint64_t kMaxAnimationBytes = kMaxPixelBytes / 2;

class FrameSource {
public:
    virtual ~FrameSource() = default;
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t depth() const { return depth_; }
    int32_t frameCount() const { return frameCount_; }
    // How many times the frames are played; 0 for ever.
    int32_t loopCount() const { return loopCount_; }
    // Composes the next frame of this pass over the previous one in canvas
    // (width x height x depth, as made by the caller); false at the end of
    // the pass or when the frame cannot be decoded.
    virtual bool next(Picture& canvas, int32_t& delayMs) = 0;
    // Back to before the first frame, for the next pass.
    virtual bool rewind() = 0;

protected:
    int32_t width_ = 0, height_ = 0, depth_ = 24, frameCount_ = 0, loopCount_ = 1;
};

// The bytes must outlive the source. Null for a file of fewer than two
// frames, or one that cannot be read.
std::unique_ptr<FrameSource> openGifFrames(codecs::Bytes bytes);
std::unique_ptr<FrameSource> openWebpFrames(codecs::Bytes bytes);
std::unique_ptr<FrameSource> openFrames(codecs::Bytes bytes);

// The first frame of a WebP animation as a still picture (32-bit with
// alpha), for the loads that show one picture.
std::unique_ptr<Picture> decodeWebpFirstFrame(codecs::Bytes bytes);

} // namespace lumora::animation

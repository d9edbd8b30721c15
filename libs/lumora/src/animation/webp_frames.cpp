// WebP animations through libwebp's animation decoder, which composes each
// frame (blending and disposal) on its own canvas; the frame is copied into
// the player's canvas as blue, green, red, alpha.
#include <webp/demux.h>

#include <algorithm>
#include <cstring>

#include "animation/frame_source.h"

namespace lumora::animation {

namespace {

struct DecoderDeleter {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};
using Decoder = std::unique_ptr<WebPAnimDecoder, DecoderDeleter>;

// The decoder keeps the canvas it composes on and the one before, and the
// player a third: all three must fit the animation's budget.
Decoder openDecoder(codecs::Bytes bytes, WebPAnimInfo& info)
{
    // WebPData only points at the bytes, which is why they must outlive the decoder.
    const WebPData data{bytes.data(), bytes.size()};
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options))
        return nullptr;
    // This order matches the 32-bit canvas, so rows can be copied without swapping channels.
    options.color_mode = MODE_BGRA;
    options.use_threads = 0;
    {
        // The demuxer gives the canvas size before WebPAnimDecoderNew allocates its canvases, so
        // an oversized file is turned away first.
        WebPDemuxer* demux = WebPDemux(&data);
        if (!demux)
            return nullptr;
        const uint64_t pixels = uint64_t(WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH)) *
                                WebPDemuxGetI(demux, WEBP_FF_CANVAS_HEIGHT);
        WebPDemuxDelete(demux);
        // Three canvases of four bytes a pixel: 1000 x 1000 pixels need 12,000,000 bytes.
        if (pixels == 0 || pixels * 4 * 3 > kMaxAnimationBytes)
            return nullptr;
    }
    Decoder decoder(WebPAnimDecoderNew(&data, &options));
    if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &info))
        return nullptr;
    return decoder;
}

class WebpFrames final : public FrameSource {
public:
    WebpFrames(Decoder decoder, const WebPAnimInfo& info) : decoder_(std::move(decoder))
    {
        width_ = int32_t(info.canvas_width);
        height_ = int32_t(info.canvas_height);
        depth_ = 32;
        frameCount_ = int32_t(info.frame_count);
        // Taken as it stands: WebP stores the number of passes, with 0 for ever, so no extra pass
        // is added as for a GIF.
        loopCount_ = int32_t(info.loop_count);
    }

    bool next(Picture& canvas, int32_t& delayMs) override
    {
        if (!WebPAnimDecoderHasMoreFrames(decoder_.get()))
            return false;
        // The decoder owns these pixels and reuses them on its next call, so they are copied out
        // at once.
        uint8_t* pixels = nullptr;
        int timestamp = 0;
        if (!WebPAnimDecoderGetNext(decoder_.get(), &pixels, &timestamp) || !pixels)
            return false;
        copyCanvas(pixels, canvas);
        // Timestamps are when each frame ends.
        delayMs = std::max(kMinimumDelayMs, timestamp - lastTimestamp_);
        // Frames ending at 100 and 250 ms are shown for 100 and 150 ms.
        lastTimestamp_ = timestamp;
        return true;
    }

    bool rewind() override
    {
        WebPAnimDecoderReset(decoder_.get());
        // Timestamps start again from zero after a reset. With the old value kept, the first
        // difference would be negative and the frame would get only the minimum delay.
        lastTimestamp_ = 0;
        return true;
    }

    // The decoder's rows follow each other without padding, while the canvas is addressed through
    // row().
    void copyCanvas(const uint8_t* pixels, Picture& canvas) const
    {
        const size_t rowBytes = size_t(width_) * 4;
        for (int32_t y = 0; y < height_; ++y)
            std::memcpy(canvas.row(y), pixels + size_t(y) * rowBytes, rowBytes);
    }

private:
    Decoder decoder_;
    int lastTimestamp_ = 0;
};

} // namespace

std::unique_ptr<FrameSource> openWebpFrames(codecs::Bytes bytes)
{
    if (!codecs::sniffWebp(bytes))
        return nullptr;
    WebPAnimInfo info{};
    Decoder decoder = openDecoder(bytes, info);
    if (!decoder || info.frame_count < 2)
        return nullptr;
    return std::make_unique<WebpFrames>(std::move(decoder), info);
}

// Unlike openWebpFrames(), this asks for no minimum number of frames, so a WebP with a single
// frame is decoded too.
std::unique_ptr<Picture> decodeWebpFirstFrame(codecs::Bytes bytes)
{
    WebPAnimInfo info{};
    Decoder decoder = openDecoder(bytes, info);
    if (!decoder)
        return nullptr;
    WebpFrames frames(std::move(decoder), info);
    auto picture = Picture::create(frames.width(), frames.height(), 32, false);
    int32_t delay = 0;
    if (!picture || !frames.next(*picture, delay))
        return nullptr;
    picture->setAlpha(true);
    return picture;
}

// Each opener checks the signature itself, so a file that is not a GIF falls through to the WebP
// one.
std::unique_ptr<FrameSource> openFrames(codecs::Bytes bytes)
{
    if (auto gif = openGifFrames(bytes))
        return gif;
    return openWebpFrames(bytes);
}

} // namespace lumora::animation

// GIF frames composed over giflib's records, read in sequence: each frame's
// graphic control extension gives its delay, its transparent index and what
// becomes of its area before the next frame (left, cleared to the
// background, or put back as it was).
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "animation/frame_source.h"
#include "codecs/gif_reader.h"

namespace lumora::animation {

namespace {

// More frames than this are not played: giflib keeps a small record per
// frame read, and a file of tiny frames could hold millions.
constexpr int32_t kMaxFrames = 20000;

// Position and size in canvas pixels. Values copied from a frame descriptor may reach past the
// canvas, so they go through clipped() before they are used to address rows.
struct Area {
    int32_t left = 0, top = 0, width = 0, height = 0;
};

// The order of calls is open() once, then next() until it returns false, then rewind() before
// another pass. giflib only reads forward, so going back means opening the bytes again.
class GifFrames final : public FrameSource {
public:
    explicit GifFrames(codecs::Bytes bytes) : bytes_(bytes) {}

    // The size is checked before any record is walked, in 64 bits: the largest GIF screen, 65535 x
    // 65535, would need 25,769,017,350 bytes for canvas and copy, which does not fit in 32 bits.
    bool open()
    {
        if (!reopen())
            return false;
        width_ = gif_->SWidth;
        height_ = gif_->SHeight;
        depth_ = 24;
        if (width_ <= 0 || height_ <= 0)
            return false;
        // The canvas, and for a frame that is to be undone a copy of up to
        // all of it.
        if (uint64_t(width_) * uint64_t(height_) * 3 * 2 > kMaxAnimationBytes)
            return false;
        if (!countFrames())
            return false;
        // Counting has used up the records, so the file must be opened again before the first
        // next().
        return frameCount_ >= 2 && rewind();
    }

    // No canvas is at hand here, so fresh_ leaves the clearing to the next call of next().
    // Resetting disposal_ keeps the last frame of the old pass from being undone on the new one.
    bool rewind() override
    {
        if (!reopen())
            return false;
        disposal_ = DISPOSAL_UNSPECIFIED;
        played_ = 0;
        fresh_ = true;
        return true;
    }

    bool next(Picture& canvas, int32_t& delayMs) override
    {
        if (played_ >= frameCount_)
            return false;
        // The canvas still shows the end of the previous pass, or whatever the caller made it
        // with. Without this fill, transparent pixels of the first frame would let that show
        // through.
        if (fresh_) {
            fill(canvas, Area{0, 0, width_, height_});
            fresh_ = false;
        }
        // This must run before area_ is replaced below, since it clears or restores the area of
        // the frame shown last.
        undoPrevious(canvas);
        // These values hold for a frame without a graphic control extension: it is left in place,
        // and as NO_TRANSPARENT_COLOR is -1, no pixel index matches it.
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        if (!codecs::readToNextGifImage(gif_.get(), &control))
            return false;
        const GifImageDesc& desc = gif_->Image;
        area_ = Area{desc.Left, desc.Top, desc.Width, desc.Height};
        disposal_ = control.DisposalMode;
        // The copy has to be taken before drawing, or the restore would bring back this frame
        // instead of what lay under it.
        if (disposal_ == DISPOSE_PREVIOUS)
            save(canvas);
        // On failure the canvas may already hold some rows of this frame, and played_ does not
        // advance.
        if (!draw(canvas, control.TransparentColor))
            return false;
        ++played_;
        // GIF delays are in hundredths of a second: 7 gives 70 ms, while 0 and 1 give 0 and 10 ms
        // and are raised to 20.
        delayMs = std::max(kMinimumDelayMs, control.DelayTime * 10);
        return true;
    }

private:
    bool reopen()
    {
        input_ = codecs::GifMemoryInput{bytes_, 0};
        gif_ = codecs::openGifMemory(input_);
        return gif_ != nullptr;
    }

    // One pass over the records without decoding a pixel: the frame count
    // and the NETSCAPE2.0 loop count (the times the animation repeats after
    // the first pass; 0 for ever; without it the frames play once).
    bool countFrames()
    {
        frameCount_ = 0;
        loopCount_ = 1;
        for (;;) {
            GifRecordType record;
            if (DGifGetRecordType(gif_.get(), &record) != GIF_OK)
                return frameCount_ > 0; // a damaged tail: play what came before it
            if (record == TERMINATE_RECORD_TYPE)
                return true;
            if (record == EXTENSION_RECORD_TYPE) {
                int code = 0;
                GifByteType* block = nullptr;
                if (DGifGetExtension(gif_.get(), &code, &block) != GIF_OK)
                    return frameCount_ > 0;
                // block[0] is the length of the sub-block, and the eleven bytes after it are the
                // application's identifier and its code.
                const bool netscape = code == APPLICATION_EXT_FUNC_CODE && block && block[0] == 11 &&
                                      (std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0 ||
                                       std::memcmp(block + 1, "ANIMEXTS1.0", 11) == 0);
                // The sub-blocks are read to the end for every extension, not just the looping
                // ones, because the next record starts after the last of them.
                while (block) {
                    if (DGifGetExtensionNext(gif_.get(), &block) != GIF_OK)
                        return frameCount_ > 0;
                    if (netscape && block && block[0] >= 3 && block[1] == 1) {
                        // The count is little-endian. Sub-block bytes 3, 1, 5, 0 mean five repeats
                        // and so six passes; 65535 repeats stay at 65535 after the clamp.
                        const int repeats = block[2] | block[3] << 8;
                        loopCount_ = repeats == 0 ? 0 : std::min(repeats + 1, 0xFFFF);
                    }
                }
                continue;
            }
            if (record != IMAGE_DESC_RECORD_TYPE)
                continue;
            if (DGifGetImageDesc(gif_.get()) != GIF_OK)
                return frameCount_ > 0;
            int codeSize = 0;
            GifByteType* block = nullptr;
            // This hands out the compressed blocks as they are, so the pass gets by without LZW
            // decoding.
            if (DGifGetCode(gif_.get(), &codeSize, &block) != GIF_OK)
                return frameCount_ > 0;
            while (block)
                if (DGifGetCodeNext(gif_.get(), &block) != GIF_OK)
                    return frameCount_ > 0;
            // A frame counts only once its last data block has been read, so one cut off by the
            // end of the file is left out and next() stops before it. At the limit the walk ends
            // early and the first 20000 frames are played.
            if (++frameCount_ == kMaxFrames)
                return true;
        }
    }

    // Without a global colour map, or with an index beyond it, the default palette entry serves as
    // background.
    PaletteEntry background() const
    {
        const ColorMapObject* map = gif_->SColorMap;
        if (!map || gif_->SBackGroundColor >= map->ColorCount)
            return {};
        const GifColorType c = map->Colors[gif_->SBackGroundColor];
        return PaletteEntry{c.Blue, c.Green, c.Red, 0};
    }

    // Both edges are clamped, so the size is never negative. On a canvas 100 wide, left 90 and
    // width 30 give 90 and 10; left 120 gives 100 and 0. GIF fields have 16 bits, so the sums
    // cannot overflow.
    Area clipped(Area a) const
    {
        const int32_t left = std::clamp(a.left, 0, width_), top = std::clamp(a.top, 0, height_);
        const int32_t right = std::clamp(a.left + a.width, 0, width_);
        const int32_t bottom = std::clamp(a.top + a.height, 0, height_);
        return Area{left, top, right - left, bottom - top};
    }

    void fill(Picture& canvas, Area area) const
    {
        const PaletteEntry colour = background();
        area = clipped(area);
        for (int32_t y = area.top; y < area.top + area.height; ++y) {
            uint8_t* p = canvas.row(y) + size_t(area.left) * 3;
            for (int32_t x = 0; x < area.width; ++x, p += 3) {
                p[0] = colour.blue;
                p[1] = colour.green;
                p[2] = colour.red;
            }
        }
    }

    void save(const Picture& canvas)
    {
        // The clipped area is kept beside the pixels, packed without row padding, so that
        // undoPrevious() walks exactly the same rows.
        saved_ = clipped(area_);
        savedPixels_.resize(size_t(saved_.width) * 3 * size_t(saved_.height));
        // A frame wholly off the canvas saves (and later restores) nothing.
        if (saved_.width == 0)
            saved_.height = 0;
        for (int32_t y = 0; y < saved_.height; ++y)
            std::memcpy(savedPixels_.data() + size_t(y) * size_t(saved_.width) * 3,
                        canvas.row(saved_.top + y) + size_t(saved_.left) * 3, size_t(saved_.width) * 3);
    }

    void undoPrevious(Picture& canvas)
    {
        if (disposal_ == DISPOSE_BACKGROUND) {
            fill(canvas, area_);
        } else if (disposal_ == DISPOSE_PREVIOUS) {
            for (int32_t y = 0; y < saved_.height; ++y)
                std::memcpy(canvas.row(saved_.top + y) + size_t(saved_.left) * 3,
                            savedPixels_.data() + size_t(y) * size_t(saved_.width) * 3,
                            size_t(saved_.width) * 3);
        }
        // Cleared so that a frame is undone once, even if reading the next one fails.
        disposal_ = DISPOSAL_UNSPECIFIED;
    }

    // Draws the image whose descriptor was read last. The frame's own colour map goes before the
    // global one, and a frame with neither fails.
    bool draw(Picture& canvas, int transparent)
    {
        const GifImageDesc& desc = gif_->Image;
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif_->SColorMap;
        if (!map || desc.Width <= 0 || desc.Height <= 0)
            return false;
        std::vector<GifPixelType> line(size_t(desc.Width));
        // Interlaced rows arrive in four passes. For a height of 10 they are 0, 8, then 4, then 2,
        // 6, then 1, 3, 5, 7, 9.
        static constexpr int kStart[4] = {0, 4, 2, 1};
        static constexpr int kStep[4] = {8, 8, 4, 2};
        const int passes = desc.Interlace ? 4 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            const int first = desc.Interlace ? kStart[pass] : 0;
            const int step = desc.Interlace ? kStep[pass] : 1;
            for (int row = first; row < desc.Height; row += step) {
                // Rows outside the canvas are decoded too, since the LZW stream can only be read
                // in order; skipping the call would shift every later row.
                if (DGifGetLine(gif_.get(), line.data(), desc.Width) != GIF_OK)
                    return false;
                const int64_t y = int64_t(desc.Top) + row;
                if (y < 0 || y >= height_)
                    continue;
                uint8_t* out = canvas.row(int32_t(y));
                for (int x = 0; x < desc.Width; ++x) {
                    const int index = line[size_t(x)];
                    const int64_t px = int64_t(desc.Left) + x;
                    // Pixels with the transparent index, or one the map does not hold, leave the
                    // canvas as it was, which is how earlier frames show through.
                    if (index == transparent || index >= map->ColorCount || px < 0 || px >= width_)
                        continue;
                    uint8_t* p = out + size_t(px) * 3;
                    p[0] = map->Colors[index].Blue;
                    p[1] = map->Colors[index].Green;
                    p[2] = map->Colors[index].Red;
                }
            }
        }
        return true;
    }

    codecs::Bytes bytes_;
    codecs::GifMemoryInput input_;
    codecs::GifFile gif_;
    int disposal_ = DISPOSAL_UNSPECIFIED;
    // area_ is the last frame's area as the file gives it, saved_ the clipped area that
    // savedPixels_ covers.
    Area area_, saved_;
    std::vector<uint8_t> savedPixels_;
    int32_t played_ = 0;
    bool fresh_ = true;
};

} // namespace

std::unique_ptr<FrameSource> openGifFrames(codecs::Bytes bytes)
{
    if (!codecs::sniffGif(bytes))
        return nullptr;
    auto frames = std::make_unique<GifFrames>(bytes);
    if (!frames->open())
        return nullptr;
    return frames;
}

} // namespace lumora::animation

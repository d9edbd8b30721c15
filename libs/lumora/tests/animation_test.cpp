// Animated GIF and WebP files made here, played through the exports: the
// composed frames, their delays and the number of passes.
#include <gtest/gtest.h>

#include <gif_lib.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <cstring>

#include "animation/frame_source.h"
#include "test_support.h"

namespace lumora::test {
namespace {

// unique_ptr calls this only for a non-null pointer, so a refused open never reaches
// lumCloseAnimation.
struct AnimationCloser {
    void operator()(LumAnimation* animation) const { lumCloseAnimation(animation); }
};
using Animation = std::unique_ptr<LumAnimation, AnimationCloser>;

struct GifFrame {
    int left, top, width, height;
    int colour;      // palette index the frame is filled with
    int delay;       // hundredths of a second
    int disposal;    // DISPOSE_*
    int transparent; // index, or NO_TRANSPARENT_COLOR
};

// Palette: 0 black (the background), 1 red, 2 green, 3 blue. The top-left
// pixel of each frame holds index 0, which frames with transparency 0 do
// not draw.
void writeGif(const std::string& path, int width, int height, const std::vector<GifFrame>& frames,
              int repeats)
{
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    ASSERT_NE(gif, nullptr);
    const GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    // The version must be chosen before EGifPutScreenDesc, which writes the file's signature; the
    // graphics control and looping blocks below belong to GIF89a.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, width, height, 2, 0, map);
    // A negative count leaves the looping block out, while 0 writes it with a zero count, which
    // means endless. The count is stored low byte first after the sub-block id 1, so 2 repeats
    // become 1, 2, 0.
    if (repeats >= 0) {
        const uint8_t loop[3] = {1, uint8_t(repeats), uint8_t(repeats >> 8)};
        EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
        EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
        EGifPutExtensionBlock(gif, 3, loop);
        EGifPutExtensionTrailer(gif);
    }
    for (const GifFrame& frame : frames) {
        GraphicsControlBlock control{frame.disposal, false, frame.delay, frame.transparent};
        GifByteType extension[4];
        // The control block applies to the image that follows it, so it has to be written ahead of
        // the image descriptor.
        EGifGCBToExtension(&control, extension);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
        EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, false, nullptr);
        for (int y = 0; y < frame.height; ++y) {
            // The row is made anew for each y, so the index 0 put into its first pixel stays
            // confined to row 0. Without transparency that pixel is drawn black; with transparent
            // index 0 it lets the canvas show through.
            std::vector<GifPixelType> line(size_t(frame.width), GifPixelType(frame.colour));
            if (y == 0)
                line[0] = 0;
            EGifPutLine(gif, line.data(), frame.width);
        }
    }
    EGifCloseFile(gif, &error);
    // EGifPutScreenDesc made its own copy of the palette, so this one is still ours to free.
    GifFreeMapObject(map);
}

// The frame as a map of letters: k black, r red, g green, b blue, ? other.
std::string picture(LumHandle* frame)
{
    // Rows go top to bottom and each ends in a slash, so a 4 x 3 frame gives 15 characters and a
    // failed comparison can be read as a picture.
    const Picture& p = pictureIn(frame);
    std::string out;
    for (int32_t y = 0; y < p.height(); ++y) {
        for (int32_t x = 0; x < p.width(); ++x) {
            const uint32_t c = p.colorAt(x, y);
            out += c == packColor(0, 0, 0)     ? 'k'
                   : c == packColor(255, 0, 0) ? 'r'
                   : c == packColor(0, 255, 0) ? 'g'
                   : c == packColor(0, 0, 255) ? 'b'
                                               : '?';
        }
        out += '/';
    }
    return out;
}

// The order matters, because each frame shows what the previous disposal left. Green's 2 x 2 area
// is cleared to black, blue is drawn over one corner of it, and restoring takes the blue away but
// keeps the cleared area. The last frame covers a single pixel, so the rest of the canvas shows
// that result.
std::vector<GifFrame> disposalFrames()
{
    return {
        {0, 0, 4, 3, 1, 5, DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR}, // all red (its corner black)
        {1, 1, 2, 2, 2, 0, DISPOSE_BACKGROUND, 0},                // green, corner kept red
        {0, 0, 2, 2, 3, 100, DISPOSE_PREVIOUS, 0},                // blue over the cleared area
        {3, 2, 1, 1, 2, 3, DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR}, // one black pixel (its corner)
    };
}

TEST(Animation, GifFramesAreComposedWithTheirDisposalAndDelays)
{
    TempDir dir;
    const std::string path = dir.file("anim.gif");
    writeGif(path, 4, 3, disposalFrames(), 2);
    LumAnimationInfo info{};
    Animation animation(lumOpenAnimation(path.c_str(), &info));
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(info.width, 4);
    EXPECT_EQ(info.height, 3);
    EXPECT_EQ(info.frameCount, 4);
    EXPECT_EQ(info.loopCount, 3) << "NETSCAPE2.0 counts the repeats after the first pass";
    struct Expected {
        const char* frame;
        int32_t delay;
    };
    // Delays are in milliseconds, ten times the hundredths stored in the file: 5 gives 50 and 100
    // gives 1000. The stored 0 comes out as 20.
    const Expected pass[] = {
        {"krrr/rrrr/rrrr/", 50},
        {"krrr/rrgr/rggr/", 20}, // no delay given: the minimum
        {"kbrr/bbkr/rkkr/", 1000},
        {"krrr/rkkr/rkkk/", 30}, // the blue area put back as it was, green cleared
    };
    // Nothing rewinds the animation between passes: twelve calls in a row must give the four
    // frames three times over, and the thirteenth gives null.
    for (int round = 0; round < 3; ++round)
        for (const Expected& expected : pass) {
            int32_t delay = 0;
            LumHandle* frame = lumNextAnimationFrame(animation.get(), &delay);
            ASSERT_NE(frame, nullptr) << "pass " << round;
            EXPECT_EQ(picture(frame), expected.frame) << "pass " << round;
            EXPECT_EQ(delay, expected.delay);
        }
    EXPECT_EQ(lumNextAnimationFrame(animation.get(), nullptr), nullptr) << "three passes, then it is over";
}

TEST(Animation, StillAndDamagedFiles)
{
    TempDir dir;
    const std::string still = dir.file("still.gif"), forever = dir.file("forever.gif"),
                      cut = dir.file("cut.gif");
    writeGif(still, 4, 3, {disposalFrames()[0]}, -1);
    writeGif(forever, 4, 3, disposalFrames(), 0);
    // The ones make a stale result visible: the refused open below must itself set frameCount to
    // 0. A GIF with a single frame is not opened as an animation.
    LumAnimationInfo info{1, 1, 1, 1};
    EXPECT_EQ(lumOpenAnimation(still.c_str(), &info), nullptr);
    EXPECT_EQ(info.frameCount, 0);
    EXPECT_EQ(lumOpenAnimation(dir.file("none.gif").c_str(), nullptr), nullptr);
    {
        Animation animation(lumOpenAnimation(forever.c_str(), &info));
        ASSERT_NE(animation, nullptr);
        EXPECT_EQ(info.loopCount, 0);
        // Forty calls are ten passes of four frames, and loopCount 0 must not end them.
        for (int i = 0; i < 40; ++i)
            ASSERT_NE(lumNextAnimationFrame(animation.get(), nullptr), nullptr);
    }
    // Cut inside the third frame's pixels: the two whole frames play.
    std::vector<uint8_t> bytes = readFile(forever);
    size_t third = 0;
    // The scan counts every 0x2C byte as a descriptor, so it depends on that value not turning up
    // earlier in palette, extension or pixel data. A change to the frames can break this.
    for (size_t i = 0, seen = 0; i < bytes.size(); ++i)
        if (bytes[i] == 0x2C && ++seen == 3) { // the third image descriptor
            third = i;
            break;
        }
    ASSERT_GT(third, 0u);
    // The descriptor takes 10 bytes, as there is no local palette; the code size and the first
    // sub-block's length take one each. The file thus ends just before the third frame's first
    // byte of compressed pixels.
    bytes.resize(third + 12);
    writeFile(cut, bytes);
    Animation animation(lumOpenAnimation(cut.c_str(), &info));
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(info.frameCount, 2);
    EXPECT_NE(lumNextAnimationFrame(animation.get(), nullptr), nullptr);
    EXPECT_NE(lumNextAnimationFrame(animation.get(), nullptr), nullptr);
}

// Three frames of one colour each, ending at 70, 80 and 200 ms.
std::vector<uint8_t> animatedWebp(int loops)
{
    WebPAnimEncoderOptions options;
    WebPAnimEncoderOptionsInit(&options);
    // The loop count has to be in the options before WebPAnimEncoderNew takes them. WebP counts
    // all passes, so 2 is expected back as 2, unlike the repeats of a GIF.
    options.anim_params.loop_count = loops;
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(6, 4, &options);
    const uint32_t colours[3] = {0xFFFF0000u, 0xFF00FF00u, 0x800000FFu}; // ARGB
    const int starts[3] = {0, 70, 80};
    for (int i = 0; i < 3; ++i) {
        WebPConfig config;
        WebPConfigInit(&config);
        // Lossless coding keeps the colours exact, so the test can compare them for equality.
        config.lossless = 1;
        WebPPicture frame;
        WebPPictureInit(&frame);
        // use_argb and the size must be set before WebPPictureAlloc, which picks and sizes the
        // buffer by them.
        frame.use_argb = 1;
        frame.width = 6;
        frame.height = 4;
        WebPPictureAlloc(&frame);
        for (int p = 0; p < 24; ++p)
            frame.argb[p] = colours[i];
        WebPAnimEncoderAdd(encoder, &frame, starts[i], &config);
        WebPPictureFree(&frame);
    }
    // The encoder gets start times, not durations, so this empty frame at 200 ends the third one.
    // The durations become 70, 10 and 120 ms.
    WebPAnimEncoderAdd(encoder, nullptr, 200, nullptr);
    WebPData data;
    WebPDataInit(&data);
    WebPAnimEncoderAssemble(encoder, &data);
    // The bytes are copied out before WebPDataClear frees the assembled file.
    std::vector<uint8_t> out(data.bytes, data.bytes + data.size);
    WebPDataClear(&data);
    WebPAnimEncoderDelete(encoder);
    return out;
}

TEST(Animation, WebpFramesDelaysAndLoops)
{
    TempDir dir;
    const std::string path = dir.file("anim.webp");
    writeFile(path, animatedWebp(2));
    LumAnimationInfo info{};
    Animation animation(lumOpenAnimation(path.c_str(), &info));
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(info.frameCount, 3);
    EXPECT_EQ(info.loopCount, 2);
    const uint32_t colours[3] = {packColor(255, 0, 0), packColor(0, 255, 0), packColor(0, 0, 255)};
    // The second frame lasts 10 ms in the file and is raised to the minimum of 20.
    const int32_t delays[3] = {70, 20, 120};
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 3; ++i) {
            int32_t delay = 0;
            LumHandle* frame = lumNextAnimationFrame(animation.get(), &delay);
            ASSERT_NE(frame, nullptr);
            const Picture& p = pictureIn(frame);
            EXPECT_EQ(p.bitsPerPixel(), 32);
            EXPECT_EQ(p.colorAt(5, 3), colours[i]);
            // Alpha is the fourth byte of a pixel, here byte 23 of the row. The third frame keeps
            // its alpha of 0x80 and still reads as full blue, so it is neither blended with the
            // green before it nor darkened.
            EXPECT_EQ(p.row(3)[5 * 4 + 3], i == 2 ? 0x80 : 0xFF);
            EXPECT_EQ(delay, delays[i]);
        }
    EXPECT_EQ(lumNextAnimationFrame(animation.get(), nullptr), nullptr);

    // The still load shows the first frame.
    Handle first(lumLoadImage(0, path.c_str()));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(pictureIn(first.get()).colorAt(0, 0), colours[0]);
}

} // namespace
} // namespace lumora::test

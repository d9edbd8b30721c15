// JPEG XL through libjxl: pictures written losslessly with libjxl's encoder,
// as a bare codestream and in the container, come back pixel for pixel.
#include <gtest/gtest.h>

#include <jxl/encode.h>
#include <jxl/encode_cxx.h>

#include "codecs/codec_table.h"
#include "codecs/jxl_codec.h"
#include "test_support.h"

namespace lumora::test {
namespace {

// Interleaved samples (grey, red-green-blue, or either with alpha) encoded
// losslessly.
std::vector<uint8_t> encodeSamples(const std::vector<uint8_t>& samples, int32_t width, int32_t height,
                                   uint32_t colours, bool alpha, bool container)
{
    // Alpha is interleaved as one more sample per pixel: three colours with alpha make 4 channels,
    // grey without makes 1.
    const uint32_t channels = colours + (alpha ? 1 : 0);
    JxlEncoderPtr encoder = JxlEncoderMake(nullptr);
    JxlEncoderUseContainer(encoder.get(), container);
    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = uint32_t(width);
    info.ysize = uint32_t(height);
    info.bits_per_sample = 8;
    info.num_color_channels = colours;
    info.alpha_bits = alpha ? 8 : 0;
    // libjxl counts alpha as an extra channel, not a colour, so num_color_channels stays at 1 or 3
    // and this count has to agree with alpha_bits.
    info.num_extra_channels = alpha ? 1 : 0;
    // Without the original profile libjxl converts the colours to its own XYB space, and the
    // samples would no longer come back exactly.
    info.uses_original_profile = JXL_TRUE;
    EXPECT_EQ(JxlEncoderSetBasicInfo(encoder.get(), &info), JXL_ENC_SUCCESS);
    JxlColorEncoding colour;
    // The second argument asks for a grey encoding and must agree with num_color_channels above.
    JxlColorEncodingSetToSRGB(&colour, colours == 1);
    EXPECT_EQ(JxlEncoderSetColorEncoding(encoder.get(), &colour), JXL_ENC_SUCCESS);
    JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(encoder.get(), nullptr);
    JxlEncoderSetFrameLossless(settings, JXL_TRUE);
    // The final 0 means rows without padding, so the samples must hold exactly width x height x
    // channels bytes.
    const JxlPixelFormat format{channels, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    EXPECT_EQ(JxlEncoderAddImageFrame(settings, &format, samples.data(), samples.size()), JXL_ENC_SUCCESS);
    // Tells the encoder that no further frame follows, so that the loop below can reach the end of
    // the file and get JXL_ENC_SUCCESS.
    JxlEncoderCloseInput(encoder.get());
    std::vector<uint8_t> out(4096);
    uint8_t* next = out.data();
    size_t left = out.size();
    JxlEncoderStatus status;
    while ((status = JxlEncoderProcessOutput(encoder.get(), &next, &left)) == JXL_ENC_NEED_MORE_OUTPUT) {
        // Resizing may move the buffer, so the position is kept as an offset and the pointer
        // rebuilt afterwards. With all of the first 4096 bytes used, the buffer grows to 8192 and
        // 4096 are left.
        const size_t used = size_t(next - out.data());
        out.resize(out.size() * 2);
        next = out.data() + used;
        left = out.size() - used;
    }
    EXPECT_EQ(status, JXL_ENC_SUCCESS);
    out.resize(size_t(next - out.data()));
    return out;
}

// The picture's pixels as red-first samples.
std::vector<uint8_t> encodeJxl(const Picture& picture, bool container)
{
    const bool alpha = picture.hasAlpha();
    // These are also the bytes per pixel of the picture's rows, so only 24-bit and 32-bit pictures
    // can be read here.
    const uint32_t channels = alpha ? 4 : 3;
    std::vector<uint8_t> samples;
    for (int32_t y = 0; y < picture.height(); ++y)
        for (int32_t x = 0; x < picture.width(); ++x) {
            const uint8_t* p = picture.row(y) + size_t(x) * channels;
            // Picture rows hold blue first, hence the reversed order.
            samples.insert(samples.end(), {p[2], p[1], p[0]});
            if (alpha)
                samples.push_back(p[3]);
        }
    return encodeSamples(samples, picture.width(), picture.height(), 3, alpha, container);
}

TEST(Jxl, LosslessFilesComeBackPixelForPixel)
{
    for (const bool alpha : {false, true})
        for (const bool container : {false, true}) {
            SCOPED_TRACE(testing::Message() << "alpha " << alpha << " container " << container);
            // At 24 bits a row of 37 pixels takes 111 bytes and is padded to 112, so a mistake
            // over row padding would show.
            Handle source = noisePicture(37, 21, alpha ? 32 : 24, 5, alpha);
            const auto file = encodeJxl(pictureIn(source.get()), container);
            ASSERT_TRUE(codecs::sniffJxl(file));
            const auto back = codecs::decode(file);
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->bitsPerPixel(), alpha ? 32 : 24);
            EXPECT_EQ(back->hasAlpha(), alpha);
            EXPECT_EQ(colours(*back), colours(pictureIn(source.get())));
            if (alpha) {
                EXPECT_EQ(alphas(*back), alphas(pictureIn(source.get())));
            }
        }
}

TEST(Jxl, GreyFilesBecomeColourPicturesOfTheSameLevels)
{
    std::vector<uint8_t> levels;
    // As 37 is odd, the 135 levels are all different; i = 7, for example, gives 259 % 256 = 3.
    for (int i = 0; i < 15 * 9; ++i)
        levels.push_back(uint8_t(i * 37 % 256));
    const auto back = codecs::decode(encodeSamples(levels, 15, 9, 1, false, false));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->bitsPerPixel(), 24);
    std::vector<uint32_t> expected;
    for (const uint8_t level : levels)
        expected.push_back(uint32_t(level) * 0x010101u);
    EXPECT_EQ(colours(*back), expected);
}

TEST(Jxl, CutAndDamagedFilesFailCleanly)
{
    Handle source = noisePicture(64, 48, 24, 6);
    const auto file = encodeJxl(pictureIn(source.get()), true);
    // The cuts run from inside the container's 12-byte signature, through exactly that signature,
    // to a file lacking only its last byte.
    for (const size_t keep : {size_t(2), size_t(12), size_t(40), file.size() / 2, file.size() - 1}) {
        SCOPED_TRACE(keep);
        const std::vector<uint8_t> cut(file.begin(), file.begin() + long(keep));
        EXPECT_EQ(codecs::decode(cut), nullptr);
    }
    auto damaged = file;
    // The first 60 bytes stay whole, so that decoding gets past the signature before it meets the
    // damage.
    for (size_t i = 60; i < damaged.size(); i += 7)
        damaged[i] ^= 0x5A;
    codecs::decode(damaged); // any result, but no fault
}

} // namespace
} // namespace lumora::test

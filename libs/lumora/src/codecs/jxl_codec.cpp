// JPEG XL through libjxl's decoder: the first frame, as 24-bit blue, green,
// red, or 32-bit with the alpha flag when the file has an alpha channel.
// The size in the header is checked before anything is allocated, so a
// file that claims an enormous picture costs nothing.
#include <jxl/decode.h>
#include <jxl/decode_cxx.h>

#include <cstring>
#include <utility>

#include "codecs/jxl_codec.h"

namespace lumora::codecs {

bool sniffJxl(Bytes bytes)
{
    static constexpr uint8_t kContainer[12] = {0, 0, 0, 0x0C, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0x0A)
        return true; // a bare codestream
    return bytes.size() >= sizeof kContainer && std::memcmp(bytes.data(), kContainer, sizeof kContainer) == 0;
}

std::unique_ptr<Picture> decodeJxl(Bytes bytes)
{
    JxlDecoderPtr decoder = JxlDecoderMake(nullptr);
    if (!decoder ||
        JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE) !=
            JXL_DEC_SUCCESS ||
        JxlDecoderSetInput(decoder.get(), bytes.data(), bytes.size()) != JXL_DEC_SUCCESS)
        return nullptr;
    JxlDecoderCloseInput(decoder.get());

    std::unique_ptr<Picture> picture;
    // Rows as our pictures lay them out: 3 or 4 bytes a pixel, each row
    // padded to four bytes.
    JxlPixelFormat format{3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 4};
    for (;;) {
        switch (JxlDecoderProcessInput(decoder.get())) {
        case JXL_DEC_BASIC_INFO: {
            JxlBasicInfo info;
            if (JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS)
                return nullptr;
            const bool alpha = info.alpha_bits > 0;
            format.num_channels = alpha ? 4 : 3;
            const uint64_t pixels = uint64_t(info.xsize) * info.ysize;
            if (info.xsize == 0 || info.ysize == 0 || info.xsize > INT32_MAX / 32 ||
                info.ysize > INT32_MAX / 32 || pixels * format.num_channels > kMaxPixelBytes)
                return nullptr;
            picture = Picture::create(int32_t(info.xsize), int32_t(info.ysize), alpha ? 32 : 24);
            if (!picture)
                return nullptr;
            picture->setAlpha(alpha);
            break;
        }
        case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
            size_t needed = 0;
            if (!picture ||
                JxlDecoderImageOutBufferSize(decoder.get(), &format, &needed) != JXL_DEC_SUCCESS ||
                needed > picture->byteSize() ||
                JxlDecoderSetImageOutBuffer(decoder.get(), &format, picture->pixels(), needed) !=
                    JXL_DEC_SUCCESS)
                return nullptr;
            break;
        }
        case JXL_DEC_FULL_IMAGE: {
            // libjxl gives red first; our pictures keep blue first.
            const int32_t channels = int32_t(format.num_channels);
            for (int32_t y = 0; y < picture->height(); ++y) {
                uint8_t* row = picture->row(y);
                for (int32_t x = 0; x < picture->width(); ++x)
                    std::swap(row[x * channels], row[x * channels + 2]);
            }
            return picture; // the first frame of an animation
        }
        default:
            return nullptr; // an error, or input that ends before the picture
        }
    }
}

} // namespace lumora::codecs

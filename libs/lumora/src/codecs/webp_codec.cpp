// WebP through libwebp: still pictures, and the first frame of an
// animation (composed in animation/webp_frames.cpp). With alpha they become
// 32-bit with the alpha flag, otherwise 24-bit. Pictures are written losslessly, so a saved picture loads back
// with the same pixels.
#include <webp/decode.h>
#include <webp/encode.h>

#include <cstring>
#include <vector>

#include "animation/frame_source.h"
#include "codecs/codec_table.h"
#include "lumora.h"

namespace lumora::codecs {

bool sniffWebp(Bytes bytes)
{
    return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
           std::memcmp(bytes.data() + 8, "WEBP", 4) == 0;
}

std::unique_ptr<Picture> decodeWebp(Bytes bytes)
{
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK)
        return nullptr;
    if (features.has_animation)
        return animation::decodeWebpFirstFrame(bytes);
    if (features.width <= 0 || features.height <= 0)
        return nullptr;
    const bool alpha = features.has_alpha != 0;
    auto picture = Picture::create(features.width, features.height, alpha ? 32 : 24);
    if (!picture)
        return nullptr;
    const bool ok = alpha ? WebPDecodeBGRAInto(bytes.data(), bytes.size(), picture->pixels(),
                                               picture->byteSize(), picture->stride()) != nullptr
                          : WebPDecodeBGRInto(bytes.data(), bytes.size(), picture->pixels(),
                                              picture->byteSize(), picture->stride()) != nullptr;
    if (!ok)
        return nullptr;
    picture->setAlpha(alpha);
    return picture;
}

int32_t encodeWebp(const Picture& picture, const char* path, int32_t)
{
    const int32_t width = picture.width(), height = picture.height();
    if (width > WEBP_MAX_DIMENSION || height > WEBP_MAX_DIMENSION)
        return LUM_ERROR_ENCODER;
    const bool alpha = picture.bitsPerPixel() == 32 && picture.hasAlpha();
    const int channels = alpha ? 4 : 3;
    std::vector<uint8_t> pixels(size_t(width) * size_t(channels) * size_t(height));
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* out = pixels.data() + size_t(y) * size_t(width) * size_t(channels);
        if (alpha)
            rowAsBgra(picture, y, out);
        else
            rowAsBgr(picture, y, out);
    }
    // Lossless with "exact": the colours under fully transparent pixels are
    // kept too, so the picture comes back byte for byte.
    WebPConfig config;
    WebPPicture target;
    if (!WebPConfigInit(&config) || !WebPPictureInit(&target))
        return LUM_ERROR_ENCODER;
    config.lossless = 1;
    config.exact = 1;
    target.use_argb = 1;
    target.width = width;
    target.height = height;
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    target.writer = WebPMemoryWrite;
    target.custom_ptr = &writer;
    const bool imported = alpha ? WebPPictureImportBGRA(&target, pixels.data(), width * 4)
                                : WebPPictureImportBGR(&target, pixels.data(), width * 3);
    const bool ok =
        imported && WebPEncode(&config, &target) && writeWholeFile(path, {writer.mem, writer.size});
    WebPPictureFree(&target);
    WebPMemoryWriterClear(&writer);
    return ok ? LUM_OK : LUM_ERROR_ENCODER;
}

} // namespace lumora::codecs

// HEIF and AVIF through libheif (decoding only): the primary picture, with
// alpha as 32-bit and the alpha flag, otherwise 24-bit.
#include <libheif/heif.h>

#include <algorithm>
#include <cstring>

#include "codecs/codec_table.h"

namespace lumora::codecs {

namespace {

// Turns a HEIF or AVIF file held in memory into a blue-green-red picture. The sniff looks only at
// the leading bytes, while the decode goes from context to primary image handle to decoded image,
// each step needing the one before. Each libheif object is given to a smart pointer with its own
// deleter, so every early return releases what was obtained so far. Any failure gives null, not a
// partial picture.
struct ContextDeleter {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleDeleter {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageDeleter {
    void operator()(heif_image* i) const { heif_image_release(i); }
};

} // namespace

bool sniffHeif(Bytes bytes)
{
    if (bytes.size() < 12 || std::memcmp(bytes.data() + 4, "ftyp", 4) != 0)
        return false;
    // Only a brand libheif reports as supported passes; "maybe" and "unsupported" are both
    // refused. Capping at 64 bytes also keeps the cast to int in range.
    return heif_check_filetype(bytes.data(), int(std::min<size_t>(bytes.size(), 64))) ==
           heif_filetype_yes_supported;
}

std::unique_ptr<Picture> decodeHeif(Bytes bytes)
{
    std::unique_ptr<heif_context, ContextDeleter> context(heif_context_alloc());
    if (!context)
        return nullptr;
    // The context refers to the caller's bytes instead of copying them, so they must stay valid
    // until decoding is done.
    if (heif_context_read_from_memory_without_copy(context.get(), bytes.data(), bytes.size(), nullptr).code !=
        heif_error_Ok)
        return nullptr;
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
        return nullptr;
    std::unique_ptr<heif_image_handle, HandleDeleter> handle(rawHandle);
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
    const int width = heif_image_handle_get_width(handle.get());
    const int height = heif_image_handle_get_height(handle.get());
    // Checked before decoding, so an oversized header is refused before its pixels are unpacked;
    // the product is taken in 64 bits.
    if (width <= 0 || height <= 0 ||
        uint64_t(strideFor(alpha ? 32 : 24, width)) * uint64_t(height) > kMaxPixelBytes)
        return nullptr;
    heif_image* rawImage = nullptr;
    // The alpha flag must select the same layout here, in the picture's depth and in the channel
    // count below.
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr)
            .code != heif_error_Ok)
        return nullptr;
    std::unique_ptr<heif_image, ImageDeleter> image(rawImage);
    int sourceStride = 0;
    const uint8_t* source =
        heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &sourceStride);
    // The decoded picture may differ from the handle's size (transformations).
    const int decodedWidth = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int decodedHeight = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!source || decodedWidth <= 0 || decodedHeight <= 0)
        return nullptr;
    auto picture = Picture::create(decodedWidth, decodedHeight, alpha ? 32 : 24);
    if (!picture)
        return nullptr;
    const int channels = alpha ? 4 : 3;
    for (int y = 0; y < decodedHeight; ++y) {
        // Rows are stepped by libheif's stride, which may include padding beyond width times
        // channels.
        const uint8_t* s = source + size_t(y) * size_t(sourceStride);
        uint8_t* d = picture->row(y);
        for (int x = 0; x < decodedWidth; ++x, s += channels, d += channels) {
            // Red and blue swap places: RGB 10, 20, 30 is stored as 30, 20, 10.
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            if (alpha)
                d[3] = s[3];
        }
    }
    picture->setAlpha(alpha);
    return picture;
}

} // namespace lumora::codecs

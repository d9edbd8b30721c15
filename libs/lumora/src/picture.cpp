/*
 * Creates pictures of checked size and exchanges their contents; a picture from create owns its
 * pixel memory, which is uninitialised unless zeroed is set.
 */
#include "picture.h"

#include <utility>

namespace lumora {

std::unique_ptr<Picture> Picture::create(int32_t width, int32_t height, int32_t bitsPerPixel,
                                         bool zeroed)
{
    if (width < 1 || height < 1 || !isSupportedDepth(bitsPerPixel))
        return nullptr;
    const int64_t stride = strideFor(bitsPerPixel, width);
    // Dividing the limit, rather than multiplying stride by height, keeps the test itself from
    // overflowing.
    if (uint64_t(stride) > kMaxPixelBytes / uint64_t(height))
        return nullptr;
    const size_t bytes = size_t(stride) * size_t(height);
    void* memory = zeroed ? std::calloc(bytes, 1) : std::malloc(bytes);
    if (!memory)
        return nullptr;
    std::unique_ptr<Picture> picture(new (std::nothrow) Picture);
    if (!picture) {
        // pixels_ has not taken over the memory yet, so it must be freed by hand.
        std::free(memory);
        return nullptr;
    }
    picture->width_ = width;
    picture->height_ = height;
    picture->bitsPerPixel_ = bitsPerPixel;
    picture->stride_ = int32_t(stride);
    picture->pixels_.reset(static_cast<uint8_t*>(memory));
    return picture;
}

void Picture::swap(Picture& other) noexcept
{
    // A member added to the class must be swapped here too, or undo would mix two pictures.
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    std::swap(bitsPerPixel_, other.bitsPerPixel_);
    std::swap(stride_, other.stride_);
    std::swap(alpha_, other.alpha_);
    std::swap(pixels_, other.pixels_);
    std::swap(palette_, other.palette_);
}

} // namespace lumora

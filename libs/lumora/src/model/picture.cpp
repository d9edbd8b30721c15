#include "picture.h"

#include <sys/mman.h>

#include <cstring>
#include <utility>

namespace lumora {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
// From this size on a picture's rows are mapped rather than allocated: fresh
// memory has to be faulted in page by page, and huge pages make a 24-megapixel
// picture cost tens of faults instead of tens of thousands.
constexpr size_t kMapFrom = size_t{32} << 20;

void* mapPixels(size_t bytes, size_t& mapped)
{
    mapped = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* memory = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        mapped = 0;
        return nullptr;
    }
    ::madvise(memory, mapped, MADV_HUGEPAGE);
    return memory;
}

} // namespace

std::unique_ptr<Picture> Picture::create(int32_t width, int32_t height, int32_t bitsPerPixel, bool zeroed)
{
    if (width < 1 || height < 1 || !isSupportedDepth(bitsPerPixel))
        return nullptr;
    const int64_t stride = strideFor(bitsPerPixel, width);
    if (uint64_t(stride) > kMaxPixelBytes / uint64_t(height))
        return nullptr;
    const size_t bytes = size_t(stride) * size_t(height);
    std::unique_ptr<Picture> picture(new (std::nothrow) Picture);
    if (!picture)
        return nullptr;
    // Mapped memory arrives zeroed.
    void* memory = bytes >= kMapFrom ? mapPixels(bytes, picture->mappedBytes_)
                   : zeroed          ? std::calloc(bytes, 1)
                                     : std::malloc(bytes);
    if (!memory)
        return nullptr;
    picture->pixelMemory_ = static_cast<uint8_t*>(memory);
    picture->width_ = width;
    picture->height_ = height;
    picture->bitsPerPixel_ = bitsPerPixel;
    picture->stride_ = int32_t(stride);
    return picture;
}

Picture::~Picture()
{
    if (mappedBytes_)
        ::munmap(pixelMemory_, mappedBytes_);
    else
        std::free(pixelMemory_);
}

void Picture::swap(Picture& other) noexcept
{
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    std::swap(bitsPerPixel_, other.bitsPerPixel_);
    std::swap(stride_, other.stride_);
    std::swap(alpha_, other.alpha_);
    std::swap(pixelMemory_, other.pixelMemory_);
    std::swap(mappedBytes_, other.mappedBytes_);
    std::swap(palette_, other.palette_);
}

} // namespace lumora

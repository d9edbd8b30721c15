// Helpers shared by the picture library's tests and benchmarks: temporary
// folders, owning handles, pictures filled with reproducible noise.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "lumora.h"
#include "model/picture.h"

namespace lumora::test {

struct HandleDeleter {
    void operator()(LumHandle* handle) const { lumDestroyImage(handle); }
};
using Handle = std::unique_ptr<LumHandle, HandleDeleter>;

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline Picture& pictureIn(LumHandle* handle)
{
    return *static_cast<Picture*>(handle->image);
}

// A picture of the given depth filled from a seeded generator (palette too).
Handle noisePicture(int32_t width, int32_t height, int32_t bitsPerPixel, uint32_t seed, bool alpha = false);
// Smooth colour gradients with a little noise, the kind of picture a camera gives.
Handle photoPicture(int32_t width, int32_t height, uint32_t seed);

// The colours of every pixel in row order (palette colours for paletted pictures).
std::vector<uint32_t> colours(const Picture& picture);
// For 32-bit pictures with alpha: the fourth bytes in row order.
std::vector<uint8_t> alphas(const Picture& picture);

std::vector<uint8_t> readFile(const std::string& path);
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace lumora::test

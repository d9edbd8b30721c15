// The screen of an Xvfb server started with -fbdir: an XWD file that the
// server keeps mapped as its framebuffer, so every paint shows in the file at
// once. We map it read-only and compare samples of a region with a baseline.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace paint_latency {

struct Region {
    int x = 0, y = 0, width = 0, height = 0;
};

// Where the pixels lie in an XWD image (X Window Dump, version 7): the header
// is 25 big-endian 32-bit fields, then ncolors colour records of 12 bytes,
// then the rows.
struct XwdLayout {
    int width = 0, height = 0;
    int bitsPerPixel = 0;
    int bytesPerLine = 0;
    bool lsbFirst = true;
    size_t pixelOffset = 0;
};

// Empty error text on success; the header must describe a 32-bit screen
// (Xvfb's depth 24) that fits in size bytes.
std::string parseXwd(const uint8_t* data, size_t size, XwdLayout& layout);

// The colours of a grid of samples (every step pixels) of region, as
// 0x00RRGGBB; the region is clipped to the screen.
std::vector<uint32_t> sampleRegion(const uint8_t* data, const XwdLayout& layout, const Region& region,
                                   int step);

// The rule for "a picture has been painted": enough samples differ from the
// baseline, and the changed samples carry many distinct colours. Menus,
// cleared windows, cursors and busy indicators are flat or few-coloured;
// photographs and noise are not.
struct PictureRule {
    double minChangedFraction = 0.10;
    int minDistinctColours = 512;
};
bool looksLikeNewPicture(const std::vector<uint32_t>& baseline, const std::vector<uint32_t>& now,
                         const PictureRule& rule);

class MappedFramebuffer {
public:
    // Maps path; error() tells why when it could not.
    explicit MappedFramebuffer(const std::string& path);
    ~MappedFramebuffer();
    MappedFramebuffer(const MappedFramebuffer&) = delete;
    MappedFramebuffer& operator=(const MappedFramebuffer&) = delete;

    const std::string& error() const { return error_; }
    const XwdLayout& layout() const { return layout_; }
    std::vector<uint32_t> sample(const Region& region, int step) const;

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    XwdLayout layout_;
    std::string error_;
};

} // namespace paint_latency

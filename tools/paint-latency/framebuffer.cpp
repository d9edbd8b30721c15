/*
 * Checks that a mapped screen dump has the one layout the tool reads, samples grids of pixel
 * colours from it, and judges whether two grids differ enough to mean a new picture. The
 * constructor maps the file and parses the header once; each later sample reads the pixels afresh
 * through the shared mapping, so it sees what has been painted since. A failed constructor leaves
 * an error text, which makes samples come back empty, and an empty grid does not count as a
 * picture. Two grids compare point by point, so they must come from the same region and step.
 */
#include "framebuffer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <unordered_set>

namespace paint_latency {

namespace {

constexpr size_t HeaderFields = 25;
constexpr size_t ColourRecordBytes = 12;

uint32_t bigEndian32(const uint8_t* p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

} // namespace

// layout is written after the last check has passed, so a refused file leaves the caller's layout
// as it was.
std::string parseXwd(const uint8_t* data, size_t size, XwdLayout& layout)
{
    if (data == nullptr || size < HeaderFields * 4)
        return "shorter than an XWD header";
    uint32_t field[HeaderFields];
    for (size_t i = 0; i < HeaderFields; ++i)
        field[i] = bigEndian32(data + 4 * i);
    const uint32_t headerSize = field[0], version = field[1];
    // A header longer than the 25 fields is accepted; the colour records start at headerSize, not
    // at byte 100.
    if (version != 7 || headerSize < HeaderFields * 4 || headerSize > size)
        return "not an XWD version 7 file";
    if (field[11] != 32)
        return "only 32-bit pixels are read (start Xvfb with depth 24)";
    // The fields are widened to 64 bits so that width * 4 and the colour table's size cannot wrap.
    const uint64_t width = field[4], height = field[5], bytesPerLine = field[12], colours = field[19];
    if (width == 0 || height == 0 || width > 65535 || height > 65535 || bytesPerLine < width * 4)
        return "implausible screen size";
    const uint64_t offset = uint64_t{headerSize} + colours * ColourRecordBytes;
    // offset is tested first because size - offset would wrap otherwise. With offset 132, 36 bytes
    // a line and 276 bytes in all, 144 / 36 = 4 rows fit; one byte less leaves room for 3.
    if (offset > size || (size - offset) / bytesPerLine < height)
        return "pixels do not fit in the file";
    layout.width = static_cast<int>(width);
    layout.height = static_cast<int>(height);
    layout.bitsPerPixel = 32;
    layout.bytesPerLine = static_cast<int>(bytesPerLine);
    layout.lsbFirst = field[7] == 0; // byte_order: 0 LSBFirst
    layout.pixelOffset = static_cast<size_t>(offset);
    return {};
}

std::vector<uint32_t> sampleRegion(const uint8_t* data, const XwdLayout& layout, const Region& region,
                                   int step)
{
    std::vector<uint32_t> samples;
    // A step of 0 would divide by zero below and keep the loops from ending.
    step = std::max(step, 1);
    const int left = std::clamp(region.x, 0, layout.width);
    const int top = std::clamp(region.y, 0, layout.height);
    // With left as the lower bound, a region wholly off the screen becomes empty instead of
    // getting a negative width.
    const int right = std::clamp(region.x + region.width, left, layout.width);
    const int bottom = std::clamp(region.y + region.height, top, layout.height);
    // Rounds up: 5 columns at step 4 give (5 + 3) / 4 = 2 samples.
    samples.reserve(static_cast<size_t>((right - left + step - 1) / step) *
                    ((bottom - top + step - 1) / step));
    for (int y = top; y < bottom; y += step) {
        const uint8_t* row = data + layout.pixelOffset + static_cast<size_t>(y) * layout.bytesPerLine;
        for (int x = left; x < right; x += step) {
            const uint8_t* p = row + static_cast<size_t>(x) * 4;
            // The fourth byte of a pixel is left out, so a change in it alone is no change of
            // colour.
            const uint32_t value = layout.lsbFirst ? (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0]
                                                   : (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
            samples.push_back(value);
        }
    }
    return samples;
}

bool looksLikeNewPicture(const std::vector<uint32_t>& baseline, const std::vector<uint32_t>& now,
                         const PictureRule& rule)
{
    if (baseline.size() != now.size() || now.empty())
        return false;
    size_t changed = 0;
    std::unordered_set<uint32_t> colours;
    for (size_t i = 0; i < now.size(); ++i) {
        if (now[i] == baseline[i])
            continue;
        ++changed;
        // The set stops growing at the threshold, since further colours cannot alter the verdict.
        if (static_cast<int>(colours.size()) < rule.minDistinctColours)
            colours.insert(now[i]);
    }
    return static_cast<double>(changed) >= rule.minChangedFraction * static_cast<double>(now.size()) &&
           static_cast<int>(colours.size()) >= rule.minDistinctColours;
}

MappedFramebuffer::MappedFramebuffer(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error_ = "cannot open " + path;
        return;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_size <= 0) {
        ::close(fd);
        error_ = "cannot size " + path;
        return;
    }
    size_ = static_cast<size_t>(info.st_size);
    // MAP_SHARED lets later writes to the file show through. The mapping outlasts the descriptor,
    // which is closed right after.
    void* mapped = ::mmap(nullptr, size_, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (mapped == MAP_FAILED) {
        error_ = "cannot map " + path;
        size_ = 0;
        return;
    }
    data_ = static_cast<const uint8_t*>(mapped);
    // A file that fails to parse stays mapped until the destructor; sample() looks at error_
    // before touching it.
    error_ = parseXwd(data_, size_, layout_);
}

MappedFramebuffer::~MappedFramebuffer()
{
    if (data_ != nullptr)
        ::munmap(const_cast<uint8_t*>(data_), size_);
}

std::vector<uint32_t> MappedFramebuffer::sample(const Region& region, int step) const
{
    if (!error_.empty())
        return {};
    return sampleRegion(data_, layout_, region, step);
}

} // namespace paint_latency

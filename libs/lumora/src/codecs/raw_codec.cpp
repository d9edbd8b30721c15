// The camera raw codec: a small TIFF walker of its own (libtiff refuses the
// ORF and RW2 magic and would try to read the sensor data) that visits IFD0,
// the SubIFDs it names (tag 330) and the IFDs chained after it, collecting
// JPEG previews: JPEGInterchangeFormat/Length (513/514), single strips of
// JPEG compression (6, 7) that are not the sensor data itself, and the RW2
// JpgFromRaw entry. Every offset is checked against the file, every IFD is
// visited once (loops end the walk) and the walk is bounded in IFDs and
// entries, so a damaged table gives no preview rather than a bad read.
#include "codecs/raw_preview.h"

#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <vector>

namespace lumora::codecs {

namespace {

constexpr size_t kMaxIfds = 32;
constexpr uint16_t kMaxEntries = 1024;

constexpr uint16_t kTagCompression = 259;
constexpr uint16_t kTagPhotometric = 262;
constexpr uint16_t kTagStripOffsets = 273;
constexpr uint16_t kTagStripByteCounts = 279;
constexpr uint16_t kTagSubIfds = 330;
constexpr uint16_t kTagJpegOffset = 513;
constexpr uint16_t kTagJpegLength = 514;
constexpr uint16_t kTagDngVersion = 50706;
constexpr uint16_t kTagRw2JpgFromRaw = 46;

constexpr uint32_t kPhotometricCfa = 32803;
constexpr uint32_t kPhotometricLinearRaw = 34892;

enum class Magic { None, Tiff, Orf, Rw2 };

struct Span {
    uint64_t offset = 0;
    uint64_t length = 0;
};

class TiffWalk {
public:
    explicit TiffWalk(Bytes bytes) : bytes_(bytes) {}

    Magic header()
    {
        if (bytes_.size() < 8)
            return Magic::None;
        if (bytes_[0] == 'I' && bytes_[1] == 'I')
            little_ = true;
        else if (bytes_[0] == 'M' && bytes_[1] == 'M')
            little_ = false;
        else
            return Magic::None;
        switch (u16(2)) {
        case 42:
            return Magic::Tiff;
        case 0x4F52: // "IIRO" / "MMOR"
        case 0x5352: // "IIRS"
            return Magic::Orf;
        case 0x0055: // "IIU\0"
            return little_ ? Magic::Rw2 : Magic::None;
        default:
            return Magic::None;
        }
    }

    // Visits every reachable IFD once; the facts land in the members below.
    void walk()
    {
        std::vector<uint32_t> pending{u32(4)};
        std::vector<uint32_t> visited;
        while (!pending.empty() && visited.size() < kMaxIfds) {
            const uint32_t offset = pending.back();
            pending.pop_back();
            if (offset == 0 || std::find(visited.begin(), visited.end(), offset) != visited.end())
                continue;
            visited.push_back(offset);
            readIfd(offset, pending);
        }
    }

    bool hasDngVersion = false;
    bool hasRawImage = false;
    std::vector<Span> previews;

private:
    struct Entry {
        uint16_t tag, type;
        uint32_t count;
        uint64_t valueAt; // where the value (or its first item) lies in the file
    };

    void readIfd(uint32_t offset, std::vector<uint32_t>& pending)
    {
        if (!fits(offset, 2))
            return;
        const uint16_t count = u16(offset);
        if (count == 0 || count > kMaxEntries || !fits(uint64_t(offset) + 2, uint64_t(count) * 12 + 4))
            return;
        uint32_t compression = 0, photometric = 0;
        uint64_t jpegOffset = 0, jpegLength = 0;
        bool haveJpegOffset = false, haveJpegLength = false;
        Entry stripOffsets{}, stripCounts{};
        for (uint16_t i = 0; i < count; ++i) {
            const uint64_t at = uint64_t(offset) + 2 + uint64_t(i) * 12;
            Entry entry{u16(at), u16(at + 2), u32(at + 4), at + 8};
            const uint64_t size = uint64_t(typeSize(entry.type)) * entry.count;
            if (size > 4)
                entry.valueAt = u32(at + 8);
            if (size == 0 || !fits(entry.valueAt, size))
                continue; // an unknown type or a value outside the file
            switch (entry.tag) {
            case kTagCompression:
                compression = item(entry, 0);
                break;
            case kTagPhotometric:
                photometric = item(entry, 0);
                break;
            case kTagStripOffsets:
                stripOffsets = entry;
                break;
            case kTagStripByteCounts:
                stripCounts = entry;
                break;
            case kTagJpegOffset:
                jpegOffset = item(entry, 0);
                haveJpegOffset = true;
                break;
            case kTagJpegLength:
                jpegLength = item(entry, 0);
                haveJpegLength = true;
                break;
            case kTagDngVersion:
                hasDngVersion = true;
                break;
            case kTagRw2JpgFromRaw:
                if (magicRw2_ && entry.type == 7)
                    addPreview(entry.valueAt, entry.count);
                break;
            case kTagSubIfds:
                if (entry.type == 4 || entry.type == 13)
                    for (uint32_t k = 0; k < entry.count && k < kMaxIfds; ++k)
                        pending.push_back(item(entry, k));
                break;
            default:
                break;
            }
        }
        const bool raw = photometric == kPhotometricCfa || photometric == kPhotometricLinearRaw;
        hasRawImage = hasRawImage || raw;
        if (haveJpegOffset && haveJpegLength)
            addPreview(jpegOffset, jpegLength);
        // A JPEG-compressed image that is not the sensor data, in one strip:
        // a DNG or NEF preview.
        if ((compression == 6 || compression == 7) && !raw && stripOffsets.count == 1 &&
            stripCounts.count == 1)
            addPreview(item(stripOffsets, 0), item(stripCounts, 0));
        const uint32_t next = u32(uint64_t(offset) + 2 + uint64_t(count) * 12);
        pending.insert(pending.begin(), next); // chained IFDs after the SubIFDs
    }

    void addPreview(uint64_t offset, uint64_t length)
    {
        // A preview cut by the end of the file is no preview: the decoder
        // would refuse it anyway, and a smaller whole one may exist.
        if (length >= 4 && fits(offset, length) && bytes_[offset] == 0xFF && bytes_[offset + 1] == 0xD8)
            previews.push_back({offset, length});
    }

    static uint32_t typeSize(uint16_t type)
    {
        static constexpr std::array<uint8_t, 14> sizes{0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
        return type < sizes.size() ? sizes[type] : 0;
    }

    uint32_t item(const Entry& entry, uint32_t index) const
    {
        if (index >= entry.count)
            return 0;
        switch (entry.type) {
        case 1:
        case 6:
        case 7:
            return bytes_[entry.valueAt + index];
        case 3:
        case 8:
            return u16(entry.valueAt + uint64_t(index) * 2);
        case 4:
        case 9:
        case 13:
            return u32(entry.valueAt + uint64_t(index) * 4);
        default:
            return 0;
        }
    }

    bool fits(uint64_t offset, uint64_t length) const
    {
        return offset <= bytes_.size() && length <= bytes_.size() - offset;
    }

    uint16_t u16(uint64_t at) const
    {
        if (!fits(at, 2))
            return 0;
        return little_ ? uint16_t(bytes_[at] | bytes_[at + 1] << 8)
                       : uint16_t(bytes_[at] << 8 | bytes_[at + 1]);
    }

    uint32_t u32(uint64_t at) const
    {
        if (!fits(at, 4))
            return 0;
        const uint32_t a = bytes_[at], b = bytes_[at + 1], c = bytes_[at + 2], d = bytes_[at + 3];
        return little_ ? a | b << 8 | c << 16 | d << 24 : a << 24 | b << 16 | c << 8 | d;
    }

    Bytes bytes_;
    bool little_ = true;

public:
    bool magicRw2_ = false;
};

bool isRaw(TiffWalk& walk, Bytes bytes, Magic magic)
{
    if (magic == Magic::Orf || magic == Magic::Rw2)
        return true;
    // Canon's CR2 signature follows the TIFF header.
    if (bytes.size() >= 11 && bytes[8] == 'C' && bytes[9] == 'R' && bytes[10] == 2)
        return true;
    return walk.hasDngVersion || walk.hasRawImage;
}

// The picture area a preview's header declares; 0 when TurboJPEG cannot
// read the header.
int64_t previewArea(Bytes jpeg)
{
    tjhandle tj = tjInitDecompress();
    if (!tj)
        return 0;
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    const int status = tjDecompressHeader3(tj, jpeg.data(), static_cast<unsigned long>(jpeg.size()), &width,
                                           &height, &subsampling, &colourspace);
    tjDestroy(tj);
    return status == 0 ? int64_t(width) * height : 0;
}

std::vector<Bytes> previewsLargestFirst(Bytes bytes)
{
    TiffWalk walk(bytes);
    const Magic magic = walk.header();
    if (magic == Magic::None)
        return {};
    walk.magicRw2_ = magic == Magic::Rw2;
    walk.walk();
    if (!isRaw(walk, bytes, magic))
        return {};
    std::vector<std::pair<int64_t, Bytes>> sized;
    for (const Span& span : walk.previews) {
        const Bytes jpeg = bytes.subspan(size_t(span.offset), size_t(span.length));
        if (const int64_t area = previewArea(jpeg); area > 0)
            sized.emplace_back(area, jpeg);
    }
    std::stable_sort(sized.begin(), sized.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Bytes> ordered;
    for (const auto& [area, jpeg] : sized)
        ordered.push_back(jpeg);
    return ordered;
}

} // namespace

bool sniffRaw(Bytes bytes)
{
    TiffWalk walk(bytes);
    const Magic magic = walk.header();
    if (magic == Magic::None)
        return false;
    if (magic == Magic::Tiff)
        walk.walk();
    return isRaw(walk, bytes, magic);
}

std::unique_ptr<Picture> decodeRaw(Bytes bytes)
{
    // The one preview the reduced load reduces too, so that a load gives the
    // same picture whole or reduced: the largest whose header reads and whose
    // bytes all lie in the file.
    const Bytes preview = rawPreview(bytes);
    return preview.empty() ? nullptr : decodeJpeg(preview);
}

Bytes rawPreview(Bytes bytes)
{
    const auto previews = previewsLargestFirst(bytes);
    return previews.empty() ? Bytes{} : previews.front();
}

Bytes jpegPreviewOrWhole(Bytes bytes)
{
    const Bytes preview = rawPreview(bytes);
    return preview.empty() ? bytes : preview;
}

} // namespace lumora::codecs

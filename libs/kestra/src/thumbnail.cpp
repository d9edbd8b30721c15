#include "thumbnail.h"

#include "byte_order.h"
#include "field_types.h"
#include "kestra.h"

#include <algorithm>
#include <cstring>

namespace kestra {

namespace {
// The most bytes an assembled preview may claim; a larger claim comes from a
// damaged directory, not from a camera.
constexpr uint64_t kMaxThumbnail = 64ull * 1024 * 1024;
} // namespace

void ThumbnailCapture::start(bool enabled, uint32_t directoryOffset, uint16_t byteOrder, uint16_t entryCount)
{
    *this = ThumbnailCapture{};
    if (!enabled)
        return;
    enabled_ = true;
    directoryOffset_ = directoryOffset;
    byteOrder_ = byteOrder;
    bigEndian_ = byteOrder == kBigEndian;
    entryPosition_ = 10;
    dataPosition_ = 14 + size_t{12} * entryCount;
    // Room for the directory now; the out-of-line values grow it as they
    // come (most previews are JPEG files that need no assembly at all).
    assembly_.assign(std::min(dataPosition_, kAssemblySize), 0);
    store16(assembly_.data(), byteOrder, false); // "II" / "MM" read the same both ways
    store16(assembly_.data() + 2, 42, bigEndian_);
    store32(assembly_.data() + 4, 8, bigEndian_);
}

void ThumbnailCapture::copyEntry(uint16_t tag, uint16_t type, uint32_t count, const Elements& e)
{
    const bool isShort = type == kShort;
    const bool isRational = type == kRational || type == kSRational;
    const size_t width = isShort ? 2 : isRational ? 8 : 4;
    const bool inline_ = (isShort && count <= 2) || (!isShort && !isRational && count == 1);
    const uint64_t outOfLine = inline_ ? 0 : uint64_t{width} * count;
    // An entry whose slot or data would not fit the work area is left out;
    // the entries before it stay.
    if (entryPosition_ + 12 + 4 > dataPosition_ || entryPosition_ + 12 + 4 > kAssemblySize)
        return;
    if (!inline_ && dataPosition_ + outOfLine > kAssemblySize)
        return;

    if (!inline_ && dataPosition_ + outOfLine > assembly_.size())
        assembly_.resize(static_cast<size_t>(dataPosition_ + outOfLine), 0);
    uint8_t* slot = assembly_.data() + entryPosition_;
    store16(slot, tag, bigEndian_);
    store16(slot + 2, type, bigEndian_);
    store32(slot + 4, count, bigEndian_);
    size_t valuesAt;
    if (inline_) {
        valuesAt = entryPosition_ + 8;
    } else {
        valuesAt = dataPosition_;
        store32(slot + 8, static_cast<uint32_t>(dataPosition_), bigEndian_);
        dataPosition_ += outOfLine;
    }
    const size_t words = isRational ? size_t{count} * 2 : count;
    uint8_t* out = assembly_.data() + valuesAt;
    for (size_t i = 0; i < words; ++i) {
        if (isShort)
            store16(out + 2 * i, static_cast<uint16_t>(e.word(i)), bigEndian_);
        else
            store32(out + 4 * i, e.word(i), bigEndian_);
    }
    if (tag == 273 || tag == 513)
        offsetsPosition_ = valuesAt;
    entryPosition_ += 12;
    ++entryCount_;
}

int32_t ThumbnailCapture::addEntry(uint16_t tag, uint16_t type, uint32_t count, const Elements& e)
{
    if (!enabled_)
        return 0;
    const bool integer = type == kShort || type == kLong || type == kSLong;
    const bool rational = type == kRational || type == kSRational;
    if ((integer && tag != 254 && tag != 255) || rational)
        copyEntry(tag, type, count, e);
    if (!integer || tag == 254 || tag == 255)
        return 0;
    try {
        switch (tag) {
        case 259:
            compression_ = e.word(0);
            break;
        case 273:
        case 513:
            offsets_.assign(e.words.begin(), e.words.end());
            offsetsType_ = type;
            haveOffsets_ = true;
            break;
        case 279:
        case 514:
            byteCounts_.assign(e.words.begin(), e.words.end());
            haveByteCounts_ = true;
            break;
        default:
            break;
        }
    } catch (const std::bad_alloc&) {
        return KES_THUMBNAIL_LISTS;
    }
    return 0;
}

int32_t ThumbnailCapture::readCompressed(const TiffBytes& data, Thumbnail& out)
{
    uint64_t at = offsets_.empty() ? 0 : offsets_[0];
    uint64_t size = byteCounts_.empty() ? 0 : byteCounts_[0];
    // Checked before allocating: a count the file cannot hold is a
    // truncated preview whatever memory there is.
    if (at > data.size() || size > data.size() - at)
        return KES_THUMBNAIL_TRUNCATED;
    if (size > kMaxThumbnail)
        return KES_NO_MEMORY;
    std::vector<uint8_t> bytes(size);
    if (!data.readExact(at, bytes))
        return KES_THUMBNAIL_TRUNCATED;
    out.bytes = std::move(bytes);
    out.compression = compression_;
    return 0;
}

int32_t ThumbnailCapture::assembleUncompressed(const TiffBytes& data, Thumbnail& out)
{
    uint64_t total = dataPosition_;
    for (uint32_t c : byteCounts_)
        total += c;
    if (total > kMaxThumbnail)
        return KES_NO_MEMORY;
    std::vector<uint8_t> bytes(total, 0);
    std::copy_n(assembly_.begin(), std::min(dataPosition_, assembly_.size()), bytes.begin());
    store16(bytes.data() + 8, entryCount_, bigEndian_);

    const size_t strips = std::min(offsets_.size(), byteCounts_.size());
    uint64_t running = dataPosition_;
    for (size_t k = 0; k < strips; ++k) {
        std::span<uint8_t> target(bytes.data() + running, byteCounts_[k]);
        size_t got = data.read(offsets_[k], target);
        running += byteCounts_[k];
        if (got < target.size())
            break; // the rest stays zero
    }
    // Point every copied strip offset at where its strip now lies.
    if (offsetsPosition_) {
        const size_t width = offsetsType_ == kShort ? 2 : 4;
        uint64_t position = dataPosition_;
        for (size_t k = 0; k < offsets_.size(); ++k) {
            size_t at = *offsetsPosition_ + k * width;
            if (at + width > dataPosition_)
                break;
            if (width == 2)
                store16(bytes.data() + at, static_cast<uint16_t>(position), bigEndian_);
            else
                store32(bytes.data() + at, static_cast<uint32_t>(position), bigEndian_);
            if (k < byteCounts_.size())
                position += byteCounts_[k];
        }
    }
    out.bytes = std::move(bytes);
    out.compression = compression_;
    return 0;
}

int32_t ThumbnailCapture::finish(const TiffBytes& data, Thumbnail& out)
{
    int32_t result = compression_ == 1 ? assembleUncompressed(data, out) : readCompressed(data, out);
    offsets_.clear();
    byteCounts_.clear();
    return result;
}

} // namespace kestra

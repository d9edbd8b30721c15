// ISO base media files: HEIF/HEIC/AVIF carry Exif as an item of type "Exif"
// (its type in the meta box's item information, its bytes where the item
// location box says); a JPEG XL container as a top-level "Exif" box. Both
// start the block with a 4-byte big-endian offset from its end to the TIFF
// header.
#include "container_parts.h"

#include "kestra.h"

#include <array>
#include <optional>

namespace kestra {

namespace {

struct Box {
    uint32_t type = 0;
    uint64_t start = 0; // the size field
    uint64_t body = 0;  // after the header
    uint64_t end = 0;
};

// Reads big-endian numbers of 0 to 8 bytes from a buffer; every read past its
// end fails and leaves the reader failed.
class Cursor {
public:
    Cursor(std::span<const uint8_t> bytes, size_t at = 0) : bytes_(bytes), at_(at) {}
    bool ok() const { return ok_; }
    size_t at() const { return at_; }
    uint64_t take(size_t width)
    {
        if (!ok_ || width > 8 || at_ > bytes_.size() || bytes_.size() - at_ < width) {
            ok_ = false;
            return 0;
        }
        uint64_t v = 0;
        for (size_t i = 0; i < width; ++i)
            v = v << 8 | bytes_[at_ + i];
        at_ += width;
        return v;
    }
    void skip(size_t n)
    {
        if (!ok_ || at_ > bytes_.size() || bytes_.size() - at_ < n)
            ok_ = false;
        else
            at_ += n;
    }

private:
    std::span<const uint8_t> bytes_;
    size_t at_;
    bool ok_ = true;
};

// The box whose header begins at `at`, inside [.., limit). A box that claims
// more than its parent holds, or less than its own header, ends the walk.
template <typename Read>
std::optional<Box> boxAt(Read&& read, uint64_t at, uint64_t limit)
{
    std::array<uint8_t, 16> h{};
    if (at >= limit || limit - at < 8 || !read(at, std::span(h).first(8)))
        return std::nullopt;
    uint64_t size = uint64_t(h[0]) << 24 | uint64_t(h[1]) << 16 | uint64_t(h[2]) << 8 | h[3];
    Box box;
    box.type = uint32_t(h[4]) << 24 | uint32_t(h[5]) << 16 | uint32_t(h[6]) << 8 | h[7];
    box.start = at;
    uint64_t header = 8;
    if (size == 1) {
        if (limit - at < 16 || !read(at + 8, std::span(h).subspan(8, 8)))
            return std::nullopt;
        size = 0;
        for (int i = 8; i < 16; ++i)
            size = size << 8 | h[i];
        header = 16;
    } else if (size == 0) {
        size = limit - at; // to the end of the file
    }
    if (size < header || size > limit - at)
        return std::nullopt;
    box.body = at + header;
    box.end = at + size;
    return box;
}

// The item ID of the first item of type "Exif" in an item information box.
std::optional<uint32_t> exifItem(std::span<const uint8_t> meta, const Box& iinf)
{
    Cursor c(meta, iinf.body);
    const uint64_t version = c.take(1);
    c.skip(3);
    c.take(version == 0 ? 2 : 4); // entry count: the boxes are walked instead
    if (!c.ok())
        return std::nullopt;
    auto read = [&](uint64_t at, std::span<uint8_t> out) {
        if (at > meta.size() || meta.size() - at < out.size())
            return false;
        std::memcpy(out.data(), meta.data() + at, out.size());
        return true;
    };
    uint64_t at = c.at();
    for (uint32_t i = 0; i < kMaxChunks; ++i) {
        auto infe = boxAt(read, at, iinf.end);
        if (!infe)
            break;
        at = infe->end;
        if (infe->type != fourCc("infe"))
            continue;
        Cursor e(meta.first(infe->end), infe->body);
        const uint64_t v = e.take(1);
        e.skip(3);
        if (v < 2)
            continue; // versions 0 and 1 carry no item type
        const uint64_t id = e.take(v == 2 ? 2 : 4);
        e.skip(2); // protection index
        const uint64_t type = e.take(4);
        if (e.ok() && type == fourCc("Exif"))
            return static_cast<uint32_t>(id);
    }
    return std::nullopt;
}

struct Extent {
    uint64_t offset;
    uint64_t length;
};

struct ItemPlace {
    uint64_t method = 0; // 0 file offsets, 1 inside the meta box's idat
    std::vector<Extent> extents;
};

// Where the item lies, from the item location box (versions 0 to 2).
std::optional<ItemPlace> itemPlace(std::span<const uint8_t> meta, const Box& iloc, uint32_t item)
{
    Cursor c(meta.first(iloc.end), iloc.body);
    const uint64_t version = c.take(1);
    c.skip(3);
    const uint64_t sizes = c.take(1);
    const uint64_t moreSizes = c.take(1);
    const size_t offsetSize = sizes >> 4, lengthSize = sizes & 15, baseSize = moreSizes >> 4;
    const size_t indexSize = version >= 1 ? moreSizes & 15 : 0;
    auto valid = [](size_t s) { return s == 0 || s == 4 || s == 8; };
    if (version > 2 || !valid(offsetSize) || !valid(lengthSize) || !valid(baseSize) || !valid(indexSize))
        return std::nullopt;
    const uint64_t items = c.take(version < 2 ? 2 : 4);
    for (uint64_t i = 0; i < items && c.ok(); ++i) {
        const uint64_t id = c.take(version < 2 ? 2 : 4);
        ItemPlace place;
        if (version >= 1)
            place.method = c.take(2) & 15;
        c.skip(2); // data reference index
        const uint64_t base = c.take(baseSize);
        const uint64_t extents = c.take(2);
        if (indexSize + offsetSize + lengthSize == 0) {
            // Extents without fields all read as the whole file from the
            // base: one is enough, and a loop over them would read nothing.
            if (id == item && extents > 0)
                place.extents.push_back({base, 0});
        }
        for (uint64_t k = 0; k < extents && c.ok() && indexSize + offsetSize + lengthSize > 0; ++k) {
            c.take(indexSize);
            const uint64_t offset = c.take(offsetSize);
            const uint64_t length = c.take(lengthSize);
            if (id == item)
                place.extents.push_back({base + offset, length});
        }
        if (!c.ok())
            return std::nullopt;
        if (id == item)
            return place;
    }
    return std::nullopt;
}

// The TIFF header lies behind the block's 4-byte offset field and the
// distance it names.
int32_t fromExifBlock(TiffBytes bytes, TiffLocation& out)
{
    std::array<uint8_t, 4> field{};
    if (!bytes.readExact(0, field))
        return KES_FAILED;
    const uint64_t offset =
        uint64_t(field[0]) << 24 | uint64_t(field[1]) << 16 | uint64_t(field[2]) << 8 | field[3];
    TiffBytes tiff = bytes;
    tiff.skip(4 + offset);
    std::array<uint8_t, 2> order{};
    if (!tiff.readExact(0, order) ||
        (std::memcmp(order.data(), "II", 2) != 0 && std::memcmp(order.data(), "MM", 2) != 0)) {
        // A writer that counted the offset wrongly still put "Exif\0\0"
        // or the header itself straight behind the field.
        tiff = bytes;
        tiff.skip(4);
        skipExifIdentifier(tiff);
    }
    out.bytes = std::move(tiff);
    out.exifBlock = true;
    return 0;
}

int32_t fromMeta(const FileSource& file, const Box& metaBox, TiffLocation& out)
{
    const uint64_t metaSize = metaBox.end - metaBox.start;
    if (metaSize > kMaxGathered)
        return KES_NO_MEMORY;
    // The meta box holds the item tables (a few kilobytes); read it whole
    // and walk it in memory.
    std::vector<uint8_t> meta(static_cast<size_t>(metaSize));
    file.prefetch(metaBox.start, metaSize);
    if (!file.readExact(metaBox.start, meta))
        return KES_NOT_EXIF;
    auto read = [&](uint64_t at, std::span<uint8_t> to) {
        if (at > meta.size() || meta.size() - at < to.size())
            return false;
        std::memcpy(to.data(), meta.data() + at, to.size());
        return true;
    };
    std::optional<Box> iinf, iloc, idat;
    uint64_t at = metaBox.body - metaBox.start + 4; // a full box: version and flags first
    for (uint32_t i = 0; i < kMaxChunks; ++i) {
        auto box = boxAt(read, at, meta.size());
        if (!box)
            break;
        at = box->end;
        if (box->type == fourCc("iinf") && !iinf)
            iinf = box;
        else if (box->type == fourCc("iloc") && !iloc)
            iloc = box;
        else if (box->type == fourCc("idat") && !idat)
            idat = box;
    }
    if (!iinf || !iloc)
        return KES_NOT_EXIF;
    auto item = exifItem(meta, *iinf);
    if (!item)
        return KES_NOT_EXIF;
    auto place = itemPlace(meta, *iloc, *item);
    if (!place || place->extents.empty() || place->method > 1 || (place->method == 1 && !idat))
        return KES_NOT_EXIF;

    // Every extent must lie inside the file (or the idat box); a length of 0
    // runs to the end of it.
    const uint64_t origin = place->method == 1 ? metaBox.start + idat->body : 0;
    const uint64_t limit = place->method == 1 ? metaBox.start + idat->end : file.size();
    uint64_t total = 0;
    for (Extent& e : place->extents) {
        if (e.offset > limit - origin)
            return KES_FAILED;
        e.offset += origin;
        if (e.length == 0)
            e.length = limit - e.offset;
        if (e.length > limit - e.offset)
            return KES_FAILED;
        total += e.length;
        if (total > file.size())
            return KES_FAILED;
    }
    if (place->extents.size() == 1) {
        const Extent& e = place->extents[0];
        file.prefetch(e.offset, e.length);
        return fromExifBlock(TiffBytes::ofFile(file, e.offset, e.length), out);
    }
    if (total > kMaxGathered)
        return KES_NO_MEMORY;
    std::vector<uint8_t> gathered;
    gathered.reserve(static_cast<size_t>(total));
    for (const Extent& e : place->extents) {
        const size_t from = gathered.size();
        gathered.resize(from + static_cast<size_t>(e.length));
        if (!file.readExact(e.offset, std::span(gathered).subspan(from)))
            return KES_FAILED;
    }
    return fromExifBlock(TiffBytes::ofBytes(std::move(gathered)), out);
}

} // namespace

int32_t locateInIsoMedia(const FileSource& file, TiffLocation& out)
{
    auto read = [&](uint64_t at, std::span<uint8_t> to) { return file.readExact(at, to); };
    uint64_t at = 0;
    for (uint32_t i = 0; i < kMaxChunks; ++i) {
        auto box = boxAt(read, at, file.size());
        if (!box) {
            // An Exif box cut by the end of the file points outside it.
            std::array<uint8_t, 8> h{};
            if (file.readExact(at, h) && std::memcmp(h.data() + 4, "Exif", 4) == 0)
                return KES_FAILED;
            break;
        }
        at = box->end;
        if (box->type == fourCc("meta"))
            return fromMeta(file, *box, out);
        if (box->type == fourCc("Exif")) {
            file.prefetch(box->body, box->end - box->body);
            return fromExifBlock(TiffBytes::ofFile(file, box->body, box->end - box->body), out);
        }
    }
    return KES_NOT_EXIF;
}

} // namespace kestra

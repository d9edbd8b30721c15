#include "tiff_reader.h"

#include "byte_order.h"
#include "container.h"
#include "elements.h"
#include "field_types.h"
#include "formatter.h"
#include "kestra.h"
#include "thumbnail.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace kestra {

namespace {

// The memory one parse may spend on entries (value bytes and texts). A
// camera file needs well under a megabyte (its largest entries hold 64 KiB
// values with 64 KiB texts); a damaged directory that lists
// thousands of large values is stopped here instead of exhausting memory.
constexpr size_t kParseBudget = 8u * 1024 * 1024;

constexpr uint16_t kExifPointer = 0x8769;
constexpr uint16_t kGpsPointer = 0x8825;
constexpr uint16_t kInteropPointer = 0xA005;
constexpr uint16_t kBigEndianRawMagic = 0x4F52; // "OR"

std::string limitedName(std::string_view name)
{
    return std::string(name.substr(0, kNameLimit));
}

class Walk {
public:
    Walk(const FileSource& file, const ParseOptions& options, const TextSource& text, EntrySet& out)
        : file_(file), options_(options), text_(text), set_(out)
    {
    }

    int32_t run()
    {
        set_ = EntrySet{};
        TiffLocation location;
        if (int32_t r = locateTiff(file_, location); r < 0)
            return r;
        data_ = std::move(location.bytes);
        const bool exifBlock = location.exifBlock;
        std::array<uint8_t, 8> header{};
        if (!data_.readExact(0, header))
            return exifBlock ? KES_FAILED : KES_NOT_EXIF;
        byteOrder_ = load16(header.data(), false);
        bigEndian_ = byteOrder_ == kBigEndian;
        uint16_t magic = load16(header.data() + 2, bigEndian_);
        // Little-endian files are read whatever their magic number says (raw
        // files of some cameras put their own there: "IIRO", "IIU\0"); of the
        // big-endian ones, TIFF's 42 and, in a bare file, the big-endian raw
        // files' "MMOR".
        bool accepted = byteOrder_ == kLittleEndian ||
                        (bigEndian_ && (magic == 42 || (!exifBlock && magic == kBigEndianRawMagic)));
        if (!accepted)
            return exifBlock ? KES_BAD_TIFF_HEADER : KES_NOT_EXIF;
        uint32_t ifd0 = load32(header.data() + 4, bigEndian_);
        int32_t result = readDirectory(KES_SECTION_IFD0, ifd0, 8);
        if (result < 0)
            return result;
        return static_cast<int32_t>(set_.entryCount());
    }

private:
    // The value of one entry as stored: inline in the 4-byte field or at an
    // offset, cut to 65,535 bytes. A value that runs past the end of the
    // data keeps the bytes that are there and is marked as cut; rawSize
    // keeps the size asked for.
    void readValue(Entry& e, uint16_t type, uint32_t count, const uint8_t* field)
    {
        const uint32_t size = elementSize(type);
        if (count == 0 || size == 0)
            return;
        bool inline_ = false;
        uint64_t bytes = uint64_t{size} * count;
        switch (type) {
        case kByte:
        case kAscii:
        case kUndefined:
            inline_ = count <= 4;
            break;
        case kShort:
            if (count <= 2) {
                inline_ = true;
                bytes = 4;
            }
            break;
        case kLong:
        case kSLong:
            inline_ = count == 1;
            break;
        default:
            break;
        }
        if (inline_) {
            e.rawSize = static_cast<uint32_t>(bytes);
            e.raw.assign(field, field + bytes);
            return;
        }
        e.rawSize = static_cast<uint32_t>(std::min<uint64_t>(bytes, kRawLimit));
        uint64_t at = load32(field, bigEndian_);
        uint64_t available = at < data_.size() ? data_.size() - at : 0;
        e.raw.resize(static_cast<size_t>(std::min<uint64_t>(e.rawSize, available)));
        e.raw.resize(data_.read(at, e.raw));
        e.cut = e.raw.size() < e.rawSize;
    }

    void describe(Entry& e, uint32_t kind, uint16_t tag, uint16_t type, uint32_t count,
                  const Elements& elements)
    {
        e.kind = kind;
        e.tag = tag;
        // Interoperability tags reuse small numbers that name other tags, and
        // numbers from 0xFED8 up are wordings, not names.
        const char* name = kind != KES_SECTION_INTEROP && tag < 0xFED8 ? text_.find(tag) : nullptr;
        if (name) {
            e.name = limitedName(name);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%04x", tag);
            e.name = hex;
        }
        // A cut value without one whole element in the file has no value
        // either.
        if (e.rawSize == 0 || (e.cut && count == 0)) {
            e.text = std::string(text_.string(kTextNoValue).substr(0, kTextLimit));
            return;
        }
        FormatRequest request{kind, tag, type, count, bigEndian_, options_.plain};
        e.text = formatValue(request, elements, text_);
    }

    int32_t readDirectory(uint32_t kind, uint32_t offset, uint64_t currentPosition)
    {
        const uint64_t position = offset ? offset : currentPosition;
        std::array<uint8_t, 2> countBytes{};
        if (!data_.readExact(position, countBytes))
            return 0;
        const uint16_t count = load16(countBytes.data(), bigEndian_);
        if (count == 0)
            return 0;
        // A directory that two pointers name (or that points back at itself)
        // is listed once, under the first.
        if (std::find(visited_.begin(), visited_.end(), position) != visited_.end())
            return 0;
        visited_.push_back(position);
        // Every directory read takes a slot, so no chain of pointers, however
        // damaged, walks on for ever.
        if (slotsUsed_ >= kMaxSections)
            return KES_NO_MEMORY;
        ++slotsUsed_;
        const size_t sectionIndex = set_.sections.size();
        set_.sections.push_back(Section{kind, {}});
        set_.sections.back().entries.reserve(std::min<size_t>(count, 256));

        if (kind == KES_SECTION_IFD1)
            capture_.start(options_.thumbnail, offset, byteOrder_, count);

        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t entryPosition = position + 2 + 12 * uint64_t{i};
            std::array<uint8_t, 12> raw{};
            // A directory that runs past the file's end keeps the entries
            // that lie inside it.
            if (!data_.readExact(entryPosition, raw))
                break;
            Entry e;
            e.byteOrder = byteOrder_;
            e.rawTag = load16(raw.data(), false);
            e.rawType = load16(raw.data() + 2, false);
            e.rawCount = load32(raw.data() + 4, false);
            const uint16_t tag = load16(raw.data(), bigEndian_);
            const uint16_t type = load16(raw.data() + 2, bigEndian_);
            const uint32_t valueCount = load32(raw.data() + 4, bigEndian_);
            readValue(e, type, valueCount, raw.data() + 8);
            // A cut value is shown by the elements the file holds, not
            // padded with zeros to its count.
            const uint32_t shownCount =
                e.cut ? static_cast<uint32_t>(e.raw.size() / elementSize(type)) : valueCount;
            Elements elements;
            if (e.rawSize > 0)
                elements = toElements(bigEndian_, type, shownCount, e.raw,
                                      e.cut ? uint32_t(e.raw.size()) : e.rawSize);
            if (text_.attached())
                describe(e, kind, tag, type, shownCount, elements);

            spent_ += sizeof(Entry) + e.raw.size() + e.name.size() + e.text.size();
            if (spent_ > kParseBudget)
                return KES_NO_MEMORY;
            set_.sections[sectionIndex].entries.push_back(std::move(e));

            if (capture_.active()) {
                if (int32_t r = capture_.addEntry(tag, type, valueCount, elements))
                    return r;
            }
            if (kind != KES_SECTION_IFD1 &&
                (tag == kExifPointer || tag == kGpsPointer || tag == kInteropPointer)) {
                int32_t r = readDirectory(tag, load32(raw.data() + 8, bigEndian_), entryPosition + 12);
                if (r < 0)
                    return r;
            }
        }
        if (set_.sections[sectionIndex].entries.empty()) {
            set_.sections.erase(set_.sections.begin() + static_cast<std::ptrdiff_t>(sectionIndex));
            return 0;
        }
        if (kind != KES_SECTION_IFD0)
            return 0;

        std::array<uint8_t, 4> next{};
        if (!data_.readExact(position + 2 + 12 * uint64_t{count}, next))
            return 0;
        const uint32_t ifd1 = load32(next.data(), bigEndian_);
        if (ifd1 == 0)
            return 0;
        int32_t result = readDirectory(KES_SECTION_IFD1, ifd1, 0);
        if (result < 0)
            return result;
        if (capture_.ready())
            return capture_.finish(data_, set_.thumbnail);
        return result;
    }

    const FileSource& file_;
    TiffBytes data_;
    const ParseOptions& options_;
    const TextSource& text_;
    EntrySet& set_;
    ThumbnailCapture capture_;
    uint16_t byteOrder_ = 0;
    bool bigEndian_ = false;
    size_t slotsUsed_ = 0;
    std::vector<uint64_t> visited_;
    size_t spent_ = 0;
};

} // namespace

int32_t parseTiff(const FileSource& file, const ParseOptions& options, const TextSource& text, EntrySet& out)
{
    Walk walk(file, options, text, out);
    return walk.run();
}

} // namespace kestra

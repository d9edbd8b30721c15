// The FDO package note of an ELF image (32- or 64-bit, either byte order).
// Notes are looked up through the section headers first and, for stripped
// images without them, through the PT_NOTE program headers.
#include "byte_view.h"
#include "file_version.h"

#include <string_view>
#include <vector>

namespace pelora::platform {
namespace {

constexpr uint32_t kPackageNoteType = 0xcafe1a7e;
constexpr uint32_t kSectionNote = 7; // SHT_NOTE
constexpr uint32_t kSegmentNote = 4; // PT_NOTE
constexpr size_t kMaxHeaders = 4096; // far beyond any real image; bounds the walk

struct Region {
    uint64_t offset;
    uint64_t size;
};

uint64_t align4(uint64_t value)
{
    return (value + 3) & ~uint64_t(3);
}

// The value of the "version" member of a flat JSON object. The payload is
// written by our build and by packagers; a member name inside a string value
// would need the key to be followed by ':' to be taken, which is enough here.
std::optional<std::string_view> jsonStringMember(std::string_view json, std::string_view key)
{
    std::string quoted(1, '"');
    quoted.append(key).push_back('"');
    auto skipSpace = [&](size_t p) {
        while (p < json.size() && (json[p] == ' ' || json[p] == '\t' || json[p] == '\n' || json[p] == '\r'))
            ++p;
        return p;
    };
    size_t at = 0;
    while ((at = json.find(quoted, at)) != std::string_view::npos) {
        size_t p = skipSpace(at + quoted.size());
        if (p < json.size() && json[p] == ':') {
            p = skipSpace(p + 1);
            if (p >= json.size() || json[p] != '"')
                return std::nullopt;
            size_t end = json.find('"', p + 1);
            if (end == std::string_view::npos)
                return std::nullopt;
            return json.substr(p + 1, end - p - 1);
        }
        at = p;
    }
    return std::nullopt;
}

std::optional<FileVersion> scanNotes(const ByteView& view, Region region)
{
    uint64_t pos = region.offset;
    uint64_t end = region.offset + region.size;
    while (pos + 12 <= end) {
        auto nameSize = view.u32(pos);
        auto descSize = view.u32(pos + 4);
        auto type = view.u32(pos + 8);
        if (!nameSize || !descSize || !type)
            return std::nullopt;
        uint64_t nameAt = pos + 12;
        uint64_t descAt = nameAt + align4(*nameSize);
        uint64_t next = descAt + align4(*descSize);
        if (next > end || !view.contains(descAt, *descSize))
            return std::nullopt;
        auto name = view.slice(nameAt, *nameSize);
        if (*type == kPackageNoteType && name && *nameSize == 4 &&
            std::string_view(reinterpret_cast<const char*>(name->data()), 4) ==
                std::string_view("FDO\0", 4)) {
            auto desc = view.slice(descAt, *descSize);
            std::string_view json(reinterpret_cast<const char*>(desc->data()), desc->size());
            if (auto nul = json.find('\0'); nul != std::string_view::npos)
                json = json.substr(0, nul);
            if (auto version = jsonStringMember(json, "version"))
                return parseDottedVersion(*version);
            return std::nullopt;
        }
        pos = next;
    }
    return std::nullopt;
}

} // namespace

std::optional<FileVersion> versionFromPackageNote(std::span<const uint8_t> elf)
{
    ByteView view(elf);
    auto magic = view.u32(0);
    if (!magic || *magic != 0x464c457f) // "\x7fELF" read little-endian
        return std::nullopt;
    auto elfClass = view.u8(4);
    auto dataOrder = view.u8(5);
    if (!elfClass || !dataOrder || (*elfClass != 1 && *elfClass != 2) || (*dataOrder != 1 && *dataOrder != 2))
        return std::nullopt;
    const bool is64 = *elfClass == 2;
    view.setBigEndian(*dataOrder == 2);

    auto word = [&](uint64_t offset) -> std::optional<uint64_t> {
        if (is64)
            return view.u64(offset);
        if (auto v = view.u32(offset))
            return *v;
        return std::nullopt;
    };

    std::vector<Region> regions;
    // Section headers: e_shoff, e_shentsize, e_shnum.
    auto shOff = word(is64 ? 0x28 : 0x20);
    auto shEntSize = view.u16(is64 ? 0x3A : 0x2E);
    auto shNum = view.u16(is64 ? 0x3C : 0x30);
    if (shOff && shEntSize && shNum && *shNum <= kMaxHeaders && *shEntSize >= (is64 ? 0x40 : 0x28)) {
        for (uint32_t i = 0; i < *shNum; ++i) {
            uint64_t header = *shOff + uint64_t(i) * *shEntSize;
            auto type = view.u32(header + 4);
            auto offset = word(header + (is64 ? 0x18 : 0x10));
            auto size = word(header + (is64 ? 0x20 : 0x14));
            if (type && offset && size && *type == kSectionNote && view.contains(*offset, *size))
                regions.push_back({*offset, *size});
        }
    }
    // Program headers: e_phoff, e_phentsize, e_phnum.
    auto phOff = word(is64 ? 0x20 : 0x1C);
    auto phEntSize = view.u16(is64 ? 0x36 : 0x2A);
    auto phNum = view.u16(is64 ? 0x38 : 0x2C);
    if (phOff && phEntSize && phNum && *phNum <= kMaxHeaders && *phEntSize >= (is64 ? 0x38 : 0x20)) {
        for (uint32_t i = 0; i < *phNum; ++i) {
            uint64_t header = *phOff + uint64_t(i) * *phEntSize;
            auto type = view.u32(header);
            auto offset = word(header + (is64 ? 0x08 : 0x04));
            auto size = word(header + (is64 ? 0x20 : 0x10));
            if (type && offset && size && *type == kSegmentNote && view.contains(*offset, *size))
                regions.push_back({*offset, *size});
        }
    }
    for (const auto& region : regions)
        if (auto version = scanNotes(view, region))
            return version;
    return std::nullopt;
}

} // namespace pelora::platform

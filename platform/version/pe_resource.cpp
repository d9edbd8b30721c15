// The fixed file version of a Windows PE image: resource directory type 16
// (RT_VERSION), its first name and first language, whose data is a
// VS_VERSIONINFO block holding VS_FIXEDFILEINFO (signature 0xFEEF04BD).
#include "byte_view.h"
#include "file_version.h"

namespace pelora::platform {
namespace {

constexpr uint32_t kVersionResourceType = 16;
constexpr uint32_t kFixedInfoSignature = 0xFEEF04BD;
constexpr uint32_t kSubdirectoryBit = 0x80000000u;
constexpr uint32_t kMaxSections = 96; // the PE loader's own limit

struct Image {
    ByteView view;
    uint64_t sectionTable = 0;
    uint32_t sectionCount = 0;

    // File offset of an RVA span of the given length, if a section holds it.
    std::optional<uint64_t> offsetOf(uint32_t rva, uint32_t length) const
    {
        for (uint32_t i = 0; i < sectionCount; ++i) {
            uint64_t header = sectionTable + uint64_t(i) * 40;
            auto virtualAddress = view.u32(header + 12);
            auto rawSize = view.u32(header + 16);
            auto rawPointer = view.u32(header + 20);
            if (!virtualAddress || !rawSize || !rawPointer)
                return std::nullopt;
            if (rva >= *virtualAddress && uint64_t(rva) - *virtualAddress + length <= *rawSize) {
                uint64_t offset = uint64_t(*rawPointer) + (rva - *virtualAddress);
                if (view.contains(offset, length))
                    return offset;
            }
        }
        return std::nullopt;
    }
};

// One level of the resource tree: the entry with the wanted id, or the first
// entry when any id will do. Returns the entry's OffsetToData field.
std::optional<uint32_t> findEntry(const ByteView& view, uint64_t directory, std::optional<uint32_t> wantedId)
{
    auto named = view.u16(directory + 12);
    auto ids = view.u16(directory + 14);
    if (!named || !ids)
        return std::nullopt;
    uint32_t total = uint32_t(*named) + *ids;
    for (uint32_t i = 0; i < total; ++i) {
        uint64_t entry = directory + 16 + uint64_t(i) * 8;
        auto name = view.u32(entry);
        auto data = view.u32(entry + 4);
        if (!name || !data)
            return std::nullopt;
        bool isId = (*name & kSubdirectoryBit) == 0;
        if (!wantedId || (isId && *name == *wantedId))
            return *data;
    }
    return std::nullopt;
}

std::optional<FileVersion> fixedInfoVersion(const ByteView& view, uint64_t offset, uint32_t size)
{
    // The fixed block normally starts at byte 40 (after the 6-byte header and the
    // padded key "VS_VERSION_INFO"); some linkers pad differently, so scan the
    // 4-byte-aligned words for the signature.
    for (uint64_t at = 0; at + 52 <= size; at += 4) {
        auto signature = view.u32(offset + at);
        if (signature && *signature == kFixedInfoSignature) {
            auto ms = view.u32(offset + at + 8);
            auto ls = view.u32(offset + at + 12);
            if (!ms || !ls)
                return std::nullopt;
            return FileVersion{uint16_t(*ms >> 16), uint16_t(*ms & 0xFFFF), uint16_t(*ls >> 16),
                               uint16_t(*ls & 0xFFFF)};
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<FileVersion> versionFromPeResource(std::span<const uint8_t> pe)
{
    Image image{ByteView(pe)};
    const ByteView& view = image.view;
    auto mz = view.u16(0);
    auto peOffset = view.u32(0x3C);
    if (!mz || *mz != 0x5A4D || !peOffset)
        return std::nullopt;
    auto signature = view.u32(*peOffset);
    if (!signature || *signature != 0x00004550) // "PE\0\0"
        return std::nullopt;
    uint64_t coff = uint64_t(*peOffset) + 4;
    auto sectionCount = view.u16(coff + 2);
    auto optionalSize = view.u16(coff + 16);
    uint64_t optional = coff + 20;
    auto magic = view.u16(optional);
    if (!sectionCount || !optionalSize || !magic || *sectionCount > kMaxSections)
        return std::nullopt;
    bool plus = *magic == 0x20B;
    if (!plus && *magic != 0x10B)
        return std::nullopt;
    auto directoryCount = view.u32(optional + (plus ? 108 : 92));
    if (!directoryCount || *directoryCount < 3)
        return std::nullopt;
    uint64_t resourceEntry = optional + (plus ? 112 : 96) + 2 * 8;
    if (resourceEntry + 8 > optional + *optionalSize)
        return std::nullopt;
    auto resourceRva = view.u32(resourceEntry);
    auto resourceSize = view.u32(resourceEntry + 4);
    if (!resourceRva || !resourceSize || *resourceRva == 0)
        return std::nullopt;

    image.sectionTable = optional + *optionalSize;
    image.sectionCount = *sectionCount;
    auto base = image.offsetOf(*resourceRva, 16);
    if (!base)
        return std::nullopt;

    // Three levels: type, name, language. The first two must be directories.
    auto typeEntry = findEntry(view, *base, kVersionResourceType);
    if (!typeEntry || !(*typeEntry & kSubdirectoryBit))
        return std::nullopt;
    auto nameEntry = findEntry(view, *base + (*typeEntry & ~kSubdirectoryBit), std::nullopt);
    if (!nameEntry || !(*nameEntry & kSubdirectoryBit))
        return std::nullopt;
    auto languageEntry = findEntry(view, *base + (*nameEntry & ~kSubdirectoryBit), std::nullopt);
    if (!languageEntry || (*languageEntry & kSubdirectoryBit))
        return std::nullopt;

    uint64_t dataEntry = *base + *languageEntry;
    auto dataRva = view.u32(dataEntry);
    auto dataSize = view.u32(dataEntry + 4);
    if (!dataRva || !dataSize)
        return std::nullopt;
    auto data = image.offsetOf(*dataRva, *dataSize);
    if (!data)
        return std::nullopt;
    return fixedInfoVersion(view, *data, *dataSize);
}

} // namespace pelora::platform

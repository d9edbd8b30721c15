// The entries of one parsed file, as the enumeration and the reports see them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestra {

inline constexpr uint16_t kLittleEndian = 0x4949; // "II"
inline constexpr uint16_t kBigEndian = 0x4D4D;    // "MM"

// The most value bytes one entry keeps (a 64 KiB buffer less one byte).
inline constexpr uint32_t kRawLimit = 65535;
inline constexpr size_t kNameLimit = 511;
inline constexpr size_t kTextLimit = 65535;
inline constexpr size_t kMaxSections = 8;

struct Entry {
    uint32_t kind = 0; // 0 and tag 0 while no text library is attached
    uint16_t tag = 0;
    uint16_t byteOrder = 0;
    uint16_t rawTag = 0; // as stored in the file
    uint16_t rawType = 0;
    uint32_t rawCount = 0;
    // The value bytes in file byte order. The logical value is rawSize bytes
    // long; a value that runs past the end of the file holds only the bytes
    // the file has (raw.size() < rawSize) and is marked as cut.
    uint32_t rawSize = 0;
    std::vector<uint8_t> raw;
    bool cut = false;
    std::string name;
    std::string text;
};

struct Section {
    uint32_t kind = 0;
    std::vector<Entry> entries;
};

struct Thumbnail {
    uint32_t compression = 0;
    std::vector<uint8_t> bytes;
};

struct EntrySet {
    std::vector<Section> sections;
    Thumbnail thumbnail;

    size_t entryCount() const
    {
        size_t total = 0;
        for (const auto& s : sections)
            total += s.entries.size();
        return total;
    }
};

} // namespace kestra

// The tables of one text library, generated at build time from the
// language's text source (see generator/text_source.h for its format).
#ifndef PELORA_KES3_TEXT_TABLE_H
#define PELORA_KES3_TEXT_TABLE_H

#include <cstdint>
#include <span>

namespace pelora::kes3 {

struct StringEntry {
    uint16_t id;
    const char* text; // UTF-8, NUL-terminated
};

struct ResourceEntry {
    const char* type;
    uint32_t id;
    const unsigned char* bytes;
    uint32_t size;
};

// Sorted by identifier, each identifier once.
std::span<const StringEntry> stringTable();
// Sorted by type, then number.
std::span<const ResourceEntry> resourceTable();

} // namespace pelora::kes3

#endif

// One raw entry as job 3 with KES_NEXT_RAW hands it over: the stored tag,
// type and count in host order, and the value bytes in file order.
#pragma once

#include "kestra.h"

#include <cstdint>
#include <span>
#include <string>

namespace pelora_exif {

struct RawRecord {
    bool bigEndian = false;
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    std::span<const uint8_t> bytes; // what the library delivered (at most 64 KiB)
    // A value that runs past the end of the file is cut: only the bytes the
    // file holds are delivered, and declaredBytes says how many it claimed.
    bool cut = false;
    uint64_t declaredBytes = 0;
};

// Room for the header and the largest value the library delivers.
inline constexpr size_t kRawBufferSize = sizeof(KesRawEntry) + 65536;

// The record at the start of a job 3 buffer.
RawRecord decodeRawRecord(std::span<const uint8_t> buffer);

// "SHORT", "RATIONAL", ... or "?" for a type outside 1 to 12.
const char* typeName(uint16_t type);
// Bytes per element of the types the library delivers value bytes for
// (BYTE, ASCII, SHORT, LONG, RATIONAL, UNDEFINED, SLONG, SRATIONAL); 0 for
// the others.
uint32_t elementSize(uint16_t type);

// The value as JSON: ASCII as a string (without its terminating NULs),
// integers as numbers, rationals as [numerator, denominator], UNDEFINED as a
// string of hex digits; an array when the count is not 1; null for types
// the library does not deliver.
std::string rawValueAsJson(const RawRecord& record);

} // namespace pelora_exif

/*
 * Decodes the buffer of one raw entry and prints its value as JSON. decodeRawRecord reads the
 * header and makes bytes a view into the caller's buffer, not a copy, so that buffer must stay
 * alive and unchanged while the record is used. The value stays in file order until rawValueAsJson
 * converts it element by element, using the byte order kept in the record. Both depend on
 * elementSize, where 0 marks a type without a printable value.
 */
#include "raw_record.h"

#include "text_escape.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace pelora_exif {

namespace {

uint16_t read16(const uint8_t* p, bool big)
{
    return big ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
}

// Each byte is widened before the shift, since a plain uint8_t becomes an int and a byte of 0x80
// or more moved up by 24 bits would not fit in it.
uint32_t read32(const uint8_t* p, bool big)
{
    return big ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
               : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// One element at p as JSON.
std::string elementAsJson(const uint8_t* p, uint16_t type, bool big)
{
    switch (type) {
    case 1:
        return std::to_string(p[0]);
    case 3:
        return std::to_string(read16(p, big));
    case 4:
        return std::to_string(read32(p, big));
    case 9:
        return std::to_string(static_cast<int32_t>(read32(p, big)));
    case 5:
        return "[" + std::to_string(read32(p, big)) + "," + std::to_string(read32(p + 4, big)) + "]";
    case 10:
        return "[" + std::to_string(static_cast<int32_t>(read32(p, big))) + "," +
               std::to_string(static_cast<int32_t>(read32(p + 4, big))) + "]";
    default:
        return "null";
    }
}

} // namespace

// The buffer must hold at least a whole KesRawEntry; the copy and the subtraction of its size rely
// on that.
RawRecord decodeRawRecord(std::span<const uint8_t> buffer)
{
    KesRawEntry e;
    std::memcpy(&e, buffer.data(), sizeof e);
    RawRecord r;
    // Both bytes of 0x4D4D are equal, so the comparison gives the same answer on any host.
    r.bigEndian = e.ByteOrder == 0x4D4D;
    // Tag, Type and Count arrive as stored; the header's bytes are the file's.
    const auto* header = buffer.data();
    r.tag = read16(header + 2, r.bigEndian);
    r.type = read16(header + 4, r.bigEndian);
    r.count = read32(header + 8, r.bigEndian);
    // Counted in 64 bits because a count near the 32-bit limit times 8 would overflow.
    r.declaredBytes = uint64_t{r.count} * elementSize(r.type);
    r.cut = e.Cut != 0;
    // Cut holds the delivered length plus one, which leaves 0 free to mean "not cut": 21 stands
    // for 20 bytes, and 1 for a cut value with none.
    const uint64_t wanted = r.cut ? e.Cut - 1u : r.declaredBytes;
    const size_t available = buffer.size() - sizeof e;
    r.bytes = buffer.subspan(sizeof e, static_cast<size_t>(std::min<uint64_t>({wanted, 65536, available})));
    return r;
}

const char* typeName(uint16_t type)
{
    static const char* const kNames[] = {"?",         "BYTE",  "ASCII",     "SHORT",  "LONG",
                                         "RATIONAL",  "SBYTE", "UNDEFINED", "SSHORT", "SLONG",
                                         "SRATIONAL", "FLOAT", "DOUBLE"};
    return type < 13 ? kNames[type] : "?";
}

uint32_t elementSize(uint16_t type)
{
    switch (type) {
    case 1:
    case 2:
    case 7:
        return 1;
    case 3:
        return 2;
    case 4:
    case 9:
        return 4;
    case 5:
    case 10:
        return 8;
    default:
        return 0;
    }
}

std::string rawValueAsJson(const RawRecord& record)
{
    const uint32_t size = elementSize(record.type);
    // Must come before the division by size below.
    if (size == 0)
        return "null";
    if (record.type == 2) {
        std::string_view text(reinterpret_cast<const char*>(record.bytes.data()), record.bytes.size());
        while (!text.empty() && text.back() == '\0')
            text.remove_suffix(1);
        return jsonString(text);
    }
    if (record.type == 7) {
        static const char* const kHex = "0123456789abcdef";
        std::string hex = "\"";
        for (uint8_t b : record.bytes) {
            hex += kHex[b >> 4];
            hex += kHex[b & 15];
        }
        return hex + "\"";
    }
    // Rounds down, so an incomplete last element is left out: 20 bytes of rationals give two. A
    // single value that was cut has no whole element and prints as [].
    const size_t elements = record.bytes.size() / size;
    if (record.count == 1 && elements == 1)
        return elementAsJson(record.bytes.data(), record.type, record.bigEndian);
    std::string out = "[";
    for (size_t i = 0; i < elements; ++i) {
        if (i)
            out += ',';
        out += elementAsJson(record.bytes.data() + i * size, record.type, record.bigEndian);
    }
    return out + "]";
}

} // namespace pelora_exif

// TIFF 6.0 field types and what the reader does with each.
#pragma once

#include <cstdint>

namespace kestra {

enum FieldType : uint16_t {
    kByte = 1,
    kAscii = 2,
    kShort = 3,
    kLong = 4,
    kRational = 5,
    kSByte = 6,
    kUndefined = 7,
    kSShort = 8,
    kSLong = 9,
    kSRational = 10,
};

// Element size of the types whose values are read; 0 for the types left
// unread (SBYTE, SSHORT, FLOAT, DOUBLE and unknown codes).
inline uint32_t elementSize(uint16_t type)
{
    switch (type) {
    case kByte:
    case kAscii:
    case kUndefined:
        return 1;
    case kShort:
        return 2;
    case kLong:
    case kSLong:
        return 4;
    case kRational:
    case kSRational:
        return 8;
    default:
        return 0;
    }
}

} // namespace kestra

// What every exported function of the library shares: the export attribute
// and exception guard all the libraries use, and the two ways the interface
// sizes output buffers.
#ifndef TESSEL_EXPORT_GUARD_H
#define TESSEL_EXPORT_GUARD_H

#include <cstddef>
#include <cstring>
#include <string_view>

#include "pelora_export.h"

namespace tessel {

// The exports call these unqualified.
using pelora::platform::guarded;
using pelora::platform::guardedVoid;

// Capacity of a "pre-filled" buffer: the caller filled it with as many
// placeholder characters as it may receive, so the current string length is
// the room it offers (the terminating zero needs one of those places).
inline std::size_t prefilledCapacity(const char* buffer)
{
    return buffer ? std::strlen(buffer) : 0;
}

// Fixed-size output buffers (256 or 260 bytes) are the interface; text that
// does not fit with its terminating zero is refused rather than cut, so a
// caller never mistakes a truncated path for a real one.
inline bool copyToFixedBuffer(char* buffer, std::size_t capacity, std::string_view text)
{
    if (!buffer || text.size() + 1 > capacity)
        return false;
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return true;
}

inline constexpr std::size_t kPathCapacity = 260;
inline constexpr std::size_t kNameCapacity = 256;

} // namespace tessel

#endif

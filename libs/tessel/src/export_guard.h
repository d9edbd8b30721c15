// What every exported function of the library shares: the visibility macro,
// the guard that keeps exceptions from unwinding into a C caller, and the two
// ways the interface sizes output buffers.
#ifndef TESSEL_EXPORT_GUARD_H
#define TESSEL_EXPORT_GUARD_H

#include <cstddef>
#include <cstring>
#include <string_view>

// Marks a definition as one of the library's exports. The linker version
// script (tessel.map) decides what is exported in the end; the attribute lets
// the definition survive -fvisibility=hidden.
#define TESSEL_EXPORT extern "C" __attribute__((visibility("default")))

namespace tessel {

// Runs body and returns its result; anything thrown (memory exhaustion, a
// Qt or standard-library failure) becomes failure. This is the only place in
// the library that catches everything: internal code reports errors by value.
template <typename Result, typename Body>
Result guarded(Result failure, Body&& body) noexcept
{
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

// The same for exports without a result.
template <typename Body>
void guardedVoid(Body&& body) noexcept
{
    try {
        body();
    } catch (...) {
    }
}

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

}  // namespace tessel

#endif

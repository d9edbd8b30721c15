// A value converted for the formatters: host-order 32-bit words (SHORT and
// LONG one per element, RATIONAL two: numerator then denominator), or the
// value's bytes for BYTE, ASCII and UNDEFINED.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestra {

struct Elements {
    std::vector<uint32_t> words;
    // The value's bytes: a view of the bytes handed to toElements, which
    // must outlive it, or of `padded` where those were short.
    std::string_view bytes;
    std::vector<char> padded;

    Elements() = default;
    Elements(Elements&&) = default; // the view moves with padded's storage
    Elements& operator=(Elements&&) = default;
    Elements(const Elements&) = delete;
    Elements& operator=(const Elements&) = delete;

    uint32_t word(size_t i) const { return i < words.size() ? words[i] : 0; }
    uint8_t byte(size_t i) const { return i < bytes.size() ? static_cast<uint8_t>(bytes[i]) : 0; }
};

// Converts rawSize logical bytes, of which `placed` were read (the rest are
// zero), into elements; byte values are viewed in place, not copied. Element arrays are capped at 65,536 elements: no
// text can show more within its 65,535 characters.
Elements toElements(bool bigEndian, uint16_t type, uint32_t count, std::span<const uint8_t> placed,
                    uint32_t rawSize);

} // namespace kestra

// Display texts of directory entries: the byte, integer and rational
// formatters with their per-tag rules, and the wording identifiers of the
// text library they use.
#pragma once

#include "elements.h"
#include "text_source.h"

#include <cstdint>
#include <string>

namespace kestra {

// Wording identifiers with a meaning of their own.
inline constexpr uint32_t kTextNoValue = 0xFFE9;
inline constexpr uint32_t kTextDegrees = 0xFFFD;
inline constexpr uint32_t kTextMinutes = 0xFFFE;
inline constexpr uint32_t kTextSeconds = 0xFFFF;

struct FormatRequest {
    uint32_t kind = 0; // section kind
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    bool bigEndian = false;
    bool plain = false; // numbers without units
};

// The display text for an entry with a value (types 1-5, 7, 9, 10); empty for
// other types. At most 65,535 characters.
std::string formatValue(const FormatRequest& request, const Elements& elements, const TextSource& text);

} // namespace kestra

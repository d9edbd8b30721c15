// The strings and templates of the attached text library, or nothing.
#pragma once

#include "kes3text.h"

#include <cstdint>
#include <string_view>

namespace kestra {

struct TextSource {
    Kes3GetStringFn getString = nullptr;
    Kes3GetResourceFn getResource = nullptr;

    bool attached() const { return getString != nullptr; }

    // The string, or nullptr when the library lacks it or none is attached.
    const char* find(uint32_t id) const { return getString ? getString(id) : nullptr; }
    // A missing wording reads as empty text.
    std::string_view string(uint32_t id) const
    {
        const char* s = find(id);
        return s ? std::string_view(s) : std::string_view();
    }
};

} // namespace kestra

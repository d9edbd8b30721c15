#include "int64_arithmetic.h"

#include <cstdlib>
#include <cstring>

namespace tessel::numeric {
namespace {

bool hasHexPrefix(const char* text)
{
    const char first = text[0];
    const char second = first == '\0' ? '\0' : text[1];
    return (first == '&' && (second == 'h' || second == 'H')) ||
           (first == '0' && (second == 'x' || second == 'X'));
}

int64_t parseHex(const char* digits)
{
    const std::size_t count = std::strlen(digits);
    if (count == 0 || count > 16) {
        return 0;
    }
    uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = digits[i];
        uint64_t digit;
        if (c >= '0' && c <= '9') {
            digit = uint64_t(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = uint64_t(c - 'a' + 10);
        } else {
            return 0;
        }
        value |= digit << (4 * (count - 1 - i));
    }
    return int64_t(value);
}

} // namespace

int64_t parseInt64(const char* text)
{
    if (text == nullptr) {
        return 0;
    }
    if (hasHexPrefix(text)) {
        return parseHex(text + 2);
    }
    // strtoll skips white space and reads the sign and digits the usual way;
    // only decimal is wanted, so base 10 and no prefix of its own.
    return std::strtoll(text, nullptr, 10);
}

} // namespace tessel::numeric

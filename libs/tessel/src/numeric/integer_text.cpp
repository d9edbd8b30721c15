/*
 * Formats an integer and stores it in a buffer whose present string length is its capacity.
 * writeIntegerText combines minimumCapacity and integerText, and a radix unknown to them yields
 * nullopt and leaves the buffer untouched.
 */
#include "integer_text.h"

#include <cstring>

namespace tessel::numeric {

std::optional<std::string> integerText(uint64_t value, int widthBits, int32_t radix)
{
    // Shifting a 64-bit value by 64 is undefined, so the full width gets its mask separately.
    const uint64_t mask = widthBits == 64 ? ~uint64_t(0) : (uint64_t(1) << widthBits) - 1;
    uint64_t magnitude = value & mask;
    bool negative = false;
    unsigned base;
    switch (radix) {
    case 2:
        base = 2;
        break;
    case 8:
        base = 8;
        break;
    case 10:
        base = 10;
        break;
    case 16:
        base = 16;
        break;
    case -10: {
        base = 10;
        // At 16 bits, 0xFFFE has the sign bit 0x8000 set; negating within the mask gives 2, hence
        // "-2".
        const uint64_t signBit = uint64_t(1) << (widthBits - 1);
        if ((magnitude & signBit) != 0) {
            negative = true;
            // Two's complement magnitude within the width; for the most
            // negative value this is the sign bit itself, which is right.
            magnitude = (~magnitude + 1) & mask;
        }
        break;
    }
    default:
        return std::nullopt;
    }
    // Binary needs up to 64 digits. They come lowest first, so the array fills from its end; the
    // do loop still yields "0" for zero.
    char digits[65];
    int at = 65;
    do {
        digits[--at] = "0123456789abcdef"[magnitude % base];
        magnitude /= base;
    } while (magnitude != 0);
    std::string text;
    if (negative) {
        text.push_back('-');
    }
    text.append(digits + at, digits + 65);
    return text;
}

std::optional<std::size_t> minimumCapacity(int widthBits, int32_t radix)
{
    struct Row {
        int widthBits;
        // signedDecimal includes the minus sign: "-32768" takes 6 places.
        std::size_t signedDecimal, binary, octal, decimal, hexadecimal;
    };
    static constexpr Row rows[] = {
        {16, 6, 16, 6, 5, 4},
        {32, 11, 32, 11, 10, 8},
        {64, 20, 64, 22, 19, 16},
    };
    for (const Row& row : rows) {
        if (row.widthBits != widthBits) {
            continue;
        }
        switch (radix) {
        case -10:
            return row.signedDecimal;
        case 2:
            return row.binary;
        case 8:
            return row.octal;
        case 10:
            return row.decimal;
        case 16:
            return row.hexadecimal;
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

void writeIntegerText(uint64_t value, int widthBits, int32_t radix, char* buffer)
{
    if (buffer == nullptr) {
        return;
    }
    const std::optional<std::size_t> minimum = minimumCapacity(widthBits, radix);
    const std::optional<std::string> text = integerText(value, widthBits, radix);
    // Once "42" is written the buffer offers only 2 places, so it must be filled again before
    // reuse.
    const std::size_t capacity = std::strlen(buffer);
    // Reaching the minimum is not enough for 64-bit decimal: 19 places pass it, but a 20-digit
    // value is still refused.
    if (!minimum || !text || capacity < *minimum || text->size() > capacity) {
        return;
    }
    std::memcpy(buffer, text->c_str(), text->size() + 1);
}

} // namespace tessel::numeric

/*
 * Copies text and bytes under a caller's count and changes ASCII case in place; a count of 0 makes
 * either copy a length query that leaves destination alone.
 */
#include "byte_text.h"

#include <cstring>

namespace tessel::numeric {

uint32_t copyString(const char* source, char* destination, uint32_t count)
{
    if (count == 0) {
        return uint32_t(std::strlen(source) + 1);
    }
    // A count of 4 turns "abcdef" into "abc" and a zero.
    const std::size_t length = strnlen(source, count - 1);
    std::memcpy(destination, source, length);
    destination[length] = '\0';
    return count;
}

uint32_t copyBytes(const uint8_t* source, uint8_t* destination, uint32_t count)
{
    if (count == 0) {
        return uint32_t(std::strlen(reinterpret_cast<const char*>(source)) + 1);
    }
    // A zero byte does not stop this copy, so source must have count readable bytes.
    std::memcpy(destination, source, count);
    return count;
}

void toUpperAscii(char* text)
{
    for (; *text != '\0'; ++text) {
        if (*text >= 'a' && *text <= 'z') {
            *text = char(*text - 'a' + 'A');
        }
    }
}

void toLowerAscii(char* text)
{
    for (; *text != '\0'; ++text) {
        if (*text >= 'A' && *text <= 'Z') {
            *text = char(*text - 'A' + 'a');
        }
    }
}

} // namespace tessel::numeric

// Little-endian byte arrays to integers and back, bounded text copies and
// in-place case conversion.
#ifndef TESSEL_NUMERIC_BYTE_TEXT_H
#define TESSEL_NUMERIC_BYTE_TEXT_H

#include <cstdint>

namespace tessel::numeric {

// Byte 0 is the least significant.
template <typename Unsigned>
Unsigned fromLittleEndian(const uint8_t* bytes)
{
    Unsigned value = 0;
    for (unsigned i = 0; i < sizeof(Unsigned); ++i) {
        value |= Unsigned(Unsigned(bytes[i]) << (8 * i));
    }
    return value;
}

template <typename Unsigned>
void toLittleEndian(Unsigned value, uint8_t* bytes)
{
    for (unsigned i = 0; i < sizeof(Unsigned); ++i) {
        bytes[i] = uint8_t(value >> (8 * i));
    }
}

// count 0: the length of source plus its terminating zero. Otherwise at most
// count - 1 characters and a terminating zero go to destination; the result
// is count.
uint32_t copyString(const char* source, char* destination, uint32_t count);

// count 0: as copyString. Otherwise exactly count bytes, zeros included.
uint32_t copyBytes(const uint8_t* source, uint8_t* destination, uint32_t count);

// ASCII letters only: the text is UTF-8, where a letter beyond ASCII may
// change its byte length with its case and could not be converted in place.
void toUpperAscii(char* text);
void toLowerAscii(char* text);

} // namespace tessel::numeric

#endif

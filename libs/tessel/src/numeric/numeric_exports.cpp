// Exports of the conversion, 64-bit arithmetic and shift families. 64-bit
// values come in by pointer to 8 little-endian bytes; a null pointer reads as
// 0 so that no export faults on it.
#include "byte_text.h"
#include "export_guard.h"
#include "float_conversion.h"
#include "int64_arithmetic.h"
#include "integer_text.h"
#include "shifts.h"
#include "tessel.h"

#include <cstring>

namespace num = tessel::numeric;

namespace {

// Reads byte by byte, so the result does not depend on the byte order of the machine. The exports
// that take 64-bit operands by pointer share this one null rule.
int64_t valueAt(const void* pointer)
{
    return pointer ? int64_t(num::fromLittleEndian<uint64_t>(static_cast<const uint8_t*>(pointer))) : 0;
}

// Unlike writeIntegerText, this does not measure the buffer. The caller must provide room for the
// longest text doubleText returns, 255 characters, plus the terminating zero: 256 bytes. An
// unknown format leaves the buffer unchanged.
void writeDoubleText(double value, int32_t format, char* buffer)
{
    if (buffer == nullptr) {
        return;
    }
    if (const std::optional<std::string> text = num::doubleText(value, format)) {
        std::memcpy(buffer, text->c_str(), text->size() + 1);
    }
}

} // namespace

PELORA_EXPORT int16_t tesCByteToInt16(const uint8_t* bytes)
{
    return bytes ? int16_t(num::fromLittleEndian<uint16_t>(bytes)) : 0;
}

PELORA_EXPORT int32_t tesCByteToInt32(const uint8_t* bytes)
{
    return bytes ? int32_t(num::fromLittleEndian<uint32_t>(bytes)) : 0;
}

PELORA_EXPORT int64_t tesCByteToInt64(const uint8_t* bytes)
{
    return valueAt(bytes);
}

PELORA_EXPORT void tesCInt16ToByte(int16_t value, uint8_t* bytes)
{
    if (bytes) {
        // The value -2 is 0xFFFE as unsigned and is stored as the bytes FE FF.
        num::toLittleEndian(uint16_t(value), bytes);
    }
}

PELORA_EXPORT void tesCInt32ToByte(int32_t value, uint8_t* bytes)
{
    if (bytes) {
        num::toLittleEndian(uint32_t(value), bytes);
    }
}

PELORA_EXPORT void tesCInt64ToByte(const int64_t* value, uint8_t* bytes)
{
    // A null value writes nothing here, whereas the arithmetic exports below count it as 0.
    if (value && bytes) {
        num::toLittleEndian(uint64_t(valueAt(value)), bytes);
    }
}

PELORA_EXPORT uint32_t tesCByteToString(const char* source, char* destination, uint32_t count)
{
    // A null destination is fine for a count of 0, which only asks for the length. That answer
    // includes the terminating zero and so is at least 1 for ordinary text, which keeps it apart
    // from the 0 returned here.
    if (source == nullptr || (count != 0 && destination == nullptr)) {
        return 0;
    }
    return num::copyString(source, destination, count);
}

PELORA_EXPORT uint32_t tesCStringToByte(const uint8_t* source, uint8_t* destination, uint32_t count)
{
    if (source == nullptr || (count != 0 && destination == nullptr)) {
        return 0;
    }
    return num::copyBytes(source, destination, count);
}

PELORA_EXPORT void tesStringUpper(char* text)
{
    if (text) {
        num::toUpperAscii(text);
    }
}

PELORA_EXPORT void tesStringLower(char* text)
{
    if (text) {
        num::toLowerAscii(text);
    }
}

// The text is built in a std::string, whose allocation can throw, so the to-string exports run
// inside the guard.
PELORA_EXPORT void tesCInt16ToString(int16_t value, int32_t radix, char* buffer)
{
    // The radix decides how the same 16 bits are read: -1 arrives as 0xFFFF and becomes "ffff" for
    // 16, "65535" for 10 and "-1" for -10.
    tessel::guardedVoid([&] { num::writeIntegerText(uint16_t(value), 16, radix, buffer); });
}

PELORA_EXPORT void tesCInt32ToString(int32_t value, int32_t radix, char* buffer)
{
    tessel::guardedVoid([&] { num::writeIntegerText(uint32_t(value), 32, radix, buffer); });
}

PELORA_EXPORT void tesCInt64ToString(const int64_t* value, int32_t radix, char* buffer)
{
    tessel::guardedVoid([&] {
        // A null value leaves the buffer as it is instead of writing "0".
        if (value) {
            num::writeIntegerText(uint64_t(valueAt(value)), 64, radix, buffer);
        }
    });
}

PELORA_EXPORT void tesCDoubleToString(double value, int32_t format, char* buffer)
{
    tessel::guardedVoid([&] { writeDoubleText(value, format, buffer); });
}

PELORA_EXPORT void tesCSingleToString(float value, int32_t format, char* buffer)
{
    // Widening a float to double is exact, so the text shows the stored value: 0.1f in format 3 is
    // "0x1.99999ap-4".
    tessel::guardedVoid([&] { writeDoubleText(double(value), format, buffer); });
}

// Goes through the 32-bit conversion, so 70000.0 keeps its low 16 bits and gives 4464, while 3e9
// is beyond 32 bits and gives 0.
PELORA_EXPORT int16_t tesCDoubleToInt16(double value)
{
    return num::truncateToInt16(value);
}
PELORA_EXPORT int32_t tesCDoubleToInt32(double value)
{
    return num::truncateToInt32(value);
}
PELORA_EXPORT int64_t tesCDoubleToInt64(double value)
{
    // A value such as 1e19, above the range, comes back as the most negative integer.
    return num::truncateToInt64(value);
}
PELORA_EXPORT int16_t tesCSingleToInt16(float value)
{
    return num::truncateToInt16(double(value));
}
PELORA_EXPORT int32_t tesCSingleToInt32(float value)
{
    return num::truncateToInt32(double(value));
}
PELORA_EXPORT int64_t tesCSingleToInt64(float value)
{
    return num::truncateToInt64(double(value));
}

PELORA_EXPORT int64_t tesSetInt64(const char* text)
{
    // 0 is also the answer for malformed hexadecimal: "0xff" gives 255, but "0xFF" gives 0 because
    // only lower-case digits are accepted.
    return num::parseInt64(text);
}

PELORA_EXPORT int64_t tesAddInt64(const int64_t* a, const int64_t* b)
{
    // The largest value plus 1 wraps to the most negative one; no overflow is reported.
    return num::wrappingAdd(valueAt(a), valueAt(b));
}

PELORA_EXPORT int64_t tesSubtractInt64(const int64_t* a, const int64_t* b)
{
    return num::wrappingSubtract(valueAt(a), valueAt(b));
}

PELORA_EXPORT int64_t tesMultiplyInt64(const int64_t* a, const int64_t* b)
{
    return num::wrappingMultiply(valueAt(a), valueAt(b));
}

PELORA_EXPORT int64_t tesDivideInt64(const int64_t* a, const int64_t* b)
{
    // A null divisor reads as 0 and so gives 0 like any zero divisor. Otherwise the quotient is
    // cut toward zero: -7 by 2 gives -3.
    return num::safeDivide(valueAt(a), valueAt(b));
}

PELORA_EXPORT int32_t tesCompareInt64(const int64_t* a, const int64_t* b)
{
    // The comparison is signed, with null standing for 0: null against -1 gives 1.
    return num::compare(valueAt(a), valueAt(b));
}

PELORA_EXPORT uint8_t tesShiftByteL(uint8_t value, uint32_t count)
{
    return num::shiftLeft(value, count);
}
PELORA_EXPORT uint8_t tesShiftByteR(uint8_t value, uint32_t count)
{
    return num::shiftRight(value, count);
}
PELORA_EXPORT int16_t tesShiftInt16L(uint16_t value, uint32_t count)
{
    // The shift works on the unsigned value and only its result is turned signed, so a result with
    // the top bit set is returned as a negative number.
    return int16_t(num::shiftLeft(value, count));
}
PELORA_EXPORT int16_t tesShiftInt16R(uint16_t value, uint32_t count)
{
    return int16_t(num::shiftRight(value, count));
}
PELORA_EXPORT uint32_t tesShiftInt32L(uint32_t value, uint32_t count)
{
    return num::shiftLeft(value, count);
}
PELORA_EXPORT uint32_t tesShiftInt32R(uint32_t value, uint32_t count)
{
    return num::shiftRight(value, count);
}

PELORA_EXPORT int64_t tesShiftInt64L(const uint64_t* value, uint32_t count)
{
    // valueAt returns a signed number; the cast back to unsigned keeps the bits and takes the sign
    // out of the shift.
    return int64_t(num::shiftLeft(uint64_t(valueAt(value)), count));
}

PELORA_EXPORT int64_t tesShiftInt64R(const uint64_t* value, uint32_t count)
{
    // Casting before the shift matters most here: a signed operand would let a right shift copy
    // the sign bit in from the top. A null pointer shifts 0.
    return int64_t(num::shiftRight(uint64_t(valueAt(value)), count));
}

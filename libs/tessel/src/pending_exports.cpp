// Exports whose families are not built yet. Each answers as a call that did
// nothing: its documented failure value, or no effect for functions without a
// result. Delete an entry here when its real definition lands.
#include "export_guard.h"
#include "tessel.h"

// Compression.
TESSEL_EXPORT int32_t tesCompress(const void*, TesCmpPack*) { return TES_ERROR; }
TESSEL_EXPORT int32_t tesExpand(TesCmpPack*, void*) { return TES_ERROR; }
TESSEL_EXPORT void tesDeleteCmpPack(TesCmpPack*) {}
TESSEL_EXPORT int32_t tesEncodeByHuffman(const void*, TesCmpPackHuffman*) { return TES_ERROR; }
TESSEL_EXPORT int32_t tesDecodeByHuffman(TesCmpPackHuffman*, void*) { return TES_ERROR; }
TESSEL_EXPORT void tesDeleteCmpPackHuffman(TesCmpPackHuffman*) {}
TESSEL_EXPORT uint32_t tesEncodeByWeyl(const uint32_t*, uint8_t*, uint32_t, uint32_t) { return 0; }
TESSEL_EXPORT uint32_t tesDecodeByWeyl(const uint8_t*, uint32_t*, uint32_t) { return 0; }

// CRC.
TESSEL_EXPORT uint16_t tesGetCRC16(int32_t, uint16_t, const uint8_t*) { return 0; }
TESSEL_EXPORT uint32_t tesGetCRC32(int32_t, uint32_t, const uint8_t*) { return 0; }
TESSEL_EXPORT uint16_t tesGetCRC16ofFile(const char*) { return 0; }
TESSEL_EXPORT uint32_t tesGetCRC32ofFile(const char*) { return 0; }

// Byte arrays and integers.
TESSEL_EXPORT int16_t tesCByteToInt16(const uint8_t*) { return 0; }
TESSEL_EXPORT int32_t tesCByteToInt32(const uint8_t*) { return 0; }
TESSEL_EXPORT int64_t tesCByteToInt64(const uint8_t*) { return 0; }
TESSEL_EXPORT void tesCInt16ToByte(int16_t, uint8_t*) {}
TESSEL_EXPORT void tesCInt32ToByte(int32_t, uint8_t*) {}
TESSEL_EXPORT void tesCInt64ToByte(const int64_t*, uint8_t*) {}

// Text copies and case.
TESSEL_EXPORT uint32_t tesCByteToString(const char*, char*, uint32_t) { return 0; }
TESSEL_EXPORT uint32_t tesCStringToByte(const uint8_t*, uint8_t*, uint32_t) { return 0; }
TESSEL_EXPORT void tesStringUpper(char*) {}
TESSEL_EXPORT void tesStringLower(char*) {}

// Numbers to text.
TESSEL_EXPORT void tesCInt16ToString(int16_t, int32_t, char*) {}
TESSEL_EXPORT void tesCInt32ToString(int32_t, int32_t, char*) {}
TESSEL_EXPORT void tesCInt64ToString(const int64_t*, int32_t, char*) {}
TESSEL_EXPORT void tesCDoubleToString(double, int32_t, char*) {}
TESSEL_EXPORT void tesCSingleToString(float, int32_t, char*) {}

// Floating point to integer.
TESSEL_EXPORT int16_t tesCDoubleToInt16(double) { return 0; }
TESSEL_EXPORT int32_t tesCDoubleToInt32(double) { return 0; }
TESSEL_EXPORT int64_t tesCDoubleToInt64(double) { return 0; }
TESSEL_EXPORT int16_t tesCSingleToInt16(float) { return 0; }
TESSEL_EXPORT int32_t tesCSingleToInt32(float) { return 0; }
TESSEL_EXPORT int64_t tesCSingleToInt64(float) { return 0; }

// 64-bit arithmetic.
TESSEL_EXPORT int64_t tesSetInt64(const char*) { return 0; }
TESSEL_EXPORT int64_t tesAddInt64(const int64_t*, const int64_t*) { return 0; }
TESSEL_EXPORT int64_t tesSubtractInt64(const int64_t*, const int64_t*) { return 0; }
TESSEL_EXPORT int64_t tesMultiplyInt64(const int64_t*, const int64_t*) { return 0; }
TESSEL_EXPORT int64_t tesDivideInt64(const int64_t*, const int64_t*) { return 0; }
TESSEL_EXPORT int32_t tesCompareInt64(const int64_t*, const int64_t*) { return 0; }

// Shifts.
TESSEL_EXPORT uint8_t tesShiftByteL(uint8_t, uint32_t) { return 0; }
TESSEL_EXPORT uint8_t tesShiftByteR(uint8_t, uint32_t) { return 0; }
TESSEL_EXPORT int16_t tesShiftInt16L(uint16_t, uint32_t) { return 0; }
TESSEL_EXPORT int16_t tesShiftInt16R(uint16_t, uint32_t) { return 0; }
TESSEL_EXPORT uint32_t tesShiftInt32L(uint32_t, uint32_t) { return 0; }
TESSEL_EXPORT uint32_t tesShiftInt32R(uint32_t, uint32_t) { return 0; }
TESSEL_EXPORT int64_t tesShiftInt64L(const uint64_t*, uint32_t) { return 0; }
TESSEL_EXPORT int64_t tesShiftInt64R(const uint64_t*, uint32_t) { return 0; }

// Exports of the CRC family. The block form keeps one register per width for
// the whole process, as its callers expect; the file form has its own.
#include "crc.h"
#include "export_guard.h"
#include "tessel.h"

namespace {

// All ones from the start, so a caller that forgets the reset call still
// gets the CRC of what it fed rather than a left-over value.
uint16_t runningCrc16 = 0xFFFF;
uint32_t runningCrc32 = 0xFFFFFFFF;

} // namespace

PELORA_EXPORT uint16_t tesGetCRC16(int32_t reset, uint16_t length, const uint8_t* data)
{
    return tessel::guarded<uint16_t>(0, [&] {
        if (reset != 0) {
            runningCrc16 = 0xFFFF;
            return uint16_t(0);
        }
        if (data == nullptr) {
            return uint16_t(0);
        }
        runningCrc16 = tessel::crc::advanceCrc16(runningCrc16, data, length);
        return uint16_t(~runningCrc16);
    });
}

PELORA_EXPORT uint32_t tesGetCRC32(int32_t reset, uint32_t length, const uint8_t* data)
{
    return tessel::guarded<uint32_t>(0, [&] {
        if (reset != 0) {
            runningCrc32 = 0xFFFFFFFF;
            return uint32_t(0);
        }
        if (data == nullptr) {
            return uint32_t(0);
        }
        runningCrc32 = tessel::crc::advanceCrc32(runningCrc32, data, length);
        return ~runningCrc32;
    });
}

PELORA_EXPORT uint16_t tesGetCRC16ofFile(const char* path)
{
    return tessel::guarded<uint16_t>(0, [&] { return tessel::crc::crc16OfFile(path).value_or(0); });
}

PELORA_EXPORT uint32_t tesGetCRC32ofFile(const char* path)
{
    return tessel::guarded<uint32_t>(0, [&] { return tessel::crc::crc32OfFile(path).value_or(0); });
}

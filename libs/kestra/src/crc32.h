// CRC-32/BZIP2: polynomial 0x04C11DB7 most-significant bit first, initial
// value 0xFFFFFFFF, result complemented ("123456789" gives 0xFC891918).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kestra {

uint32_t crc32Update(uint32_t crc, std::span<const uint8_t> bytes);
inline uint32_t crc32(std::span<const uint8_t> bytes)
{
    return ~crc32Update(0xFFFFFFFFu, bytes);
}
// The CRC of a file's bytes; nullopt when it cannot be opened or read.
std::optional<uint32_t> crc32OfFile(const std::string& path);

} // namespace kestra

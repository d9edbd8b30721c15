/*
 * Computes the CRC with a 256-entry table built at compile time, one step per byte. The register
 * travels through crc32Update unfinished, so a file can be fed in chunks of any length; the caller
 * supplies the initial value and complements the end result.
 */
#include "crc32.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace kestra {

namespace {
constexpr std::array<uint32_t, 256> makeTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i << 24;
        // Entry i is what remains of byte i after its eight bits leave the register's top. For i =
        // 1 seven shifts reach 0x80000000, and the eighth drops that bit and leaves 0x04C11DB7.
        for (int bit = 0; bit < 8; ++bit)
            c = c & 0x80000000u ? (c << 1) ^ 0x04C11DB7u : c << 1;
        table[i] = c;
    }
    return table;
}
constexpr auto kTable = makeTable();
} // namespace

uint32_t crc32Update(uint32_t crc, std::span<const uint8_t> bytes)
{
    for (uint8_t b : bytes)
        crc = (crc << 8) ^ kTable[(crc >> 24) ^ b];
    return crc;
}

std::optional<uint32_t> crc32OfFile(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    uint32_t crc = 0xFFFFFFFFu;
    std::array<uint8_t, 65536> chunk;
    for (;;) {
        // A read may return less than a full chunk, so only 0 ends the loop; one interrupted by a
        // signal is repeated.
        ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        crc = crc32Update(crc, std::span(chunk.data(), static_cast<size_t>(n)));
    }
    ::close(fd);
    return ~crc;
}

} // namespace kestra

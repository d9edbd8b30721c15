/*
 * Runs a 16- or 32-bit CRC register over bytes in memory or over a whole file. Long inputs, where
 * the processor allows it, are first folded to one 16-byte block with the same remainder, and the
 * byte table finishes that block and the tail; other inputs go through the table alone. The file
 * functions start from all ones, feed chunks to the same advance functions and complement the
 * register at the end.
 */
#include "crc.h"

#include "crc_fold.h"
#include "crc_table.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace tessel::crc {
namespace {

constexpr std::array<uint32_t, 256> kTable16 = makeCrcTable<16>(kCrc16Polynomial);
constexpr std::array<uint32_t, 256> kTable32 = makeCrcTable<32>(kCrc32Polynomial);

struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

template <typename Register, Register (*Advance)(Register, const uint8_t*, std::size_t), Register Width>
std::optional<Register> crcOfFile(const char* path)
{
    if (path == nullptr) {
        return std::nullopt;
    }
    std::unique_ptr<std::FILE, CloseFile> file(std::fopen(path, "rb"));
    if (!file) {
        return std::nullopt;
    }
    std::vector<uint8_t> chunk(1 << 16);
    // The outer cast is needed because ~ promotes a 16-bit value to int.
    Register crcRegister = Register(~Register(0));
    for (;;) {
        const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), file.get());
        crcRegister = Advance(crcRegister, chunk.data(), got);
        // A short read means end of file or an error, told apart below. A file of exactly 65536
        // bytes takes a second read, which gets 0 bytes and leaves the register unchanged.
        if (got < chunk.size()) {
            break;
        }
    }
    // A read error (a directory, a vanished disk) is not the CRC of the bytes.
    if (std::ferror(file.get())) {
        return std::nullopt;
    }
    return Register(~crcRegister);
}

} // namespace

uint16_t advanceCrc16ByTable(uint16_t crcRegister, const uint8_t* data, std::size_t length)
{
    uint32_t value = crcRegister;
    for (std::size_t i = 0; i < length; ++i) {
        // For register 0xFFFF and byte 0x31 the index is 0xFF ^ 0x31 = 0xCE. The outer mask drops
        // the byte shifted out, since value is 32 bits wide.
        value = ((value << 8) ^ kTable16[((value >> 8) ^ data[i]) & 0xFF]) & 0xFFFF;
    }
    return uint16_t(value);
}

uint32_t advanceCrc32ByTable(uint32_t crcRegister, const uint8_t* data, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        crcRegister = (crcRegister << 8) ^ kTable32[(crcRegister >> 24) ^ data[i]];
    }
    return crcRegister;
}

bool crcFoldingAvailable()
{
    return foldingSupported();
}

uint16_t advanceCrc16(uint16_t crcRegister, const uint8_t* data, std::size_t length)
{
    if (length >= kFoldMinimum && foldingSupported()) {
        std::array<uint8_t, 16> last;
        // Of 100 bytes, 96 are folded; the table then takes the 16 bytes of last and the remaining
        // 4.
        const std::size_t folded = foldToLastBlock(16, kCrc16Polynomial, crcRegister, data, length, last);
        // The folded block carries the register and every byte before it.
        const uint16_t afterBlock = advanceCrc16ByTable(0, last.data(), last.size());
        return advanceCrc16ByTable(afterBlock, data + folded, length - folded);
    }
    return advanceCrc16ByTable(crcRegister, data, length);
}

uint32_t advanceCrc32(uint32_t crcRegister, const uint8_t* data, std::size_t length)
{
    if (length >= kFoldMinimum && foldingSupported()) {
        std::array<uint8_t, 16> last;
        // The register goes into the fold here, so the table pass over last has to start from 0 or
        // it would count twice.
        const std::size_t folded = foldToLastBlock(32, kCrc32Polynomial, crcRegister, data, length, last);
        const uint32_t afterBlock = advanceCrc32ByTable(0, last.data(), last.size());
        return advanceCrc32ByTable(afterBlock, data + folded, length - folded);
    }
    return advanceCrc32ByTable(crcRegister, data, length);
}

std::optional<uint16_t> crc16OfFile(const char* path)
{
    return crcOfFile<uint16_t, &advanceCrc16, 16>(path);
}

std::optional<uint32_t> crc32OfFile(const char* path)
{
    return crcOfFile<uint32_t, &advanceCrc32, 32>(path);
}

} // namespace tessel::crc

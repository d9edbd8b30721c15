// Most-significant-bit-first CRCs over the polynomials of CRC-16/GENIBUS
// (0x1021) and CRC-32/BZIP2 (0x04C11DB7): register all ones at the start,
// no reflection, the result the complement of the register. Check values
// for the ASCII digits "123456789": 0xD64E and 0xFC891918.
//
// The functions here advance a register; complementing it and keeping it
// between calls is the caller's business.
#ifndef TESSEL_CRC_CRC_H
#define TESSEL_CRC_CRC_H

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tessel::crc {

constexpr uint32_t kCrc16Polynomial = 0x1021;
constexpr uint32_t kCrc32Polynomial = 0x04C11DB7;

// The fastest form this processor offers: carry-less-multiply folding where
// the processor has it, the byte table otherwise. Both give the same bits.
uint16_t advanceCrc16(uint16_t crcRegister, const uint8_t* data, std::size_t length);
uint32_t advanceCrc32(uint32_t crcRegister, const uint8_t* data, std::size_t length);

// The plain byte-table forms: register = (register << 8) ^ table[top byte ^ b].
uint16_t advanceCrc16ByTable(uint16_t crcRegister, const uint8_t* data, std::size_t length);
uint32_t advanceCrc32ByTable(uint32_t crcRegister, const uint8_t* data, std::size_t length);

// Whether advanceCrc16/advanceCrc32 fold with carry-less multiplication here.
bool crcFoldingAvailable();

// The CRC (complemented register) of a whole file, read from its start.
// nullopt when the file cannot be opened or read.
std::optional<uint16_t> crc16OfFile(const char* path);
std::optional<uint32_t> crc32OfFile(const char* path);

} // namespace tessel::crc

#endif

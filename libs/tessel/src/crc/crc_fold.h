// Carry-less-multiply folding for MSB-first CRCs (the method of Intel's
// "Fast CRC Computation for Generic Polynomials Using PCLMULQDQ").
//
// A register R run over a message M gives the same register as a zero
// register run over M with R XOR-ed into its first bits, and any 128-bit
// block A that lies D bits before a later block B can be replaced by
// A * x^D mod P, added into B, without changing the CRC. Folding every block
// forward this way leaves one 16-byte block whose CRC from a zero register is
// the register advanced over all the folded bytes; the byte table finishes
// from there.
#ifndef TESSEL_CRC_CRC_FOLD_H
#define TESSEL_CRC_CRC_FOLD_H

#include <array>
#include <cstddef>
#include <cstdint>

namespace tessel::crc {

// Shorter inputs go through the byte table directly.
constexpr std::size_t kFoldMinimum = 64;

bool foldingSupported();

// Folds the register (width 16 or 32 bits) and data[0 .. folded) into last,
// and returns folded: a multiple of 16, at least 64, at most length. Needs
// length >= kFoldMinimum and foldingSupported().
std::size_t foldToLastBlock(int width, uint32_t polynomial, uint32_t crcRegister, const uint8_t* data,
                            std::size_t length, std::array<uint8_t, 16>& last);

// x^exponent mod (x^width + polynomial), the folding constants.
uint32_t powerOfXModulo(unsigned exponent, int width, uint32_t polynomial);

} // namespace tessel::crc

#endif

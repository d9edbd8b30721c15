// Byte tables of the MSB-first CRCs: entry i is i shifted to the top of the
// register and shifted left 8 times, XOR-ing the polynomial after each shift
// that pushes out a one bit.
#ifndef TESSEL_CRC_CRC_TABLE_H
#define TESSEL_CRC_CRC_TABLE_H

#include <array>
#include <cstdint>

namespace tessel::crc {

template <int Width>
constexpr std::array<uint32_t, 256> makeCrcTable(uint32_t polynomial)
{
    constexpr uint32_t top = uint32_t(1) << (Width - 1);
    constexpr uint32_t mask = Width == 32 ? 0xFFFFFFFFu : (uint32_t(1) << Width) - 1;
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t value = i << (Width - 8);
        for (int bit = 0; bit < 8; ++bit) {
            value = (value & top) != 0 ? ((value << 1) ^ polynomial) : (value << 1);
            value &= mask;
        }
        table[i] = value;
    }
    return table;
}

} // namespace tessel::crc

#endif

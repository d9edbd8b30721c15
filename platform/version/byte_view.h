// Bounds-checked little/big-endian reads over a byte span. Every read states
// its offset; an offset or length outside the span yields nothing, so a parser
// built on it cannot step past its input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace pelora::platform {

class ByteView {
public:
    ByteView(std::span<const uint8_t> bytes, bool bigEndian = false) : m_bytes(bytes), m_bigEndian(bigEndian)
    {
    }

    size_t size() const { return m_bytes.size(); }
    void setBigEndian(bool big) { m_bigEndian = big; }

    bool contains(uint64_t offset, uint64_t length) const
    {
        return offset <= m_bytes.size() && length <= m_bytes.size() - offset;
    }

    std::optional<std::span<const uint8_t>> slice(uint64_t offset, uint64_t length) const
    {
        if (!contains(offset, length))
            return std::nullopt;
        return m_bytes.subspan(static_cast<size_t>(offset), static_cast<size_t>(length));
    }

    std::optional<uint8_t> u8(uint64_t offset) const { return read<uint8_t>(offset); }
    std::optional<uint16_t> u16(uint64_t offset) const { return read<uint16_t>(offset); }
    std::optional<uint32_t> u32(uint64_t offset) const { return read<uint32_t>(offset); }
    std::optional<uint64_t> u64(uint64_t offset) const { return read<uint64_t>(offset); }

private:
    template <typename T>
    std::optional<T> read(uint64_t offset) const
    {
        if (!contains(offset, sizeof(T)))
            return std::nullopt;
        T value = 0;
        for (size_t i = 0; i < sizeof(T); ++i) {
            size_t index = m_bigEndian ? i : sizeof(T) - 1 - i;
            value = static_cast<T>((value << 8) | m_bytes[static_cast<size_t>(offset) + index]);
        }
        return value;
    }

    std::span<const uint8_t> m_bytes;
    bool m_bigEndian;
};

} // namespace pelora::platform

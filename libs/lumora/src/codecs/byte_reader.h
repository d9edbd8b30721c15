// Little-endian reads from a byte span that know how much is left: every read
// past the end yields nothing instead of touching memory outside the span.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace lumora::codecs {

class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    size_t size() const { return bytes_.size(); }
    bool has(size_t offset, size_t count) const
    {
        return offset <= bytes_.size() && count <= bytes_.size() - offset;
    }
    std::optional<uint16_t> u16(size_t offset) const
    {
        if (!has(offset, 2))
            return std::nullopt;
        return uint16_t(bytes_[offset] | (bytes_[offset + 1] << 8));
    }
    std::optional<uint32_t> u32(size_t offset) const
    {
        if (!has(offset, 4))
            return std::nullopt;
        return uint32_t(bytes_[offset]) | (uint32_t(bytes_[offset + 1]) << 8) |
               (uint32_t(bytes_[offset + 2]) << 16) | (uint32_t(bytes_[offset + 3]) << 24);
    }
    std::optional<int32_t> i32(size_t offset) const
    {
        auto v = u32(offset);
        if (!v)
            return std::nullopt;
        return int32_t(*v);
    }
    const uint8_t* at(size_t offset) const { return bytes_.data() + offset; }

private:
    std::span<const uint8_t> bytes_;
};

} // namespace lumora::codecs

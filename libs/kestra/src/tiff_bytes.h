// The bytes of one TIFF structure, wherever they lie: a stretch of the file
// (behind a JPEG's APP1 header, a container's Exif item or chunk, or the
// whole of a TIFF file) or bytes decoded into memory (a PNG text profile).
// Positions count from the TIFF header, and nothing beyond the stretch can
// be read, so an offset in the structure never reaches the container around
// it.
#pragma once

#include "file_source.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace kestra {

class TiffBytes {
public:
    TiffBytes() = default;
    // [start, start + length) of the file, cut at the file's end.
    static TiffBytes ofFile(const FileSource& file, uint64_t start, uint64_t length)
    {
        TiffBytes t;
        t.file_ = &file;
        t.start_ = start;
        t.size_ = start < file.size() ? std::min(length, file.size() - start) : 0;
        return t;
    }
    static TiffBytes ofBytes(std::vector<uint8_t> bytes, size_t skip = 0)
    {
        TiffBytes t;
        t.held_ = std::move(bytes);
        t.start_ = std::min(skip, t.held_.size());
        t.size_ = t.held_.size() - t.start_;
        return t;
    }

    uint64_t size() const { return size_; }

    // Drops the first n bytes (an identifier or offset field before the
    // TIFF header).
    void skip(uint64_t n)
    {
        n = std::min(n, size_);
        start_ += n;
        size_ -= n;
    }

    size_t read(uint64_t position, std::span<uint8_t> out) const
    {
        if (position >= size_ || out.empty())
            return 0;
        const size_t wanted = static_cast<size_t>(std::min<uint64_t>(out.size(), size_ - position));
        if (!file_) {
            std::memcpy(out.data(), held_.data() + start_ + position, wanted);
            return wanted;
        }
        return file_->read(start_ + position, out.first(wanted));
    }
    bool readExact(uint64_t position, std::span<uint8_t> out) const
    {
        return read(position, out) == out.size();
    }

private:
    const FileSource* file_ = nullptr;
    std::vector<uint8_t> held_;
    uint64_t start_ = 0;
    uint64_t size_ = 0;
};

} // namespace kestra

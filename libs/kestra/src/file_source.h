// Bounded random access to a file being parsed. Every read names its own
// position and never goes past the file's end, so a damaged offset can only
// make a read shorter. The first part of the file (where a JPEG's Exif
// segment and its thumbnail lie) is read once and served from memory; reads
// further out go to the file directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kestra {

class FileSource {
public:
    FileSource() = default;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    ~FileSource();

    // Opens the file for reading; false when it cannot be opened or is not a
    // regular file.
    bool open(const std::string& path);
    // A source over bytes held by the caller (fuzzing, tests).
    void openBytes(std::span<const uint8_t> bytes);

    uint64_t size() const { return size_; }

    // Copies up to out.size() bytes from position; returns the count copied
    // (0 at or past the end).
    size_t read(uint64_t position, std::span<uint8_t> out) const;
    bool readExact(uint64_t position, std::span<uint8_t> out) const {
        return read(position, out) == out.size();
    }

private:
    int fd_ = -1;
    uint64_t size_ = 0;
    std::vector<uint8_t> head_;
    std::span<const uint8_t> bytes_;
    bool inMemory_ = false;
};

} // namespace kestra

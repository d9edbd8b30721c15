// Bounded random access to a file being parsed. Every read names its own
// position and never goes past the file's end, so a damaged offset can only
// make a read shorter. Nothing is read on opening: the parse asks for the
// stretch it is about to walk (a JPEG's APP1 segment, a container's Exif
// item) with prefetch, which reads it once and serves reads inside it from
// memory; reads elsewhere go to the file directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kestra {

class FileSource {
public:
    FileSource();
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    ~FileSource();

    // Opens the file for reading; false when it cannot be opened or is not a
    // regular file.
    bool open(const std::string& path);
    // A source over bytes held by the caller (fuzzing, tests).
    void openBytes(std::span<const uint8_t> bytes);

    uint64_t size() const { return size_; }

    // Reads [position, position + length) (cut at the file's end) in one go
    // and keeps it for the reads that follow; the stretch kept before is
    // dropped. A cache only: reads give the same bytes with or without it.
    void prefetch(uint64_t position, uint64_t length) const;

    // Copies up to out.size() bytes from position; returns the count copied
    // (0 at or past the end).
    size_t read(uint64_t position, std::span<uint8_t> out) const;
    bool readExact(uint64_t position, std::span<uint8_t> out) const
    {
        return read(position, out) == out.size();
    }

private:
    size_t readFile(uint64_t position, uint8_t* out, size_t wanted) const;

    int fd_ = -1;
    uint64_t size_ = 0;
    std::span<const uint8_t> bytes_;
    bool inMemory_ = false;
    mutable std::unique_ptr<uint8_t[]> window_;
    mutable size_t windowCapacity_ = 0;
    mutable size_t windowSize_ = 0;
    mutable uint64_t windowAt_ = 0;
};

} // namespace kestra

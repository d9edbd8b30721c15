/*
 * Serves positioned reads from one of three places: the caller's bytes, a head buffer filled on
 * opening, or the file itself. Reads are first clipped to the size recorded at opening, and pread
 * leaves no shared file position to maintain.
 */
#include "file_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestra {

namespace {
// Large enough for a JPEG's whole APP1 segment (at most 64 KiB) behind the
// usual APP0 and for the first directories of most TIFF files.
constexpr size_t kHeadSize = 128 * 1024;
} // namespace

FileSource::~FileSource() {
    if (fd_ >= 0) ::close(fd_);
}

bool FileSource::open(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // Only a regular file has a size that can bound the reads.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    size_ = static_cast<uint64_t>(st.st_size);
    head_.resize(static_cast<size_t>(std::min<uint64_t>(size_, kHeadSize)));
    size_t got = 0;
    while (got < head_.size()) {
        ssize_t n = ::pread(fd_, head_.data() + got, head_.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    // If the file yields less than expected, the buffer shrinks to what arrived, so read never
    // serves unfilled bytes from it.
    head_.resize(got);
    return true;
}

void FileSource::openBytes(std::span<const uint8_t> bytes) {
    // Only the view is kept, so the bytes must outlive this source.
    bytes_ = bytes;
    size_ = bytes.size();
    inMemory_ = true;
}

size_t FileSource::read(uint64_t position, std::span<uint8_t> out) const {
    if (position >= size_ || out.empty()) return 0;
    size_t wanted = static_cast<size_t>(std::min<uint64_t>(out.size(), size_ - position));
    if (inMemory_) {
        std::memcpy(out.data(), bytes_.data() + position, wanted);
        return wanted;
    }
    // A read must fit the head entirely: 100 bytes at 131,000 end past 131,072 and come wholly
    // from the file.
    if (position + wanted <= head_.size()) {
        std::memcpy(out.data(), head_.data() + position, wanted);
        return wanted;
    }
    size_t got = 0;
    while (got < wanted) {
        ssize_t n = ::pread(fd_, out.data() + got, wanted - got, static_cast<off_t>(position + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    return got;
}

} // namespace kestra

#include "file_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace kestra {

namespace {
// A kept stretch larger than this is read piece by piece instead: only a
// damaged or unusual file asks for so much, and its reads stay bounded.
constexpr uint64_t kMaxWindow = 4u * 1024 * 1024;
} // namespace

namespace {
// The kept stretch's storage outlives each parse: a parse per picture would
// otherwise allocate, clear, fault in and free tens of kilobytes every time.
struct Spare {
    std::unique_ptr<uint8_t[]> bytes;
    size_t capacity = 0;
};
thread_local Spare spareWindow;
} // namespace

FileSource::FileSource()
{
    window_ = std::move(spareWindow.bytes);
    windowCapacity_ = window_ ? spareWindow.capacity : 0;
}

FileSource::~FileSource()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (windowCapacity_ > spareWindow.capacity || !spareWindow.bytes) {
        spareWindow.bytes = std::move(window_);
        spareWindow.capacity = windowCapacity_;
    }
}

bool FileSource::open(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    size_ = static_cast<uint64_t>(st.st_size);
    return true;
}

void FileSource::openBytes(std::span<const uint8_t> bytes)
{
    bytes_ = bytes;
    size_ = bytes.size();
    inMemory_ = true;
}

size_t FileSource::readFile(uint64_t position, uint8_t* out, size_t wanted) const
{
    size_t got = 0;
    while (got < wanted) {
        ssize_t n = ::pread(fd_, out + got, wanted - got, static_cast<off_t>(position + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    return got;
}

void FileSource::prefetch(uint64_t position, uint64_t length) const
{
    if (inMemory_ || position >= size_)
        return;
    length = std::min(length, size_ - position);
    if (position >= windowAt_ && position + length <= windowAt_ + windowSize_)
        return;
    if (length > kMaxWindow)
        return;
    if (length > windowCapacity_) {
        // Whole pages at least: the next file's block most often fits.
        const size_t capacity = static_cast<size_t>(std::max<uint64_t>(length, 64 * 1024));
        window_ = std::make_unique_for_overwrite<uint8_t[]>(capacity);
        windowCapacity_ = capacity;
    }
    windowSize_ = readFile(position, window_.get(), static_cast<size_t>(length));
    windowAt_ = position;
}

size_t FileSource::read(uint64_t position, std::span<uint8_t> out) const
{
    if (position >= size_ || out.empty())
        return 0;
    size_t wanted = static_cast<size_t>(std::min<uint64_t>(out.size(), size_ - position));
    if (inMemory_) {
        std::memcpy(out.data(), bytes_.data() + position, wanted);
        return wanted;
    }
    if (position >= windowAt_ && position - windowAt_ + wanted <= windowSize_) {
        std::memcpy(out.data(), window_.get() + (position - windowAt_), wanted);
        return wanted;
    }
    return readFile(position, out.data(), wanted);
}

} // namespace kestra

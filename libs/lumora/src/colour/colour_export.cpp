/*
 * Answers two colour requests with plain integer codes. One maps a picture file just long enough
 * to copy out its embedded profile; the other converts a handle's picture in place from a source
 * profile to a target one. They share no state, so a caller passes the bytes from the first to the
 * second itself.
 */
#include "colour/colour_export.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "codecs/embedded_profile.h"
#include "colour/colour_match.h"
#include "model/handle.h"

namespace lumora::colour {

namespace {

// The file mapped rather than read: a profile sits in the header of most
// formats, so only the pages the reader touches are brought in, not the
// whole picture the viewer has just loaded.
class MappedFile {
public:
    explicit MappedFile(const char* path)
    {
        // O_NONBLOCK keeps the open from waiting on a pipe with no writer; the regular-file check
        // below then turns it away.
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
            void* data = ::mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (data != MAP_FAILED) {
                data_ = static_cast<const uint8_t*>(data);
                size_ = size_t(info.st_size);
            }
        }
        ::close(fd);
        // The mapping stays valid after the descriptor is closed.
        opened_ = data_ != nullptr;
    }
    ~MappedFile()
    {
        if (data_)
            ::munmap(const_cast<uint8_t*>(data_), size_);
    }
    // A copy would unmap the same pages twice.
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    bool opened() const { return opened_; }
    codecs::Bytes bytes() const { return {data_, size_}; }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    bool opened_ = false;
};

} // namespace

int32_t getColorProfile(const char* path, void* buffer, uint32_t size)
{
    if (!path || !*path)
        return LUM_ERROR;
    const MappedFile file(path);
    if (!file.opened())
        return LUM_ERROR;
    const std::vector<uint8_t> profile = codecs::embeddedColourProfile(file.bytes());
    if (profile.size() > size_t(std::numeric_limits<int32_t>::max()))
        return 0;
    // Copies what fits but returns the full length: a 3000-byte profile and a 1000-byte buffer
    // give 1000 bytes and 3000. A null buffer just asks for the size.
    if (buffer && size > 0)
        std::memcpy(buffer, profile.data(), std::min<size_t>(size, profile.size()));
    return int32_t(profile.size());
}

int32_t matchColors(LumHandle* handle, const void* sourceProfile, uint32_t sourceSize,
                    const void* targetProfile, uint32_t targetSize)
{
    Picture* picture = pictureOf(handle);
    if (!picture)
        return LUM_ERROR;
    // A null pointer counts as empty whatever its size says. An empty source leaves the picture
    // unchanged (1), and an empty target means sRGB.
    const ProfileBytes source(static_cast<const uint8_t*>(sourceProfile), sourceProfile ? sourceSize : 0);
    const ProfileBytes target(static_cast<const uint8_t*>(targetProfile), targetProfile ? targetSize : 0);
    switch (matchColours(*picture, source, target)) {
    case MatchResult::Converted:
        return 0;
    case MatchResult::Unchanged:
        return 1;
    case MatchResult::BadProfile:
        break;
    }
    return LUM_ERROR;
}

} // namespace lumora::colour

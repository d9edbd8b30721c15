// Attributes, sizes, times and version numbers of files.
#include "export_guard.h"
#include "file_version.h"
#include "files/file_attributes.h"
#include "files/file_times.h"
#include "tessel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

using namespace tessel;

namespace {

// The output holds TES_INVALID_ATTRIBUTES before the lookup starts, so a caller that ignores the
// result still sees no stale bits. The identity is read anew on each call and therefore follows a
// change of effective user.
int32_t getAttributes(const char* path, uint32_t* attributes)
{
    if (!attributes)
        return TES_ERROR;
    *attributes = TES_INVALID_ATTRIBUTES;
    const auto found = readAttributes(path, Identity::current());
    if (!found)
        return TES_ERROR;
    *attributes = *found;
    return TES_OK;
}

// Only the read-only attribute is a property Linux lets one set: it takes
// away every write permission, and clearing it gives the owner write access
// back. Hidden, system and archive follow from name and type.
int32_t setAttributes(const char* path, uint32_t attributes)
{
    if (!path || !*path)
        return TES_ERROR;
    struct stat info {};
    if (stat(path, &info) != 0)
        return TES_ERROR;
    // chmod replaces all twelve bits, so set-user-ID, set-group-ID and sticky are carried over
    // with the permissions. The round trip is not exact: 0664 made read-only is 0444, and clearing
    // that gives 0644, without the group's write bit.
    mode_t mode = info.st_mode & 07777;
    if (attributes & TES_ATTRIBUTE_READONLY)
        mode &= ~(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    return chmod(path, mode) == 0 ? TES_OK : TES_ERROR;
}

int64_t fileSize(const char* path)
{
    if (!path || !*path)
        return -1;
    // O_NONBLOCK keeps the open from waiting on a pipe that has no writer; the S_ISREG test then
    // turns the pipe down. Because the file is really opened, one the caller may not read gives -1
    // even though its size could be looked up.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat info {};
    const bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    close(fd);
    // An empty file reports -1 like a missing one: callers take 0 as failure.
    return ok && info.st_size > 0 ? static_cast<int64_t>(info.st_size) : -1;
}

// Null outputs are skipped, so a caller may ask for just the parts it wants.
void storeVersion(const pelora::platform::FileVersion& v, uint32_t* major, uint32_t* minor, uint32_t* build,
                  uint32_t* revision)
{
    if (major)
        *major = v.major;
    if (minor)
        *minor = v.minor;
    if (build)
        *build = v.build;
    if (revision)
        *revision = v.revision;
}

int32_t fileVersion(const char* path, uint32_t* major, uint32_t* minor, uint32_t* build, uint32_t* revision)
{
    if (!path || !*path)
        return TES_ERROR;
    // The outputs are written only once a version has been read; on failure they keep their old
    // contents.
    const auto version = pelora::platform::readFileVersion(path);
    if (!version)
        return TES_ERROR;
    storeVersion(*version, major, minor, build, revision);
    return TES_OK;
}

// Fills the record in stages, so a failure leaves what was found so far: all zeros when the name
// is not located, only pathLength when the path does not fit, path and length with a zero version
// when the file has none to read.
int32_t fileVersionEx(const char* name, uint32_t searchLength, TesFileVersionInfo* info)
{
    if (!name || !info)
        return TES_ERROR;
    std::memset(info, 0, sizeof *info);
    const auto found = pelora::platform::locateFile(name);
    if (!found)
        return TES_ERROR;
    // The caller's length can lower the limit but not raise it above TES_MAX_PATH. The terminating
    // zero counts too: a path of 20 characters needs a searchLength of at least 21.
    const uint32_t capacity = searchLength < TES_MAX_PATH ? searchLength : TES_MAX_PATH;
    info->pathLength = static_cast<uint32_t>(found->size());
    // A path longer than the caller's search buffer is reported by its
    // length only, as the search itself would.
    if (!copyToFixedBuffer(info->path, capacity, *found))
        return TES_ERROR;
    const auto version = pelora::platform::readFileVersion(*found);
    if (!version)
        return TES_ERROR;
    storeVersion(*version, &info->major, &info->minor, &info->build, &info->revision);
    return TES_OK;
}

} // namespace

PELORA_EXPORT int32_t tesGetFileAttributes(const char* path, uint32_t* attributes)
{
    return guarded(int32_t{TES_ERROR}, [&] { return getAttributes(path, attributes); });
}

PELORA_EXPORT int32_t tesSetFileAttributes(const char* path, uint32_t attributes)
{
    return guarded(int32_t{TES_ERROR}, [&] { return setAttributes(path, attributes); });
}

PELORA_EXPORT int64_t tesGetFileSize(const char* path)
{
    // The guard gets -1, the value fileSize itself returns on failure, so callers have one failure
    // value to test.
    return guarded(int64_t{-1}, [&] { return fileSize(path); });
}

PELORA_EXPORT int32_t tesGetFileTime(uint32_t which, const char* path, TesSystemTime* creation,
                                     TesSystemTime* lastAccess, TesSystemTime* lastWrite)
{
    return guarded(int32_t{TES_ERROR},
                   [&] { return getFileTime(which, path, creation, lastAccess, lastWrite); });
}

PELORA_EXPORT int32_t tesSetFileTime(uint32_t which, const char* path, const TesSystemTime* creation,
                                     const TesSystemTime* lastAccess, const TesSystemTime* lastWrite)
{
    return guarded(int32_t{TES_ERROR},
                   [&] { return setFileTime(which, path, creation, lastAccess, lastWrite); });
}

PELORA_EXPORT int32_t tesGetFileVersion(const char* path, uint32_t* major, uint32_t* minor, uint32_t* build,
                                        uint32_t* revision)
{
    // Takes the path as given, without the search that tesGetFileVersionEx makes through
    // locateFile.
    return guarded(int32_t{TES_ERROR}, [&] { return fileVersion(path, major, minor, build, revision); });
}

PELORA_EXPORT int32_t tesGetFileVersionEx(const char* name, uint32_t searchLength, TesFileVersionInfo* info)
{
    return guarded(int32_t{TES_ERROR}, [&] { return fileVersionEx(name, searchLength, info); });
}

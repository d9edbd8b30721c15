// Directory search, file names and special folders.
#include "export_guard.h"
#include "search/csidl_folders.h"
#include "search/directory_search.h"
#include "tessel.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace tessel;

namespace {

std::string temporaryFolder()
{
    const char* dir = std::getenv("TMPDIR");
    std::string folder = (dir && *dir) ? dir : "/tmp";
    // "/var/tmp//" becomes "/var/tmp", while a lone "/" is kept.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// The buffer is input and output at once: it brings the prefix and receives the full path, so it
// must have room for kPathCapacity bytes however short the prefix is. On success the file exists,
// empty, which keeps the name reserved for the caller.
int32_t tempFileName(char* buffer)
{
    if (!buffer)
        return TES_ERROR;
    // The first three characters are the prefix, fewer if the caller gave fewer.
    std::string prefix(buffer, strnlen(buffer, 3));
    if (prefix.find('/') != std::string::npos)
        return TES_ERROR; // a prefix must not move the file out of the folder
    std::string name = temporaryFolder() + "/" + prefix + "XXXXXX";
    // Checked before mkstemp, so that a path too long to return leaves no file behind. The extra
    // one is for the terminating zero.
    if (name.size() + 1 > kPathCapacity)
        return TES_ERROR;
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return TES_ERROR;
    close(fd);
    return copyToFixedBuffer(buffer, kPathCapacity, name) ? TES_OK : TES_ERROR;
}

// Linux keeps one form of every name; the long and the short form are both
// the canonical absolute path.
int32_t canonicalName(const char* path, char* buffer)
{
    // Read first, because the capacity comes from the buffer's own contents, which the result
    // overwrites.
    const size_t capacity = prefilledCapacity(buffer);
    if (!path)
        return static_cast<int32_t>(capacity);
    // realpath needs the path to exist; a name that cannot be resolved gives 0.
    char* resolved = realpath(path, nullptr);
    if (!resolved)
        return 0;
    const std::string name(resolved);
    std::free(resolved);
    // Too small a buffer returns the size needed with the terminator, success the length without
    // it. For "/home/me/a.txt", capacity 10 returns 15 and leaves the buffer alone, while capacity
    // 15 returns 14. A result below the capacity, other than 0, therefore means the name was
    // written.
    if (name.size() + 1 > capacity || name.size() + 1 > INT32_MAX)
        return static_cast<int32_t>(name.size() + 1);
    name.copy(buffer, name.size());
    // std::string::copy writes no terminator.
    buffer[name.size()] = '\0';
    return static_cast<int32_t>(name.size());
}

int32_t windowsPath(int32_t which, char* buffer)
{
    if (!buffer)
        return TES_ERROR;
    std::string path;
    if (which == 1)
        path = "/usr";
    else if (which == 2)
        path = systemLibraryFolder();
    else
        return TES_ERROR;
    return copyToFixedBuffer(buffer, kPathCapacity, path) ? TES_OK : TES_ERROR;
}

} // namespace

PELORA_EXPORT int32_t tesSearchDirectory(uint32_t flags, const char* directory, const char* pattern,
                                         const char* listFile, const TesSearchCallback* callback)
{
    return guarded(int32_t{TES_ERROR},
                   [&] { return searchDirectory(flags, directory, pattern, listFile, callback); });
}

PELORA_EXPORT int32_t tesGetSpecialFolderPath(char* buffer, int32_t folderId)
{
    return guarded(int32_t{0}, [&] {
        const auto path = specialFolderPath(folderId);
        // Success is 1 here, not TES_OK; an unknown folder number or a failed copy gives 0.
        return int32_t{path && copyToFixedBuffer(buffer, kPathCapacity, *path)};
    });
}

PELORA_EXPORT int32_t tesGetTempFileName(char* buffer)
{
    return guarded(int32_t{TES_ERROR}, [&] { return tempFileName(buffer); });
}

PELORA_EXPORT int32_t tesGetLongFileName(const char* path, char* buffer)
{
    return guarded(int32_t{0}, [&] { return canonicalName(path, buffer); });
}

PELORA_EXPORT int32_t tesGetShortFileName(const char* path, char* buffer)
{
    return guarded(int32_t{0}, [&] { return canonicalName(path, buffer); });
}

PELORA_EXPORT int32_t tesGetWindowsPath(int32_t which, char* buffer)
{
    return guarded(int32_t{TES_ERROR}, [&] { return windowsPath(which, buffer); });
}

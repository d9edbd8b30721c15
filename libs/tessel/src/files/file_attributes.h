// File attributes in the library's Windows-shaped bit set, derived from what a
// Linux file really is: read-only when the user's permission bits give no
// write access, hidden when the name starts with '.', system when it is
// neither a regular file nor a directory (sockets, devices, pipes, dangling
// links), archive for every regular file, compressed and encrypted from the
// inode attributes statx reports.
#ifndef TESSEL_FILES_FILE_ATTRIBUTES_H
#define TESSEL_FILES_FILE_ATTRIBUTES_H

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

struct statx;

namespace tessel {

// Who is asking: the permission bits that apply depend on owner and groups.
// Decided from the mode bits, not access(2), so that a root caller sees the
// same read-only files as everybody else.
struct Identity {
    uid_t user = 0;
    gid_t group = 0;
    std::vector<gid_t> groups;

    static Identity current();
    bool inGroup(gid_t g) const;
};

// Attributes of an entry from its statx record and its own name.
uint32_t attributesOf(const struct statx& info, std::string_view name, const Identity& who);

// Reads the attributes of path (symbolic links followed; a dangling link is
// reported as the link itself, a system entry). nullopt when nothing is there.
std::optional<uint32_t> readAttributes(const char* path, const Identity& who);

// Reads an entry relative to an open directory, the fast path of a search.
// isDirectory tells whether the entry (after links) is a directory; device
// and inode identify it for loop detection.
struct EntryInfo {
    uint32_t attributes = 0;
    bool isDirectory = false;
    uint64_t device = 0;
    uint64_t inode = 0;
};
std::optional<EntryInfo> readEntry(int directoryFd, const char* name, const Identity& who);

// The last component of a path ("a/b/" gives "b").
std::string_view baseName(std::string_view path);

} // namespace tessel

#endif

// Drives on Linux are the mounted file systems: the "drive" of a path is
// the mount that holds it, found in /proc/self/mountinfo.
#ifndef TESSEL_SYSTEM_MOUNTS_H
#define TESSEL_SYSTEM_MOUNTS_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessel::system {

struct Mount {
    std::string mountPoint;
    std::string fileSystem; // "ext4", "tmpfs", "nfs4" ...
    std::string source;     // "/dev/nvme0n1p2", "server:/share" ...
};

// Lines of a mountinfo text (octal escapes such as \040 decoded).
std::vector<Mount> parseMountInfo(std::string_view text);
// The mount holding an absolute, resolved path: the longest mount point
// that is a whole-component prefix of it (the last such line wins, as later
// mounts cover earlier ones).
std::optional<Mount> mountHolding(const std::vector<Mount>& mounts, std::string_view path);

// Drive type (TES_DRIVE_*) of a mount from its file-system type and, for
// block devices, the removable flag in /sys/block.
int32_t driveTypeOf(const Mount& mount);

// The mount holding path (resolved; a missing absolute path is taken by its
// nearest existing parent). nullopt when nothing holds it.
std::optional<Mount> mountOfPath(const char* path);

// The label of the file system on a device (/dev/disk/by-label), if any.
std::string volumeLabel(const std::string& source);

} // namespace tessel::system

#endif

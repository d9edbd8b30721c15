#include "system/mounts.h"

#include "system/system_info.h"
#include "tessel.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <set>

namespace tessel::system {

namespace {

std::string decodeOctal(std::string_view text)
{
    const auto octal = [&](size_t k) { return text[k] >= '0' && text[k] <= '7'; };
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            out +=
                static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
            i += 3;
            continue;
        }
        out += text[i];
    }
    return out;
}

// The views point into the caller's text and must not outlive it. Runs of spaces count as one
// separator, so no word is empty.
std::vector<std::string_view> words(std::string_view line)
{
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ')
            ++i;
        if (i > start)
            out.push_back(line.substr(start, i - start));
    }
    return out;
}

// An empty result means the path could not be resolved, for instance because it does not exist.
// With a null buffer realpath allocates the result, which is freed here after copying.
std::string resolved(const std::string& path)
{
    char* real = realpath(path.c_str(), nullptr);
    if (!real)
        return {};
    std::string out(real);
    std::free(real);
    return out;
}

std::string firstLine(const std::string& path)
{
    std::string text = readTextFile(path.c_str());
    const auto end = text.find('\n');
    return end == std::string::npos ? text : text.substr(0, end);
}

} // namespace

std::vector<Mount> parseMountInfo(std::string_view text)
{
    std::vector<Mount> mounts;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const auto fields = words(text.substr(start, end - start));
        start = end + 1;
        // id parent major:minor root mount-point options [optional...] - type source super
        size_t dash = 6;
        while (dash < fields.size() && fields[dash] != "-")
            ++dash;
        if (fields.size() < 5 || dash + 2 >= fields.size())
            continue;
        mounts.push_back(
            {decodeOctal(fields[4]), decodeOctal(fields[dash + 1]), decodeOctal(fields[dash + 2])});
    }
    return mounts;
}

std::optional<Mount> mountHolding(const std::vector<Mount>& mounts, std::string_view path)
{
    std::optional<Mount> best;
    for (const auto& m : mounts) {
        const std::string_view point = m.mountPoint;
        const bool holds = point == "/" || (path.starts_with(point) &&
                                            (path.size() == point.size() || path[point.size()] == '/'));
        if (holds && (!best || point.size() >= best->mountPoint.size()))
            best = m;
    }
    return best;
}

int32_t driveTypeOf(const Mount& mount)
{
    static const std::set<std::string, std::less<>> remote = {
        "nfs", "nfs4", "cifs",      "smb3",           "smbfs", "sshfs",       "fuse.sshfs", "9p",
        "afs", "ceph", "glusterfs", "fuse.glusterfs", "davfs", "fuse.rclone", "fuse.davfs2"};
    static const std::set<std::string, std::less<>> memory = {"tmpfs", "ramfs", "devtmpfs"};
    static const std::set<std::string, std::less<>> optical = {"iso9660", "udf"};
    static const std::set<std::string, std::less<>> pseudo = {
        "proc", "sysfs",  "cgroup",    "cgroup2",  "devpts",  "securityfs",  "debugfs", "tracefs",  "pstore",
        "bpf",  "mqueue", "hugetlbfs", "configfs", "fusectl", "binfmt_misc", "autofs",  "efivarfs", "nsfs"};
    if (remote.count(mount.fileSystem))
        return TES_DRIVE_REMOTE;
    if (memory.count(mount.fileSystem))
        return TES_DRIVE_RAMDISK;
    if (optical.count(mount.fileSystem))
        return TES_DRIVE_CDROM;
    if (pseudo.count(mount.fileSystem))
        return TES_DRIVE_UNKNOWN;
    if (mount.source.starts_with("/dev/")) {
        std::string device = resolved(mount.source);
        device = device.empty() ? mount.source : device;
        std::string name = device.substr(device.find_last_of('/') + 1);
        // A partition's removable flag lives with its whole disk.
        const std::string classPath = "/sys/class/block/" + name;
        if (access((classPath + "/partition").c_str(), F_OK) == 0) {
            const std::string parent = resolved(classPath + "/..");
            if (!parent.empty())
                name = parent.substr(parent.find_last_of('/') + 1);
        }
        if (firstLine("/sys/block/" + name + "/removable") == "1")
            return TES_DRIVE_REMOVABLE;
    }
    return TES_DRIVE_FIXED;
}

std::optional<Mount> mountOfPath(const char* path)
{
    if (!path || !*path)
        return std::nullopt;
    std::string candidate(path);
    std::string real = resolved(candidate);
    // Drops one trailing component per round until something exists: "/srv/new/file" is tried as
    // "/srv/new", then "/srv", then "/". The root is kept at length 1, which also ends the loop. A
    // missing relative path is not climbed and yields nullopt.
    while (real.empty() && candidate.size() > 1 && candidate.front() == '/') {
        const size_t slash = candidate.find_last_of('/');
        candidate.resize(slash == 0 ? 1 : slash);
        real = resolved(candidate);
    }
    if (real.empty())
        return std::nullopt;
    return mountHolding(parseMountInfo(readTextFile("/proc/self/mountinfo")), real);
}

std::string volumeLabel(const std::string& source)
{
    if (!source.starts_with("/dev/"))
        return {};
    const std::string device = resolved(source);
    DIR* dir = opendir("/dev/disk/by-label");
    if (!dir || device.empty()) {
        if (dir)
            closedir(dir);
        return {};
    }
    std::string label;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        if (resolved(std::string("/dev/disk/by-label/") + entry->d_name) != device)
            continue;
        // udev writes unsafe characters as \xHH.
        const std::string_view name(entry->d_name);
        for (size_t i = 0; i < name.size(); ++i) {
            if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
                label +=
                    static_cast<char>(std::strtol(std::string(name.substr(i + 2, 2)).c_str(), nullptr, 16));
                i += 3;
            } else {
                label += name[i];
            }
        }
        break;
    }
    closedir(dir);
    return label;
}

} // namespace tessel::system

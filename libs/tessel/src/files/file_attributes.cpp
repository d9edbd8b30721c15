/*
 * Reduces a statx record to the library's attribute bits. The lookup by path and the lookup
 * relative to an open directory both go through statEntry and then attributesOf, so the two give
 * the same bits for the same entry and name. The Identity is supplied by the caller and not
 * refreshed here, so one taken before a change of user or groups keeps judging by the old ones.
 */
#include "files/file_attributes.h"

#include "tessel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace tessel {

Identity Identity::current()
{
    Identity who;
    who.user = geteuid();
    who.group = getegid();
    // A size of 0 only asks for the number of groups. If the second call fails, the list ends up
    // empty and only the effective group counts.
    const int count = getgroups(0, nullptr);
    if (count > 0) {
        who.groups.resize(static_cast<size_t>(count));
        const int got = getgroups(count, who.groups.data());
        who.groups.resize(got > 0 ? static_cast<size_t>(got) : 0);
    }
    return who;
}

bool Identity::inGroup(gid_t g) const
{
    // The effective group is compared separately because getgroups may leave it out of its list.
    return g == group || std::find(groups.begin(), groups.end(), g) != groups.end();
}

std::string_view baseName(std::string_view path)
{
    // Stopping at one character keeps "/" intact; its base name is then the empty text after the
    // slash, which attributesOf has to check before calling front().
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const auto slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

uint32_t attributesOf(const struct statx& info, std::string_view name, const Identity& who)
{
    uint32_t attributes = 0;
    const mode_t mode = info.stx_mode;
    // Exactly one permission class applies: owner, else group, else others. With mode 0464 the
    // owner sees a read-only file although the group may write.
    mode_t writeBit = S_IWOTH;
    if (info.stx_uid == who.user)
        writeBit = S_IWUSR;
    else if (who.inGroup(info.stx_gid))
        writeBit = S_IWGRP;
    if ((mode & writeBit) == 0)
        attributes |= TES_ATTRIBUTE_READONLY;
    const auto base = baseName(name);
    if (!base.empty() && base.front() == '.' && base != "." && base != "..")
        attributes |= TES_ATTRIBUTE_HIDDEN;
    if (S_ISDIR(mode))
        attributes |= TES_ATTRIBUTE_DIRECTORY;
    else if (S_ISREG(mode))
        attributes |= TES_ATTRIBUTE_ARCHIVE;
    else
        attributes |= TES_ATTRIBUTE_SYSTEM;
    // The mask tells which attribute bits the file system reports at all, so a bit counts only
    // when set in both fields.
    if (info.stx_attributes_mask & info.stx_attributes & STATX_ATTR_COMPRESSED)
        attributes |= TES_ATTRIBUTE_COMPRESSED;
    if (info.stx_attributes_mask & info.stx_attributes & STATX_ATTR_ENCRYPTED)
        attributes |= TES_ATTRIBUTE_ENCRYPTED;
    return attributes;
}

namespace {

constexpr unsigned kMask = STATX_TYPE | STATX_MODE | STATX_UID | STATX_GID | STATX_INO;

bool statEntry(int directoryFd, const char* name, struct statx& info)
{
    if (statx(directoryFd, name, AT_NO_AUTOMOUNT, kMask, &info) == 0)
        return true;
    // A dangling link still names something in the folder.
    return statx(directoryFd, name, AT_NO_AUTOMOUNT | AT_SYMLINK_NOFOLLOW, kMask, &info) == 0;
}

} // namespace

std::optional<uint32_t> readAttributes(const char* path, const Identity& who)
{
    if (!path || !*path)
        return std::nullopt;
    struct statx info {};
    if (!statEntry(AT_FDCWD, path, info))
        return std::nullopt;
    return attributesOf(info, path, who);
}

std::optional<EntryInfo> readEntry(int directoryFd, const char* name, const Identity& who)
{
    struct statx info {};
    if (!statEntry(directoryFd, name, info))
        return std::nullopt;
    EntryInfo entry;
    entry.attributes = attributesOf(info, name, who);
    entry.isDirectory = S_ISDIR(info.stx_mode);
    // Major number in the high half, minor in the low: device 8:1 becomes 0x800000001.
    entry.device = (uint64_t{info.stx_dev_major} << 32) | info.stx_dev_minor;
    entry.inode = info.stx_ino;
    return entry;
}

} // namespace tessel

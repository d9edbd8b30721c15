#include "registry/hive_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace tessel::registry {

namespace {

// Closes a descriptor on every path out.
class FileDescriptor {
public:
    // -1 means that nothing is owned, and a failed open can be passed in directly.
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    // A copy would close the same number twice, and by then it might belong to another file.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Hands ownership to the caller, so the destructor no longer closes the descriptor.
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// The exclusive lock of one hive's writers, on "<hive>.lock". The file is
// removed while still locked when the writer is done, so no lock file stays
// behind once no writer is at work. A writer that opened the file before it
// was removed ends up locking a file no longer in the folder; it notices
// (the locked file is not the one at the path) and tries again, so two
// writers never both hold "the" lock.
class HiveLock {
public:
    explicit HiveLock(std::string path) : path_(std::move(path))
    {
        for (;;) {
            FileDescriptor fd(::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
            if (!fd.valid())
                return;
            int locked;
            while ((locked = ::flock(fd.get(), LOCK_EX)) != 0 && errno == EINTR) {
            }
            if (locked != 0)
                return;
            struct stat held {
            }, named{};
            if (::fstat(fd.get(), &held) == 0 && ::stat(path_.c_str(), &named) == 0 &&
                held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
                fd_ = fd.release();
                return;
            }
        }
    }
    HiveLock(const HiveLock&) = delete;
    HiveLock& operator=(const HiveLock&) = delete;
    ~HiveLock()
    {
        if (fd_ < 0)
            return;
        ::unlink(path_.c_str());
        ::close(fd_);
    }
    bool held() const { return fd_ >= 0; }

private:
    std::string path_;
    int fd_ = -1;
};

// Creates each missing folder from the top down: "/a/b" makes "/a", then "/a/b". The i > 0 test
// skips the leading slash, which would give an empty name.
bool makeFolders(const std::string& path)
{
    std::string partial;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || (path[i] == '/' && i > 0)) {
            partial = path.substr(0, i);
            if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
                return false;
        }
    }
    // EEXIST is also reported for a plain file of that name, so only this check proves that the
    // path is a folder.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Appends until read returns 0. On failure the text may already hold a part of the file.
bool readWhole(int fd, std::string& text)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            return true;
        text.append(buffer, static_cast<size_t>(got));
    }
}

// write may accept only part of the text, so the rest is offered again until nothing is left.
bool writeWhole(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t put = ::write(fd, text.data(), text.size());
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        text.remove_prefix(static_cast<size_t>(put));
    }
    return true;
}

// Reads and parses a hive; a missing file is an empty hive, a file that does
// not parse is Damaged.
RegStatus loadHive(const std::string& path, RegDocument& document)
{
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        // Only a file that does not exist counts as empty. Were another failure, such as denied
        // access, treated the same way, writeValue would replace a full hive with one holding a
        // single value.
        if (errno == ENOENT) {
            document = {};
            return RegStatus::Ok;
        }
        return RegStatus::IoError;
    }
    std::string text;
    if (!readWhole(fd.get(), text))
        return RegStatus::IoError;
    auto parsed = parseRegDocument(text);
    if (!parsed.document)
        return RegStatus::Damaged;
    document = std::move(*parsed.document);
    return RegStatus::Ok;
}

// Temporary files of writers that died before their rename. Only called
// while holding the hive's lock, so none of them belongs to a live writer.
void removeAbandonedTemporaries(const std::string& folder, const std::string& prefix)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        // The six extra characters are those mkostemp fills in: for ".user.reg." a match has 16
        // characters. The lock file lacks the leading dot and never matches.
        if (name.size() == prefix.size() + 6 && name.starts_with(prefix))
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// Printable text handed over without its terminating zero, as the viewer
// passes its texts (the length without the terminator). Stored with the
// terminator it is written as a quoted string a person can read and edit,
// instead of as hex(1) bytes, and reads back as the text it is. No bytes at
// all is the empty text (a cleared recent folder), not an odd byte string.
bool isUnterminatedText(uint32_t type, const std::vector<uint8_t>& data)
{
    if (type != 1)
        return false;
    for (uint8_t c : data)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}

// The parser refuses control characters in names, so writing one would make the whole hive
// unreadable. An empty name passes: it is the key's default value.
bool validValueName(std::string_view name)
{
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}

} // namespace

std::optional<std::string> hiveFileName(int32_t root)
{
    switch (root) {
    case 1:
        return "classes_root.reg";
    case 2:
        return "current_config.reg";
    case 3:
        return "user.reg";
    case 4:
        return "local_machine.reg";
    case 5:
        return "users.reg";
    default:
        return std::nullopt; // dynamic and performance data have no Linux source
    }
}

std::string registryFolder()
{
    if (const char* dir = std::getenv("TESSEL_REGISTRY_DIR"); dir && *dir)
        return dir;
    // A relative path is ignored here and the home folder is used instead.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return std::string(config) + "/tessel";
    // Without HOME, the password entry of the effective user supplies the folder.
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* entry = ::getpwuid(::geteuid());
        home = entry ? entry->pw_dir : "/tmp";
    }
    return std::string(home) + "/.config/tessel";
}

// The value is meaningful only when the status is Ok. A hive that does not exist loads as empty,
// so the answer is NotFound and not an error.
ReadValue readValue(int32_t root, std::string_view subKey, std::string_view valueName)
{
    ReadValue result;
    const auto file = hiveFileName(root);
    if (!file) {
        result.status = RegStatus::NoSuchRoot;
        return result;
    }
    const auto key = normalizeKeyPath(subKey);
    if (!key) {
        result.status = RegStatus::BadName;
        return result;
    }
    RegDocument document;
    result.status = loadHive(registryFolder() + "/" + *file, document);
    if (result.status != RegStatus::Ok)
        return result;
    const RegKey* found = document.findKey(*key);
    const RegValue* value = found ? RegDocument::findValue(*found, valueName) : nullptr;
    if (!value) {
        result.status = RegStatus::NotFound;
        return result;
    }
    // Copied, because the pointer leads into the local document.
    result.value = *value;
    return result;
}

RegStatus writeValue(int32_t root, std::string_view subKey, std::string_view valueName, uint32_t type,
                     std::vector<uint8_t> data)
{
    const auto file = hiveFileName(root);
    if (!file)
        return RegStatus::NoSuchRoot;
    const auto key = normalizeKeyPath(subKey);
    if (!key || !validValueName(valueName))
        return RegStatus::BadName;

    const std::string folder = registryFolder();
    if (!makeFolders(folder))
        return RegStatus::IoError;
    const std::string hive = folder + "/" + *file;

    const HiveLock lock(hive + ".lock");
    if (!lock.held())
        return RegStatus::IoError;

    RegDocument document;
    if (const RegStatus loaded = loadHive(hive, document); loaded != RegStatus::Ok)
        return loaded;
    if (isUnterminatedText(type, data))
        data.push_back(0);
    RegDocument::setValue(document.key(*key), RegValue{std::string(valueName), type, std::move(data)});
    const std::string text = writeRegDocument(document);

    const std::string temporaryPrefix = "." + *file + ".";
    removeAbandonedTemporaries(folder, temporaryPrefix);
    std::string temporary = folder + "/" + temporaryPrefix + "XXXXXX";
    FileDescriptor out(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!out.valid())
        return RegStatus::IoError;
    // Keep the hive's permissions private: it may hold paths and names.
    ::fchmod(out.get(), 0600);
    const bool written = writeWhole(out.get(), text) && ::fsync(out.get()) == 0;
    if (::close(out.release()) != 0 || !written || ::rename(temporary.c_str(), hive.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return RegStatus::IoError;
    }
    FileDescriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderFd.valid())
        ::fsync(folderFd.get());
    return RegStatus::Ok;
}

} // namespace tessel::registry

/*
 * Finds a file by name and works out its four-part version. readFileVersion gets a canonical path
 * from locateFile, maps the file read-only through MappedFile, then tries the package note, the PE
 * resource and, for ELF images only, the numbers in the file name. The last step depends on the
 * path having its symlinks resolved, because the link name often holds fewer numbers than its
 * target. A file that is not found or yields no version gives nullopt.
 */
#include "file_version.h"

#include <charconv>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pelora::platform {
namespace fs = std::filesystem;

std::optional<FileVersion> parseDottedVersion(std::string_view text)
{
    uint16_t parts[4] = {0, 0, 0, 0};
    size_t count = 0;
    const char* p = text.data();
    const char* end = text.data() + text.size();
    while (true) {
        // Tested before each number, so it refuses empty text, a trailing dot ("1.2." reaches the
        // end after its dot) and a fifth part.
        if (count == 4 || p == end)
            return std::nullopt;
        unsigned value = 0;
        auto [next, ec] = std::from_chars(p, end, value);
        // from_chars reports a missing digit or a value too large for unsigned. The second test
        // catches values such as 65536, which the cast below would cut to 0.
        if (ec != std::errc() || value > 0xFFFF)
            return std::nullopt;
        parts[count++] = static_cast<uint16_t>(value);
        p = next;
        if (p == end)
            break;
        if (*p != '.')
            return std::nullopt;
        ++p;
    }
    return FileVersion{parts[0], parts[1], parts[2], parts[3]};
}

std::optional<FileVersion> versionFromSharedObjectName(std::string_view fileName)
{
    // Folders are dropped first so that a ".so." in a folder name cannot match:
    // "/a.so.1/libbar.so" is searched as "libbar.so".
    if (auto slash = fileName.rfind('/'); slash != std::string_view::npos)
        fileName = fileName.substr(slash + 1);
    auto at = fileName.rfind(".so.");
    if (at == std::string_view::npos)
        return std::nullopt;
    return parseDottedVersion(fileName.substr(at + 4));
}

namespace {

std::optional<std::string> regularFile(const fs::path& path)
{
    // The error_code overloads turn a missing path into nullopt instead of an exception, so a
    // search can move on to its next folder.
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return std::nullopt;
    auto canonical = fs::canonical(path, ec);
    if (ec)
        return std::nullopt;
    return canonical.string();
}

void appendSearchList(std::vector<fs::path>& dirs, const char* list)
{
    if (!list)
        return;
    std::string_view rest(list);
    while (!rest.empty()) {
        auto colon = rest.find(':');
        auto item = rest.substr(0, colon);
        // Empty items, as in "/a::/b", are skipped; they do not stand for the working folder.
        if (!item.empty())
            dirs.emplace_back(std::string(item));
        if (colon == std::string_view::npos)
            break;
        rest.remove_prefix(colon + 1);
    }
}

// Path of an object already mapped into this process whose file name is `name`.
std::optional<std::string> loadedObject(std::string_view name)
{
    // The callback must convert to a plain function pointer and so cannot capture; the wanted name
    // and the result travel through its data argument.
    struct Search {
        std::string_view name;
        std::string found;
    } search{name, {}};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            if (!info->dlpi_name || !*info->dlpi_name)
                return 0;
            std::string_view path(info->dlpi_name);
            auto slash = path.rfind('/');
            if (path.substr(slash == std::string_view::npos ? 0 : slash + 1) == s->name) {
                s->found = path;
                // A non-zero return ends the iteration, so the first match wins.
                return 1;
            }
            return 0;
        },
        &search);
    if (search.found.empty())
        return std::nullopt;
    // A mapped object need not have a file on disk under its reported name, so the path is checked
    // like the others.
    return regularFile(search.found);
}

class MappedFile {
public:
    explicit MappedFile(const std::string& path)
    {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat st {};
        // mmap refuses a length of zero, so an empty file leaves the members unset and bytes()
        // returns an empty span, as after a failed open.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            void* map = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (map != MAP_FAILED) {
                m_data = static_cast<const uint8_t*>(map);
                m_size = static_cast<size_t>(st.st_size);
            }
        }
        ::close(fd);
    }
    ~MappedFile()
    {
        if (m_data)
            ::munmap(const_cast<uint8_t*>(m_data), m_size);
    }
    // A copy would unmap the same range a second time.
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::span<const uint8_t> bytes() const { return {m_data, m_size}; }

private:
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
};

} // namespace

std::optional<std::string> locateFile(std::string_view name)
{
    if (name.empty())
        return std::nullopt;
    if (name.find('/') != std::string_view::npos)
        return regularFile(fs::path(std::string(name)));

    std::vector<fs::path> dirs;
    std::error_code ec;
    auto self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec)
        dirs.push_back(self.parent_path());
    // The deliverable that asks sits beside its peers, even when the program
    // that loaded it (a test, a tool) lives elsewhere.
    Dl_info own{};
    if (dladdr(reinterpret_cast<void*>(&locateFile), &own) && own.dli_fname &&
        std::string_view(own.dli_fname).find('/') != std::string_view::npos)
        dirs.push_back(fs::path(own.dli_fname).parent_path());
    for (const auto& dir : dirs)
        if (auto found = regularFile(dir / std::string(name)))
            return found;
    if (auto found = loadedObject(name))
        return found;

    // The list is reused for the wider search, which runs only after the nearby folders and the
    // loaded objects gave nothing.
    dirs.clear();
    appendSearchList(dirs, std::getenv("LD_LIBRARY_PATH"));
    for (const char* dir :
         {"/usr/local/lib", "/lib/" PELORA_MULTIARCH, "/usr/lib/" PELORA_MULTIARCH, "/lib", "/usr/lib"})
        dirs.emplace_back(dir);
    appendSearchList(dirs, std::getenv("PATH"));
    // On failure current_path returns an empty path, which the loop below skips.
    dirs.push_back(fs::current_path(ec));
    for (const auto& dir : dirs)
        if (!dir.empty())
            if (auto found = regularFile(dir / std::string(name)))
                return found;
    return std::nullopt;
}

std::optional<FileVersion> readFileVersion(std::string_view name)
{
    auto path = locateFile(name);
    if (!path)
        return std::nullopt;
    MappedFile file(*path);
    auto bytes = file.bytes();
    if (auto version = versionFromPackageNote(bytes))
        return version;
    if (auto version = versionFromPeResource(bytes))
        return version;
    bool isElf =
        bytes.size() >= 4 && bytes[0] == 0x7f && bytes[1] == 'E' && bytes[2] == 'L' && bytes[3] == 'F';
    if (isElf)
        return versionFromSharedObjectName(*path);
    return std::nullopt;
}

} // namespace pelora::platform

#include "search/directory_search.h"

#include "files/file_attributes.h"
#include "search/wildcard.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace tessel {

bool passesAttributeFilter(uint32_t flags, uint32_t attributes)
{
    if ((attributes & TES_ATTRIBUTE_ARCHIVE) && !(flags & TES_SEARCH_ACCEPT_ARCHIVE))
        return false;
    if ((attributes & TES_ATTRIBUTE_READONLY) && !(flags & TES_SEARCH_ACCEPT_READONLY))
        return false;
    if ((attributes & TES_ATTRIBUTE_HIDDEN) && !(flags & TES_SEARCH_ACCEPT_HIDDEN))
        return false;
    if ((attributes & TES_ATTRIBUTE_SYSTEM) && !(flags & TES_SEARCH_ACCEPT_SYSTEM))
        return false;
    return true;
}

namespace {

// One path per line, CR LF, written through a buffer: a search over many
// thousands of entries must not cost one system call per line.
class ListFile {
public:
    bool create(const char* path)
    {
        file_ = std::fopen(path, "wb");
        if (file_)
            path_ = path;
        return file_ != nullptr;
    }
    void append(const std::string& path)
    {
        if (!file_)
            return;
        std::fwrite(path.data(), 1, path.size(), file_);
        std::fwrite("\r\n", 1, 2, file_);
    }
    // Closes the file, deleting it when nothing was reported.
    void finish(bool anyEntry)
    {
        if (!file_)
            return;
        std::fclose(file_);
        file_ = nullptr;
        if (!anyEntry)
            std::remove(path_.c_str());
    }
    ~ListFile() { finish(true); }

private:
    std::FILE* file_ = nullptr;
    std::string path_;
};

class Search {
public:
    Search(uint32_t flags, std::string_view pattern, ListFile& list, const TesSearchCallback* callback)
        : flags_(flags), pattern_(pattern), list_(list), callback_(callback), who_(Identity::current())
    {
    }

    // Reports the starting directory itself when directories are asked for.
    void reportStart(const std::string& directory)
    {
        const auto attributes = readAttributes(directory.c_str(), who_);
        if (attributes && passesAttributeFilter(flags_, *attributes)) {
            ++count_;
            list_.append(directory);
            call(count_, directory.c_str(), *attributes); // the result is ignored here
        }
    }

    // Walks directory; false when the callback stopped the search.
    bool walk(const std::string& directory)
    {
        const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return true; // nothing to enumerate, as an empty folder
        {
            struct statx self {};
            if (statx(fd, "", AT_EMPTY_PATH, STATX_INO, &self) == 0 &&
                !visited_.insert({(uint64_t{self.stx_dev_major} << 32) | self.stx_dev_minor, self.stx_ino})
                     .second) {
                close(fd);
                return true; // already searched: a link loop or a second way in
            }
        }
        DIR* dir = fdopendir(fd);
        if (!dir) {
            close(fd);
            return true;
        }
        // The listing is taken whole first so that the entries can be read
        // in parallel (below); they are still reported in listing order.
        std::vector<std::string> names;
        while (const dirent* entry = readdir(dir)) {
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                continue;
            if (wildcardMatch(pattern_, name))
                names.emplace_back(name);
        }
        const auto infos = readEntries(dirfd(dir), names);

        bool keepGoing = true;
        std::string prefix = directory;
        if (prefix.empty() || prefix.back() != '/')
            prefix += '/';
        for (size_t i = 0; i < names.size() && keepGoing; ++i) {
            const auto& info = infos[i];
            if (!info)
                continue; // vanished between listing and reading
            std::string path = prefix + names[i];
            if (!info->isDirectory || (flags_ & TES_SEARCH_DIRECTORIES)) {
                if (passesAttributeFilter(flags_, info->attributes)) {
                    ++count_;
                    list_.append(path);
                    if (!call(count_, path.c_str(), info->attributes))
                        keepGoing = false;
                }
            }
            if (keepGoing && info->isDirectory && (flags_ & TES_SEARCH_RECURSE))
                keepGoing = walk(path);
        }
        closedir(dir);
        return keepGoing;
    }

    // Linux lists names without attributes, so every entry costs a statx,
    // mostly spent in the kernel's path lookup. Large folders are read by a
    // few short-lived helpers that only fill their own part of the result;
    // the caller's callback still runs on the caller's thread, in order.
    std::vector<std::optional<EntryInfo>> readEntries(int directoryFd,
                                                      const std::vector<std::string>& names) const
    {
        std::vector<std::optional<EntryInfo>> infos(names.size());
        auto readRange = [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i)
                infos[i] = readEntry(directoryFd, names[i].c_str(), who_);
        };
        constexpr size_t kEntriesPerHelper = 512;
        const size_t hardware = std::max(1u, std::thread::hardware_concurrency());
        const size_t parts = 1 + std::min<size_t>({names.size() / kEntriesPerHelper, hardware - 1, 7});
        const auto bounds = [&](size_t k) {
            return std::pair{k * names.size() / parts, (k + 1) * names.size() / parts};
        };
        std::vector<std::thread> started;
        size_t part = 1;
        try {
            started.reserve(parts - 1);
            for (; part < parts; ++part) {
                const auto [begin, end] = bounds(part);
                started.emplace_back(readRange, begin, end);
            }
        } catch (const std::exception&) {
            // No helper to be had (threads or memory): this thread reads the rest.
        }
        for (size_t k = part; k < parts; ++k) {
            const auto [begin, end] = bounds(k);
            readRange(begin, end);
        }
        const auto [begin, end] = bounds(0);
        readRange(begin, end);
        for (auto& t : started)
            t.join();
        return infos;
    }

    bool call(int32_t index, const char* path, uint32_t attributes)
    {
        if (!callback_ || !callback_->function)
            return true;
        return callback_->function(index, path, attributes, callback_->user) != 0;
    }

    int32_t count() const { return count_; }

private:
    uint32_t flags_;
    std::string_view pattern_;
    ListFile& list_;
    const TesSearchCallback* callback_;
    Identity who_;
    int32_t count_ = 0;
    std::set<std::pair<uint64_t, uint64_t>> visited_;
};

} // namespace

int32_t searchDirectory(uint32_t flags, const char* directory, const char* pattern, const char* listFile,
                        const TesSearchCallback* callback)
{
    if (!directory || !pattern)
        return TES_ERROR;
    ListFile list;
    if (listFile && !list.create(listFile))
        return TES_SEARCH_LIST_FILE;

    Search search(flags, pattern, list, callback);
    int32_t result = TES_OK;
    if (!search.call(TES_SEARCH_START, nullptr, 0)) {
        result = TES_SEARCH_STOPPED;
    } else {
        const std::string start(directory);
        if (flags & TES_SEARCH_DIRECTORIES)
            search.reportStart(start);
        if (!search.walk(start))
            result = TES_SEARCH_STOPPED;
    }
    search.call(TES_SEARCH_END, nullptr, 0);
    list.finish(search.count() > 0);
    return result;
}

} // namespace tessel

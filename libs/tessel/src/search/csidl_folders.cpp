#include "search/csidl_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tessel {

std::string homeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    // With HOME unset or empty, the effective user's account decides. The entry belongs to the C
    // library, so the path is copied into the returned string.
    const passwd* entry = getpwuid(geteuid());
    return entry && entry->pw_dir ? entry->pw_dir : "/";
}

namespace {

// $XDG_<name>_HOME when it is absolute (the base-directory rules ignore
// relative values), else home + fallback.
std::string baseDirectory(const char* variable, const std::string& home, const char* fallback)
{
    if (const char* value = std::getenv(variable); value && *value == '/')
        return value;
    return home + fallback;
}

std::string userDirectory(std::string_view name, const std::string& home, const char* fallback)
{
    const std::string config = baseDirectory("XDG_CONFIG_HOME", home, "/.config");
    std::ifstream file(config + "/user-dirs.dirs");
    // A file that cannot be opened and one without a usable line both end at the fallback.
    if (file) {
        std::stringstream text;
        text << file.rdbuf();
        if (auto found = userDirFromText(text.str(), name, home))
            return *found;
    }
    return home + "/" + fallback;
}

} // namespace

std::optional<std::string> userDirFromText(std::string_view text, std::string_view name,
                                           std::string_view home)
{
    // The '=' is part of the key, so a longer name with the same beginning does not match.
    const std::string key = "XDG_" + std::string(name) + "_DIR=";
    std::optional<std::string> found;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Advanced before the checks below, so that a skipped line is not read again.
        start = end + 1;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (!line.starts_with(key))
            continue;
        line.remove_prefix(key.size());
        if (line.size() < 2 || line.front() != '"')
            continue;
        // The search starts after the opening quote. Text behind the closing quote, such as a CR,
        // is ignored.
        const size_t close = line.find('"', 1);
        if (close == std::string_view::npos)
            continue;
        std::string_view value = line.substr(1, close - 1);
        std::string path;
        if (value.starts_with("$HOME")) {
            // 5 is the length of "$HOME": with home "/home/me", "$HOME/Music" becomes
            // "/home/me/Music".
            path = std::string(home) + std::string(value.substr(5));
        } else if (value.starts_with("/")) {
            path = std::string(value);
        } else {
            continue; // the format allows only these two forms
        }
        found = path; // the last line wins, as the shell would assign it
    }
    return found;
}

std::string systemLibraryFolder()
{
#ifdef TESSEL_MULTIARCH
    if (*TESSEL_MULTIARCH)
        return std::string("/usr/lib/") + TESSEL_MULTIARCH;
#endif
    return "/usr/lib";
}

std::optional<std::string> specialFolderPath(int32_t csidl)
{
    const std::string home = homeFolder();
    switch (csidl) {
    case 0:
    case 16:
        return userDirectory("DESKTOP", home, "Desktop");
    case 5:
        return userDirectory("DOCUMENTS", home, "Documents");
    case 13:
        return userDirectory("MUSIC", home, "Music");
    case 14:
        return userDirectory("VIDEOS", home, "Videos");
    case 39:
        return userDirectory("PICTURES", home, "Pictures");
    case 26:
        return baseDirectory("XDG_CONFIG_HOME", home, "/.config");
    case 28:
        return baseDirectory("XDG_DATA_HOME", home, "/.local/share");
    case 32:
        return baseDirectory("XDG_CACHE_HOME", home, "/.cache");
    case 40:
        return home;
    default:
        return std::nullopt;
    }
}

} // namespace tessel

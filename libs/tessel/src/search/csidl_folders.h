// Special folders named by their Windows CSIDL numbers, answered from the XDG
// base and user directories: 0 and 16 desktop, 5 documents, 13 music,
// 14 videos, 39 pictures (from ~/.config/user-dirs.dirs, else the usual
// ~/Desktop ... defaults), 26 config home, 28 data home, 32 cache home,
// 40 home. Folders are reported, never created.
#ifndef TESSEL_SEARCH_CSIDL_FOLDERS_H
#define TESSEL_SEARCH_CSIDL_FOLDERS_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessel {

std::optional<std::string> specialFolderPath(int32_t csidl);

// The value of one XDG_<NAME>_DIR line of a user-dirs.dirs text, with
// "$HOME" expanded; nullopt when the text has no such line.
std::optional<std::string> userDirFromText(std::string_view text, std::string_view name,
                                           std::string_view home);

// The folder holding the system's shared libraries ("/usr/lib/<multiarch>").
std::string systemLibraryFolder();

std::string homeFolder();

} // namespace tessel

#endif

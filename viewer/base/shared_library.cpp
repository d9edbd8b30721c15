/*
 * Holds one dlopen handle and finds the running program through /proc/self/exe. open() sets
 * handle_ and path_, close() resets both.
 */
#include "shared_library.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

namespace pelora::viewer {

bool SharedLibrary::open(const std::string& folder, const std::string& fileName)
{
    // Also leaves handle_ null, which the fallback test below relies on.
    close();
    if (!folder.empty()) {
        const std::string local = folder + "/" + fileName;
        if (access(local.c_str(), F_OK) == 0)
            handle_ = dlopen(local.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    // Reached as well when the local file exists but does not load.
    if (handle_ == nullptr)
        handle_ = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr)
        return false;
    link_map* map = nullptr;
    // The link map names the file the loader resolved, which fileName alone does not tell; if the
    // query fails, path_ stays empty though the library is open.
    if (dlinfo(handle_, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr)
        path_ = map->l_name;
    return true;
}

void SharedLibrary::close()
{
    if (handle_ != nullptr)
        dlclose(handle_);
    handle_ = nullptr;
    path_.clear();
}

void* SharedLibrary::symbol(const char* name) const
{
    return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}

std::string programFile()
{
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : exe.string();
}

std::string programFolder()
{
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return exe.parent_path().string();
}

} // namespace pelora::viewer

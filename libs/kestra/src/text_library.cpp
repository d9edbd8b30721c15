#include "text_library.h"

#include "file_version.h"

#include <dlfcn.h>

namespace kestra {

TextLibrary::~TextLibrary()
{
    if (handle_)
        ::dlclose(handle_);
}

bool TextLibrary::attach(const std::string& name)
{
    void* handle = nullptr;
    if (auto path = pelora::platform::locateFile(name))
        handle = ::dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return false;
    auto getString = reinterpret_cast<Kes3GetStringFn>(::dlsym(handle, "kes3GetString"));
    auto getResource = reinterpret_cast<Kes3GetResourceFn>(::dlsym(handle, "kes3GetResource"));
    if (!getString) {
        ::dlclose(handle);
        return false;
    }
    handle_ = handle;
    source_ = TextSource{getString, getResource};
    return true;
}

bool TextLibrary::detach()
{
    if (!handle_ || ::dlclose(handle_) != 0)
        return false;
    handle_ = nullptr;
    source_ = TextSource{};
    return true;
}

} // namespace kestra

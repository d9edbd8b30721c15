// One library loaded by file name at run time and released on destruction.
//
// The viewer links none of its libraries; each binder opens its library with
// dlopen(RTLD_NOW | RTLD_LOCAL), looking in the program's own folder first and
// then along the system's search path, and resolves every entry by name.
#pragma once

#include <string>

// One typed entry of a binder's table, named after the export it holds.
#define PELORA_ENTRY_FIELD(name) decltype(&::name) name = nullptr;
// Fills that entry from the opened library (null where it lacks the export);
// used in a binder's constructor, whose members are entries_ and module_.
#define PELORA_BIND_ENTRY(name)                                                                              \
    entries_.name = reinterpret_cast<decltype(entries_.name)>(module_.symbol(#name));

namespace pelora::viewer {

class SharedLibrary {
public:
    SharedLibrary() = default;
    ~SharedLibrary() { close(); }
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Tries folder/fileName (when folder is not empty), then fileName along
    // the loader's search path. Returns whether a library is now open.
    bool open(const std::string& folder, const std::string& fileName);
    void close();

    bool isOpen() const { return handle_ != nullptr; }
    void* handle() const { return handle_; }
    // The address of an exported symbol, or null.
    void* symbol(const char* name) const;
    // The path the loader actually opened (empty when closed).
    const std::string& path() const { return path_; }

private:
    void* handle_ = nullptr;
    std::string path_;
};

// The folder of the running program (from /proc/self/exe), no trailing '/'.
std::string programFolder();
// The running program's own file (from /proc/self/exe).
std::string programFile();

} // namespace pelora::viewer

// The attached text library: loaded by file name, its two lookups bound by
// name (kes3text.h).
#pragma once

#include "text_source.h"

#include <string>

namespace kestra {

class TextLibrary {
public:
    TextLibrary() = default;
    TextLibrary(const TextLibrary&) = delete;
    TextLibrary& operator=(const TextLibrary&) = delete;
    ~TextLibrary();

    bool attached() const { return handle_ != nullptr; }
    // A bare name is looked for the way the program's own libraries are:
    // beside the program first, then on the loader's search path.
    bool attach(const std::string& name);
    bool detach();
    const TextSource& source() const { return source_; }

private:
    void* handle_ = nullptr;
    TextSource source_;
};

} // namespace kestra

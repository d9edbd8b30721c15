#include <cstdlib>
#include <string>
#include <unistd.h>

#include "model/services.h"

namespace lumora {

std::optional<std::string> createTemporaryFile()
{
    const char* folder = std::getenv("TMPDIR");
    std::string pattern = (folder && *folder) ? folder : "/tmp";
    if (pattern.back() != '/')
        pattern += '/';
    pattern += "TR4XXXXXX";
    // mkstemp creates the file exclusively, so no other process can slip a
    // file or link in under the name between choosing and opening it.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return std::nullopt;
    ::close(fd);
    return pattern;
}

} // namespace lumora

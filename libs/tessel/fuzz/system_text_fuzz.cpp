// The small text readers of the system services (mountinfo, meminfo,
// os-release, user-dirs.dirs, kernel release) and the wildcard matcher get
// whatever the files hold; none may crash or read outside its text.
#include "search/csidl_folders.h"
#include "search/wildcard.h"
#include "system/mounts.h"
#include "system/system_info.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto mounts = tessel::system::parseMountInfo(text);
    if (!mounts.empty())
        (void)tessel::system::mountHolding(mounts, mounts.front().mountPoint + "/x");
    (void)tessel::system::memoryStatusFromText(text, text);
    (void)tessel::system::prettyName(text);
    uint32_t major = 0, minor = 0, build = 0;
    tessel::system::kernelNumbers(text, major, minor, build);
    (void)tessel::userDirFromText(text, "PICTURES", "/home/x");
    // The first line is a pattern, the rest a name.
    const size_t split = text.find('\n');
    if (split != std::string_view::npos)
        (void)tessel::wildcardMatch(text.substr(0, split), text.substr(split + 1));
    return 0;
}

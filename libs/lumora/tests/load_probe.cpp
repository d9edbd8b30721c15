// Loads one file the way a caller of the library would and reports what it
// cost, so that tests and measurements can run a load in a process of its
// own, under an address-space limit, and read its peak resident size.
//
//   lumora_load_probe whole|reduced PATH [SCALE] [LIMIT_MB]
//
// LIMIT_MB limits the address space to what the process has mapped so far
// plus that much (left out under AddressSanitizer, whose shadow memory
// cannot live under such a limit). Prints one line:
//   loaded=0|1 width=W height=H fileWidth=FW fileHeight=FH growthKb=K ms=T
// growthKb is the peak resident size less the resident size before the load.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "lumora.h"

namespace {

long statusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0)
            return std::strtol(line.c_str() + length + 1, nullptr, 10);
    return 0;
}

float fixedScale(int32_t, int32_t, int32_t, uint64_t user)
{
    float scale = 0;
    std::memcpy(&scale, &user, sizeof scale);
    return scale;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s whole|reduced PATH [SCALE] [LIMIT_MB]\n", argv[0]);
        return 2;
    }
    const bool reduced = std::strcmp(argv[1], "reduced") == 0;
    const float scale = argc > 3 ? std::strtof(argv[3], nullptr) : 0.0f;
    if (argc > 4 && !kAddressSanitizer) {
        const rlim_t limit =
            rlim_t(statusKb("VmSize:")) * 1024 + rlim_t(std::strtoul(argv[4], nullptr, 10)) * 1048576;
        const rlimit address{limit, limit};
        if (setrlimit(RLIMIT_AS, &address) != 0)
            return 3;
    }
    const long before = statusKb("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    LumLoadInfo info{};
    LumHandle* handle = nullptr;
    if (reduced) {
        uint64_t user = 0;
        std::memcpy(&user, &scale, sizeof scale);
        handle = lumLoadReducedImage(0, argv[2], fixedScale, user, &info);
    } else {
        handle = lumLoadImage(0, argv[2]);
    }
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    int32_t width = 0, height = 0;
    lumGetImageData(handle, &width, &height, nullptr);
    std::printf("loaded=%d width=%d height=%d fileWidth=%d fileHeight=%d growthKb=%ld ms=%lld\n",
                handle ? 1 : 0, width, height, info.width, info.height, statusKb("VmHWM:") - before,
                static_cast<long long>(ms));
    lumDestroyImage(handle);
    return 0;
}

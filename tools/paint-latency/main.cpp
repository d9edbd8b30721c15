// paint-latency: times how long a viewer takes to put a picture on the
// screen, as a user would see it.
//
//   paint-latency launch --fb FILE [--region X,Y,W,H] [--timeout-ms N] -- PROGRAM ARGS...
//     starts PROGRAM and prints "<ms> <pid>" once a picture shows; the
//     program is left running for the caller to step through and end.
//   paint-latency trigger --fb FILE [--region ...] [--timeout-ms N] -- COMMAND ARGS...
//     runs COMMAND (say, "xdotool key Right"), and prints "<ms>" once the
//     picture on screen has been replaced by another.
//
// FILE is the Xvfb_screen0 of an Xvfb started with -fbdir and depth 24. The
// clock starts just before the program or command is started, so the cost of
// starting a key sender counts alike for every viewer measured.
#include "framebuffer.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace paint_latency;

int usage()
{
    std::fprintf(stderr, "usage: paint-latency launch|trigger --fb FILE [--region X,Y,W,H] [--timeout-ms N]"
                         " [--step N] [--min-colours N] -- COMMAND ARGS...\n");
    return 64;
}

bool parseRegion(const char* text, Region& region)
{
    return std::sscanf(text, "%d,%d,%d,%d", &region.x, &region.y, &region.width, &region.height) == 4 &&
           region.width > 0 && region.height > 0;
}

pid_t spawn(char** argv)
{
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, environ) != 0)
        return -1;
    return pid;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const std::string mode = argv[1];
    if (mode != "launch" && mode != "trigger")
        return usage();
    std::string fbPath;
    Region region;
    bool haveRegion = false;
    long timeoutMs = 10000;
    int step = 4;
    PictureRule rule;
    int i = 2;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--")
            break;
        if (arg == "--fb" && hasValue)
            fbPath = argv[++i];
        else if (arg == "--region" && hasValue)
            haveRegion = parseRegion(argv[++i], region);
        else if (arg == "--timeout-ms" && hasValue)
            timeoutMs = std::strtol(argv[++i], nullptr, 10);
        else if (arg == "--step" && hasValue)
            step = std::atoi(argv[++i]);
        else if (arg == "--min-colours" && hasValue)
            rule.minDistinctColours = std::atoi(argv[++i]);
        else
            return usage();
    }
    if (fbPath.empty() || i + 1 >= argc)
        return usage();
    char** command = argv + i + 1;

    MappedFramebuffer screen(fbPath);
    if (!screen.error().empty()) {
        std::fprintf(stderr, "paint-latency: %s\n", screen.error().c_str());
        return 66;
    }
    if (!haveRegion)
        region = Region{0, 0, screen.layout().width, screen.layout().height};
    const std::vector<uint32_t> baseline = screen.sample(region, step);

    const Clock::time_point start = Clock::now();
    const pid_t pid = spawn(command);
    if (pid < 0) {
        std::fprintf(stderr, "paint-latency: cannot start %s\n", command[0]);
        return 69;
    }
    const bool reapCommand = mode == "trigger";
    bool reaped = false;
    for (;;) {
        if (looksLikeNewPicture(baseline, screen.sample(region, step), rule))
            break;
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        if (elapsed.count() > timeoutMs) {
            std::fprintf(stderr, "paint-latency: no picture within %ld ms\n", timeoutMs);
            if (!reapCommand)
                std::printf("timeout %d\n", static_cast<int>(pid));
            return 1;
        }
        if (reapCommand && !reaped)
            reaped = ::waitpid(pid, nullptr, WNOHANG) == pid;
        // Half a millisecond between looks: fine enough for the figures, and
        // it leaves the processors to the viewer being measured.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (reapCommand) {
        if (!reaped)
            ::waitpid(pid, nullptr, 0);
        std::printf("%.1f\n", ms);
    } else {
        std::printf("%.1f %d\n", ms, static_cast<int>(pid));
    }
    return 0;
}

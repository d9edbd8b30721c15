// tesSearchDirectory over a folder of 10,000 files, next to find(1) doing the
// same listing (-maxdepth 1 -type f) on the same folder: the search should
// stay within 1.5 times find's time.
#include "tessel.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Both benchmarks list one shared temporary folder, which the first to run builds before its timed
// loop and which is deleted at normal program exit. The search runs in this process and counts
// entries through its callback, while find is spawned anew on each pass, so process start-up is
// part of its time. Both are judged by wall-clock time, since this process's CPU time would miss
// the child's work.
extern char** environ;

namespace {

class Folder {
public:
    Folder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/tessel-bench-XXXXXX";
        // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
        if (!mkdtemp(pattern.data()))
            std::abort();
        path = pattern;
        for (int i = 0; i < 10000; ++i) {
            const std::string name = path + "/IMG_" + std::to_string(10000 + i) + ".JPG";
            const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0)
                close(fd);
        }
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::string path;
};

const Folder& folder()
{
    static Folder f;
    return f;
}

// Skips the start call (index 0) and the negative end call; a zero result would stop the search.
int64_t countEntry(int32_t index, const char*, uint32_t, uint64_t user)
{
    if (index > 0)
        ++*reinterpret_cast<int64_t*>(user);
    return 1;
}

void searchDirectory(benchmark::State& state)
{
    const auto& f = folder();
    int64_t count = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter reports one listing, not the sum.
        count = 0;
        const TesSearchCallback callback{&countEntry, reinterpret_cast<uint64_t>(&count)};
        // 0x500 is 0x100 (archive) plus 0x400 (read-only): no recursion, and directories are not
        // reported.
        benchmark::DoNotOptimize(tesSearchDirectory(0x500, f.path.c_str(), "*.*", nullptr, &callback));
    }
    state.counters["entries"] = static_cast<double>(count);
}
BENCHMARK(searchDirectory)->Unit(benchmark::kMillisecond)->UseRealTime();

void findMaxdepthOne(benchmark::State& state)
{
    const auto& f = folder();
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        const char* argv[] = {"find", f.path.c_str(), "-maxdepth", "1", "-type", "f", nullptr};
        pid_t pid = 0;
        if (posix_spawnp(&pid, "find", &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
            state.SkipWithError("find could not be started");
            break;
        }
        int status = 0;
        // Waiting inside the loop times find's whole run and reaps the child.
        waitpid(pid, &status, 0);
        posix_spawn_file_actions_destroy(&actions);
    }
}
BENCHMARK(findMaxdepthOne)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// Speed of the metadata library: parse and enumerate one camera JPEG in
// process (beside libexif doing the same), and pelora-exif over a folder of
// camera JPEGs in one process (beside exiv2 -pa and exiftool -n -j).
#include "kestra.h"

#include <benchmark/benchmark.h>
#include <libexif/exif-data.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Measures metadata reading in two ways and reports both as files per second. The in-process
// benchmarks parse one camera file and walk over its entries in every iteration, and the kestra
// one needs a text library attached beforehand. The folder benchmarks start a command line program
// through the shell, all with the same list of files, which is built once on first use.
const std::filesystem::path kSamples = std::filesystem::path(PELORA_SHARED_DIR) / "data" / "exif-samples" / "jpg";
// A typical camera file: 56 entries with a JPEG thumbnail.
const std::string kCameraFile = (kSamples / "Kodak_CX7530.jpg").string();

bool attachTexts() {
    // The attempt is made once per process and its result kept, failure included. A second
    // kesInitialize with a library attached would return -1 and look like a failure.
    static const bool attached = [] {
        for (const char* name : {PELORA_BIN_DIR "/libkes3Enu.so", KESTRA_TEXT_FIXTURE}) {
            if (kesInitialize(&name) == 0) return true;
        }
        return false;
    }();
    return attached;
}

void BM_KestraParseAndEnumerate(benchmark::State& state) {
    if (!attachTexts()) {
        state.SkipWithError("no text library");
        return;
    }
    std::vector<char> name(512), text(65536);
    // The first two limits equal the sizes of the buffers above, which the library fills up to
    // these capacities. Raising one without its buffer would allow writes past the end.
    KesLimits limits{512, 65536, 65536};
    size_t entries = 0;
    for (auto _ : state) {
        // 0x301 is KES_JOB_PARSE with KES_PARSE_THUMBNAIL and KES_PARSE_PLAIN: the thumbnail is
        // kept and numbers come without units.
        int32_t n = kesBegin(0x301, const_cast<char*>(kCameraFile.c_str()));
        // The order is fixed: parsing publishes the entries, KES_JOB_BEGIN sets the limits and the
        // starting point, and KES_JOB_NEXT walks on from there. A file with no entries also counts
        // as failed.
        if (n <= 0 || kesBegin(KES_JOB_BEGIN, &limits) <= 0) {
            state.SkipWithError("parse failed");
            return;
        }
        for (;;) {
            KesTextEntry e{0, 0, name.data(), text.data()};
            int32_t r = kesBegin(KES_JOB_NEXT, &e);
            benchmark::DoNotOptimize(e.Tag);
            // KES_END arrives together with the last entry, so that entry has already been
            // delivered when the loop ends. A negative code ends it too.
            if (r != 0) break;
        }
        entries = size_t(n);
    }
    state.counters["files/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["entries"] = double(entries);
}
BENCHMARK(BM_KestraParseAndEnumerate);

void BM_LibexifParseAndEnumerate(benchmark::State& state) {
    for (auto _ : state) {
        ExifData* data = exif_data_new_from_file(kCameraFile.c_str());
        if (!data) {
            state.SkipWithError("libexif could not read the file");
            return;
        }
        exif_data_foreach_content(data, [](ExifContent* content, void*) {
            exif_content_foreach_entry(content, [](ExifEntry* entry, void*) {
                char value[1024];
                benchmark::DoNotOptimize(exif_entry_get_value(entry, value, sizeof value));
            }, nullptr);
        }, nullptr);
        // Frees the parsed data in every iteration; otherwise memory would grow with the iteration
        // count.
        exif_data_unref(data);
    }
    state.counters["files/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LibexifParseAndEnumerate);

// The camera JPEGs of the samples, listed four times over: a folder of a
// few hundred files.
const std::string& folderArguments(size_t* count) {
    // Filled while the list below is built on the first call, and kept for later calls, which do
    // not run that code again.
    static size_t files = 0;
    static const std::string arguments = [] {
        std::vector<std::string> paths;
        for (const auto& e : std::filesystem::recursive_directory_iterator(kSamples))
            if (e.is_regular_file() && e.path().extension() == ".jpg") paths.push_back(e.path().string());
        // Directory iteration has no fixed order; sorting gives every run the same command line.
        std::sort(paths.begin(), paths.end());
        std::string line;
        for (int round = 0; round < 4; ++round)
            for (const auto& p : paths) {
                // The quotes keep a path with spaces together as one shell argument.
                line += " '" + p + "'";
                ++files;
            }
        return line;
    }();
    *count = files;
    return arguments;
}

void runOverFolder(benchmark::State& state, const std::string& program) {
    size_t files = 0;
    const std::string& arguments = folderArguments(&files);
    // The output is discarded so that the time for displaying it is not measured.
    std::string command = program + arguments + " >/dev/null 2>&1";
    for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
    // One iteration handles the whole list: 400 paths and 5 iterations count as 2000 files.
    state.counters["files/s"] =
        benchmark::Counter(double(files) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Folder_PeloraExif(benchmark::State& state) {
    runOverFolder(state, std::string(PELORA_BIN_DIR) + "/pelora-exif --numbers --text " +
                             (std::filesystem::exists(PELORA_BIN_DIR "/libkes3Enu.so") ? PELORA_BIN_DIR "/libkes3Enu.so"
                                                                                       : KESTRA_TEXT_FIXTURE));
}
// The work happens in child processes, whose processor time is not part of this process's own, so
// the rate is based on wall-clock time.
BENCHMARK(BM_Folder_PeloraExif)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_Folder_Exiv2(benchmark::State& state) {
    runOverFolder(state, "exiv2 -pa");
}
BENCHMARK(BM_Folder_Exiv2)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Folder_Exiftool(benchmark::State& state) {
    runOverFolder(state, "exiftool -n -j");
}
BENCHMARK(BM_Folder_Exiftool)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

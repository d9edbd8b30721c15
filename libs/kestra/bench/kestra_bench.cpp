// Speed of the metadata library over the real camera files: one pass reads
// every file of the sample corpus once (parse and enumerate every entry's
// text), kestra beside libexif doing the same in the same process; and
// pelora-exif over a folder of camera JPEGs in one process (beside exiv2 -pa
// and exiftool -n -j).
#include "kestra.h"

#include <benchmark/benchmark.h>
#include <libexif/exif-data.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kCorpus = std::filesystem::path(PELORA_SHARED_DIR) / "data" / "exif-samples";
const std::filesystem::path kSamples = kCorpus / "jpg";

bool attachTexts()
{
    // The static runs the search once and remembers the outcome, failure included. The built text
    // library is tried first, then the fixture, and the first one that kesInitialize accepts with
    // 0 is used.
    static const bool attached = [] {
        for (const char* name : {PELORA_BIN_DIR "/libkes3Enu.so", KESTRA_TEXT_FIXTURE}) {
            if (kesInitialize(&name) == 0)
                return true;
        }
        return false;
    }();
    return attached;
}

std::string lowerExtension(const std::filesystem::path& p)
{
    std::string e = p.extension().string();
    // The parameter is unsigned char because tolower is undefined for negative values, which a
    // plain char can hold for bytes outside ASCII.
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return e;
}

// The corpus's JPEGs, or every picture of it (JPEG, TIFF, HEIF), sorted.
const std::vector<std::string>& corpus(bool jpegsOnly)
{
    static const auto collect = [](bool jpegs) {
        std::vector<std::string> files;
        // A missing corpus gives an empty list, which the passes report as skipped; the directory
        // iterator would throw instead.
        if (!std::filesystem::exists(kCorpus))
            return files;
        for (const auto& e : std::filesystem::recursive_directory_iterator(kCorpus)) {
            if (!e.is_regular_file())
                continue;
            const std::string ext = lowerExtension(e.path());
            const bool jpeg = ext == ".jpg" || ext == ".jpeg";
            const bool other =
                ext == ".tif" || ext == ".tiff" || ext == ".heic" || ext == ".heif" || ext == ".avif";
            if (jpeg || (!jpegs && other))
                files.push_back(e.path().string());
        }
        // Directory order is unspecified; sorting gives both libraries, and repeated runs, the
        // same sequence of files.
        std::sort(files.begin(), files.end());
        return files;
    };
    // Both lists are built on the first call, whichever is asked for, and returned by reference
    // afterwards. The passes fetch theirs before the timed loop, so the directory walk is not
    // measured.
    static const std::vector<std::string> jpegs = collect(true), all = collect(false);
    return jpegsOnly ? jpegs : all;
}

// Shared by both passes so that their counters compare. files is the length of the list, including
// files a library could not read, and entries is the total of one pass.
void countFiles(benchmark::State& state, size_t files, size_t entries)
{
    // A rate counter is divided by the elapsed time, so it needs the files of all iterations, not
    // those of one pass.
    state.counters["files/s"] =
        benchmark::Counter(double(files) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["files"] = double(files);
    state.counters["entries"] = double(entries);
}

// One pass: every file parsed as the viewer asks (thumbnail kept, plain
// numbers) and every entry's name and text fetched.
void kestraPass(benchmark::State& state, bool jpegsOnly)
{
    if (!attachTexts()) {
        state.SkipWithError("no text library");
        return;
    }
    const auto& files = corpus(jpegsOnly);
    if (files.empty()) {
        state.SkipWithError("no sample pictures");
        return;
    }
    // Allocated once, outside the timed loop, and reused for each entry. The first two limits
    // repeat the buffer sizes, so a change to one must be made to the other.
    std::vector<char> name(512), text(65536);
    KesLimits limits{512, 65536, 65536};
    size_t entries = 0;
    for (auto _ : state) {
        // Reset in each iteration so that the counter reports one pass and does not grow with the
        // iteration count.
        entries = 0;
        for (const std::string& file : files) {
            // The same entry point serves each step, told apart by the job number: open the file
            // and get its entry count, start the enumeration with the limits, then fetch entry by
            // entry. A result of zero or less from the first two skips the file.
            int32_t n = kesBegin(0x301, const_cast<char*>(file.c_str()));
            if (n <= 0 || kesBegin(KES_JOB_BEGIN, &limits) <= 0)
                continue;
            for (;;) {
                KesTextEntry e{0, 0, name.data(), text.data()};
                int32_t r = kesBegin(KES_JOB_NEXT, &e);
                benchmark::DoNotOptimize(e.Tag);
                // Any nonzero result ends the enumeration, whether the entries ran out or
                // something failed.
                if (r != 0)
                    break;
            }
            // Adds the count reported on opening, not the number of texts fetched; libexifPass
            // counts the entries it visits, so the two totals need not match.
            entries += size_t(n);
        }
    }
    countFiles(state, files.size(), entries);
}

// The libexif counterpart of kestraPass, over the same list: it loads each file, visits the
// entries of each content block and formats every value. Files that cannot be loaded are skipped
// but still count towards files/s.
void libexifPass(benchmark::State& state, bool jpegsOnly)
{
    const auto& files = corpus(jpegsOnly);
    if (files.empty()) {
        state.SkipWithError("no sample pictures");
        return;
    }
    size_t entries = 0;
    for (auto _ : state) {
        entries = 0;
        for (const std::string& file : files) {
            ExifData* data = exif_data_new_from_file(file.c_str());
            if (!data)
                continue;
            // The callbacks are C function pointers, so the lambdas capture nothing and the
            // counter travels through both levels as the void pointer.
            exif_data_foreach_content(
                data,
                [](ExifContent* content, void* count) {
                    exif_content_foreach_entry(
                        content,
                        [](ExifEntry* entry, void* count) {
                            char value[1024];
                            // The value is written to a stack buffer and never used, so
                            // DoNotOptimize keeps the formatting work from being dropped.
                            benchmark::DoNotOptimize(exif_entry_get_value(entry, value, sizeof value));
                            ++*static_cast<size_t*>(count);
                        },
                        count);
                },
                &entries);
            // Releases the reference obtained on loading; without it each file would leak in each
            // iteration.
            exif_data_unref(data);
        }
    }
    countFiles(state, files.size(), entries);
}

void BM_CorpusJpegs_Kestra(benchmark::State& state)
{
    kestraPass(state, true);
}
void BM_CorpusJpegs_Libexif(benchmark::State& state)
{
    libexifPass(state, true);
}
void BM_CorpusAll_Kestra(benchmark::State& state)
{
    kestraPass(state, false);
}
void BM_CorpusAll_Libexif(benchmark::State& state)
{
    libexifPass(state, false);
}
BENCHMARK(BM_CorpusJpegs_Kestra)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorpusJpegs_Libexif)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorpusAll_Kestra)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorpusAll_Libexif)->Unit(benchmark::kMillisecond);

// The camera JPEGs of the samples, listed four times over: a folder of a
// few hundred files.
const std::string& folderArguments(size_t* count)
{
    // Filled by the initialiser below during the first call, together with the string; later calls
    // reuse both, so the count always belongs to the arguments returned.
    static size_t files = 0;
    static const std::string arguments = [] {
        std::vector<std::string> paths;
        for (const auto& e : std::filesystem::recursive_directory_iterator(kSamples))
            if (e.is_regular_file() && e.path().extension() == ".jpg")
                paths.push_back(e.path().string());
        std::sort(paths.begin(), paths.end());
        std::string line;
        for (int round = 0; round < 4; ++round)
            for (const auto& p : paths) {
                // Each path brings its own leading space, so a program name can be joined
                // directly; the quotes keep a path with spaces in one piece for the shell.
                line += " '" + p + "'";
                ++files;
            }
        return line;
    }();
    *count = files;
    return arguments;
}

// Times one whole process per iteration, start-up and shell included, with all files on a single
// command line. The command is assembled before the loop and its output discarded, so neither
// string building nor terminal speed is measured.
void runOverFolder(benchmark::State& state, const std::string& program)
{
    size_t files = 0;
    const std::string& arguments = folderArguments(&files);
    std::string command = program + arguments + " >/dev/null 2>&1";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(command.c_str()));
    state.counters["files/s"] =
        benchmark::Counter(double(files) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Folder_PeloraExif(benchmark::State& state)
{
    // Chooses the text library by existence alone, while attachTexts moves on to the fixture when
    // loading fails.
    runOverFolder(state, std::string(PELORA_BIN_DIR) + "/pelora-exif --numbers --text " +
                             (std::filesystem::exists(PELORA_BIN_DIR "/libkes3Enu.so")
                                  ? PELORA_BIN_DIR "/libkes3Enu.so"
                                  : KESTRA_TEXT_FIXTURE));
}
// Wall time is needed here: the work happens in a child process, whose CPU time is not part of
// this process's own, and files/s is derived from the chosen clock. The folder benchmarks fix
// their iteration counts, so each run has a known number of program starts.
BENCHMARK(BM_Folder_PeloraExif)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_Folder_Exiv2(benchmark::State& state)
{
    runOverFolder(state, "exiv2 -pa");
}
BENCHMARK(BM_Folder_Exiv2)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Folder_Exiftool(benchmark::State& state)
{
    runOverFolder(state, "exiftool -n -j");
}
BENCHMARK(BM_Folder_Exiftool)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

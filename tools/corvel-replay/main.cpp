// corvel-replay: runs recorded cursor tracks through the library's sampling
// rule and classifier and prints one line per stroke, for tuning gestures,
// reproducing reports and testing.
//
// Exit status: 0 every stroke replayed, 1 the track file could not be read
// or is malformed, 2 a usage error.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "corvel_app.h"
#include "replay_options.h"
#include "scripted_host.h"
#include "stroke_replay.h"
#include "track_file.h"

namespace {

constexpr const char* kUsage =
    "usage: corvel-replay [--period MS] [--flags N] FILE\n"
    "       corvel-replay --help | --version\n"
    "  FILE       one point per line \"t x y\" (ms since the press, client pixels),\n"
    "             a blank line between strokes, '#' starts a comment; - reads stdin\n"
    "  --period   sampling period, 1 to 64 ms (default 11)\n"
    "  --flags    corInitialize option flags (default 0x100)\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "Prints one line per stroke. Exit status: 0 done, 1 the file cannot be read\n"
    "or is not a track file, 2 usage error.\n";

// Why a track file could not be read, or empty when `text` holds it. The
// whole file is read up front (the classifier needs the complete stroke), so
// its size is bounded: /dev/zero or a runaway pipe must not eat the memory.
std::string readTrackFile(const std::string& name, std::string& text)
{
    const bool fromStdin = name == "-";
    const int fd = fromStdin ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::strerror(errno);
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        if (!fromStdin)
            ::close(fd);
        return "is a directory, not a track file";
    }
    std::string problem;
    size_t lineLength = 0; // of the line being read, to refuse a stream without newlines early
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            problem = std::strerror(errno);
            break;
        }
        if (n == 0)
            break;
        if (text.size() + static_cast<size_t>(n) > corvel::replay::kLargestInput) {
            problem = "larger than " + std::to_string(corvel::replay::kLargestInput >> 20) +
                      " MiB, not a track file";
            break;
        }
        text.append(chunk, static_cast<size_t>(n));
        for (ssize_t i = 0; i < n && problem.empty(); ++i) {
            lineLength = chunk[i] == '\n' ? 0 : lineLength + 1;
            if (lineLength > corvel::replay::kLongestLine)
                problem = "a line longer than " + std::to_string(corvel::replay::kLongestLine) +
                          " characters, not a track file";
        }
        if (!problem.empty())
            break;
    }
    if (!fromStdin)
        ::close(fd);
    return problem;
}

// 0 when everything printed reached standard output, else 1 with the
// reason: a full disk or a closed pipe must not pass for success.
int finishOutput()
{
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return 0;
    std::fprintf(stderr, "corvel-replay: standard output: %s\n", std::strerror(errno));
    return 1;
}

int run(int argc, char** argv)
{
    using namespace corvel;
    std::string problem;
    const auto options = replay::parseOptions(std::vector<std::string>(argv + 1, argv + argc), problem);
    if (!options) {
        std::fprintf(stderr, "corvel-replay: %s\n%s", problem.c_str(), kUsage);
        return 2;
    }
    if (options->help) {
        std::fputs(kUsage, stdout);
        return finishOutput();
    }
    if (options->version) {
        std::printf("corvel-replay %s\n", PELORA_VERSION_TEXT);
        return finishOutput();
    }

    std::string text;
    const std::string& name = options->file;
    if (std::string why = readTrackFile(options->file, text); !why.empty()) {
        std::fprintf(stderr, "corvel-replay: %s: %s\n", name.c_str(), why.c_str());
        return 1;
    }
    const replay::TrackParse parsed = replay::parseTracks(text);
    if (!parsed.file) {
        std::fprintf(stderr, "corvel-replay: %s:%d: %s\n", name.c_str(), parsed.error.line,
                     parsed.error.message.c_str());
        return 1;
    }

    ScriptedHost host;
    auto app = std::make_unique<CCorvelApp>(host);
    const CorInitialization init{options->period, options->flags};
    if (app->initialize(&init) != COR_OK) {
        std::fprintf(stderr, "corvel-replay: the library refuses flags 0x%x (line mode above 3)\n",
                     static_cast<unsigned>(options->flags));
        return 2;
    }
    for (const replay::RecordedStroke& stroke : parsed.file->strokes) {
        const ReplayOutcome outcome = replayTrack(*app, host, stroke.points);
        std::printf("%s\n", replay::formatOutcome(outcome.result).c_str());
    }
    return finishOutput();
}

} // namespace

int main(int argc, char** argv)
{
    // Out of memory is the one exception a replay can meet; say so rather
    // than abort.
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "corvel-replay: %s\n", e.what());
        return 1;
    }
}

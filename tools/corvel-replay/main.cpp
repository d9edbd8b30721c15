// corvel-replay: runs recorded cursor tracks through the library's sampling
// rule and classifier and prints one line per stroke, for tuning gestures,
// reproducing reports and testing.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "corvel_app.h"
#include "replay_options.h"
#include "scripted_host.h"
#include "stroke_replay.h"
#include "track_file.h"

namespace {

// The defaults named here repeat the initial values in ReplayOptions and have to change together
// with them.
constexpr const char* kUsage =
    "usage: corvel-replay FILE [--period MS] [--flags N]\n"
    "  FILE     one point per line \"t x y\" (ms since the press, client pixels),\n"
    "           a blank line between strokes, '#' starts a comment; - reads stdin\n"
    "  --period sampling period, 1 to 64 ms (default 11)\n"
    "  --flags  corInitialize option flags (default 0x100)\n";

} // namespace

// Every failure goes to stderr with exit status 2, which leaves stdout to the outcome lines. The
// whole input is parsed before the first stroke is replayed, so a bad line near the end means no
// outcome is printed at all.
int main(int argc, char** argv)
{
    using namespace corvel;
    std::string problem;
    const auto options = replay::parseOptions(std::vector<std::string>(argv + 1, argv + argc), problem);
    if (!options) {
        std::fprintf(stderr, "corvel-replay: %s\n%s", problem.c_str(), kUsage);
        return 2;
    }

    std::string text;
    if (options->file == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        // Binary mode hands the bytes over unchanged; the parser deals with carriage returns
        // itself.
        std::ifstream in(options->file, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "corvel-replay: cannot read %s\n", options->file.c_str());
            return 2;
        }
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const replay::TrackParse parsed = replay::parseTracks(text);
    if (!parsed.file) {
        // Standard input appears under the name "-", as in "-:1: expected three integers".
        std::fprintf(stderr, "corvel-replay: %s:%d: %s\n", options->file.c_str(), parsed.error.line,
                     parsed.error.message.c_str());
        return 2;
    }

    ScriptedHost host;
    auto app = std::make_unique<CCorvelApp>(host);
    const CorInitialization init{options->period, options->flags};
    if (app->initialize(&init) != COR_OK) {
        // The message can blame the flags alone because parseOptions has already held the period
        // to 1 to 64.
        std::fprintf(stderr, "corvel-replay: the library refuses flags 0x%x (line mode above 3)\n",
                     static_cast<unsigned>(options->flags));
        return 2;
    }
    // One app and one host serve all strokes in file order, so the nth output line belongs to the
    // nth stroke. A file without strokes prints nothing and still exits with 0.
    for (const replay::RecordedStroke& stroke : parsed.file->strokes) {
        const ReplayOutcome outcome = replayTrack(*app, host, stroke.points);
        std::printf("%s\n", replay::formatOutcome(outcome.result).c_str());
    }
    return 0;
}

// Command line of corvel-replay: FILE [--period MS] [--flags N], --help, --version.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "corvel.h"

namespace corvel::replay {

struct ReplayOptions {
    bool help = false;    // --help / -h: print the usage and stop
    bool version = false; // --version: print the version and stop
    std::string file;
    int32_t period = 11;
    int32_t flags = 0x100; // straight-line detection, as the viewer's default settings
};

// Numbers are decimal or 0x-hexadecimal; the period must be 1 to 64 (the
// library would quietly use 11 for anything else, and the replay's clock
// must match its timer). On failure, `error` says why.
std::optional<ReplayOptions> parseOptions(const std::vector<std::string>& arguments, std::string& error);

// "number=N error=E type=T changes=C samples=S swapped=W coef=c0,c1,c2,c3"
std::string formatOutcome(const CorResult& result);

} // namespace corvel::replay

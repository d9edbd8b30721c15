/*
 * Turns the command line into the settings of one replay, and a replay's result into the line that
 * is printed. The arguments are walked once from left to right, and the first one that does not
 * fit ends the walk with a message in `error` and no options. Numeric values go through a strict
 * 64-bit parse first and are checked against their range before being narrowed.
 */
#include "replay_options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "corvel.h"

namespace corvel::replay {

namespace {

// The whole text must be a number: "12ms" leaves characters behind and is refused. Base 0 lets the
// prefix choose the base, so "0x100" gives 256.
std::optional<int64_t> parseNumber(const std::string& text)
{
    // strtoll turns an empty text into 0 with nothing left over, which would pass the check below.
    if (text.empty())
        return std::nullopt;
    // strtoll sets errno on overflow but does not clear it on success, so a stale value would
    // refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0')
        return std::nullopt;
    return value;
}

} // namespace

std::optional<ReplayOptions> parseOptions(const std::vector<std::string>& arguments, std::string& error)
{
    ReplayOptions options;
    bool haveFile = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Asking for help or the version answers only that, whatever else
        // the line holds.
        if (argument == "--help" || argument == "-h") {
            // A fresh object drops the settings gathered so far, and the arguments after this one
            // are not looked at.
            ReplayOptions asked;
            asked.help = true;
            return asked;
        }
        if (argument == "--version") {
            ReplayOptions asked;
            asked.version = true;
            return asked;
        }
        if (argument == "--period" || argument == "--flags") {
            if (i + 1 >= arguments.size()) {
                error = argument + " needs a value";
                return std::nullopt;
            }
            // Stepping `i` here keeps the value from being taken for the file name on the next
            // round.
            const auto value = parseNumber(arguments[++i]);
            if (argument == "--period") {
                if (!value || *value < 1 || *value > 64) {
                    error = "--period must be 1 to 64 milliseconds";
                    return std::nullopt;
                }
                options.period = static_cast<int32_t>(*value);
            } else {
                // Both signed and unsigned spellings are accepted. 0x80008003 lies above
                // INT32_MAX, so the cast goes through uint32_t to keep its 32 bits.
                if (!value || *value < INT32_MIN || *value > UINT32_MAX) {
                    error = "--flags must be a 32-bit number";
                    return std::nullopt;
                }
                options.flags = static_cast<int32_t>(static_cast<uint32_t>(*value));
            }
        } else if (!haveFile && (argument.empty() || argument[0] != '-' || argument == "-")) {
            options.file = argument;
            haveFile = true;
        } else {
            error = "unexpected argument " + argument;
            return std::nullopt;
        }
    }
    if (!haveFile) {
        error = "no track file given";
        return std::nullopt;
    }
    return options;
}

std::string formatOutcome(const CorResult& r)
{
    char line[512];
    // The tool test matches this line with a regular expression, so the two must change together.
    std::snprintf(line, sizeof line,
                  "number=%d error=%d type=%d changes=%d samples=%d swapped=%d coef=%.6g,%.6g,%.6g,%.6g",
                  r.number, r.error, r.type, r.changeCount, r.sampleCount, r.swapped, r.coef[0], r.coef[1],
                  r.coef[2], r.coef[3]);
    return line;
}

} // namespace corvel::replay

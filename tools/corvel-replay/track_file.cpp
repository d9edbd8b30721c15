/*
 * Reads a track text in a single pass, cutting one line at a time off the front. Points gather in
 * `current` until a blank line or the end of the text moves them into the file as a stroke.
 * Comments gather in `pendingName` until the next stroke's first point takes them as its name. The
 * first bad line ends the parse with its number, and the strokes read before it are not returned.
 */
#include "track_file.h"

#include <charconv>
#include <string>

namespace corvel::replay {

namespace {

// 24 * 60 * 60 * 1000 ms. The error message below repeats the number as text.
constexpr int64_t kLongestTime = 86'400'000;

// Counting '\r' as blank lets files with CRLF line ends separate their strokes too.
bool isBlank(std::string_view line)
{
    return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

// Reads the next whitespace-separated integer, or nothing.
std::optional<int64_t> nextNumber(std::string_view& rest)
{
    const size_t start = rest.find_first_not_of(" \t\r");
    if (start == std::string_view::npos)
        return std::nullopt;
    rest.remove_prefix(start);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    // Overflow comes back as an error, and a number must end at a blank or at the end of the line,
    // so "1.5" and "2x" fail. The end is compared first because `end` may point just past the
    // view, where it must not be read.
    if (error != std::errc() ||
        (end != rest.data() + rest.size() && *end != ' ' && *end != '\t' && *end != '\r'))
        return std::nullopt;
    rest.remove_prefix(static_cast<size_t>(end - rest.data()));
    return value;
}

} // namespace

TrackParse parseTracks(std::string_view text)
{
    TrackFile file;
    RecordedStroke current;
    std::string pendingName;
    int lineNumber = 0;
    // Skipping an empty stroke lets several blank lines in a row, or blank lines at either end,
    // count as one separator.
    auto finishStroke = [&] {
        if (!current.points.empty())
            file.strokes.push_back(std::move(current));
        current = RecordedStroke{};
    };

    while (!text.empty()) {
        ++lineNumber;
        const size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        if (line.size() > kLongestLine)
            return {std::nullopt,
                    {lineNumber, "line longer than " + std::to_string(kLongestLine) + " characters"}};
        // Without the npos case a last line lacking its newline would remove npos + 1 = 0
        // characters and the loop would never end.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);

        if (isBlank(line)) {
            // A comment block set apart by a blank line names no stroke.
            if (current.points.empty())
                pendingName.clear();
            finishStroke();
            continue;
        }
        // The line is known not to be blank, so `first` is a valid index.
        const size_t first = line.find_first_not_of(" \t");
        if (line[first] == '#') {
            std::string_view comment = line.substr(first + 1);
            const size_t start = comment.find_first_not_of(" \t");
            comment = start == std::string_view::npos ? std::string_view{} : comment.substr(start);
            while (!comment.empty() && (comment.back() == '\r' || comment.back() == ' '))
                comment.remove_suffix(1);
            // Only comments before a stroke name it.
            if (current.points.empty() && !comment.empty()) {
                if (!pendingName.empty())
                    pendingName += ' ';
                pendingName.append(comment);
            }
            continue;
        }

        std::string_view rest = line;
        // Each call takes its number off the front of `rest`, so the order of the calls is the
        // order of the columns. A fourth number stays in `rest` and fails the blank check.
        const auto time = nextNumber(rest);
        const auto x = nextNumber(rest);
        const auto y = nextNumber(rest);
        if (!time || !x || !y || !isBlank(rest))
            return {std::nullopt, {lineNumber, "expected three integers \"t x y\""}};
        if (*time < 0 || *time > kLongestTime)
            return {std::nullopt, {lineNumber, "time outside 0 to 86400000 ms"}};
        if (*x < INT32_MIN || *x > INT32_MAX || *y < INT32_MIN || *y > INT32_MAX)
            return {std::nullopt, {lineNumber, "coordinate outside the 32-bit range"}};
        // Equal times are allowed, and each stroke starts its clock anew.
        if (!current.points.empty() && *time < current.points.back().time)
            return {std::nullopt, {lineNumber, "time goes backwards within a stroke"}};
        if (current.points.empty()) {
            current.name = std::move(pendingName);
            // A moved-from string has no guaranteed content, so it is cleared before the next
            // comments are added.
            pendingName.clear();
        }
        current.points.push_back(TrackPoint{*time, static_cast<int32_t>(*x), static_cast<int32_t>(*y)});
    }
    // The last stroke need not be followed by a blank line.
    finishStroke();
    return {std::move(file), {}};
}

} // namespace corvel::replay

// Recorded cursor tracks: a text file with one point per line, "t x y"
// (milliseconds since the press, client pixels), strokes separated by blank
// lines. A line starting with '#' is a comment; the comments right
// before a stroke's first point name it. Times within a stroke must not decrease.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stroke_replay.h"

namespace corvel::replay {

struct RecordedStroke {
    std::string name; // the comment lines before it, joined by spaces ("" if none)
    std::vector<TrackPoint> points;
};

struct TrackFile {
    std::vector<RecordedStroke> strokes;
};

struct TrackError {
    int line = 0; // 1-based
    std::string message;
};

// A point line is a few dozen characters; a far longer "line" is not a track
// (a binary file, or a stream without newlines) and is refused at once.
inline constexpr size_t kLongestLine = 4096;
// The largest track file read: hours of strokes at one point per
// millisecond stay well under it.
inline constexpr size_t kLargestInput = 64u << 20;

// Parses the whole text; on the first bad line returns its number and why.
// Numbers are decimal integers: times 0 to 86,400,000 (a day), coordinates
// within int32; lines at most kLongestLine characters.
struct TrackParse {
    std::optional<TrackFile> file;
    TrackError error;
};
TrackParse parseTracks(std::string_view text);

} // namespace corvel::replay

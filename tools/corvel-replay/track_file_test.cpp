// The track format, the replay clock and the tool on the bundled samples.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include "replay_options.h"
#include "track_file.h"

namespace corvel::replay {
namespace {

TEST(TrackFile, ParsesStrokesNamesAndBlankLines)
{
    // "# header" is followed by a blank line and so must not end up in the name "arch". The points
    // mix leading blanks, tabs and a carriage return, and the two blank lines between the strokes
    // must not produce an empty one.
    const auto parsed =
        parseTracks("# header\n\n# arch\n0 10 20\n 11\t30 -5 \r\n\n\n# circle\n# clockwise\n3 1 2\n");
    ASSERT_TRUE(parsed.file);
    const auto& strokes = parsed.file->strokes;
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_EQ(strokes[0].name, "arch");
    ASSERT_EQ(strokes[0].points.size(), 2u);
    EXPECT_EQ(strokes[0].points[1].time, 11);
    EXPECT_EQ(strokes[0].points[1].x, 30);
    EXPECT_EQ(strokes[0].points[1].y, -5);
    EXPECT_EQ(strokes[1].name, "circle clockwise");
    // An empty text is a valid file without strokes, not an error.
    EXPECT_TRUE(parseTracks("").file->strokes.empty());
}

TEST(TrackFile, RejectsBadLinesWithTheirNumber)
{
    struct Case {
        const char* text;
        int line;
    } cases[] = {
        {"0 1\n", 1},
        {"0 1 2 3\n", 1},
        {"0 1 2\n\nx 1 2\n", 3},
        {"0 1.5 2\n", 1},
        {"-1 1 2\n", 1},
        {"86400001 1 2\n", 1},
        {"0 2147483648 0\n", 1},
        {"0 0 -2147483649\n", 1},
        {"5 0 0\n4 0 0\n", 2},
        {"0 99999999999999999999999 0\n", 1},
        {"0 1 2x\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parseTracks(c.text);
        EXPECT_FALSE(parsed.file);
        EXPECT_EQ(parsed.error.line, c.line);
    }
    // The outermost coordinates themselves are still accepted.
    EXPECT_TRUE(parseTracks("0 -2147483648 2147483647\n").file);
}

TEST(Replay, CursorIsAtTheLastPointRecordedAtOrBeforeEachTick)
{
    // Ticks at 11, 22, 33, 44 (release at 44): the cursor is at the point of
    // time 5, 22, 30 and 44; a point at exactly a tick's time counts.
    const std::vector<TrackPoint> track = {{5, 0, 0},   {20, 3, 0},  {22, 10, 0},
                                           {30, 20, 0}, {40, 25, 0}, {44, 40, 0}};
    ScriptedHost host;
    CCorvelApp app(host);
    const ReplayOutcome outcome = replayTrack(app, host, track);
    ASSERT_EQ(outcome.result.sampleCount, 4);
    // The tick at 11 finds the point of time 5, and the tick at 33 finds that of time 30, as the
    // next one comes at 40. The points at 20 and 40 fall between ticks and are overtaken, so their
    // x values 3 and 25 must not show up.
    const int32_t expected[] = {0, 10, 20, 40};
    for (int i = 0; i < 4; ++i) {
        CorSamplingPosition position{};
        app.getSamplingPosition(i, &position);
        EXPECT_EQ(position.x, expected[i]);
    }
    // Before the first recorded time the cursor is at the first point.
    const std::vector<TrackPoint> late = {{30, 7, 7}, {33, 50, 7}};
    replayTrack(app, host, late);
    CorSamplingPosition first{};
    app.getSamplingPosition(0, &first);
    EXPECT_EQ(first.x, 7);
    EXPECT_EQ(first.count, 2);
}

// Once overflowed a 64-bit square in the closed-stroke test.
TEST(Replay, ExtremeCoordinatesFromTheFuzzCorpus)
{
    std::ifstream in(std::string(PELORA_SOURCE_DIR) +
                     "/tools/corvel-replay/fuzz_corpus/extreme_coordinates.txt");
    std::stringstream text;
    text << in.rdbuf();
    const auto parsed = parseTracks(text.str());
    ASSERT_TRUE(parsed.file);
    // If the corpus file cannot be opened, the text is empty and still parses, so it is this count
    // that catches it.
    ASSERT_EQ(parsed.file->strokes.size(), 2u);
    ScriptedHost host;
    CCorvelApp app(host);
    // Both strokes run through one app and host, the second right after the first.
    const ReplayOutcome zigzag = replayTrack(app, host, parsed.file->strokes[0].points);
    EXPECT_EQ(zigzag.result.error, COR_OK);
    // A stroke that matches no supported shape is still a successful replay: the error stays
    // COR_OK and only the type tells.
    EXPECT_EQ(zigzag.result.type, COR_TYPE_UNSUPPORTED);
    EXPECT_EQ(zigzag.result.changeCount, 6);
    const ReplayOutcome huge = replayTrack(app, host, parsed.file->strokes[1].points);
    EXPECT_EQ(huge.result.error, COR_OK);
    EXPECT_EQ(huge.result.type, 513);
}

TEST(Options, PeriodFlagsAndFile)
{
    std::string error;
    const auto defaults = parseOptions({"tracks.txt"}, error);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->period, 11);
    EXPECT_EQ(defaults->flags, 0x100);
    // Options may stand on either side of the file name. The flags value has its top bit set and
    // is stored in a signed field, hence the comparison as unsigned below.
    const auto set = parseOptions({"--flags", "0x80008003", "tracks.txt", "--period", "20"}, error);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->file, "tracks.txt");
    EXPECT_EQ(set->period, 20);
    EXPECT_EQ(static_cast<uint32_t>(set->flags), 0x80008003u);
    // The first entry spells out its type because the nested braces alone give the loop nothing to
    // deduce from. The entries cover a missing file, a second file, a missing value, the periods
    // just outside 1 to 64, a flags value one past 32 bits, a word in place of a number and an
    // unknown option.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{},
                                                {"a", "b"},
                                                {"a", "--period"},
                                                {"a", "--period", "0"},
                                                {"a", "--period", "65"},
                                                {"a", "--flags", "0x100000000"},
                                                {"a", "--flags", "ten"},
                                                {"--verbose", "a"}}) {
        EXPECT_FALSE(parseOptions(bad, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(Options, OutcomeLine)
{
    // Six significant digits are kept, so 1234567 is rounded to 1.23457e+06. Of the eight
    // coefficients only the first four are printed.
    CorResult result{7, -580, -1, 2, 31, 1, {1.5, -0.25, 1234567.0, 1e-9, 0, 0, 0, 0}};
    EXPECT_EQ(formatOutcome(result),
              "number=7 error=-580 type=-1 changes=2 samples=31 swapped=1 coef=1.5,-0.25,1.23457e+06,1e-09");
}

// Runs the built tool through the shell and returns what it printed. The redirection at the end
// brings in standard error, where the tool writes its messages, but in a compound command it
// applies to the last command only. The exit status is not reported, and a failed popen gives an
// empty string.
std::string runTool(const std::string& arguments)
{
    const std::string command = std::string(PELORA_BIN_DIR) + "/corvel-replay " + arguments + " 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        // A line longer than the buffer arrives in pieces, which the appending joins again.
        while (std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        pclose(pipe);
    }
    return output;
}

// Every bundled sample stroke classifies as the shape code in its name.
TEST(Tool, ClassifiesTheBundledSamplesAsNamed)
{
    const std::string path = std::string(PELORA_SOURCE_DIR) + "/samples/strokes/shapes.txt";
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const auto parsed = parseTracks(text.str());
    ASSERT_TRUE(parsed.file);
    // As an unreadable file would parse to no strokes, this also keeps the loop below from passing
    // without checking anything.
    ASSERT_GE(parsed.file->strokes.size(), 26u);

    // The tool prints one line per stroke in file order, so its output can be paired with the
    // strokes parsed here from the same file. The quotes keep a path with blanks in one argument.
    std::stringstream output(runTool("'" + path + "'"));
    const std::regex format(
        R"(^number=(\d+) error=(-?\d+) type=(-?\d+) changes=\d+ samples=\d+ swapped=[01] coef=[^,]+,[^,]+,[^,]+,[^,]+$)");
    const std::regex named(R"(^type (\d+):)");
    std::string line;
    for (const RecordedStroke& stroke : parsed.file->strokes) {
        SCOPED_TRACE(stroke.name);
        ASSERT_TRUE(std::getline(output, line));
        // The matches point into `line` and `stroke.name` rather than copying them, so they must
        // be read before `line` is filled again.
        std::smatch result, name;
        ASSERT_TRUE(std::regex_match(line, result, format)) << line;
        ASSERT_TRUE(std::regex_search(stroke.name, name, named));
        EXPECT_EQ(result[2], "0");
        EXPECT_EQ(result[3], name[1]);
    }
    // Nothing may follow the last stroke's line, neither a further result nor an error message.
    EXPECT_FALSE(std::getline(output, line));
}

TEST(Tool, ReportsUsageAndBadInput)
{
    EXPECT_NE(runTool("").find("usage: corvel-replay"), std::string::npos);
    EXPECT_NE(runTool("/no/such/file").find("/no/such/file: No such file or directory"), std::string::npos);
    // Empty input is a valid track file, so the run gets as far as the library, which refuses the
    // flags. /dev/null also keeps the tool from waiting for a terminal.
    EXPECT_NE(runTool("- --flags 4 < /dev/null").find("line mode"), std::string::npos);
    EXPECT_NE(
        runTool("- < /dev/null; printf 'a b c\\n' | " + std::string(PELORA_BIN_DIR) + "/corvel-replay -")
            .find("-:1: expected three integers"),
        std::string::npos);
}

} // namespace
} // namespace corvel::replay

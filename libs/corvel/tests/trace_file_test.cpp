// Trace files: written per analysed stroke into the temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "stroke_generator.h"
#include "test_support.h"

namespace corvel::testing {
namespace {

namespace fs = std::filesystem;

// Function handed to differentiate through the request in CurveSlopesUseTheSelectedStencil; the
// context pointer is not needed.
double square(double x, void*)
{
    return x * x;
}

// Points TMPDIR at a fresh folder for the test and removes it afterwards.
class TraceFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = std::getenv("TMPDIR");
        // An unset and an empty TMPDIR are both stored as an empty string, and TearDown unsets the
        // variable in either case.
        previous_ = base ? base : "";
        // mkdtemp replaces the X characters in place, so the template must be a writable string;
        // afterwards it holds the real folder name. The variable is changed only once the folder
        // exists.
        std::string pattern = (fs::path(base && *base ? base : "/tmp") / "corvel-trace-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        ::setenv("TMPDIR", folder_.c_str(), 1);
    }
    void TearDown() override
    {
        if (previous_.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", previous_.c_str(), 1);
        fs::remove_all(folder_);
    }

    // Returns the text of each file in the folder. Directory order is unspecified, so a test that
    // reads several files must tell them apart by content, not by index.
    std::vector<std::string> traces() const
    {
        std::vector<std::string> texts;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            // rfind with position 0 can match only at the start, which makes this a prefix test.
            // EXPECT is used because ASSERT cannot return from a function with a value.
            EXPECT_EQ(entry.path().filename().string().rfind("COR", 0), 0u);
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            texts.push_back(text.str());
        }
        return texts;
    }

    // getline drops the line ends, so a text ending in two newlines yields one empty string as its
    // last line.
    static std::vector<std::string> linesOf(const std::string& text)
    {
        std::vector<std::string> lines;
        std::stringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    fs::path folder_;
    std::string previous_;
};

TEST_F(TraceFiles, LineStrokeHasChordTableAndSummaryOnly)
{
    Corvel corvel(COR_FLAG_TRACE | COR_FLAG_STRAIGHT);
    const std::vector<Point> positions = {{100, 200}, {110, 200}, {120, 200}, {130, 201},
                                          {140, 201}, {150, 202}, {160, 202}, {170, 202}};
    const ReplayOutcome outcome = corvel.run(positions);
    ASSERT_EQ(outcome.result.type, 0);
    const auto files = traces();
    ASSERT_EQ(files.size(), 1u);
    const auto lines = linesOf(files[0]);
    // Two heading lines, seven chords between the eight samples, then a blank line, the summary
    // and the blank line that ends the file.
    ASSERT_EQ(lines.size(), 2u + 7u + 3u);
    EXPECT_EQ(lines[0], "Sampling point");
    EXPECT_EQ(lines[1], "x, y, a, b, changing point");
    EXPECT_EQ(lines[2], " 100,  200, 0.00000000, 200.00000000, _");
    // Each row describes the chord to the next sample as y = a x + b: from (120, 200) to (130,
    // 201), a is 0.1 and b is 200 - 0.1 * 120 = 188.
    EXPECT_EQ(lines[4], " 120,  200, 0.10000000, 188.00000000, _");
    EXPECT_EQ(lines[9], "");
    EXPECT_EQ(lines[10], "Number = 1 : Type = 0 : Changing point = 0 : Sampling count = 8 : Error = 0");
    EXPECT_EQ(files[0].find("degree"), std::string::npos);
    EXPECT_EQ(files[0].substr(files[0].size() - 2), "\n\n");
}

TEST_F(TraceFiles, VerticalChordsListTheirEnds)
{
    Corvel corvel(COR_FLAG_TRACE);
    corvel.run(std::vector<Point>{{100, 100}, {110, 100}, {110, 120}, {130, 120}});
    const auto lines = linesOf(traces().at(0));
    // The second chord runs from (110, 100) to (110, 120) and has no finite slope, so the a and b
    // columns carry its two y values instead.
    EXPECT_EQ(lines[3], " 110,  100, 100.00000000, 120.00000000, _");
}

TEST_F(TraceFiles, ClosedStrokeListsOneRowMoreThanSamples)
{
    Corvel corvel(COR_FLAG_TRACE);
    const ReplayOutcome outcome = corvel.run(trace(circle(250, 250, 100, 0, true), 10));
    ASSERT_EQ(outcome.result.type, 128);
    const std::string text = traces().at(0);
    const auto lines = linesOf(text);
    int rows = 0, marks = 0;
    // Rows start after the two headings and end at the blank line before the next section; a star
    // in the last column marks a changing point.
    for (size_t i = 2; i < lines.size() && !lines[i].empty(); ++i) {
        ++rows;
        marks += lines[i].back() == '*';
    }
    // A closed stroke has two rows more than an open one with as many samples, which lists one
    // fewer than its samples.
    EXPECT_EQ(rows, outcome.result.sampleCount + 1);
    EXPECT_EQ(marks, 4);
}

TEST_F(TraceFiles, CurveSlopesUseTheSelectedStencil)
{
    // y = 300 - 100 (1 - s^2): the 3-point stencil is exact for a quadratic,
    // the 2-point backward difference lags by a quarter step.
    Corvel corvel(COR_FLAG_TRACE);
    const auto arch = trace(parabola(100, 400, 300, 100), 10);
    corvel.run(arch);
    // This call matters for its side effect: the engine keeps the stencil selected here, and the
    // second run of the same arch then uses it for its slopes.
    CorDerivativeRequest request{0.0, 2, 0.5, square, nullptr};
    corvel.app.differentiate(&request);
    corvel.run(arch);

    std::vector<double> exact, lagging;
    for (const std::string& text : traces()) {
        const auto lines = linesOf(text);
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i] != "2-th degree equation")
                continue;
            ASSERT_EQ(lines[i + 1], "point, a, b, c, d, result");
            for (size_t row = i + 2; row < i + 4; ++row) {
                int x;
                double a, b, c, d, slope;
                // All six columns must parse; a changed row format stops the test here rather than
                // comparing unset numbers.
                ASSERT_EQ(std::sscanf(lines[row].c_str(), "%d, %lf, %lf, %lf, %lf, %lf", &x, &a, &b, &c, &d,
                                      &slope),
                          6);
                EXPECT_EQ(d, 0.0);
                // The printed coefficients carry 8 decimals; the stencils differ
                // by a / 2 (about 0.002 here).
                const bool firstStroke = text.find("Number = 1 ") != std::string::npos;
                const double error = slope - (2 * a * x + b);
                // A backward difference with step h on a x² + b x + c gives 2 a x + b - a h, so h
                // = 0.5 leaves -0.5 a. With a near 0.0044 that is about -0.0022, well outside the
                // tolerance, so the two stencils cannot be confused.
                EXPECT_NEAR(error, firstStroke ? 0.0 : -0.5 * a, 1e-4);
                (firstStroke ? exact : lagging).push_back(error);
            }
        }
    }
    // Two slope rows per stroke; without these counts the test would also pass if no equation
    // section were found.
    EXPECT_EQ(exact.size(), 2u);
    EXPECT_EQ(lagging.size(), 2u);
}

TEST_F(TraceFiles, TolerantStrokesLeaveOnlyTheSummary)
{
    Corvel corvel(static_cast<int32_t>(COR_FLAG_TRACE | COR_FLAG_TOLERANT));
    corvel.run(trace(parabola(100, 400, 300, 100), 10));
    const auto files = traces();
    ASSERT_EQ(files.size(), 1u);
    // The file opens with the blank line before the summary, so no chord table was written. The
    // match stops before the sample count, which is not fixed here.
    EXPECT_EQ(files[0].rfind("\nNumber = 1 : Type = 2 : Changing point = 1 : Sampling count = ", 0), 0u);
}

TEST_F(TraceFiles, OnlyCleanlyStoppedStrokesAreTraced)
{
    Corvel corvel(COR_FLAG_TRACE);
    corvel.run(still(Point{5, 5}, 300)); // -502
    std::vector<Point> full;
    for (int i = 0; i < 270; ++i)
        full.push_back(Point{i * 7, 0});
    corvel.run(full); // -501
    EXPECT_TRUE(traces().empty());

    // A turn in the wrong place is rejected before any slope is evaluated.
    const ReplayOutcome misplaced = corvel.run(trace(polyline({{100, 300}, {160, 100}, {400, 300}}), 10));
    ASSERT_EQ(misplaced.result.error, COR_ERROR_TURN);
    const auto files = traces();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].find("degree"), std::string::npos);
    // A rejected stroke still leaves a trace, with type -1. Its number is 3 because the two
    // strokes above were counted although they wrote no file.
    EXPECT_NE(files[0].find("Number = 3 : Type = -1 : Changing point = 1"), std::string::npos);

    // Switching tracing off stops the writing.
    const CorInitialization off{11, 0};
    corvel.app.initialize(&off);
    corvel.run(trace(line(100, 100, 300, 300), 10));
    // Still the one file from the rejected stroke, so the last run added none.
    EXPECT_EQ(traces().size(), 1u);
}

} // namespace
} // namespace corvel::testing

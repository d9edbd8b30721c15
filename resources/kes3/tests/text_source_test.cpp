// The text source reader: what it makes of strings and templates, and that a
// broken source is refused with the line at fault rather than shipped short.
#include "text_source.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace pelora::kes3;

// ADD_FAILURE only records the failure, since a function that returns a value cannot use the
// ASSERT macros. The empty source returned then fails the caller's size check, which has to be an
// ASSERT because the entries are indexed right after it.
TextSource parsed(const std::string& text)
{
    auto result = parseTextSource(text);
    if (auto* error = std::get_if<SourceError>(&result)) {
        ADD_FAILURE() << "line " << error->line << ": " << error->message;
        return {};
    }
    return std::get<TextSource>(std::move(result));
}

// A template whose parts are given as (length, text); the text goes in
// verbatim.
std::string form(uint32_t id, const std::vector<std::pair<uint32_t, std::string>>& parts)
{
    std::string text = "@@ HTML_FORM " + std::to_string(id) + "\n";
    for (size_t i = 0; i < parts.size(); ++i) {
        text += "@@ part " + std::to_string(i) + " length " + std::to_string(parts[i].first) + "\n";
        // An absent part gets no text line at all, so its header is followed directly by the next
        // header.
        if (!parts[i].second.empty())
            text += parts[i].second + "\n";
    }
    return text + "@@ end\n";
}

// The length counts the closing NUL, so "x" with length 2 is exactly full and needs no padding.
std::vector<std::pair<uint32_t, std::string>> elevenParts()
{
    return std::vector<std::pair<uint32_t, std::string>>(11, {2, "x"});
}

TEST(TextSource, StringsAreSortedUnescapedAndKeepQuotedBlanks)
{
    // The identifiers are given in descending order to show the sorting. One blank, one tab or
    // several tabs may separate identifier and text. Unquoted text loses its trailing blanks and
    // carriage return, while quotes keep the blank after "fired,".
    const TextSource source = parsed("# comment\n"
                                     "0xFF44\t\"Flash fired, \"\n"
                                     "\n"
                                     "0x010F\t\tMake  \r\n"
                                     "0x0001 a\\tb\\nc\\\\d \\\"e\\\"\n");
    ASSERT_EQ(source.strings.size(), 3u);
    EXPECT_EQ(source.strings[0].id, 0x0001);
    EXPECT_EQ(source.strings[0].text, "a\tb\nc\\d \"e\"");
    EXPECT_EQ(source.strings[1].id, 0x010F);
    EXPECT_EQ(source.strings[1].text, "Make");
    EXPECT_EQ(source.strings[2].text, "Flash fired, ");
}

TEST(TextSource, TemplatePartsArePaddedBeforeTheirLineBreaks)
{
    auto parts = elevenParts();
    parts[0] = {8, "<a>\n"}; // a trailing line break: blanks go before it
    parts[1] = {6, "%s"};    // no line break: blanks at the end
    parts[8] = {0, ""};      // absent
    parts[9] = {3, "%s"};    // exactly full
    const TextSource source = parsed(form(64000, parts));
    ASSERT_EQ(source.templates.size(), 1u);
    const SourceTemplate& t = source.templates[0];
    EXPECT_EQ(t.type, "HTML_FORM");
    EXPECT_EQ(t.id, 64000u);
    EXPECT_EQ(t.lengths, (std::vector<uint32_t>{8, 6, 2, 2, 2, 2, 2, 2, 0, 3, 2}));
    // The counts are spelled out because a literal would otherwise end at its first NUL. Part 0 is
    // 3 characters, 3 blanks, the line break and the NUL, 8 in all. Part 8 has length 0 and adds
    // no bytes, not even a NUL.
    const std::string expected = std::string("<a>   \n\0", 8) + std::string("%s   \0", 6) +
                                 std::string("x\0", 2) + std::string("x\0", 2) + std::string("x\0", 2) +
                                 std::string("x\0", 2) + std::string("x\0", 2) + std::string("x\0", 2) +
                                 std::string("%s\0", 3) + std::string("x\0", 2);
    EXPECT_EQ(t.bytes, expected);
}

TEST(TextSource, BrokenSourcesNameTheLineAtFault)
{
    auto tooLong = elevenParts();
    // Three characters and the NUL need 4 bytes, one more than the length allows.
    tooLong[3] = {3, "abc"};
    auto absentWithText = elevenParts();
    absentWithText[8] = {0, "x"};
    auto outOfOrder = form(1, elevenParts());
    outOfOrder.replace(outOfOrder.find("part 4 "), 7, "part 5 ");

    // A fault in a part is reported at its header, not its text: part 3 gives 2 + 2 * 3 = 8. A
    // duplicate is reported where the second definition starts, and a missing end at the last line
    // present, 23, once the 7 characters of the end mark are cut off.
    const struct {
        const char* what;
        std::string text;
        int line;
    } cases[] = {
        {"no identifier", "Make\n", 1},
        {"identifier too wide", "0x10000\tMake\n", 1},
        {"decimal identifier", "271\tMake\n", 1},
        {"no text", "0x010F\n", 1},
        {"empty quoted text", "0x010F\t\"\"\n", 1},
        {"unknown escape", "# x\n0x010F\tMa\\ke\n", 2},
        {"defined twice", "0x010F\tMake\n0x010F\tMaker\n", 2},
        {"part longer than its length", form(1, tooLong), 8},
        {"absent part with text", form(1, absentWithText), 18},
        {"parts out of order", outOfOrder, 10},
        {"no end", form(1, elevenParts()).substr(0, form(1, elevenParts()).size() - 7), 23},
        {"template defined twice", form(1, elevenParts()) + form(1, elevenParts()), 25},
        {"bad template head", "@@ HTML_FORM\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = parseTextSource(c.text);
        const auto* error = std::get_if<SourceError>(&result);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->line, c.line) << error->message;
    }
}

} // namespace

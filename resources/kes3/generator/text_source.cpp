/*
 * Parses a language's text source into sorted strings and templates, or into the first error with
 * its line number. Parser splits the text into lines and moves one cursor, at_, through them; run
 * hands each line to parseString or parseTemplate, which advance the cursor past what they
 * consumed. A failing step stores the error through fail and returns false, and the callers pass
 * that up to run. Lines are views into the caller's text, which must outlive the parse, while the
 * result owns its strings.
 */
#include "text_source.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

namespace pelora::kes3 {
namespace {

constexpr std::string_view kDirective = "@@";

std::vector<std::string_view> splitLines(std::string_view text)
{
    // A final line break adds no extra line: "a\n" gives one line and "a\n\n" gives two, the
    // second empty. One '\r' before each break is dropped, so files with Windows line ends parse
    // alike.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> words(std::string_view s)
{
    std::vector<std::string_view> result;
    s = trim(s);
    while (!s.empty()) {
        size_t end = 0;
        while (end < s.size() && !isBlank(s[end]))
            ++end;
        result.push_back(s.substr(0, end));
        s = trim(s.substr(end));
    }
    return result;
}

template <typename Number>
std::optional<Number> parseNumber(std::string_view s, int base)
{
    Number value{};
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value, base);
    // The whole word must be digits, so "12x" is refused. A value too large for Number is an error
    // too, which gives identifiers their 16-bit limit.
    if (error != std::errc{} || end != s.data() + s.size() || s.empty())
        return std::nullopt;
    return value;
}

std::optional<uint16_t> parseIdentifier(std::string_view s)
{
    // Allows one to four digits after the prefix. The prefix is cut off before parsing because
    // from_chars does not accept it.
    if (s.size() < 3 || s.size() > 6 || (s.substr(0, 2) != "0x" && s.substr(0, 2) != "0X"))
        return std::nullopt;
    return parseNumber<uint16_t>(s.substr(2), 16);
}

// Escapes of a string line; anything else after a backslash is an error, so
// a typo cannot silently end up in a wording.
std::optional<std::string> unescape(std::string_view s)
{
    // One pair of enclosing quotes is removed, so a text can keep blanks at its ends: parseString
    // trims the raw line but not what the quotes enclose.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
        s = s.substr(1, s.size() - 2);
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (++i == s.size())
            return std::nullopt;
        switch (s[i]) {
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case '\\':
            out += '\\';
            break;
        case '"':
            out += '"';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

// Pads a part to length - 1 bytes and adds its NUL; the blanks go before the
// trailing line breaks.
std::string padPart(std::string text, uint32_t length)
{
    size_t body = text.size();
    while (body > 0 && text[body - 1] == '\n')
        --body;
    // Needs text.size() + 1 <= length, which parsePart checks first; otherwise the unsigned
    // subtraction would wrap. For "Hi\n" and length 8, 8 - 1 - 3 = 4 blanks go in after "Hi", and
    // the NUL makes 8 bytes.
    text.insert(body, length - 1 - text.size(), ' ');
    text += '\0';
    return text;
}

class Parser {
public:
    explicit Parser(std::string_view text) : lines_(splitLines(text)) {}

    std::variant<TextSource, SourceError> run()
    {
        while (at_ < lines_.size()) {
            const std::string_view line = lines_[at_];
            const std::string_view trimmed = trim(line);
            // Blank lines and '#' comments are skipped only between entries. Inside a template
            // part parsePart takes them as text.
            if (trimmed.empty() || trimmed.front() == '#') {
                ++at_;
            } else if (trimmed.substr(0, 2) == kDirective) {
                // A false return implies that fail has set error_, so the dereference relies on
                // each failing path going through fail.
                if (!parseTemplate())
                    return *error_;
            } else if (!parseString(line)) {
                return *error_;
            }
        }
        // Sorting makes the result independent of the order in the source. Duplicates were refused
        // during parsing, so no two keys compare equal.
        std::sort(source_.strings.begin(), source_.strings.end(),
                  [](const auto& a, const auto& b) { return a.id < b.id; });
        std::sort(source_.templates.begin(), source_.templates.end(), [](const auto& a, const auto& b) {
            return std::tie(a.type, a.id) < std::tie(b.type, b.id);
        });
        return std::move(source_);
    }

private:
    bool fail(std::string message)
    {
        // Past the last line (a missing "@@ end") the last line is named.
        const size_t line = std::min(at_ + 1, std::max<size_t>(lines_.size(), 1));
        error_ = SourceError{static_cast<int>(line), std::move(message)};
        return false;
    }

    bool parseString(std::string_view line)
    {
        size_t split = 0;
        while (split < line.size() && !isBlank(line[split]))
            ++split;
        const auto id = parseIdentifier(line.substr(0, split));
        if (!id)
            return fail("expected a hexadecimal identifier 0x0000..0xFFFF");
        size_t start = split;
        while (start < line.size() && isBlank(line[start]))
            ++start;
        if (start == split)
            return fail("expected a blank or tab after the identifier");
        std::string_view raw = line.substr(start);
        while (!raw.empty() && isBlank(raw.back()))
            raw.remove_suffix(1);
        auto text = unescape(raw);
        if (!text)
            return fail("unknown escape; use \\n, \\t, \\\\ or \\\"");
        if (text->empty())
            return fail("empty text: leave the identifier out instead");
        // The set holds parsed values, so "0x1" and "0x0001" count as the same identifier.
        if (!stringIds_.insert(*id).second)
            return fail("identifier defined twice");
        source_.strings.push_back({*id, std::move(*text)});
        ++at_;
        return true;
    }

    // "@@ HTML_FORM 64000" ... "@@ end"
    bool parseTemplate()
    {
        const auto head = words(trim(lines_[at_]).substr(kDirective.size()));
        if (head.size() != 2)
            return fail("expected \"@@ TYPE NUMBER\"");
        const auto number = parseNumber<uint32_t>(head[1], 10);
        if (!number || *number > 0xFFFF)
            return fail("resource number must be 0..65535");
        SourceTemplate form{std::string(head[0]), *number, {}, {}};
        // Type and number form the key together, so the same number may appear under two types.
        if (!templateIds_.insert({form.type, form.id}).second)
            return fail("template defined twice");
        ++at_;
        // Parts must follow the heading directly, since a blank or comment line before part 0 is
        // not a directive and fails there.
        for (int part = 0; part < kTemplatePartCount; ++part) {
            if (!parsePart(form, part))
                return false;
        }
        // parsePart stops only at a directive or at the end of the lines, so once the first test
        // passes the line holds "@@" and substr stays in range.
        if (at_ >= lines_.size() ||
            words(trim(lines_[at_]).substr(kDirective.size())) != std::vector<std::string_view>{"end"})
            return fail("expected \"@@ end\" after part 10");
        ++at_;
        source_.templates.push_back(std::move(form));
        return true;
    }

    bool parsePart(SourceTemplate& form, int part)
    {
        if (at_ >= lines_.size() || trim(lines_[at_]).substr(0, 2) != kDirective)
            return fail("expected \"@@ part " + std::to_string(part) + " length N\"");
        const auto head = words(trim(lines_[at_]).substr(kDirective.size()));
        // The word count is checked before indexing, so a heading with too few words becomes an
        // error below and not a read past the vector.
        const auto index = head.size() == 4 ? parseNumber<int>(head[1], 10) : std::nullopt;
        const auto length = head.size() == 4 ? parseNumber<uint32_t>(head[3], 10) : std::nullopt;
        if (head.size() != 4 || head[0] != "part" || head[2] != "length" || !index || !length)
            return fail("expected \"@@ part " + std::to_string(part) + " length N\"");
        if (*index != part)
            return fail("parts must come in order 0 to 10; expected part " + std::to_string(part));
        // Remembered so that errors found after the text was read can point back to the heading
        // that states the length.
        const size_t directiveLine = at_++;
        std::string text;
        bool first = true;
        while (at_ < lines_.size() && trim(lines_[at_]).substr(0, 2) != kDirective) {
            // Breaks go between lines, not after the last. The flag is needed because text is
            // still empty after an empty first line, whose break must not be lost.
            if (!first)
                text += '\n';
            text += lines_[at_++];
            first = false;
        }
        // padPart ends each part with a NUL, so one inside the text would look like an early end.
        if (text.find('\0') != std::string::npos) {
            at_ = directiveLine;
            return fail("a part may not hold a NUL byte");
        }
        // A length of 0 means an absent part, which must have no text. Otherwise the NUL counts
        // too: length 5 holds at most 4 bytes.
        if (*length == 0 ? !text.empty() : text.size() + 1 > *length) {
            at_ = directiveLine;
            return fail("part " + std::to_string(part) + " holds " + std::to_string(text.size()) +
                        " bytes and its NUL, more than its length " + std::to_string(*length));
        }
        // Recorded for an absent part as well, so the index in lengths stays the part number
        // although such a part adds nothing to bytes.
        form.lengths.push_back(*length);
        if (*length != 0)
            form.bytes += padPart(std::move(text), *length);
        return true;
    }

    std::vector<std::string_view> lines_;
    size_t at_ = 0;
    TextSource source_;
    std::set<uint16_t> stringIds_;
    std::set<std::pair<std::string, uint32_t>> templateIds_;
    std::optional<SourceError> error_;
};

} // namespace

std::variant<TextSource, SourceError> parseTextSource(std::string_view text)
{
    // The temporary Parser lives until the end of this statement, and run moves the result out of
    // it, so each Parser serves a single run.
    return Parser(text).run();
}

} // namespace pelora::kes3

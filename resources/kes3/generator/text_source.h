// The readable source of a metadata text library: one file per language that
// holds the string table (tag names and value wordings) and the HTML report
// templates. The build turns it into C++ tables (see generate_texts.cpp).
//
// Format, line by line (UTF-8):
//   # comment                       ignored, as are blank lines
//   0x010F<TAB>Make                 a string: 16-bit identifier in hex, tabs
//                                   or blanks, then the text. "\n", "\t" and
//                                   "\\" are escapes. A text that must keep
//                                   blanks at either end is written in double
//                                   quotes: "Flash fired, ".
//   @@ HTML_FORM 64000              starts a template resource
//   @@ part 0 length 285            starts part 0; the lines up to the next
//   ...                             "@@" line are its text, verbatim, joined
//                                   by line breaks (an empty last line gives
//                                   the part a trailing line break)
//   @@ end                          ends the template
//
// A template has parts 0 to 10 in order. Each part is padded with blanks to
// its length minus one and closed by a NUL, because the caller knows the
// parts only by their lengths; length 0 means the part is absent and must be
// empty. The blanks go before the part's trailing line breaks, so no line of
// the page starts with them.
#ifndef PELORA_KES3_TEXT_SOURCE_H
#define PELORA_KES3_TEXT_SOURCE_H

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pelora::kes3 {

inline constexpr int kTemplatePartCount = 11;

struct SourceString {
    uint16_t id;
    std::string text;
};

struct SourceTemplate {
    std::string type;              // "HTML_FORM"
    uint32_t id;                   // resource number
    std::vector<uint32_t> lengths; // eleven part lengths, NUL included
    std::string bytes;             // the parts, padded and NUL-terminated
};

struct TextSource {
    std::vector<SourceString> strings;     // sorted by identifier, unique
    std::vector<SourceTemplate> templates; // sorted by type and number
};

struct SourceError {
    int line;
    std::string message;
};

// Parses and checks a whole source file. Any malformed line, duplicate
// identifier or template part longer than its length is an error naming its
// line: a broken source must fail the build rather than ship a short table.
std::variant<TextSource, SourceError> parseTextSource(std::string_view text);

} // namespace pelora::kes3

#endif

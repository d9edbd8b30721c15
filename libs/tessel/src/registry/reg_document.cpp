/*
 * Turns a registry document into REGEDIT4 text and parses such text back. Writing walks the keys
 * and picks one of three spellings for each value; parsing runs a line-by-line parser that builds
 * the same structures and stops at the first line it cannot accept. The two halves have to agree:
 * a form the writer emits must be one the parser reads to the same type and bytes. Name lookup and
 * path normalisation are shared by the parser and by callers that edit a document in memory.
 */
#include "registry/reg_document.h"

#include <charconv>
#include <cstdio>

namespace tessel::registry {

namespace {

// Folds A-Z only and ignores the locale, so bytes of 0x80 and above compare exactly.
char fold(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isControl(unsigned char c)
{
    return c < 0x20 || c == 0x7f;
}

constexpr uint32_t kString = 1;
constexpr uint32_t kDword = 4;

// ---- writing --------------------------------------------------------------

void appendQuoted(std::string& out, std::string_view text)
{
    out += '"';
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
}

// The final zero is dropped when quoting and added back by the parser, so it must be there. Bytes
// 48 69 00 become "Hi" and a lone 00 becomes "", but empty data fails here and goes out as an
// empty hex list, which keeps the two apart. Bytes of 0x80 and above pass and are written raw.
bool writableAsString(const RegValue& value)
{
    if (value.type != kString || value.data.empty() || value.data.back() != 0)
        return false;
    for (size_t i = 0; i + 1 < value.data.size(); ++i)
        if (value.data[i] == 0 || isControl(value.data[i]))
            return false;
    return true;
}

void appendHex(std::string& out, const std::vector<uint8_t>& bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i)
            out += ',';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
}

// The order of the tests decides the form. A dword needs both type 4 and exactly four bytes; type
// 4 with another length falls through to hex(4) so that no byte is lost.
void appendValue(std::string& out, const RegValue& value)
{
    if (value.name.empty())
        out += '@';
    else
        appendQuoted(out, value.name);
    out += '=';
    if (writableAsString(value)) {
        appendQuoted(
            out, std::string_view(reinterpret_cast<const char*>(value.data.data()), value.data.size() - 1));
    } else if (value.type == kDword && value.data.size() == 4) {
        char text[16];
        // Data is little-endian whatever the host: 10 00 00 00 gives 16, written as
        // dword:00000010.
        const uint32_t v = uint32_t{value.data[0]} | uint32_t{value.data[1]} << 8 |
                           uint32_t{value.data[2]} << 16 | uint32_t{value.data[3]} << 24;
        std::snprintf(text, sizeof text, "dword:%08x", v);
        out += text;
    } else {
        // Type 3 has the short spelling without a number, and the parser maps a bare "hex:" back
        // to 3.
        if (value.type == 3) {
            out += "hex:";
        } else {
            char text[24];
            std::snprintf(text, sizeof text, "hex(%x):", value.type);
            out += text;
        }
        appendHex(out, value.data);
    }
    out += '\n';
}

// ---- reading --------------------------------------------------------------

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    ParseResult run()
    {
        RegDocument document;
        std::string_view line;
        // The match is exact, so leading blanks or a byte order mark are rejected. Empty text
        // fails here too, reported with line number 0 because no line was read.
        if (!nextLine(line) || line != "REGEDIT4")
            return fail("the first line is not REGEDIT4");
        RegKey* current = nullptr;
        while (nextLine(line)) {
            if (line.empty() || line.front() == ';')
                continue;
            if (line.front() == '[') {
                if (line.size() < 2 || line.back() != ']')
                    return fail("a key line does not end in ']'");
                const auto path = normalizeKeyPath(line.substr(1, line.size() - 2));
                // A path that normalising would change, such as one with a doubled or leading
                // backslash, is refused rather than repaired, so two spellings cannot end up as
                // one key.
                if (!path || *path != line.substr(1, line.size() - 2))
                    return fail("a key name is not in stored form");
                // The lookup ignores ASCII case, so [Soft] followed by [SOFT] counts as a repeat.
                if (document.findKey(*path))
                    return fail("a key appears twice");
                // Adding a key may reallocate the key vector and invalidate the old pointer. That
                // is harmless only because the pointer is replaced in the same statement and no
                // key is added before the next key line.
                current = &document.key(*path);
                continue;
            }
            if (!current)
                return fail("a value stands before any key");
            RegValue value;
            if (!parseValueLine(line, value))
                return fail(error_);
            if (RegDocument::findValue(*current, value.name))
                return fail("a value appears twice in its key");
            current->values.push_back(std::move(value));
        }
        return {std::move(document), {}};
    }

private:
    // Lines end in LF or CR LF; a hex list continues on the next line after a
    // trailing backslash, as other writers of this format wrap long values.
    bool nextLine(std::string_view& line)
    {
        if (position_ >= text_.size())
            return false;
        const size_t end = text_.find('\n', position_);
        const size_t stop = end == std::string_view::npos ? text_.size() : end;
        line = text_.substr(position_, stop - position_);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Stepping past the LF means a final newline does not yield an extra empty line.
        position_ = stop == text_.size() ? stop : stop + 1;
        // Continuation lines of a hex list are counted as well, so an error inside a wrapped value
        // names the physical line it is on.
        ++lineNumber_;
        return true;
    }

    ParseResult fail(std::string reason) const { return {std::nullopt, {lineNumber_, std::move(reason)}}; }

    // On success the view is left just after the closing quote, so the caller can check what
    // follows. On failure the view is unmoved, but the output may hold part of the text.
    bool parseQuoted(std::string_view& rest, std::string& out)
    {
        if (rest.empty() || rest.front() != '"')
            return false;
        size_t i = 1;
        while (i < rest.size() && rest[i] != '"') {
            char c = rest[i];
            if (isControl(static_cast<unsigned char>(c)))
                return false;
            if (c == '\\') {
                if (i + 1 >= rest.size() || (rest[i + 1] != '\\' && rest[i + 1] != '"'))
                    return false;
                c = rest[++i];
            }
            out += c;
            ++i;
        }
        if (i >= rest.size())
            return false;
        rest.remove_prefix(i + 1);
        return true;
    }

    // An empty list is valid and gives no bytes. Blanks are skipped before each byte, which admits
    // the indentation of wrapped lines.
    bool parseHexList(std::string_view rest, std::vector<uint8_t>& bytes)
    {
        for (;;) {
            while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
                rest.remove_prefix(1);
            if (rest.empty())
                return true;
            if (rest == "\\") {
                std::string_view next;
                if (!nextLine(next))
                    return false;
                rest = next;
                continue;
            }
            if (rest.size() < 2)
                return false;
            uint8_t byte = 0;
            const auto [end, ec] = std::from_chars(rest.data(), rest.data() + 2, byte, 16);
            // The end check catches a single digit: for "6," the conversion succeeds but stops
            // after one character.
            if (ec != std::errc() || end != rest.data() + 2)
                return false;
            bytes.push_back(byte);
            rest.remove_prefix(2);
            if (rest.empty())
                return true;
            if (rest.front() != ',')
                return false;
            rest.remove_prefix(1);
            // A comma at the very end must be followed by a continuation.
            if (rest.empty())
                return false;
        }
    }

    bool parseValueLine(std::string_view line, RegValue& value)
    {
        std::string_view rest = line;
        // Reading the first character is allowed because the caller skips empty lines.
        if (rest.front() == '@') {
            rest.remove_prefix(1);
        } else if (!parseQuoted(rest, value.name) || value.name.empty()) {
            error_ = "a value name is not a quoted, non-empty string";
            return false;
        }
        if (rest.empty() || rest.front() != '=') {
            error_ = "a value name is not followed by '='";
            return false;
        }
        rest.remove_prefix(1);
        if (!rest.empty() && rest.front() == '"') {
            std::string text;
            if (!parseQuoted(rest, text) || !rest.empty()) {
                error_ = "a string value is not closed";
                return false;
            }
            value.type = kString;
            value.data.assign(text.begin(), text.end());
            value.data.push_back(0);
            return true;
        }
        if (rest.starts_with("dword:")) {
            rest.remove_prefix(6);
            uint32_t v = 0;
            const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), v, 16);
            // Exactly eight digits are required, so the number cannot overflow 32 bits and
            // "dword:10" is rejected.
            if (rest.size() != 8 || ec != std::errc() || end != rest.data() + rest.size()) {
                error_ = "a dword is not eight hexadecimal digits";
                return false;
            }
            value.type = kDword;
            value.data = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
            return true;
        }
        if (rest.starts_with("hex:")) {
            value.type = 3;
            rest.remove_prefix(4);
        } else if (rest.starts_with("hex(")) {
            rest.remove_prefix(4);
            const size_t close = rest.find("):");
            // The position of the closing bracket equals the digit count; one to eight digits
            // always fit the 32-bit type.
            if (close == std::string_view::npos || close == 0 || close > 8) {
                error_ = "a hex type is not closed";
                return false;
            }
            const auto [end, ec] = std::from_chars(rest.data(), rest.data() + close, value.type, 16);
            if (ec != std::errc() || end != rest.data() + close) {
                error_ = "a hex type is not a number";
                return false;
            }
            rest.remove_prefix(close + 2);
        } else {
            error_ = "a value has no known form";
            return false;
        }
        if (!parseHexList(rest, value.data)) {
            error_ = "a hex list is malformed";
            return false;
        }
        return true;
    }

    std::string_view text_;
    size_t position_ = 0;
    size_t lineNumber_ = 0;
    // Set by the value-line parser before it returns false; the main loop then pairs it with the
    // current line number.
    std::string error_;
};

} // namespace

bool namesEqual(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

std::optional<std::string> normalizeKeyPath(std::string_view path)
{
    std::string out;
    for (char c : path) {
        if (isControl(static_cast<unsigned char>(c)))
            return std::nullopt;
        if (c == '\\' && (out.empty() || out.back() == '\\'))
            continue;
        out += c;
    }
    while (!out.empty() && out.back() == '\\')
        out.pop_back();
    // Tested after trailing separators are gone, so a path ending in "]\" is refused as well.
    if (!out.empty() && out.back() == ']')
        return std::nullopt;
    return out;
}

const RegKey* RegDocument::findKey(std::string_view path) const
{
    for (const auto& k : keys)
        if (namesEqual(k.path, path))
            return &k;
    return nullptr;
}

// The path is stored as given, so pass a normalised one. The reference, like the pointer from the
// lookup above, holds only until another key is added.
RegKey& RegDocument::key(std::string_view path)
{
    for (auto& k : keys)
        if (namesEqual(k.path, path))
            return k;
    keys.push_back(RegKey{std::string(path), {}});
    return keys.back();
}

const RegValue* RegDocument::findValue(const RegKey& key, std::string_view name)
{
    for (const auto& v : key.values)
        if (namesEqual(v.name, name))
            return &v;
    return nullptr;
}

// Replacing keeps the value's position and its first spelling; setting FOLDER over Folder changes
// just the type and data.
void RegDocument::setValue(RegKey& key, RegValue value)
{
    for (auto& v : key.values) {
        if (namesEqual(v.name, value.name)) {
            v.type = value.type;
            v.data = std::move(value.data);
            return;
        }
    }
    key.values.push_back(std::move(value));
}

ParseResult parseRegDocument(std::string_view text)
{
    return Parser(text).run();
}

// Names and paths are not checked here, so they must already be ones the parser accepts. Comment
// lines are skipped when parsing and so do not survive a read followed by a write.
std::string writeRegDocument(const RegDocument& document)
{
    std::string out = "REGEDIT4\n";
    for (const auto& key : document.keys) {
        out += "\n[";
        out += key.path;
        out += "]\n";
        for (const auto& value : key.values)
            appendValue(out, value);
    }
    return out;
}

} // namespace tessel::registry

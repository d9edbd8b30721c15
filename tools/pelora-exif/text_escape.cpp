/*
 * Rewrites arbitrary bytes so that they can be printed on a terminal or placed in JSON. Each
 * function walks the text once, copies harmless bytes and replaces the others, and no input makes
 * it fail. They differ on bytes that are not UTF-8: escapeForTerminal passes them on, while
 * jsonString asks utf8Length about each position and escapes what it rejects.
 */
#include "text_escape.h"

#include <cstdint>
#include <cstdio>

namespace pelora_exif {

namespace {

void appendHexEscape(std::string& out, const char* prefix, unsigned value, int digits)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%s%0*x", prefix, digits, value);
    out += buffer;
}

// Length of the valid UTF-8 sequence at text[at], or 0 when it is not one
// (overlong forms, surrogates and values above U+10FFFF are not valid).
size_t utf8Length(std::string_view text, size_t at)
{
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(at);
    size_t length = 0;
    uint32_t value = 0;
    if (lead < 0x80)
        return 1;
    // The leads 0xC0 and 0xC1 could only begin overlong forms, so two-byte sequences need no range
    // check later. The mask keeps the value bits of the lead.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    } else
        return 0;
    // Has to come before the loop, which would otherwise read past the end of a sequence cut
    // short.
    if (at + length > text.size())
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        value = value << 6 | (byte(at + i) & 0x3F);
    }
    // E0 80 80 decodes to 0 and is overlong for three bytes; ED A0 80 decodes to 0xD800, a
    // surrogate.
    if ((length == 3 && value < 0x800) || (length == 4 && (value < 0x10000 || value > 0x10FFFF)) ||
        (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

std::string escapeForTerminal(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<uint8_t>(text[i]);
        switch (c) {
        case '\n':
            out += "\\n";
            continue;
        case '\r':
            out += "\\r";
            continue;
        case '\t':
            out += "\\t";
            continue;
        case '\\':
            out += "\\\\";
            continue;
        default:
            break;
        }
        if (c < 0x20 || c == 0x7F) {
            appendHexEscape(out, "\\x", c, 2);
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<uint8_t>(text[i + 1]) >= 0x80 &&
                   static_cast<uint8_t>(text[i + 1]) <= 0x9F) {
            // U+0080..U+009F: terminals act on these too (U+009B is CSI).
            appendHexEscape(out, "\\u", static_cast<uint8_t>(text[i + 1]), 4);
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string jsonString(std::string_view text)
{
    std::string out = "\"";
    out.reserve(text.size() + 2);
    // The step is left to the branches, since a valid sequence moves on by its whole length and
    // everything else by one byte.
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<uint8_t>(text[i]);
        switch (c) {
        case '"':
            out += "\\\"";
            ++i;
            continue;
        case '\\':
            out += "\\\\";
            ++i;
            continue;
        case '\n':
            out += "\\n";
            ++i;
            continue;
        case '\r':
            out += "\\r";
            ++i;
            continue;
        case '\t':
            out += "\\t";
            ++i;
            continue;
        default:
            break;
        }
        if (c < 0x20 || c == 0x7F) {
            appendHexEscape(out, "\\u", c, 4);
            ++i;
            continue;
        }
        const size_t length = utf8Length(text, i);
        if (length == 0) {
            appendHexEscape(out, "\\u", c, 4);
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out + "\"";
}

} // namespace pelora_exif

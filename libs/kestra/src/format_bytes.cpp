// The byte formatter: BYTE, ASCII and UNDEFINED values (Exif 2.32 and the
// GPS attribute tags), with the rules of the tags whose bytes are codes.
#include "format_rules.h"

#include "byte_order.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace kestra {

namespace {

// Compares ASCII ranges directly, so the answer does not depend on the locale and bytes from 0x80
// up are never alphanumeric.
bool isAlnum(uint8_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The result is a view into the caller's bytes, not a copy, and must not outlive them. Without a
// NUL the whole view comes back.
std::string_view untilNul(std::string_view s)
{
    size_t end = s.find('\0');
    return end == std::string_view::npos ? s : s.substr(0, end);
}

// "0x01, 0x02, ...": written in one pass, as many items as the text holds
// (a maker note of 64 KiB would otherwise cost a call per byte).
void hexBytes(TextBuilder& t, const Elements& e)
{
    // Built once, on the first call: entry 0x1f holds '1' and 'f'.
    static const auto kPairs = [] {
        std::array<std::array<char, 2>, 256> pairs{};
        constexpr char kDigits[] = "0123456789abcdef";
        for (int b = 0; b < 256; ++b)
            pairs[b] = {kDigits[b >> 4], kDigits[b & 15]};
        return pairs;
    }();
    // An item takes six characters, so 65535 / 6 + 1 = 10923 items make 65538 characters, just
    // over the text limit. The cap bounds the work without losing anything that could be shown.
    const size_t items = std::min(e.bytes.size(), kTextLimit / 6 + 1);
    std::span<char> out = t.extend(items * 6);
    // The span may be shorter than asked for, so only the items that fit completely go through the
    // fast loop.
    const size_t whole = std::min(items, out.size() / 6);
    char* p = out.data();
    for (size_t i = 0; i < whole; ++i, p += 6) {
        const auto& pair = kPairs[static_cast<uint8_t>(e.bytes[i])];
        p[0] = '0';
        p[1] = 'x';
        p[2] = pair[0];
        p[3] = pair[1];
        p[4] = ',';
        p[5] = ' ';
    }
    if (whole < items) { // the item the limit cuts
        const auto& pair = kPairs[static_cast<uint8_t>(e.bytes[whole])];
        const char item[6] = {'0', 'x', pair[0], pair[1], ',', ' '};
        // Here whole is out.size() / 6, so the remainder is at most five characters and the copy
        // stays inside item. A span of 65535 characters holds 10922 items and leaves room for
        // three more characters.
        std::memcpy(p, item, out.size() - whole * 6);
    }
    t.cutTwo();
}

// Exif versions "0220" read 2.20; "0300" reads 3.00.
void versionText(TextBuilder& t, const Elements& e)
{
    char b0 = char(e.byte(0)), b1 = char(e.byte(1)), b2 = char(e.byte(2)), b3 = char(e.byte(3));
    std::string s;
    // Only a leading '0' is dropped; "1000" reads 10.00.
    if (b0 == '0')
        s = {b1, '.', b2, b3};
    else
        s = {b0, b1, '.', b2, b3};
    // The string is built from single characters and can hold a NUL, which ends the text here:
    // '0', '2', '2', NUL gives 2.2.
    t.append(untilNul(s));
}

// UTF-16LE code units to UTF-8; ends at a NUL unit, and an unpaired
// surrogate becomes U+FFFD.
std::string utf16leToUtf8(const uint8_t* p, size_t units)
{
    std::string out;
    auto put = [&out](uint32_t cp) {
        if (cp < 0x80)
            out.push_back(char(cp));
        else if (cp < 0x800) {
            // Two-byte form: U+00E9 becomes C3 A9.
            out.push_back(char(0xC0 | cp >> 6));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | cp >> 12));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | cp >> 18));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    };
    for (size_t i = 0; i < units; ++i) {
        uint32_t u = load16(p + 2 * i, false);
        if (u == 0)
            break;
        // The test of i + 1 comes first because the low half is read from the next unit, which
        // must lie inside the input.
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units) {
            uint32_t low = load16(p + 2 * (i + 1), false);
            if (low >= 0xDC00 && low < 0xE000) {
                // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
                put(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                // Skips the low half; the loop's own step only passes the high one.
                ++i;
                continue;
            }
        }
        // The unit after an unpaired high surrogate is not consumed: D83D 0041 gives U+FFFD and
        // then "A".
        put(u >= 0xD800 && u < 0xE000 ? 0xFFFD : u);
    }
    return out;
}

// UserComment (Exif 2.32, 4.6.5): an 8-byte character code, then the text.
void userComment(TextBuilder& t, const Elements& e, uint32_t count)
{
    std::string_view b(e.bytes);
    if (b.size() < 8)
        return;
    std::string_view code = b.substr(0, 8);
    std::string_view body = b.substr(8);
    // The codes contain NULs, so the length of 8 must be given; a view made from the bare literal
    // would end at the first NUL. JIS text is appended byte for byte, without conversion.
    if (code == std::string_view("ASCII\0\0\0", 8) || code == std::string_view("JIS\0\0\0\0\0", 8)) {
        t.append(untilNul(body));
    } else if (code == std::string_view("UNICODE\0", 8)) {
        // The declared count can exceed the bytes present when the value was cut, so the smaller
        // number bounds the read. An odd last byte is dropped: a count of 13 leaves (13 - 8) / 2 =
        // 2 units.
        size_t units = std::min<size_t>((size_t{count} - 8) / 2, body.size() / 2);
        t.append(utf16leToUtf8(reinterpret_cast<const uint8_t*>(body.data()), units));
    }
    t.trim();
}

// OECF and spatial frequency response (0x8828, 0xA20C): column and row
// counts, the column names, then the values as signed rationals.
void tableForm(TextBuilder& t, const Elements& e)
{
    std::string_view b = e.bytes;
    // The low byte comes first, so 02 00 is 2. The counts are signed: FF FF is -1, and the name
    // loop then takes nothing.
    auto columns = static_cast<int16_t>(e.byte(0) | e.byte(1) << 8);
    auto rows = static_cast<int16_t>(e.byte(2) | e.byte(3) << 8);
    t.appendf("%d, %d; ", columns, rows);
    // Keeps the position inside a value shorter than its four count bytes.
    size_t pos = std::min<size_t>(4, b.size());
    if (b.size() >= 5) {
        for (int taken = 0; taken < columns && pos < b.size(); ++taken) {
            size_t end = b.find('\0', pos);
            if (end == std::string_view::npos)
                end = b.size();
            t.append(b.substr(pos, end - pos));
            t.append(", ");
            // Steps over the NUL; a last name without one has end at the size, and the minimum
            // stops the position from passing it.
            pos = std::min(end + 1, b.size());
        }
        // Turns the last name's ", " into "; ". If no name was taken, the text still ends in the
        // "; " after the counts and stays the same.
        t.setSecondLast(';');
    }
    std::vector<uint32_t> words;
    // A tail shorter than one eight-byte rational is ignored.
    for (size_t p = pos; p + 8 <= b.size(); p += 8) {
        const auto* q = reinterpret_cast<const uint8_t*>(b.data() + p);
        words.push_back(load32(q, false));
        words.push_back(load32(q + 4, false));
    }
    appendRationalList(t, words, true);
}

// CFAPattern (0xA302): repeat counts in the file's byte order, then one
// colour code per byte.
void colourFilterPattern(TextBuilder& t, const Elements& e, bool bigEndian, const TextSource& text)
{
    uint8_t head[4] = {e.byte(0), e.byte(1), e.byte(2), e.byte(3)};
    TextBuilder colours;
    for (size_t i = 4; i < e.bytes.size(); ++i) {
        uint8_t c = e.byte(i);
        // Codes 0 to 6 count upwards from 0xFFEA to 0xFFF0; higher codes share 0xFFE5.
        colours.append(text.string(c <= 6 ? 0xFFEA + c : 0xFFE5));
        colours.append(", ");
        if (colours.str().size() >= kTextLimit)
            break;
    }
    t.appendf("%d, %d; ", load16(head, bigEndian), load16(head + 2, bigEndian));
    t.append(colours.str());
    t.cutTwo();
}

// Gives the wording identifier for a one-byte code, or 0 when the tag or the code has none;
// formatBytes then goes on to its other rules. Most tags here compare with a character, but
// 0x0005, 0xA300 and 0xA301 compare with the number itself, so a zero byte is a valid code for the
// first two.
uint32_t letterRule(uint16_t tag, uint8_t b0)
{
    switch (tag) {
    case 0x0001:
    case 0x0013:
        return b0 == 'N' ? 0xFF0F : b0 == 'S' ? 0xFF10 : 0;
    case 0x0003:
    case 0x0015:
        return b0 == 'E' ? 0xFF0D : b0 == 'W' ? 0xFF0E : 0;
    case 0x0005:
        return b0 == 0 ? 0xFF0C : b0 == 1 ? 0xFF0B : 0;
    case 0x0009:
        return b0 == 'A' ? 0xFF09 : b0 == 'V' ? 0xFF0A : 0;
    case 0x000A:
        return b0 == '2' ? 0xFF08 : b0 == '3' ? 0xFEE2 : 0;
    case 0x000C:
        return b0 == 'K' ? 0xFEDF : b0 == 'M' ? 0xFEE0 : b0 == 'N' ? 0xFEE1 : 0;
    case 0x000E:
    case 0x0010:
    case 0x0017:
        return b0 == 'T' ? 0xFEDD : b0 == 'M' ? 0xFEDE : 0;
    case 0x0019:
        return b0 == 'K' ? 0xFEDA : b0 == 'M' ? 0xFEDB : b0 == 'N' ? 0xFEDC : 0;
    case 0xA300:
        return b0 == 0 ? 0xFFE8 : b0 == 1 ? 0xFF31 : b0 == 2 ? 0xFF30 : b0 == 3 ? 0xFF2F : 0;
    case 0xA301:
        return b0 == 1 ? 0xFF2E : 0;
    default:
        return 0;
    }
}

} // namespace

// Tries the one-letter codes first, then the tags with a layout of their own, and last the general
// text or hexadecimal form. Kind 0xA005 goes straight to the general form: in Exif it marks the
// interoperability entries, whose low tag numbers overlap those of the GPS attributes.
std::string formatBytes(const FormatRequest& r, const Elements& e, const TextSource& text)
{
    TextBuilder t;
    if (r.kind != 0xA005) {
        if (uint32_t id = letterRule(r.tag, e.byte(0))) {
            t.append(text.string(id));
            return t.take();
        }
        switch (r.tag) {
        case 0x0000:
            t.appendf("%d.%d.%d.%d ", e.byte(0), e.byte(1), e.byte(2), e.byte(3));
            return t.take();
        case 0x8828:
        case 0xA20C:
            tableForm(t, e);
            return t.take();
        case 0x9000:
        case 0xA000:
            versionText(t, e);
            return t.take();
        case 0x9101:
            // The component wordings are joined as they stand ("YCbCr"). A
            // text library whose wordings end in the ", " separator gets
            // "Y, Cb, Cr": the separator after the last one goes.
            for (char c : e.bytes) {
                // Codes 1 to 6 count down from 0xFF76 to 0xFF71; other bytes, such as a 0 for an
                // unused component, add nothing.
                auto b = static_cast<uint8_t>(c);
                if (b >= 1 && b <= 6)
                    t.append(text.string(0xFF76 - (b - 1)));
            }
            if (t.str().ends_with(", "))
                t.cutTwo();
            return t.take();
        case 0x9286:
            userComment(t, e, r.count);
            return t.take();
        case 0xA302:
            colourFilterPattern(t, e, r.bigEndian, text);
            return t.take();
        default:
            break;
        }
    }
    // ASCII values are text whatever they start with. BYTE and UNDEFINED values count as text only
    // if the first byte is a letter or digit, so "R98" shows as it is while 01 02 shows as 0x01,
    // 0x02.
    if (r.type == 2 || isAlnum(e.byte(0))) {
        t.append(untilNul(e.bytes));
        t.trim();
    } else {
        hexBytes(t, e);
    }
    return t.take();
}

// Chooses the formatter by field type. The types handled are those with a nonzero elementSize, so
// a type added there needs a case here too; until then its text is empty.
std::string formatValue(const FormatRequest& r, const Elements& e, const TextSource& text)
{
    switch (r.type) {
    case 1:
    case 2:
    case 7:
        return formatBytes(r, e, text);
    case 3:
    case 4:
    case 9:
        return formatIntegers(r, e, text);
    case 5:
    case 10:
        return formatRationals(r, e, text);
    default:
        return {};
    }
}

} // namespace kestra

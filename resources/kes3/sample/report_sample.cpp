/*
 * Fills a report template with fixed sample values, so the page can be looked at and tested
 * without a real picture. A template resource is first cut into eleven printf patterns, then each
 * pattern's conversions are compared with the arguments it will be given, and only then is the
 * page put together. Entry rows and the other fragments become numbered blocks, the chosen blocks
 * are packed into 25 slots, and the last pattern takes the slots along with the title and header
 * lines. The order matters because the patterns are run time text handed to snprintf, which cannot
 * detect a missing or mistyped argument itself.
 */
#include "report_sample.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <utility>

namespace pelora::kes3 {
namespace {

// printf into a std::string; the format has been checked against the
// arguments by partHasPlaceholders before any call.
template <typename... Args>
std::string format(const std::string& pattern, Args... args)
{
    // The first call only measures. An empty result and an output error both give an empty string,
    // so callers cannot tell them apart.
    const int size = std::snprintf(nullptr, 0, pattern.c_str(), args...);
    if (size <= 0)
        return {};
    std::string out(static_cast<size_t>(size), '\0');
    // The size passed is one more than the string's length because snprintf also writes a NUL,
    // which lands on the string's own terminator.
    std::snprintf(out.data(), out.size() + 1, pattern.c_str(), args...);
    return out;
}

// Spreads the array into separate arguments, since snprintf cannot take an array for a run of
// "%s". The index sequence must be as long as the array, or conversions would be left without
// arguments.
template <size_t N, size_t... I>
std::string formatAll(const std::string& pattern, const std::array<const char*, N>& args,
                      std::index_sequence<I...>)
{
    return format(pattern, args[I]...);
}

// The report writer's escaping of names and texts in entry rows.
std::string escape(std::string_view text)
{
    // Each input character is replaced once and the output is not scanned again, so the "&" of an
    // inserted entity stays as it is. The hyphen is in the table too: "-0.33" comes out as
    // "&ndash;0.33".
    static constexpr std::pair<char, const char*> kEntities[] = {
        {'&', "&amp;"},  {'"', "&quot;"},  {'<', "&lt;"},   {'>', "&gt;"},
        {'^', "&circ;"}, {'~', "&tilde;"}, {'|', "&zwnj;"}, {'-', "&ndash;"},
    };
    std::string out;
    for (const char c : text) {
        const char* entity = nullptr;
        for (const auto& [character, name] : kEntities)
            if (c == character)
                entity = name;
        if (entity)
            out += entity;
        else
            out += c;
    }
    return out;
}

// The section number is also the index into kSections in buildSamplePage, so it has to stay within
// 0 to 4.
struct SampleEntry {
    int section; // 0 primary, 1 Exif, 2 GPS, 3 Interoperability, 4 thumbnail
    unsigned tag;
    std::string text;
};

// Calls the library on each use, so the library must stay loaded while this object is in use. The
// wordings are returned as copies.
class Words {
public:
    explicit Words(Kes3GetStringFn getString) : getString_(getString) {}

    std::string operator()(uint32_t id) const
    {
        // An identifier the library lacks becomes an empty string, because a std::string cannot be
        // built from a null pointer.
        const char* text = getString_(id);
        return text ? text : "";
    }

    // Joined wordings lose the separator after the last one, as the
    // formatter cuts the last two characters.
    std::string joined(std::initializer_list<uint32_t> ids) const
    {
        std::string text;
        for (const uint32_t id : ids)
            text += (*this)(id);
        // The cut counts bytes, not characters, so it suits a separator such as ", ". The check
        // keeps the size from wrapping around when no wording was found.
        if (text.size() >= 2)
            text.resize(text.size() - 2);
        return text;
    }

private:
    Kes3GetStringFn getString_;
};

std::vector<SampleEntry> sampleEntries(const Words& word)
{
    std::string makerNote;
    // Makes 96 repeatable byte values as one long cell text: 0x0b, 0x30 and so on, wrapping at
    // 256, so that i = 7 gives 270 and prints as 0x0e. The ", " after the last value is cut off
    // below.
    for (int i = 0; i < 96; ++i)
        makerNote += format(std::string("0x%02x, "), (i * 37 + 11) & 0xFF);
    makerNote.resize(makerNote.size() - 2);
    return {
        {0, 0x010F, "Halvane"},
        {0, 0x0110, "HV-300 Mark II"},
        {0, 0x0112, word(0xFFB0)},
        {0, 0x011A, "72"},
        {0, 0x011B, "72"},
        {0, 0x0128, word(0xFFF9)},
        {0, 0x0131, "Firmware 1.0.4"},
        {0, 0x0132, "2024:05:04 10:22:31"},
        {0, 0x0213, word(0xFFA3)},
        {0, 0x8769, "0x0000009a"},
        {1, 0x829A, "1/125 sec."},
        {1, 0x829D, "F5.6"},
        {1, 0x8822, word(0xFF6F)},
        {1, 0x8827, "400"},
        {1, 0x9000, "2.32"},
        {1, 0x9003, "2024:05:04 10:22:31"},
        {1, 0x9101, word(0xFF76) + word(0xFF75) + word(0xFF74)},
        {1, 0x9204, "-0.33"},
        {1, 0x9207, word(0xFF5C)},
        {1, 0x9208, word(0xFFE5)},
        {1, 0x9209, word.joined({0xFF3D, 0xFF45, 0xFF43, 0xFF39})},
        {1, 0x920A, "50.0 mm"},
        {1, 0x927C, makerNote},
        {1, 0x9286, "Harbour at dusk <tide ~ high> & \"calm\" | no wind"},
        {1, 0xA001, word(0xFF78)},
        {1, 0xA002, "6000 pixel"},
        {1, 0xA003, "4000 pixel"},
        {1, 0xA302,
         "2, 2; " + word(0xFFEA) + ", " + word(0xFFEB) + ", " + word(0xFFEB) + ", " + word(0xFFEC)},
        {1, 0xA402, word(0xFF2B)},
        {1, 0xA403, word(0xFF28)},
        {1, 0xA432, "24-70mm, F2.8-4.0"},
        {1, 0xA434, "HV 24-70mm F2.8-4"},
        {2, 0x0000, "2.3.0.0 "},
        {2, 0x0001, word(0xFF0F)},
        {2, 0x0002, "35" + word(0xFFFD) + "39" + word(0xFFFE) + "29.16" + word(0xFFFF)},
        {2, 0x0003, word(0xFF0D)},
        {2, 0x0004, "139" + word(0xFFFD) + "44" + word(0xFFFE) + "28.8" + word(0xFFFF)},
        {2, 0x0005, word(0xFF0C)},
        {2, 0x0006, "40.5"},
        {2, 0x0007, "01:22:30"},
        {2, 0x001D, "2024:05:04"},
        {3, 0x0001, "R98"},
        {3, 0x0002, "1.00"},
        {4, 0x0103, word(0xFFB3)},
        {4, 0x011A, "72"},
        {4, 0x0128, word(0xFFF9)},
        {4, 0x0201, "4096"},
        {4, 0x0202, "10235"},
    };
}

} // namespace

std::optional<std::vector<std::string>> splitTemplate(const void* bytes, uint32_t size,
                                                      const std::array<uint32_t, 11>& lengths)
{
    // The sum is compared before any part is read, so the walk below cannot leave the resource.
    // The short form's lengths add up to 1765, the long form's to 2183.
    if (bytes == nullptr || std::accumulate(lengths.begin(), lengths.end(), 0u) != size)
        return std::nullopt;
    const char* at = static_cast<const char*>(bytes);
    std::vector<std::string> parts;
    // An absent part still adds an empty string, which keeps part numbers equal to vector indexes.
    // For a present part, the NUL checked at its last byte is what bounds strlen.
    for (const uint32_t length : lengths) {
        if (length > 0 && at[length - 1] != '\0')
            return std::nullopt;
        // A part is read as a C string, so it ends at its first NUL.
        parts.emplace_back(at, length > 0 ? std::strlen(at) : 0);
        at += length;
    }
    return parts;
}

std::vector<std::string> conversions(std::string_view format)
{
    std::vector<std::string> found;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        size_t end = i + 1;
        // Skips flags, width, precision and length modifiers up to the conversion letter: for
        // "%04x" it passes "04" and stops at "x". A blank counts as a flag, so a stray percent
        // sign as in "50% of" is reported as "% o".
        while (end < format.size() && std::strchr("-+ #0123456789.hlLjzt", format[end]))
            ++end;
        // Only two adjacent percent signs are text; something like "%5%" is still reported.
        if (end < format.size() && format[end] == '%' && end == i + 1) {
            i = end;
            continue;
        }
        // A percent sign at the very end has no letter after it. The length is clamped and "%"
        // alone is recorded, which matches no expected conversion.
        found.emplace_back(format.substr(i, std::min(end + 1, format.size()) - i));
        i = end;
    }
    return found;
}

bool partHasPlaceholders(int part, std::string_view format, bool longForm)
{
    const std::vector<std::string> found = conversions(format);
    auto strings = [](size_t count) { return std::vector<std::string>(count, "%s"); };
    // The lists mirror the argument lists in buildSamplePage, so a change to one needs the same
    // change in the other. Part 10 takes the title, the header lines and 25 slots, which makes 27;
    // the long form adds property and extra lines for 29.
    switch (part) {
    case 0:
        // The count is tested first, so the indexing after it stays within the vector.
        return found.size() == 4 && found[0] == "%s" && found[2] == "%s" && found[3] == "%s" &&
               (found[1] == "%04x" || found[1] == "%x" || found[1] == "%d");
    case 1:
        return found == strings(2);
    case 2:
        return found == std::vector<std::string>{"%d", "%s", "%s", "%d"};
    case 3:
        return found == strings(4);
    case 4:
    case 5:
    case 6:
        return found == strings(1);
    case 7:
        return found == strings(2);
    case 8:
        return found == strings(longForm ? 3 : 0);
    case 9:
        return found == strings(longForm ? 4 : 0);
    case 10:
        return found == strings(longForm ? 29 : 27);
    default:
        return false;
    }
}

std::string buildSamplePage(const std::vector<std::string>& parts, Kes3GetStringFn getString,
                            const SampleOptions& options)
{
    const Words word(getString);
    static constexpr const char* kSections[] = {"Tiff", "Exif", "GPS", "Interoperability", "Thumbnail"};

    std::string rows;
    for (const auto& entry : sampleEntries(word)) {
        // Interoperability entries are shown by number, whatever the table says.
        const std::string name =
            entry.section == 3 ? format(std::string("0x%04x"), entry.tag) : word(entry.tag);
        // The row is finished text from here on. It reaches the page as a "%s" argument and never
        // as a pattern, so a percent sign in a value does no harm.
        rows += format(parts[0], kSections[entry.section], entry.tag, escape(name).c_str(),
                       escape(entry.text).c_str());
    }

    static constexpr std::pair<const char*, const char*> kInformation[] = {
        {"File name", "IMG_0042.JPG"},       {"Folder", "/home/user/Pictures/2024-05 Harbour"},
        {"Size", "5,432,109 bytes"},         {"Created", "2024/05/04 10:22:31"},
        {"Modified", "2024/05/04 10:22:31"}, {"Accessed", "2026/12/18 09:10:00"},
        {"Attributes", "archive"},
    };

    // Block texts, numbered as the caller numbers them.
    std::array<std::string, 26> blocks;
    blocks[1] = format(parts[1], "Exif report: IMG_0042.JPG", "2026/12/18 14:05:12");
    if (!options.pictureLink.empty())
        blocks[2] = format(parts[2], options.pictureHeight, options.pictureLink.c_str(),
                           options.pictureName.c_str(), options.pictureWidth);
    blocks[3] = format(parts[3], "Section", "Tag", "Name", "Value");
    blocks[4] = rows;
    // Blocks 5 to 14 come from part 4 and 15 to 24 from part 5. Only the first seven can carry
    // file information, so block 12 (i = 7) always has empty text and can serve as a spacer.
    for (int i = 0; i < 10; ++i) {
        const std::string text = options.fileInformation && i < 7
                                     ? std::string(kInformation[i].first) + " : " + kInformation[i].second
                                     : std::string();
        blocks[5 + i] = format(parts[4], text.c_str());
        blocks[15 + i] = format(parts[5], "");
    }
    blocks[25] = format(parts[6], "");

    // The viewer's block order: heading, picture, information, entry table.
    std::vector<int> order{1, options.pictureLink.empty() ? 0 : 2};
    if (options.fileInformation)
        order.insert(order.end(), {12, 5, 6, 7, 8, 9, 10, 11});
    else
        order.insert(order.end(), 8, 0);
    order.insert(order.end(), {3, 4, 12, 25});
    std::array<std::string, 25> slots;
    size_t filled = 0;
    // Chosen blocks move up without gaps, and unused slots stay empty strings, so every slot
    // conversion still gets an argument. At most 14 blocks are listed, well within the 25 slots.
    for (const int block : order)
        if (block >= 1 && block <= 25)
            slots[filled++] = blocks[block];

    std::string headerLines = format(parts[7], "GENERATOR", "Pelora 3.0.0");
    headerLines += format(parts[7], "FORM", options.longForm ? "ac.0000-ms" : "ac.0000-oo");
    std::string propertyLines;
    std::string extraLines;
    if (options.longForm) {
        static constexpr std::pair<const char*, const char*> kProperties[] = {
            {"Author", "Kim"},
            {"LastAuthor", "Kim"},
            {"Created", "2026-12-18T14:05:12Z"},
            {"LastSaved", "2026-12-18T14:05:12Z"},
            {"Category", "Exif"},
            {"Description", ""},
            {"Keywords", ""},
        };
        // The name is passed twice because part 8 takes it before and after the value; part 9 does
        // the same around a type and a value.
        for (const auto& [name, value] : kProperties)
            propertyLines += format(parts[8], name, value, name);
        extraLines += format(parts[9], "FORM", "string", "ac.0000-ms", "FORM");
        for (const auto& [name, value] : kInformation)
            extraLines += format(parts[9], name, "string", value, name);
    } else {
        // Parts 8 and 9 are absent in the short form, so author, dates and file details go through
        // part 7 instead. The file details are written here even when options.fileInformation is
        // off, which only blanks the visible lines.
        for (const char* name : {"AUTHOR", "CHANGEDBY"})
            headerLines += format(parts[7], name, "Kim");
        for (const char* name : {"CREATED", "CHANGED"})
            headerLines += format(parts[7], name, "2026/12/18 14:05:12");
        for (const auto& [name, value] : kInformation)
            headerLines += format(parts[7], name, value);
    }

    const char* title = "Exif report: IMG_0042.JPG";
    if (options.longForm) {
        // The pointers refer to local strings that must not change before the final call. Four
        // leading arguments plus 25 slots fill all 29 places, leaving no null pointer.
        std::array<const char*, 29> args{title, headerLines.c_str(), propertyLines.c_str(),
                                         extraLines.c_str()};
        for (size_t i = 0; i < slots.size(); ++i)
            args[4 + i] = slots[i].c_str();
        return formatAll(parts[10], args, std::make_index_sequence<29>());
    }
    // The same layout with two leading arguments, so the slots start at index 2.
    std::array<const char*, 27> args{title, headerLines.c_str()};
    for (size_t i = 0; i < slots.size(); ++i)
        args[2 + i] = slots[i].c_str();
    return formatAll(parts[10], args, std::make_index_sequence<27>());
}

} // namespace pelora::kes3

// A small text library for the tests: a few tag names, a wording for every
// identifier that reads as "<id>" (the flash and component wordings end in ", "), one wording
// deliberately missing, and report templates both sound and damaged.
#include "kes3text.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Stands in for a text library by exporting the two lookups a host calls, one for strings and one
// for report templates. A string request tries the fixed tag names first, then makes up a wording
// from the identifier and keeps it. A template request picks one of the forms that Resources
// builds on first use, two sound and two damaged, or a sound one with a false size. Returned
// pointers lead into static storage, so callers don't free them.
const std::map<uint32_t, std::string>& names()
{
    static const std::map<uint32_t, std::string> table{
        {0x0001, "GPS Latitude Ref"},
        {0x0100, "Image Width"},
        {0x0103, "Compression"},
        {0x010F, "Make"},
        {0x0110, "Model"},
        {0x0112, "Orientation"},
        {0x011A, "X Resolution"},
        {0x8769, "Exif IFD Pointer"},
        {0x8825, "GPS Info IFD Pointer"},
        {0x829A, "Exposure Time"},
        {0x9209, "Flash"},
        {0xA005, "Interoperability IFD Pointer"},
    };
    return table;
}

// Lies inside the range that gets wordings, yet returns null, so that a caller's handling of a
// missing text can be tested.
constexpr uint32_t kMissingWording = 0xFF2E;

// Both ranges include their ends. These wordings are pieces of a longer sentence, hence the
// trailing comma and space.
bool joined(uint32_t id)
{
    return (id >= 0xFF38 && id <= 0xFF45) || (id >= 0xFF71 && id <= 0xFF76);
}

// The fixed part lengths the viewer passes for the two forms.
constexpr uint32_t kShortLengths[11] = {285, 226, 204, 347, 71, 3, 91, 33, 0, 0, 505};
constexpr uint32_t kLongLengths[11] = {285, 226, 204, 347, 71, 3, 91, 33, 19, 30, 874};

std::string repeat(const char* s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Lays the eleven parts end to end, each padded with spaces to its length less one and closed by a
// NUL. Part 5 has length 3: two characters and the NUL. A part longer than its length would be cut
// by the resize.
std::vector<char> buildTemplate(const uint32_t (&lengths)[11], bool longForm)
{
    std::vector<std::string> parts = {
        "<tr><td>%s</td><td>%04x</td><td>%s</td><td>%s</td></tr>\n",
        "<h1>%s</h1><p>%s</p>\n",
        "<img height=\"%d\" src=\"%s\" alt=\"%s\" width=\"%d\">\n",
        "<tr><th>%s</th><th>%s</th><th>%s</th><th>%s</th></tr>\n",
        "<p>%s</p>\n",
        "%s",
        "<footer>%s</footer>\n",
        "<meta name=\"%s\" content=\"%s\">\n",
        longForm ? "<%s>%s</%s>" : "",
        longForm ? "<%s t=\"%s\">%s</%s>" : "",
        "<html><head><title>%s</title>%s" + std::string(longForm ? "<x>%s</x><y>%s</y>" : "") +
            "</head><body>" + repeat("%s", 25) + "</body></html>\n",
    };
    std::vector<char> out;
    for (size_t i = 0; i < 11; ++i) {
        // A length of 0 means the form lacks this part, so not even a NUL is written.
        if (lengths[i] == 0)
            continue;
        std::string p = parts[i];
        p.resize(lengths[i] - 1, ' ');
        out.insert(out.end(), p.begin(), p.end());
        out.push_back('\0');
    }
    return out;
}

// The damaged forms are copies of shortForm, which therefore has to be declared, and so
// initialized, before them.
struct Resources {
    std::vector<char> shortForm = buildTemplate(kShortLengths, false);
    std::vector<char> longForm = buildTemplate(kLongLengths, true);
    std::vector<char> wrongPlaceholders = [this] {
        std::vector<char> t = shortForm;
        // Part 0 loses its last "%s".
        std::string_view part0(t.data(), 284);
        size_t at = part0.rfind("%s");
        // Overwriting the percent sign removes the placeholder but keeps the length, so only a
        // placeholder check can notice.
        t[at] = 'X';
        return t;
    }();
    std::vector<char> noTerminator = [this] {
        std::vector<char> t = shortForm;
        // Index 510 is the NUL that closes part 1; with a space there, part 1 runs on into part 2.
        t[285 + 226 - 1] = ' ';
        return t;
    }();
};

const Resources& resources()
{
    static const Resources r;
    return r;
}

} // namespace

extern "C" __attribute__((visibility("default"))) const char* kes3GetString(uint32_t id)
{
    if (auto it = names().find(id); it != names().end())
        return it->second.c_str();
    // Smaller identifiers without an entry in the table, such as 0x0128, have no text.
    if (id < 0xFED8 || id == kMissingWording)
        return nullptr;
    // A map never moves its nodes, so pointers handed out earlier stay valid as more wordings are
    // added.
    static std::map<uint32_t, std::string> wordings;
    auto [it, added] = wordings.try_emplace(id);
    if (added) {
        // The longest result is eight hex digits with brackets, 10 characters and a NUL; a joined
        // one such as "<ff38>, " has 8.
        char text[16];
        std::snprintf(text, sizeof text, "<%04x>%s", id, joined(id) ? ", " : "");
        it->second = text;
    }
    return it->second.c_str();
}

extern "C" __attribute__((visibility("default"))) const void* kes3GetResource(const char* type, uint32_t id,
                                                                              uint32_t* size)
{
    if (!type || std::strcmp(type, "HTML_FORM") != 0)
        return nullptr;
    const std::vector<char>* t = nullptr;
    // Zero means the real size is reported. For 64004 the whole form is there, but only 100 bytes
    // are claimed.
    uint32_t length = 0;
    switch (id) {
    case 64000:
        t = &resources().shortForm;
        break;
    case 64001:
        t = &resources().longForm;
        break;
    case 64002:
        t = &resources().wrongPlaceholders;
        break;
    case 64003:
        t = &resources().noTerminator;
        break;
    case 64004:
        t = &resources().shortForm;
        length = 100;
        break; // shorter than its parts
    default:
        return nullptr;
    }
    *size = length ? length : static_cast<uint32_t>(t->size());
    return t->data();
}

// pelora-exif: prints the Exif entries of picture files, writes their CSV or
// HTML reports and their embedded thumbnails, through libkestra's exports.
//
//   pelora-exif [options] FILE...
//     (default)        one line per entry: Section  Tag  Name: Text
//     --raw            the raw record: byte order, type, count, value bytes
//                      (and, for a value cut by the end of the file, how
//                      many of its bytes the file holds)
//     --numbers        plain numbers without units
//     --csv OUT        write the CSV report (one FILE)
//     --html OUT       write the HTML report (one FILE); --long for the long form
//     --thumbnail OUT  write the embedded thumbnail (one FILE)
//     --crc            print the file's CRC-32
//     --text LIB       the text library (default libkes3Jpn.so for a Japanese
//                      locale, else libkes3Enu.so)
// Exit status 0, or 1 with a message naming the file and the result code.
#include "kestra.h"
#include "report_jobs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Options {
    bool raw = false;
    bool numbers = false;
    bool crc = false;
    bool longForm = false;
    std::string csv, html, thumbnail, textLibrary;
    std::vector<std::string> files;
};

const char* sectionName(uint32_t kind) {
    switch (kind) {
    case KES_SECTION_IFD0: return "Tiff";
    case KES_SECTION_EXIF: return "Exif";
    case KES_SECTION_GPS: return "GPS";
    case KES_SECTION_INTEROP: return "Interoperability";
    case KES_SECTION_IFD1: return "Thumbnail";
    default: return "Unknown";
    }
}

const char* typeName(uint16_t type) {
    static const char* const kNames[] = {"?",         "BYTE",  "ASCII", "SHORT",  "LONG",      "RATIONAL", "SBYTE",
                                         "UNDEFINED", "SSHORT", "SLONG", "SRATIONAL", "FLOAT", "DOUBLE"};
    return type < 13 ? kNames[type] : "?";
}

uint32_t elementSize(uint16_t type) {
    switch (type) {
    case 1: case 2: case 7: return 1;
    case 3: return 2;
    case 4: case 9: return 4;
    case 5: case 10: return 8;
    default: return 0;
    }
}

constexpr const char* kUsage =
    "usage: pelora-exif [--raw] [--numbers] [--crc] [--text LIB] [--csv OUT] [--html OUT [--long]]\n"
    "                   [--thumbnail OUT] FILE...\n";

int usage() {
    std::fputs(kUsage, stderr);
    return 1;
}

int fail(const std::string& file, const char* what, int32_t code) {
    std::fprintf(stderr, "pelora-exif: %s: %s (result %d)\n", file.c_str(), what, code);
    return 1;
}

std::string defaultTextLibrary() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return std::strncmp(value, "ja", 2) == 0 ? "libkes3Jpn.so" : "libkes3Enu.so";
    }
    return "libkes3Enu.so";
}

// Section kinds in enumeration order; raw records do not carry them.
std::vector<uint32_t> sectionKinds(bool haveTexts) {
    std::vector<uint32_t> kinds;
    KesLimits limits{512, 65536, 65536};
    if (!haveTexts || kesBegin(KES_JOB_BEGIN, &limits) <= 0) return kinds;
    std::vector<char> name(512), text(65536);
    for (;;) {
        KesTextEntry e{0, 0, name.data(), text.data()};
        int32_t r = kesBegin(KES_JOB_NEXT, &e);
        if (r < 0) break;
        kinds.push_back(e.Kind);
        if (r == KES_END) break;
    }
    return kinds;
}

int printEntries(const std::string& file) {
    KesLimits limits{512, 65536, 65536};
    if (int32_t r = kesBegin(KES_JOB_BEGIN, &limits); r < 0) return fail(file, "no entries", r);
    std::vector<char> name(512), text(65536);
    std::string out;
    for (;;) {
        KesTextEntry e{0, 0, name.data(), text.data()};
        int32_t r = kesBegin(KES_JOB_NEXT, &e);
        if (r < 0) return fail(file, "cannot read an entry", r);
        char tag[8];
        std::snprintf(tag, sizeof tag, "0x%04x", e.Tag);
        out += sectionName(e.Kind);
        out += "  ";
        out += tag;
        out += "  ";
        out += name.data();
        out += ": ";
        out += text.data();
        out += '\n';
        if (r == KES_END) break;
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

int printRaw(const std::string& file, bool haveTexts) {
    std::vector<uint32_t> kinds = sectionKinds(haveTexts);
    KesLimits limits{512, 65536, 65536};
    if (int32_t r = kesBegin(KES_JOB_BEGIN, &limits); r < 0) return fail(file, "no entries", r);
    std::vector<uint8_t> buffer(sizeof(KesRawEntry) + 65536);
    std::string out;
    for (size_t index = 0;; ++index) {
        int32_t r = kesBegin(KES_JOB_NEXT | KES_NEXT_RAW, buffer.data());
        if (r < 0) return fail(file, "cannot read an entry", r);
        KesRawEntry e;
        std::memcpy(&e, buffer.data(), sizeof e);
        const bool be = e.ByteOrder == 0x4D4D;
        auto swap16 = [be](uint16_t v) { return be ? uint16_t(v >> 8 | v << 8) : v; };
        const uint16_t tag = swap16(e.Tag), type = swap16(e.Type);
        const uint32_t count = be ? __builtin_bswap32(e.Count) : e.Count;
        const uint64_t declared = uint64_t{count} * elementSize(type);
        // A cut value: only the bytes the file holds follow the header.
        const size_t bytes = std::min<uint64_t>(e.Cut ? e.Cut - 1u : declared, 65536);
        char head[160];
        std::snprintf(head, sizeof head, "%s  0x%04x  %s  %s(%u) x%u:", index < kinds.size() ? sectionName(kinds[index]) : "-",
                      tag, be ? "MM" : "II", typeName(type), type, count);
        out += head;
        static const char* const kHex = "0123456789abcdef";
        for (size_t i = 0; i < bytes; ++i) {
            uint8_t b = buffer[sizeof(KesRawEntry) + i];
            out += ' ';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
        if (e.Cut) {
            char note[96];
            std::snprintf(note, sizeof note, " (cut: %zu of %llu bytes in the file)", bytes, (unsigned long long)declared);
            out += note;
        }
        out += '\n';
        if (r == KES_END) break;
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

int writeThumbnail(const std::string& file, const std::string& output) {
    KesThumbnail t{0, 0, nullptr};
    if (int32_t r = kesBegin(KES_JOB_THUMBNAIL, &t)) return fail(file, "no thumbnail", r);
    std::vector<uint8_t> bytes(t.Size);
    t.Buffer = bytes.data();
    if (int32_t r = kesBegin(KES_JOB_THUMBNAIL, &t)) return fail(file, "no thumbnail", r);
    FILE* out = std::fopen(output.c_str(), "wb");
    bool ok = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (out && std::fclose(out) != 0) ok = false;
    if (!ok) return fail(output, "cannot write the thumbnail", KES_FAILED);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        // --help (added with the installed package): the usage on standard output, success.
        if (a == "--help" || a == "-h") { std::fputs(kUsage, stdout); return 0; }
        if (a == "--raw") o.raw = true;
        else if (a == "--numbers") o.numbers = true;
        else if (a == "--crc") o.crc = true;
        else if (a == "--long") o.longForm = true;
        else if (a == "--csv") { if (!value(o.csv)) return usage(); }
        else if (a == "--html") { if (!value(o.html)) return usage(); }
        else if (a == "--thumbnail") { if (!value(o.thumbnail)) return usage(); }
        else if (a == "--text") { if (!value(o.textLibrary)) return usage(); }
        else if (a == "--") { for (++i; i < argc; ++i) o.files.emplace_back(argv[i]); }
        else if (a.size() > 1 && a[0] == '-') return usage();
        else o.files.emplace_back(a);
    }
    const bool writes = !o.csv.empty() || !o.html.empty() || !o.thumbnail.empty();
    if (o.files.empty() || (writes && o.files.size() != 1) || (o.longForm && o.html.empty())) return usage();

    std::string library = o.textLibrary.empty() ? defaultTextLibrary() : o.textLibrary;
    const char* name = library.c_str();
    int32_t attached = kesInitialize(&name);
    const bool needsTexts = (!o.raw && !o.crc) || !o.csv.empty() || !o.html.empty();
    if (attached != 0 && needsTexts) return fail(library, "cannot attach the text library", attached);

    int status = 0;
    const bool listEntries = !o.crc || o.raw;
    for (const std::string& file : o.files) {
        if (o.crc) std::printf("0x%08x  %s\n", uint32_t(kesBegin(KES_JOB_CRC, const_cast<char*>(file.c_str()))), file.c_str());
        if (!listEntries && !writes) continue;
        uint32_t flags = KES_JOB_PARSE | (o.numbers ? KES_PARSE_PLAIN : 0) | (o.thumbnail.empty() ? 0 : KES_PARSE_THUMBNAIL);
        int32_t entries = kesBegin(flags, const_cast<char*>(file.c_str()));
        if (entries < 0) { status = fail(file, "cannot read its Exif entries", entries); continue; }
        if (entries == 0) { status = fail(file, "has no Exif entries", entries); continue; }
        if (o.files.size() > 1 && listEntries && !writes) std::printf("== %s\n", file.c_str());
        if (!writes && listEntries) {
            if (int r = o.raw ? printRaw(file, attached == 0) : printEntries(file)) status = r;
        }
        if (!o.csv.empty()) {
            if (int32_t r = pelora_exif::writeCsvReport(file, o.csv)) status = fail(o.csv, "cannot write the CSV report", r);
        }
        if (!o.html.empty()) {
            if (int32_t r = pelora_exif::writeHtmlReport(file, o.html, o.longForm))
                status = fail(o.html, "cannot write the HTML report", r);
        }
        if (!o.thumbnail.empty()) {
            if (int r = writeThumbnail(file, o.thumbnail)) status = r;
        }
        // Each file starts from an empty set, so a failed parse never shows
        // the previous file's entries.
        kesBegin(KES_JOB_RESET | KES_RESET_ENTRIES | KES_RESET_THUMBNAIL, nullptr);
    }
    std::fflush(stdout);
    return status;
}

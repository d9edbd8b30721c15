// pelora-exif: prints the Exif entries of picture files, writes their CSV or
// HTML reports and their embedded thumbnails, through libkestra's exports.
// The options are listed in kUsage below and in pelora-exif(1).
//
// Exit status: 0 every file read (and every output written), 1 some file
// could not be read or some output not written, 2 a usage error.
#include "kestra.h"
#include "raw_record.h"
#include "report_jobs.h"
#include "text_escape.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Printed to standard output by --help and to standard error after a usage error. It is written by
// hand, so an option added to the parsing in main must be added here too.
constexpr const char* kUsage =
    "usage: pelora-exif [OPTIONS] FILE...\n"
    "       pelora-exif --help | --version\n"
    "Prints the Exif entries of JPEG, TIFF and TIFF-based raw, HEIF/AVIF, WebP,\n"
    "PNG and JPEG XL files, one per line:\n"
    "  Section  Tag  Name: Value\n"
    "Control characters in names and values are shown as \\n, \\t, \\xHH (a\n"
    "backslash as \\\\).\n"
    "  --raw            the raw record: byte order, type, count, value bytes\n"
    "  --numbers        plain numbers, without units or wordings\n"
    "  --json           one JSON object per file, keyed Section:TagName with\n"
    "                   English names whatever the locale; each entry holds\n"
    "                   its raw value and its text\n"
    "  --crc            the file's CRC-32/BZIP2 (polynomial 0x04c11db7, not\n"
    "                   reflected, initial and final value 0xffffffff)\n"
    "  --csv OUT        write the CSV report of the one FILE\n"
    "  --html OUT       write the HTML report of the one FILE (--long: long form)\n"
    "  --thumbnail OUT  write the embedded thumbnail of the one FILE\n"
    "  --text LIB       the text library (default libkes3Jpn.so for a Japanese\n"
    "                   locale, else libkes3Enu.so; --json: libkes3Enu.so)\n"
    "  --               every later argument is a FILE\n"
    "Exit status: 0 all files read, 1 some file failed, 2 usage error.\n";

constexpr const char* kEnglishTexts = "libkes3Enu.so";

// An empty string means that the option was not given. That works because main refuses an empty
// value for any of the four string options.
struct Options {
    bool raw = false;
    bool numbers = false;
    bool crc = false;
    bool longForm = false;
    bool json = false;
    std::string csv, html, thumbnail, textLibrary;
    std::vector<std::string> files;
};

// These words appear in the listings and form the first half of each JSON key, so changing one
// changes what scripts have to look up.
const char* sectionName(uint32_t kind)
{
    switch (kind) {
    case KES_SECTION_IFD0:
        return "Tiff";
    case KES_SECTION_EXIF:
        return "Exif";
    case KES_SECTION_GPS:
        return "GPS";
    case KES_SECTION_INTEROP:
        return "Interoperability";
    case KES_SECTION_IFD1:
        return "Thumbnail";
    default:
        return "Unknown";
    }
}

// What a library result code means, for messages.
const char* resultMeaning(int32_t code)
{
    // Several codes share a wording, such as the four template codes; fail() prints the number as
    // well, which tells them apart.
    switch (code) {
    case KES_FAILED:
        return "the library could not read it";
    case KES_THUMBNAIL_TRUNCATED:
        return "the thumbnail is cut short";
    case KES_BAD_TIFF_HEADER:
        return "bad TIFF header";
    case KES_NOT_EXIF:
        return "neither an Exif JPEG nor a TIFF file";
    case KES_NO_MEMORY:
        return "too large or out of memory";
    case KES_NO_TEXT_LIBRARY:
        return "no text library";
    case KES_TEXT_LIBRARY:
        return "the text library cannot be loaded";
    case KES_NO_THUMBNAIL:
        return "no thumbnail";
    case KES_REPORT_FOLDER:
        return "cannot make the report's folder";
    case KES_REPORT_FILE:
        return "cannot write the report file";
    case KES_TEMPLATE_FORM:
    case KES_TEMPLATE_LENGTHS:
    case KES_TEMPLATE_MISSING:
    case KES_TEMPLATE_PLACEHOLDERS:
        return "the text library's report template does not fit";
    default:
        return "failed";
    }
}

// The text is printed as it stands, so a caller that puts an argument into it must escape it
// first, as main does for an unknown option. Returning the exit status lets main end with a single
// return statement.
int usageError(const std::string& problem)
{
    std::fprintf(stderr, "pelora-exif: %s\n%s", problem.c_str(), kUsage);
    return 2;
}

// "pelora-exif: FILE: WHAT: REASON (result CODE)". The system's reason is
// named when the failing call left one in errno, the library's code always.
int fail(const std::string& file, const char* what, int32_t code, int systemError = 0)
{
    std::string reason = resultMeaning(code);
    // The system's reason goes first, as in "Permission denied; the library could not read it".
    // Zero means that no system error is known, and then the library's wording stands alone.
    if (systemError != 0)
        reason = std::string(std::strerror(systemError)) + "; " + reason;
    std::fprintf(stderr, "pelora-exif: %s: %s: %s (result %d)\n",
                 pelora_exif::escapeForTerminal(file).c_str(), what, reason.c_str(), code);
    // The value doubles as the exit status for a file that failed, so callers can pass it on.
    return 1;
}

// For failures of the tool's own system calls, which have no library code to show. The error
// number is a parameter because errno could change before the message is put together.
int failSystem(const std::string& file, const char* what, int systemError)
{
    std::fprintf(stderr, "pelora-exif: %s: %s: %s\n", pelora_exif::escapeForTerminal(file).c_str(), what,
                 std::strerror(systemError));
    return 1;
}

// Runs a library job, keeping what errno the job's own system calls left.
template <typename Job>
int32_t withErrno(int& systemError, Job job)
{
    // Successful calls need not reset errno, so a value left from earlier work would otherwise be
    // reported as the reason for this job's failure.
    errno = 0;
    const int32_t r = job();
    // Copied before anything else runs, since a later call may overwrite errno.
    systemError = errno;
    return r;
}

// The first variable that is set and not empty decides, in the order of precedence POSIX gives
// locale variables. LC_ALL=C with LANG=ja_JP.UTF-8 gives English; an empty LC_ALL with the same
// LANG gives Japanese.
std::string defaultTextLibrary()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return std::strncmp(value, "ja", 2) == 0 ? "libkes3Jpn.so" : "libkes3Enu.so";
    }
    return "libkes3Enu.so";
}

// A picture opened for the library. Only regular files are read: a FIFO or
// a device would block the read or never end. The file is opened here
// without blocking, checked, and handed to the library by its descriptor's
// name, so what was checked is what is read.
class OpenedPicture {
public:
    explicit OpenedPicture(const std::string& path) : path_(path)
    {
        // Without O_NONBLOCK, opening a FIFO that has no writer would wait right here, before the
        // type check. O_NOCTTY keeps a terminal device from becoming the controlling terminal.
        fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) {
            // The reason is kept for report(), because a constructor has no result to return.
            error_ = errno;
            return;
        }
        struct stat st {};
        if (::fstat(fd_, &st) != 0) {
            error_ = errno;
        } else if (S_ISDIR(st.st_mode)) {
            // Opening a directory read-only succeeds, so this error has to be set by hand.
            error_ = EISDIR;
        } else if (!S_ISREG(st.st_mode)) {
            notRegular_ = true;
        } else {
            const std::string byDescriptor = "/proc/self/fd/" + std::to_string(fd_);
            // The name under /proc/self/fd means this file only while fd_ is open, so the object
            // must outlive the library's use of it. Where that name cannot be accessed, the path
            // as given is used.
            libraryPath_ = ::access(byDescriptor.c_str(), R_OK) == 0 ? byDescriptor : path;
        }
    }
    ~OpenedPicture()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would hold the same descriptor, and the second destructor would close it again.
    OpenedPicture(const OpenedPicture&) = delete;
    OpenedPicture& operator=(const OpenedPicture&) = delete;

    // Reports why the file cannot be read; 0 when it can.
    int report() const
    {
        // Call this before libraryPath(), which is an empty string for a file that was refused.
        // The message is printed here, so the caller has nothing to add but the status.
        if (error_ != 0)
            return failSystem(path_, "cannot open", error_);
        if (notRegular_) {
            std::fprintf(stderr, "pelora-exif: %s: not a regular file\n",
                         pelora_exif::escapeForTerminal(path_).c_str());
            return 1;
        }
        return 0;
    }
    // Not const, because the library's job call takes a plain pointer. The pointer is valid as
    // long as this object lives.
    char* libraryPath() { return libraryPath_.data(); }

private:
    std::string path_;
    std::string libraryPath_;
    int fd_ = -1;
    int error_ = 0;
    bool notRegular_ = false;
};

// Holds its own copies of name and text, since the walk that fills it reuses one pair of buffers
// for all entries.
struct TextEntry {
    uint32_t kind;
    uint16_t tag;
    std::string name, text;
};

// The parsed file's entries with their names and texts, in order.
int32_t readTextEntries(std::vector<TextEntry>& entries)
{
    // 512 and 65536 are also the sizes of the two buffers below; change them together.
    KesLimits limits{512, 65536, 65536};
    // Starts the walk from the first entry, which lets a text walk and a raw walk follow each
    // other over the same parsed file.
    if (int32_t r = kesBegin(KES_JOB_BEGIN, &limits); r < 0)
        return r;
    std::vector<char> name(512), text(65536);
    for (;;) {
        KesTextEntry e{0, 0, name.data(), text.data()};
        const int32_t r = kesBegin(KES_JOB_NEXT, &e);
        if (r < 0)
            return r;
        // Stored before the test for KES_END because that code arrives together with the last
        // entry, not after it; testing first would lose that entry. The loop therefore expects at
        // least one entry, and main comes here only when the parse counted some.
        entries.push_back({e.Kind, e.Tag, name.data(), text.data()});
        if (r == KES_END)
            return 0;
    }
}

// The parsed file's raw records, in the same order as its text entries.
int32_t readRawEntries(std::vector<std::vector<uint8_t>>& records)
{
    KesLimits limits{512, 65536, 65536};
    if (int32_t r = kesBegin(KES_JOB_BEGIN, &limits); r < 0)
        return r;
    std::vector<uint8_t> buffer(pelora_exif::kRawBufferSize);
    for (;;) {
        const int32_t r = kesBegin(KES_JOB_NEXT | KES_NEXT_RAW, buffer.data());
        if (r < 0)
            return r;
        // Each record is kept as a copy of the whole buffer, because the next call writes into the
        // same one. As in the text walk, the last record comes with KES_END.
        records.push_back(buffer);
        if (r == KES_END)
            return 0;
    }
}

int printEntries(const std::string& file, std::string& out)
{
    std::vector<TextEntry> entries;
    // All entries are read before the first line is added, so a walk that fails midway leaves
    // nothing of this file in out.
    if (int32_t r = readTextEntries(entries))
        return fail(file, "cannot read an entry", r);
    for (const TextEntry& e : entries) {
        // A 16-bit tag takes "0x", four digits and the terminating zero, 7 bytes in all.
        char tag[8];
        std::snprintf(tag, sizeof tag, "0x%04x", e.tag);
        out += sectionName(e.kind);
        out += "  ";
        out += tag;
        out += "  ";
        // Names and texts can come from the picture, so control characters in them are escaped
        // before they reach a terminal.
        out += pelora_exif::escapeForTerminal(e.name);
        out += ": ";
        out += pelora_exif::escapeForTerminal(e.text);
        out += '\n';
    }
    return 0;
}

// haveTexts is false when no text library could be attached. The raw listing still works then,
// with "-" in place of the section.
int printRaw(const std::string& file, bool haveTexts, std::string& out)
{
    // Raw records do not carry their section; the text walk does.
    std::vector<TextEntry> entries;
    // The result is not looked at, because a failed text walk costs only section names: records
    // beyond the entries that were read print "-".
    if (haveTexts)
        readTextEntries(entries);
    std::vector<std::vector<uint8_t>> records;
    if (int32_t r = readRawEntries(records))
        return fail(file, "cannot read an entry", r);
    static const char* const kHex = "0123456789abcdef";
    for (size_t index = 0; index < records.size(); ++index) {
        const pelora_exif::RawRecord e = pelora_exif::decodeRawRecord(records[index]);
        char head[160];
        // Records and entries are matched by position, which relies on both walks going in the
        // same order. MM and II are the byte-order marks of TIFF.
        std::snprintf(head, sizeof head, "%s  0x%04x  %s  %s(%u) x%u:",
                      index < entries.size() ? sectionName(entries[index].kind) : "-", e.tag,
                      e.bigEndian ? "MM" : "II", pelora_exif::typeName(e.type), e.type, e.count);
        out += head;
        for (uint8_t b : e.bytes) {
            out += ' ';
            // High half first, so the byte 0xa5 prints as "a5".
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
        // Tells the reader that the bytes shown are fewer than the file declares for this entry.
        if (e.cut) {
            char note[96];
            std::snprintf(note, sizeof note, " (cut: %zu of %llu bytes in the file)", e.bytes.size(),
                          static_cast<unsigned long long>(e.declaredBytes));
            out += note;
        }
        out += '\n';
    }
    return 0;
}

// "Exposure time" -> "ExposureTime": a key scripts can spell. An entry
// without a name of its own is keyed by its tag number.
std::string jsonKey(const TextEntry& e)
{
    std::string key;
    // Set after any character that is not an ASCII letter or digit; such characters are dropped
    // and the next letter becomes a capital. "GPS latitude ref" gives "GPSLatitudeRef", and "35mm
    // film" gives "35mmFilm", because a digit also ends the start of a word.
    bool wordStart = true;
    for (char c : e.name) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (letter || (c >= '0' && c <= '9')) {
            key += wordStart && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
            wordStart = false;
        } else {
            wordStart = true;
        }
    }
    // A name without a single ASCII letter or digit, such as one wholly in Japanese, leaves the
    // key empty and falls back to the tag. rfind with position 0 tests only whether the name
    // starts with "0x".
    if (key.empty() || e.name.rfind("0x", 0) == 0) {
        char tag[8];
        std::snprintf(tag, sizeof tag, "0x%04x", e.tag);
        key = tag;
    }
    // The section keeps equal names from different directories apart: an "Orientation" in both
    // gives "Tiff:Orientation" and "Thumbnail:Orientation".
    return std::string(sectionName(e.kind)) + ":" + key;
}

// One object: "SourceFile", then one member per entry, each with the tag
// number, the stored type and count, the raw value and the library's text.
int printJson(const std::string& file, bool first, std::string& out)
{
    using pelora_exif::jsonString;
    std::vector<TextEntry> entries;
    // Both walks finish before anything is added to out, so a file that fails leaves no
    // half-written object in the array.
    if (int32_t r = readTextEntries(entries))
        return fail(file, "cannot read an entry", r);
    std::vector<std::vector<uint8_t>> records;
    if (int32_t r = readRawEntries(records))
        return fail(file, "cannot read an entry", r);
    // Opens the array or separates this object from the one before. The closing bracket is added
    // by main after the last file.
    out += first ? "[{" : ",\n{";
    out += "\"SourceFile\": " + jsonString(file);
    // Counts each key within this file: the first keeps its plain name, the next ones become "-2",
    // "-3" and so on. jsonKey never yields a hyphen, so a numbered key cannot clash with a plain
    // one.
    std::map<std::string, int> seen;
    for (size_t i = 0; i < entries.size(); ++i) {
        const TextEntry& e = entries[i];
        std::string key = jsonKey(e);
        // A tag stored twice in a directory keeps both entries.
        if (const int n = ++seen[key]; n > 1)
            key += "-" + std::to_string(n);
        // The key goes in without jsonString because it consists of ASCII letters, digits, a colon
        // and at most the hyphen added above. Name and text can hold anything and are encoded.
        out +=
            ",\n \"" + key + "\": {\"Tag\": " + std::to_string(e.tag) + ", \"Name\": " + jsonString(e.name);
        // If there are fewer raw records than entries, the remaining entries go without Type,
        // Count and Raw instead of reading past the end.
        if (i < records.size()) {
            const pelora_exif::RawRecord r = pelora_exif::decodeRawRecord(records[i]);
            out += ", \"Type\": \"" + std::string(pelora_exif::typeName(r.type)) +
                   "\", \"Count\": " + std::to_string(r.count) +
                   ", \"Raw\": " + pelora_exif::rawValueAsJson(r);
        }
        out += ", \"Value\": " + jsonString(e.text) + "}";
    }
    out += "}";
    return 0;
}

int writeThumbnail(const std::string& file, const std::string& output)
{
    // The job runs twice: with no buffer it reports the size, then it fills a buffer of that size.
    // The file must have been parsed with KES_PARSE_THUMBNAIL, which main adds when --thumbnail is
    // given.
    KesThumbnail t{0, 0, nullptr};
    if (int32_t r = kesBegin(KES_JOB_THUMBNAIL, &t))
        return fail(file, "no thumbnail", r);
    std::vector<uint8_t> bytes(t.Size);
    t.Buffer = bytes.data();
    if (int32_t r = kesBegin(KES_JOB_THUMBNAIL, &t))
        return fail(file, "no thumbnail", r);
    FILE* out = std::fopen(output.c_str(), "wb");
    if (!out)
        return failSystem(output, "cannot write the thumbnail", errno);
    // fwrite may merely fill the stream's buffer; the flush brings out errors such as a full disk
    // while errno still tells the reason.
    const bool written =
        std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0;
    // Saved before fclose, which may change errno.
    const int error = errno;
    // fclose stands first in the condition so that the file is closed even after a failed write.
    // The reason shown is that of the write if it failed, otherwise that of the close.
    if (std::fclose(out) != 0 || !written)
        return failSystem(output, "cannot write the thumbnail", written ? errno : error);
    return 0;
}

// Standard output's text so far, written; false (with a message) when the
// output cannot take it (a full disk, /dev/full, a closed pipe).
bool flushOut(std::string& out)
{
    if (!out.empty() && std::fwrite(out.data(), 1, out.size(), stdout) != out.size()) {
        out.clear();
        // failSystem returns 1, so the comparison prints the message and yields false in one step.
        return failSystem("standard output", "cannot write", errno) == 0;
    }
    // out is emptied on success and failure alike, so callers can go on appending without writing
    // anything twice.
    out.clear();
    // A short text may sit in the stdio buffer without an error, so the flush decides whether it
    // was really written.
    if (std::fflush(stdout) != 0)
        return failSystem("standard output", "cannot write", errno) == 0;
    return true;
}

int printAndExit(const std::string& text)
{
    // flushOut empties its argument, hence the copy.
    std::string out = text;
    return flushOut(out) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    // Options and files may be mixed in any order. A lone "-" does not count as an option and is
    // taken as a file of that name.
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        // Takes the next argument as the value and moves i past it: in "--csv out.csv a.jpg" the
        // loop goes on with a.jpg. The value is taken even when it starts with a dash.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc)
                return false;
            into = argv[++i];
            return true;
        };
        // Acts as soon as it is met: arguments after it are not looked at, while a bad option
        // before it has already ended the run.
        if (a == "--help" || a == "-h")
            return printAndExit(kUsage);
        if (a == "--version")
            return printAndExit(std::string("pelora-exif ") + PELORA_VERSION_TEXT + "\n");
        if (a == "--raw")
            o.raw = true;
        else if (a == "--numbers")
            o.numbers = true;
        else if (a == "--crc")
            o.crc = true;
        else if (a == "--long")
            o.longForm = true;
        else if (a == "--json")
            o.json = true;
        else if (a == "--csv" || a == "--html" || a == "--thumbnail" || a == "--text") {
            std::string& into = a == "--csv"         ? o.csv
                                : a == "--html"      ? o.html
                                : a == "--thumbnail" ? o.thumbnail
                                                     : o.textLibrary;
            // An empty value is refused here because the code below reads an empty string as
            // "option not given".
            if (!value(into) || into.empty())
                return usageError(std::string(a) +
                                  (a == "--text" ? " needs a library name" : " needs a file name"));
        } else if (a == "--") {
            // Advances the outer loop's own index, so that loop ends as well.
            for (++i; i < argc; ++i)
                o.files.emplace_back(argv[i]);
        } else if (a.size() > 1 && a[0] == '-')
            return usageError("unknown option " + pelora_exif::escapeForTerminal(a));
        else
            o.files.emplace_back(a);
    }
    const bool writes = !o.csv.empty() || !o.html.empty() || !o.thumbnail.empty();
    if (o.files.empty())
        return usageError("no FILE given");
    // Each output option names one file, which a second picture would overwrite.
    if (writes && o.files.size() != 1)
        return usageError("--csv, --html and --thumbnail take exactly one FILE");
    if (o.longForm && o.html.empty())
        return usageError("--long needs --html");
    // The JSON array must be all there is on standard output. --numbers remains allowed, as it
    // changes how values are worded and not what is printed.
    if (o.json && (o.raw || o.crc || writes))
        return usageError("--json goes with no other output option");

    // Names in JSON are English whatever the locale, so that scripts can
    // rely on them.
    std::string library = !o.textLibrary.empty() ? o.textLibrary
                          : o.json               ? kEnglishTexts
                                                 : defaultTextLibrary();
    const char* name = library.c_str();
    const int32_t attached = kesInitialize(&name);
    // --crc or --raw alone can do without texts, so a missing text library is no error for them.
    // The normal listing, JSON and both reports need it, and the run then ends before any file is
    // opened.
    const bool needsTexts = (!o.raw && !o.crc) || !o.csv.empty() || !o.html.empty();
    if (attached != 0 && needsTexts) {
        fail(library, "cannot attach the text library", attached);
        return 1;
    }

    int status = 0;
    std::string out;
    bool firstJson = true;
    // --crc alone prints just the checksum; together with --raw it prints both.
    const bool listEntries = !o.crc || o.raw;
    // A file that fails sets status and the loop goes on. Nothing sets status back to 0, so one
    // failure shows in the exit status even if later files succeed.
    for (const std::string& file : o.files) {
        OpenedPicture picture(file);
        if (picture.report() != 0) {
            status = 1;
            continue;
        }
        if (o.crc) {
            char line[16];
            // The result is the checksum itself, not a status; the cast shows its bits as eight
            // hex digits, so -1 would print as 0xffffffff.
            std::snprintf(line, sizeof line, "0x%08x  ",
                          uint32_t(kesBegin(KES_JOB_CRC, picture.libraryPath())));
            out += line + pelora_exif::escapeForTerminal(file) + "\n";
        }
        // With --crc alone the picture is not parsed at all, so a file without Exif entries still
        // counts as read.
        if (listEntries || writes) {
            const uint32_t flags = KES_JOB_PARSE | (o.numbers ? KES_PARSE_PLAIN : 0) |
                                   (o.thumbnail.empty() ? 0 : KES_PARSE_THUMBNAIL);
            int systemError = 0;
            const int32_t entries =
                withErrno(systemError, [&] { return kesBegin(flags, picture.libraryPath()); });
            if (entries < 0) {
                // errno is passed on for KES_FAILED only. With the other codes the reason lies in
                // the file's content, and a leftover errno would mislead.
                status = fail(file, "cannot read its Exif entries", entries,
                              entries == KES_FAILED ? systemError : 0);
            } else if (entries == 0) {
                // A picture without entries counts as a failure, and in JSON mode it adds no
                // object to the array.
                std::fprintf(stderr, "pelora-exif: %s: has no Exif entries\n",
                             pelora_exif::escapeForTerminal(file).c_str());
                status = 1;
            } else {
                // The heading separates the listings of several files; a JSON object carries its
                // file name inside.
                if (o.files.size() > 1 && listEntries && !writes && !o.json)
                    out += "== " + pelora_exif::escapeForTerminal(file) + "\n";
                // When a report or thumbnail is written, no entries are listed, even if --raw was
                // given.
                if (!writes && listEntries) {
                    const int r = o.json  ? printJson(file, firstJson, out)
                                  : o.raw ? printRaw(file, attached == 0, out)
                                          : printEntries(file, out);
                    // firstJson changes only after an object was really added, so failed files at
                    // the start leave no stray comma.
                    if (r)
                        status = r;
                    else if (o.json)
                        firstJson = false;
                }
                // The three outputs are independent: if one fails, the others are still attempted.
                // The message names the output file, since that is what could not be written.
                if (!o.csv.empty()) {
                    if (int32_t r =
                            withErrno(systemError, [&] { return pelora_exif::writeCsvReport(file, o.csv); }))
                        status = fail(o.csv, "cannot write the CSV report", r, systemError);
                }
                if (!o.html.empty()) {
                    if (int32_t r = withErrno(systemError, [&] {
                            return pelora_exif::writeHtmlReport(file, o.html, o.longForm);
                        }))
                        status = fail(o.html, "cannot write the HTML report", r, systemError);
                }
                if (!o.thumbnail.empty()) {
                    if (int r = writeThumbnail(file, o.thumbnail))
                        status = r;
                }
            }
            // Each file starts from an empty set, so a failed parse never
            // shows the previous file's entries.
            kesBegin(KES_JOB_RESET | KES_RESET_ENTRIES | KES_RESET_THUMBNAIL, nullptr);
        }
        // Written after each file, so results appear as they are ready, messages on standard error
        // keep their place between them, and a closed pipe or full disk ends the run before the
        // next picture is read.
        if (!flushOut(out))
            return 1;
    }
    // The opening bracket comes with the first object. If no file produced one, the whole empty
    // array is written here, so the output is valid JSON either way.
    if (o.json)
        out += firstJson ? "[]\n" : "]\n";
    if (!flushOut(out))
        return 1;
    return status;
}

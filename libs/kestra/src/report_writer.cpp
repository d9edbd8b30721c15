#include "report_writer.h"

#include "markup_escape.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestra {

namespace {

// Section names are given in the order IFD0, Exif, GPS, Interoperability,
// IFD1.
size_t sectionIndex(uint32_t kind)
{
    switch (kind) {
    case KES_SECTION_EXIF:
        return 1;
    case KES_SECTION_GPS:
        return 2;
    case KES_SECTION_INTEROP:
        return 3;
    case KES_SECTION_IFD1:
        return 4;
    default:
        return 0;
    }
}

std::string joinPath(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    path += '/';
    path += name;
    return path;
}

// Creates or truncates the file and writes all of `content`.
bool writeFile(const std::string& path, std::string_view content)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < content.size()) {
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    bool ok = done == content.size();
    return ::close(fd) == 0 && ok;
}

bool copyFile(const std::string& from, const std::string& to)
{
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    std::string content;
    std::array<char, 65536> chunk;
    for (;;) {
        ssize_t n = ::read(in, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(in);
            return false;
        }
        if (n == 0)
            break;
        content.append(chunk.data(), static_cast<size_t>(n));
    }
    ::close(in);
    return writeFile(to, content);
}

void replaceAll(std::string& s, std::string_view from, std::string_view to)
{
    std::string out;
    out.reserve(s.size());
    size_t at = 0;
    for (size_t hit = s.find(from); hit != std::string::npos; hit = s.find(from, at)) {
        out.append(s, at, hit - at);
        out.append(to);
        at = hit + from.size();
    }
    out.append(s, at, std::string::npos);
    s = std::move(out);
}

// RFC 4180, 2.7: a double quote inside a quoted field is written twice.
void appendCsvField(std::string& out, std::string_view text)
{
    out.push_back('"');
    for (char c : text) {
        if (c == '"')
            out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

// A relative link to a file: every byte outside the unreserved set of
// RFC 3986 (2.3) is percent-encoded, segment separators '/' stay. The result
// holds no character that needs escaping inside an HTML attribute.
std::string percentEncodePath(std::string_view path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                byte == '~' || byte == '/';
        if (unreserved) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 15]);
        }
    }
    return out;
}

} // namespace

std::string escapeHtml(std::string_view text)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kPairs{{
        {"&", "&amp;"},
        {"\"", "&quot;"},
        {"<", "&lt;"},
        {">", "&gt;"},
        {"^", "&circ;"},
        {"~", "&tilde;"},
        {"|", "&zwnj;"},
        {"-", "&ndash;"},
    }};
    std::string s(text);
    for (auto [character, entity] : kPairs)
        replaceAll(s, entity, character);
    for (auto [character, entity] : kPairs)
        replaceAll(s, character, entity);
    return s;
}

int32_t writeCsv(const EntrySet& set, const KesCsvJob& job)
{
    std::string out;
    const uint32_t headers = std::min<uint32_t>(job.HeaderCount, 16);
    for (uint32_t i = 0; i < headers; ++i) {
        appendCsvField(out, field(job.HeaderKeys[i]));
        out.push_back(',');
        appendCsvField(out, field(job.HeaderValues[i]));
        out += "\r\n";
    }
    for (const Section& section : set.sections) {
        std::string_view sectionName = field(job.SectionNames[sectionIndex(section.kind)]);
        for (const Entry& e : section.entries) {
            char tag[8];
            std::snprintf(tag, sizeof tag, "0x%04x", e.tag);
            appendCsvField(out, sectionName);
            out.push_back(',');
            appendCsvField(out, tag);
            out.push_back(',');
            appendCsvField(out, e.name);
            out.push_back(',');
            appendCsvField(out, e.text);
            out += "\r\n";
        }
    }
    return writeFile(joinPath(field(job.OutputFolder), field(job.OutputName)), out) ? KES_OK
                                                                                    : KES_REPORT_FILE;
}

namespace {

// The picture block: copies the picture into "<report base>.files" beside
// the report and links it relative to the report.
int32_t pictureBlock(const ReportTemplate& form, const KesHtmlJob& job, std::string& block)
{
    std::string_view picture = field(job.PicturePath);
    std::string_view pictureName = field(job.PictureName);
    if (picture.empty() || pictureName.empty())
        return KES_OK;
    std::string_view reportName = field(job.OutputName);
    size_t dot = reportName.rfind('.');
    std::string companion(reportName.substr(0, dot));
    companion += ".files";
    std::string folder = joinPath(field(job.OutputFolder), companion);
    if (::mkdir(folder.c_str(), 0777) != 0) {
        struct stat st {};
        if (errno != EEXIST || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return KES_REPORT_FOLDER;
    }
    if (!copyFile(std::string(picture), joinPath(folder, pictureName)))
        return KES_REPORT_FOLDER;
    std::string link = companion + "/" + std::string(pictureName);
    for (char& c : link)
        if (c == '\\')
            c = '/';
    // The names come from outside (the report's and the picture's file
    // names): the link is percent-encoded and the alternative text escaped,
    // or a quote or '<' in a name would break the page.
    const std::string src = percentEncodePath(link), alt = pelora::platform::escapeMarkup(pictureName);
    fillTemplate(block, form.part(2),
                 {int64_t{job.PictureHeight}, std::string_view(src), std::string_view(alt),
                  int64_t{job.PictureWidth}});
    return KES_OK;
}

} // namespace

int32_t writeHtml(const EntrySet& set, const ReportTemplate& form, const KesHtmlJob& job,
                  const KesLongHtmlJob* longJob)
{
    if (!form.loaded)
        return KES_TEMPLATE_MISSING;
    if (form.presentParts != (longJob ? 11 : 9))
        return KES_TEMPLATE_FORM;
    if (job.BlockCount < 1 || job.BlockCount > 25)
        return KES_BLOCK_COUNT;

    std::string rows;
    for (const Section& section : set.sections) {
        std::string_view sectionName = field(job.SectionNames[sectionIndex(section.kind)]);
        for (const Entry& e : section.entries) {
            std::string name = escapeHtml(e.name), text = escapeHtml(e.text);
            fillTemplate(rows, form.part(0),
                         {sectionName, int64_t{e.tag}, std::string_view(name), std::string_view(text)});
        }
    }

    std::array<std::string, 25> slots;
    size_t filled = 0;
    for (uint32_t i = 0; i < job.BlockCount; ++i) {
        const uint32_t block = job.Blocks[i];
        if (block < 1 || block > 25)
            continue;
        std::string& slot = slots[filled++];
        if (block == 1) {
            fillTemplate(slot, form.part(1), {field(job.Heading1), field(job.Heading2)});
        } else if (block == 2) {
            if (int32_t r = pictureBlock(form, job, slot))
                return r;
        } else if (block == 3) {
            fillTemplate(slot, form.part(3),
                         {field(job.ColumnTitle[0]), field(job.ColumnTitle[1]), field(job.ColumnTitle[2]),
                          field(job.ColumnTitle[3])});
        } else if (block == 4) {
            slot = rows;
        } else if (block <= 14) {
            fillTemplate(slot, form.part(4), {field(job.TextA[block - 5])});
        } else if (block <= 24) {
            fillTemplate(slot, form.part(5), {field(job.TextB[block - 15])});
        } else {
            fillTemplate(slot, form.part(6), {field(job.Closing)});
        }
    }

    std::string headerLines;
    for (uint32_t i = 0; i < std::min<uint32_t>(job.HeaderItems.Count, 24); ++i)
        fillTemplate(headerLines, form.part(7),
                     {field(job.HeaderItems.Names[i]), field(job.HeaderItems.Values[i])});
    std::string propertyLines, extraLines;
    if (longJob) {
        const KesItemList& p = longJob->Properties;
        for (uint32_t i = 0; i < std::min<uint32_t>(p.Count, 24); ++i)
            fillTemplate(propertyLines, form.part(8),
                         {field(p.Names[i]), field(p.Values[i]), field(p.Names[i])});
        const KesExtraList& x = longJob->Extras;
        for (uint32_t i = 0; i < std::min<uint32_t>(x.Count, 24); ++i)
            fillTemplate(extraLines, form.part(9),
                         {field(x.Names[i]), field(x.Middles[i]), field(x.Values[i]), field(x.Names[i])});
    }

    std::string page;
    // The title and the header lines, in the long form the property and extra
    // lines, then the 25 slots in order.
    std::vector<TemplateArg> args{field(job.Title), std::string_view(headerLines)};
    if (longJob) {
        args.emplace_back(std::string_view(propertyLines));
        args.emplace_back(std::string_view(extraLines));
    }
    for (const auto& slot : slots)
        args.emplace_back(std::string_view(slot));
    fillTemplate(page, form.part(10), args);
    return writeFile(joinPath(field(job.OutputFolder), field(job.OutputName)), page) ? KES_OK
                                                                                     : KES_REPORT_FILE;
}

} // namespace kestra

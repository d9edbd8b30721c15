/*
 * Fills the library's job records for a CSV or HTML report and starts them with kesBegin, whose
 * result goes back to the caller. The picture path supplies only the file-information lines; the
 * entries come from the file the library has already parsed, so parsing has to happen first. Both
 * writers start from a zeroed record and copy text in through put, which keeps it within the fixed
 * fields. The HTML writer runs two jobs in order, the template and then the report.
 */
#include "report_jobs.h"

#include "markup_escape.h"

#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <sys/stat.h>

namespace pelora_exif {

namespace {

// N is deduced from the array, so the limit always fits the field. Longer text is cut to N - 1
// bytes, and the last byte is set by hand because strncpy adds no NUL when the text fills its
// limit.
template <size_t N>
void put(char (&field)[N], const std::string& text)
{
    std::strncpy(field, text.c_str(), N - 1);
    field[N - 1] = '\0';
}

std::string localTime(time_t t)
{
    char text[64];
    struct tm parts {};
    localtime_r(&t, &parts);
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

const char* const kSectionNames[5] = {"Tiff", "Exif", "GPS", "Interoperability", "Thumbnail"};

// Output folder and name of a report path; a bare name goes to the
// working folder.
std::pair<std::string, std::string> split(const std::string& output)
{
    std::filesystem::path p = std::filesystem::absolute(output);
    return {p.parent_path().string(), p.filename().string()};
}

} // namespace

std::vector<std::pair<std::string, std::string>> fileInformation(const std::string& path)
{
    std::filesystem::path p = std::filesystem::absolute(path);
    std::vector<std::pair<std::string, std::string>> info = {
        {"File name", p.filename().string()},
        {"Folder", p.parent_path().string()},
    };
    struct stat st {};
    // If stat fails, the list ends after name and folder. Those two are always present and in this
    // order; writeHtmlReport takes the file name from the first.
    if (::stat(path.c_str(), &st) == 0) {
        info.push_back({"File size", std::to_string(st.st_size) + " bytes"});
        info.push_back({"Modified", localTime(st.st_mtime)});
        info.push_back({"Accessed", localTime(st.st_atime)});
        info.push_back({"Changed", localTime(st.st_ctime)});
    }
    return info;
}

int32_t writeCsvReport(const std::string& picture, const std::string& output)
{
    auto job = std::make_unique<KesCsvJob>();
    std::memset(job.get(), 0, sizeof *job);
    auto [folder, name] = split(output);
    put(job->OutputFolder, folder);
    put(job->OutputName, name);
    for (int i = 0; i < 5; ++i)
        put(job->SectionNames[i], kSectionNames[i]);
    auto info = fileInformation(picture);
    // HeaderCount must not pass the 16 lines allowed here; fileInformation gives two or six.
    job->HeaderCount = static_cast<uint32_t>(std::min<size_t>(info.size(), 16));
    for (uint32_t i = 0; i < job->HeaderCount; ++i) {
        put(job->HeaderKeys[i], info[i].first);
        put(job->HeaderValues[i], info[i].second);
    }
    return kesBegin(KES_JOB_REPORT | KES_REPORT_CSV, job.get());
}

int32_t writeHtmlReport(const std::string& picture, const std::string& output, bool longForm)
{
    // The part lengths every HTML_FORM template of the text libraries has.
    KesTemplateJob form{
        longForm ? 64001u : 64000u, longForm ? 2183u : 1765u, {285, 226, 204, 347, 71, 3, 91, 33, 0, 0, 505}};
    // The second number of the form is the sum of its part lengths, so they must change together.
    // The short parts add up to 1765; with 19, 30 and 874 in the last three places the sum is
    // 2183.
    if (longForm) {
        form.PartLengths[8] = 19;
        form.PartLengths[9] = 30;
        form.PartLengths[10] = 874;
    }
    // Any result but 0 ends the work here, before a report is started without its template.
    if (int32_t r = kesBegin(KES_JOB_TEMPLATE, &form))
        return r;

    auto job = std::make_unique<KesLongHtmlJob>();
    std::memset(job.get(), 0, sizeof *job);
    // The short report hands over only this common part, the long one the whole record around it,
    // so the fields filled here serve both.
    KesHtmlJob& html = job->Common;
    auto [folder, name] = split(output);
    put(html.OutputFolder, folder);
    put(html.OutputName, name);
    auto info = fileInformation(picture);
    for (auto& [key, value] : info) {
        // Outside text: escaped as the viewer escapes it, since the library
        // writes these fields into the page as markup.
        key = pelora::platform::escapeMarkup(key);
        value = pelora::platform::escapeMarkup(value);
    }
    // Already escaped by the loop above. Escaping it again for the title would turn &lt; into
    // &amp;lt;.
    const std::string& fileName = info[0].second;
    put(html.Title, "Exif report: " + fileName);
    put(html.Heading1, "Exif report: " + fileName);
    put(html.Heading2, localTime(std::time(nullptr)));
    // Headings, the file-information lines, the column titles, the entries.
    std::vector<uint32_t> blocks = {1};
    // Line i goes into TextA[i] and is shown by block 5 + i, so the two must stay in step. Six
    // lines give the blocks 1, 5 to 10, 3, 4, 25; the limit of ten lines keeps the list at 14
    // blocks or fewer.
    for (size_t i = 0; i < info.size() && i < 10; ++i) {
        put(html.TextA[i], info[i].first + " : " + info[i].second);
        blocks.push_back(static_cast<uint32_t>(5 + i));
    }
    blocks.insert(blocks.end(), {3, 4, 25});
    html.BlockCount = static_cast<uint32_t>(blocks.size());
    std::copy(blocks.begin(), blocks.end(), html.Blocks);
    const char* columns[4] = {"Section", "Tag", "Name", "Value"};
    for (int i = 0; i < 4; ++i)
        put(html.ColumnTitle[i], columns[i]);
    for (int i = 0; i < 5; ++i)
        put(html.SectionNames[i], kSectionNames[i]);
    html.HeaderItems.Count = 2;
    put(html.HeaderItems.Names[0], "GENERATOR");
    put(html.HeaderItems.Values[0], "pelora-exif");
    put(html.HeaderItems.Names[1], "FORM");
    put(html.HeaderItems.Values[1], longForm ? "ac.0000-ms" : "ac.0000-oo");
    if (!longForm)
        return kesBegin(KES_JOB_REPORT | KES_REPORT_HTML, &html);

    job->Properties.Count = 1;
    put(job->Properties.Names[0], "Created");
    put(job->Properties.Values[0], localTime(std::time(nullptr)));
    // Count follows the last line filled in, so it ends equal to the number of lines copied. The
    // texts are the escaped ones from above.
    for (size_t i = 0; i < info.size() && i < 24; ++i) {
        put(job->Extras.Names[i], info[i].first);
        put(job->Extras.Middles[i], "string");
        put(job->Extras.Values[i], info[i].second);
        job->Extras.Count = static_cast<uint32_t>(i + 1);
    }
    return kesBegin(KES_JOB_REPORT | KES_REPORT_HTML_LONG, job.get());
}

} // namespace pelora_exif

// CSV and HTML reports of the published entries.
#pragma once

#include "entry_set.h"
#include "kestra.h"
#include "report_template.h"

#include <string>
#include <string_view>

namespace kestra {

// RFC 4180 CSV, header lines then one row per entry. 0 or KES_REPORT_FILE.
int32_t writeCsv(const EntrySet& set, const KesCsvJob& job);

// The HTML page of the short (longJob null) or long form. 0 or a KesResult.
int32_t writeHtml(const EntrySet& set, const ReportTemplate& form, const KesHtmlJob& job,
                  const KesLongHtmlJob* longJob);

// Entity-escapes a text for an HTML row, first undoing any escaping it
// already carries so that nothing is escaped twice.
std::string escapeHtml(std::string_view text);

// A fixed-capacity text field of a job record: up to its first NUL or its
// capacity.
template <size_t N>
std::string_view field(const char (&text)[N])
{
    size_t n = 0;
    while (n < N && text[n])
        ++n;
    return {text, n};
}

} // namespace kestra

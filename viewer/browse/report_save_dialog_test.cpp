// The report save dialog's filters and default extension.
#include "exif_manager.h"

#include <gtest/gtest.h>

namespace pelora::viewer {
namespace {

TEST(ReportSaveDialog, FiltersBecomeQtFiltersAndTypedNamesGetTheExtension)
{
    // Each given string holds description and pattern pairs split by bars and closed by a double
    // bar. In the result, semicolons between patterns become spaces and pairs join with two
    // semicolons.
    struct FilterCase {
        const char *given, *expected;
    } filters[] = {
        {"CSV (*.csv)|*.csv||", "CSV (*.csv)"},
        // The patterns come from the pattern part, not the description.
        {"HTML (*.htm;*html)|*.htm;*.html||", "HTML (*.htm *.html)"},
        {"CSV (*.csv)|*.csv|All files (*.*)|*||", "CSV (*.csv);;All files (*)"},
        {"", ""},
    };
    // EXPECT_EQ lets the remaining rows run after a mismatch, and the streamed input tells which
    // row failed.
    for (const FilterCase& c : filters)
        EXPECT_EQ(qtFileFilter(QString::fromUtf8(c.given)), QString::fromUtf8(c.expected)) << c.given;

    // Only a dot inside the last path component, past its first character, counts as an extension:
    // /r.d/report and /r/.hidden still gain .csv, while report.txt stays. A trailing dot is not
    // doubled.
    struct NameCase {
        const char *typed, *expected;
    } names[] = {
        {"/r/report", "/r/report.csv"},     {"/r/report.", "/r/report.csv"},
        {"/r/report.csv", "/r/report.csv"}, {"/r/report.txt", "/r/report.txt"},
        {"/r.d/report", "/r.d/report.csv"}, {"/r/.hidden", "/r/.hidden.csv"},
    };
    for (const NameCase& c : names)
        EXPECT_EQ(withDefaultExtension(QString::fromUtf8(c.typed), QStringLiteral(".csv")),
                  QString::fromUtf8(c.expected))
            << c.typed;
}

} // namespace
} // namespace pelora::viewer

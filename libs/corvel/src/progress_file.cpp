/*
 * Collects chord rows in memory and writes them, with later sections, as text to a temporary file.
 * beginChords must come first because it sets the row count that setChord and markChangePoint
 * check, and marks must be in place before writeChordTable. Without an open file the write
 * functions do nothing, so callers need not test for one.
 */
#include "progress_file.h"

#include <cstdlib>
#include <unistd.h>

namespace corvel {

CProgressFile::~CProgressFile()
{
    close();
}

bool CProgressFile::open()
{
    close();
    // After a successful open name_ holds a full path, so the prefix must be restored; otherwise
    // substr would take "/tm" from a file in /tmp.
    name_ = "COR";
    const char* folder = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset, which also keeps back() from being called on an empty
    // string.
    std::string pattern = (folder && *folder) ? folder : "/tmp";
    if (pattern.back() != '/')
        pattern += '/';
    pattern += name_.substr(0, 3) + "XXXXXX";
    // mkstemp creates the file exclusively with mode 0600, so nothing can be
    // slipped in under the name and other users cannot write to it.
    const int descriptor = ::mkstemp(pattern.data());
    if (descriptor < 0)
        return false;
    file_ = ::fdopen(descriptor, "w");
    // Until fdopen succeeds the descriptor is still ours to close; afterwards fclose closes it
    // with the stream.
    if (!file_) {
        ::close(descriptor);
        return false;
    }
    // mkstemp has replaced the X characters in place, so pattern is now the real path.
    name_ = pattern;
    return true;
}

void CProgressFile::beginChords(int count)
{
    // A count of -1 becomes 0 and 300 becomes 256.
    rowCount_ = count < 0 ? 0 : (count > kCapacity ? kCapacity : count);
    for (Row& row : rows_)
        row.mark = 0;
}

void CProgressFile::setChord(int index, const Row& row)
{
    // The caller's mark is ignored and 0 stored, so markChangePoint has to follow setChord for the
    // same row.
    if (index >= 0 && index < rowCount_)
        rows_[index] = Row{row.x, row.y, row.slope, row.intercept, 0};
}

void CProgressFile::markChangePoint(int index)
{
    if (index >= 0 && index < rowCount_)
        rows_[index].mark = 1;
}

void CProgressFile::writeChordTable()
{
    if (!file_)
        return;
    std::fputs("Sampling point\n", file_);
    std::fputs("x, y, a, b, changing point\n", file_);
    for (int i = 0; i < rowCount_; ++i) {
        const Row& row = rows_[i];
        std::fprintf(file_, "%4d, %4d, %8.8f, %8.8f, %s\n", row.x, row.y, row.slope, row.intercept,
                     row.mark ? "*" : "_");
    }
}

void CProgressFile::writeSlopeHeading(int degree)
{
    if (file_)
        std::fprintf(file_, "\n%d-th degree equation\npoint, a, b, c, d, result\n", degree);
}

void CProgressFile::writeSlopeRow(int abscissa, const double c[4], double derivative)
{
    if (file_)
        std::fprintf(file_, "%4d, %8.8f, %8.8f, %8.8f, %8.8f, %8.8f\n", abscissa, c[0], c[1], c[2], c[3],
                     derivative);
}

void CProgressFile::writeSummary(int32_t number, int32_t type, int32_t changeCount, int32_t sampleCount,
                                 int32_t error)
{
    if (file_)
        std::fprintf(file_,
                     "\nNumber = %d : Type = %d : Changing point = %d : Sampling count = %d : Error = %d\n\n",
                     number, type, changeCount, sampleCount, error);
}

void CProgressFile::close()
{
    if (file_) {
        std::fclose(file_);
        // The null pointer makes a repeated close, from open or the destructor, do nothing.
        file_ = nullptr;
    }
}

} // namespace corvel

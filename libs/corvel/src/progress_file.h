// The trace file: one plain-text file per analysed stroke in the temporary
// folder, with the chords and their slopes, the change-point marks, the slope
// evaluations of the curve classifications and a summary line. Written for
// tuning and diagnosis; nothing reads it back.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "point.h"

namespace corvel {

class CProgressFile {
public:
    struct Row {
        int32_t x = 0;
        int32_t y = 0;
        double slope = 0.0;
        double intercept = 0.0;
        int32_t mark = 0;
    };

    CProgressFile() = default;
    ~CProgressFile();
    CProgressFile(const CProgressFile&) = delete;
    CProgressFile& operator=(const CProgressFile&) = delete;

    // Creates a new "COR" file in the temporary folder ($TMPDIR, else /tmp),
    // exclusively and readable by the user only. When none can be made the
    // stroke's writes are skipped; the classification is not affected.
    bool open();
    bool isOpen() const { return file_ != nullptr; }
    const std::string& fileName() const { return name_; }

    // Chord rows: the count is capped at the 256 rows the table holds.
    void beginChords(int count);
    void setChord(int index, const Row& row);
    void markChangePoint(int index);
    void writeChordTable();

    void writeSlopeHeading(int degree);
    void writeSlopeRow(int abscissa, const double coefficients[4], double derivative);
    void writeSummary(int32_t number, int32_t type, int32_t changeCount, int32_t sampleCount, int32_t error);
    void close();

private:
    std::FILE* file_ = nullptr;
    std::string name_ = "COR";
    int rowCount_ = 0;
    std::array<Row, kCapacity> rows_{};
};

} // namespace corvel

#include "stroke_preparation.h"

#include <cmath>
#include <cstdlib>

#include "progress_file.h"

namespace corvel {

uint32_t directionFlags(const Point* samples, int n)
{
    int rising = 0, falling = 0, descending = 0, ascending = 0;
    for (int i = 1; i + 1 < n; ++i) {
        const Point& a = samples[i];
        const Point& b = samples[i + 1];
        rising += b.x > a.x;
        falling += b.x < a.x;
        descending += b.y > a.y;
        ascending += b.y < a.y;
    }
    const int steps = n - 2;
    uint32_t flags = 0;
    if (rising == steps)
        flags |= kRightward;
    if (falling == steps)
        flags |= kLeftward;
    if (descending == steps)
        flags |= kDownward;
    if (ascending == steps)
        flags |= kUpward;
    return flags;
}

int32_t buildWorkingCopy(const Point* samples, int n, uint32_t flags, StrokeWorkspace& workspace)
{
    const bool swap = flags == kDownward || flags == kUpward;
    for (int i = 0; i < n && i < kCapacity; ++i)
        workspace.copy[i] = swap ? Point{samples[i].y, samples[i].x} : samples[i];
    return swap ? 1 : 0;
}

namespace {

int64_t distance(int32_t a, int32_t b)
{
    return std::llabs(static_cast<int64_t>(a) - static_cast<int64_t>(b));
}

} // namespace

int findChangePoints(StrokeWorkspace& workspace, int n, CProgressFile* trace)
{
    auto& p = workspace.copy;
    bool closed = false;
    if (n >= 1) {
        // In double: the squares of 32-bit distances overflow 64-bit integers.
        const double dx = static_cast<double>(distance(p[0].x, p[n - 1].x));
        const double dy = static_cast<double>(distance(p[0].y, p[n - 1].y));
        closed = dx * dx + dy * dy < 900.0 && n + 3 < kCapacity;
    }
    int chords = n - 1;
    if (closed) {
        // Run on past the start: the last point becomes point 1 and points 2
        // and 3 follow, so n + 2 points and n + 1 chords.
        p[n - 1] = p[1];
        p[n] = p[2];
        p[n + 1] = p[3];
        chords = n + 1;
    }

    if (trace)
        trace->beginChords(chords);
    for (int i = 0; i < chords; ++i) {
        const double dx = static_cast<double>(p[i + 1].x) - p[i].x;
        const double dy = static_cast<double>(p[i + 1].y) - p[i].y;
        const double slope = dx == 0.0 ? 0.0 : dy / dx;
        workspace.slopes[i] = slope;
        if (trace) {
            // A vertical chord has no line through its ends; its two y values
            // take the places of slope and intercept.
            CProgressFile::Row row{p[i].x, p[i].y, slope, p[i].y - slope * p[i].x, 0};
            if (dx == 0.0) {
                row.slope = p[i].y;
                row.intercept = p[i + 1].y;
            }
            trace->setChord(i, row);
        }
    }

    const int64_t threshold = closed ? 4 : 8;
    int count = 0;
    // Tenths of the slope, truncated: slopes between -0.1 and 0.1 count as flat.
    double previous = std::trunc(10.0 * workspace.slopes[2]);
    for (int k = 2; k < chords - 2 && count < kMaxChangePoints; ++k) {
        const double current = std::trunc(10.0 * workspace.slopes[k]);
        const bool signChange = (previous <= 0 && current > 0) || (previous >= 0 && current < 0);
        if (!signChange)
            continue;
        // A sign change on a stretch with no real height is a wobble, not a turn.
        if (distance(p[k].y, p[k - 2].y) > threshold || distance(p[k].y, p[k + 2].y) > threshold) {
            const int index = (closed && k >= chords - 3) ? chords - 4 : k;
            workspace.changePoints[count++] = index;
            if (trace)
                trace->markChangePoint(index);
            previous = current;
        }
    }
    if (trace)
        trace->writeChordTable();
    return count;
}

} // namespace corvel

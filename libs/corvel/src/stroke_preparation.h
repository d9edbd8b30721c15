// Preparing an accepted stroke for fitting: direction flags, the working copy
// (x and y exchanged for strokes that run vertically, so x is always the
// independent variable), closing of round strokes, chord slopes and the change
// points where the slope changes sign. Coordinates are client pixels, y down.
#pragma once

#include <array>
#include <cstdint>

#include "point.h"

namespace corvel {

class CProgressFile;

enum DirectionFlag : uint32_t {
    kRightward = 1, // x strictly increases at every step
    kLeftward = 2,  // x strictly decreases at every step
    kDownward = 4,  // y strictly increases at every step
    kUpward = 8,    // y strictly decreases at every step
};

// Allocated once with the library: no allocation while sampling or analysing.
struct StrokeWorkspace {
    std::array<Point, kCapacity> copy{};
    std::array<double, kCapacity> slopes{};
    std::array<int32_t, kMaxChangePoints> changePoints{};
};

// Over the steps between samples 1 .. n-1 (the first sample, taken at the
// first tick, may lag the press and takes no part).
uint32_t directionFlags(const Point* samples, int n);

// Copies the n samples into the working copy, exchanged when the stroke runs
// only downward or only upward. Returns the swapped field (0 or 1).
int32_t buildWorkingCopy(const Point* samples, int n, uint32_t flags, StrokeWorkspace& workspace);

// Finds up to 8 change points on the working copy of n points and stores
// their indices; returns their number. A closed stroke (end within 30 px of
// the start) is extended past its start so a turn there is seen as well.
int findChangePoints(StrokeWorkspace& workspace, int n, CProgressFile* trace);

} // namespace corvel

// CLiningUp: the default window rectangle and the placement of several
// running copies along a circle, so that no copy hides another.
#pragma once

#include "work_area.h"

#include <QList>
#include <QPoint>

namespace pelora::viewer {

class InstanceServer;

class CLiningUp {
public:
    int DefaultLeft = 0;
    int DefaultTop = 0;
    int DefaultHeight = 0;
    int DefaultWidth = 0;

    // Computes the four defaults from the work area (90, 80, 70 per cent of
    // its width by size class, height 67, 56, 56 per cent of that).
    void ComputeDefault(WorkArea area);

    // The rectangle of a new copy when n copies already run (n >= 1):
    // offset along a circle of radius 120 by n twelfths of a half turn.
    void PlaceNewInstance(int n, WindowRect& rect) const;

    // Lays every instance window out along the circle with this process's
    // default size, restored, each raised in turn.
    void LineUpInstances(const QString& folder, const InstanceServer* own) const;

    // The top-left corners LineUpInstances gives to count windows, in order.
    static QList<QPoint> lineUpPositions(int count);

    // The process-wide offset of PlaceNewInstance starts at 120 each run.
    static void resetPlacementOffset();
};

} // namespace pelora::viewer
